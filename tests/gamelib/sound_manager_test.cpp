// The sound manager: 'WAVE' resources as buffers (masters, duplicates, streams), the list
// walks, the WAVE reader on files sox makes and on damaged ones, and the RIFF palette reader.
#include <gtest/gtest.h>

#include <cstring>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/sound/riff_palette.h"
#include "gamelib/sound/wave_reader.h"
#include "sound_fixture.h"
#include "support/sox_tools.h"

namespace {

using ManagerTest = SoundTest;

// The format goes in before the samples because the reader refuses a file whose "data" chunk comes
// first.
Bytes Wave(uint32_t rate, uint16_t bits, uint16_t channels, const Bytes& samples) {
  return Riff({{"fmt ", FmtChunkData(rate, bits, channels)}, {"data", samples}});
}

// Lays the 16-bit output out as bytes, two for each sample, so that it compares directly with the
// bytes a 16-bit WAVE was built from. This relies on a host that stores the low byte first, as
// WAVE does.
Bytes Heard(const std::vector<int16_t>& out) {
  Bytes b(out.size() * 2);
  std::memcpy(b.data(), out.data(), b.size());
  return b;
}

TEST_F(ManagerTest, OneSoundAskedTwiceGivesTheMasterThenADuplicateAndUnloadsAfterBoth) {
  MPHandle lib = OpenWaves({Wave(22050, 16, 2, Pattern(4000))});
  ASSERT_NE(lib, nullptr);
  GLSndBuffer* first = GLSndGetKvLibWAVE(lib, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->pMaster, first);
  EXPECT_TRUE(first->info & GLSND_INFO_LIBRARY_MASTER);
  EXPECT_EQ(GLSndEntryBuffer(Entry(lib, 1)), first);
  EXPECT_EQ(BufferBytes(first), Pattern(4000));

  // No library is named this time. The lookup still finds sound 1 in the open library, and as it
  // is already loaded the answer is a duplicate pointing back to the master.
  GLSndBuffer* second = GLSndGetKvLibWAVE(nullptr, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->pMaster, first);
  EXPECT_FALSE(second->info & GLSND_INFO_LIBRARY_MASTER);
  EXPECT_EQ(BufferBytes(second), Pattern(4000)) << "the duplicate shares the samples";
  EXPECT_EQ(Entry(lib, 1)->refCount, 2);

  // Releasing the master first is the harder order: the count falls from 2 to 1, and the buffer
  // has to stay because the duplicate plays the same samples. The second release frees both.
  GLSndDeallocBuffer(first);
  EXPECT_TRUE(GLSndBufferIsLive(first)) << "the duplicate's user still holds it";
  EXPECT_EQ(Entry(lib, 1)->refCount, 1);
  GLSndDeallocBuffer(second);
  EXPECT_FALSE(GLSndBufferIsLive(second));
  EXPECT_FALSE(GLSndBufferIsLive(first));
  EXPECT_EQ(Entry(lib, 1)->handle, nullptr);
  EXPECT_EQ(GLList_NodeCount(gpSndList), 0);
}

TEST_F(ManagerTest, WithSoundsOffNothingIsLoaded) {
  MPHandle lib = OpenWaves({Wave(22050, 8, 1, Pattern(500))});
  // The state goes to 0 after the library is open, so the entry exists and must come through both
  // requests with no handle and no reference counted.
  GLSndSetState(0);
  EXPECT_EQ(GLSndGetKvLibWAVE(lib, 1), nullptr);
  EXPECT_EQ(GLSndGetKvLibWAVEStreamed(lib, 1), nullptr);
  EXPECT_EQ(Entry(lib, 1)->handle, nullptr);
  EXPECT_EQ(Entry(lib, 1)->refCount, 0);
  GLSndSetState(2);
  GLSndBuffer* p = GLSndGetKvLibWAVE(lib, 1);
  EXPECT_NE(p, nullptr);
  GLSndDeallocBuffer(p);
  EXPECT_EQ(GLSndGetKvLibWAVE(lib, 99), nullptr);
}

TEST_F(ManagerTest, AStreamedSoundLoopsWithoutAGapAndEndsInSilenceWhenNotLooped) {
  // Half a second of samples, then a chunk that is not sound.
  const Bytes samples = Pattern(44100);
  // If the unlooped stream ran on past its 44100 bytes of data into the LIST chunk, 0x7F would be
  // heard where silence is expected.
  const Bytes wave = Riff({{"fmt ", FmtChunkData(22050, 16, 2)}, {"data", samples}, {"LIST", Bytes(3000, 0x7F)}});
  MPHandle lib = OpenWaves({wave, wave});
  for (const bool looped : {true, false}) {
    SCOPED_TRACE(looped ? "looped" : "once");
    GLSndBuffer* p = GLSndGetKvLibWAVEStreamed(lib, looped ? 1 : 2);
    ASSERT_NE(p, nullptr);
    // 22050 frames of 4 bytes are 88200 bytes a second, and 1.2 times that is 105840. The ring is
    // longer than the 44100 bytes of data, so a looped sound has to start its data over twice
    // within one ring's worth.
    EXPECT_EQ(p->size, 105840u) << "1.2 seconds";
    EXPECT_NE(p->timerCallbackID, 0u);
    plat::null::StartSoundCapture();
    ASSERT_EQ(GLSnd_DSPlay(p, looped ? 1 : 0), 1);
    const Bytes heard = Heard(Run(2000));
    ASSERT_GE(heard.size(), 4 * 22050u * 19 / 10);
    bool same = true;
    for (size_t i = 0; same && i < heard.size(); ++i) {
      // Looped, byte 50000 must equal sample byte 5900 (50000 - 44100). Played once, each byte
      // from 44100 on must be 0, which is silence in 16-bit sound.
      const uint8_t want = looped ? samples[i % samples.size()] : (i < samples.size() ? samples[i] : 0);
      same = heard[i] == want;
      if (!same) ADD_FAILURE() << "byte " << i << " is " << int(heard[i]) << ", not " << int(want);
    }
    GLSndDeallocBuffer(p);
  }
}

TEST_F(ManagerTest, ASecondUserOfAStreamedSoundEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MPHandle lib = OpenWaves({Wave(22050, 16, 2, Pattern(8000))});
  GLSndBuffer* p = GLSndGetKvLibWAVEStreamed(lib, 1);
  ASSERT_NE(p, nullptr);
  // The second request runs in a child process, so in this one p is still the sole user and can be
  // released normally.
  EXPECT_EXIT(GLSndGetKvLibWAVEStreamed(lib, 1), ::testing::ExitedWithCode(1), "debug_chk");
  GLSndDeallocBuffer(p);
  EXPECT_EQ(Entry(lib, 1)->handle, nullptr);
  EXPECT_NE(GLSndGetKvLibWAVEStreamed(lib, 1), nullptr) << "one user at a time";
}

TEST_F(ManagerTest, AStreamedSoundIsPositionedOnlyInsideItsData) {
  // 176400 bytes are 2 seconds, more than the 105840-byte ring holds, so setting a position has to
  // move the reading point in the source and not just the place in the ring.
  const Bytes samples = Pattern(176400);
  MPHandle lib = OpenWaves({Riff({{"fmt ", FmtChunkData(22050, 16, 2)}, {"data", samples}, {"junk", Pattern(999)}})});
  GLSndBuffer* p = GLSndGetKvLibWAVEStreamed(lib, 1);
  ASSERT_NE(p, nullptr);
  uint32_t at = 0;
  ASSERT_EQ(GLSnd_DSSetPosition(p, 1000000), 1);
  GLSnd_DSGetPosition(p, &at);
  EXPECT_EQ(at, samples.size()) << "held to the end of the data";
  // A negative position counts as 0. What is read back is how far the source has been read, not
  // what is being heard: filling the ring from 0 leaves it at 105840.
  ASSERT_EQ(GLSnd_DSSetPosition(p, -5), 1);
  GLSnd_DSGetPosition(p, &at);
  EXPECT_EQ(at, p->size) << "from the start, a ring's worth read";
  ASSERT_EQ(GLSnd_DSSetPosition(p, 40000), 1);
  plat::null::StartSoundCapture();
  GLSnd_DSPlay(p, 0);
  const Bytes heard = Heard(Run(100));
  EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + 8000, samples.begin() + 40000));
  GLSndDeallocBuffer(p);
}

TEST_F(ManagerTest, ListWalksGiveBackEveryBufferOnce) {
  MPHandle lib = OpenWaves({Wave(22050, 8, 1, Pattern(22050)), Wave(22050, 8, 1, Pattern(2205))});
  GLSndBuffer* a = GLSndGetKvLibWAVE(lib, 1);
  GLSndBuffer* aDup = GLSndGetKvLibWAVE(lib, 1);
  GLSnd_DSPlay(a, 1);
  GLSnd_DSPlay(aDup, 1);
  // The step puts 100 ms between the start of the first pair and the start of b, so the cut-off
  // used below, kStartTick + 50, falls between them.
  Step(100);
  GLSndBuffer* b = GLSndGetKvLibWAVE(lib, 2);
  GLSnd_DSPlay(b, 1);
  GLSndStopAll();
  for (GLSndBuffer* p : {a, aDup, b}) EXPECT_EQ(GLSnd_DSGetStatus(p), 0u);
  GLSnd_DSPlay(b, 0);
  // Started before the tick count given: a and its duplicate go; b stays.
  GLSndDeallocOld(kStartTick + 50, 1);
  EXPECT_FALSE(GLSndBufferIsLive(a));
  EXPECT_FALSE(GLSndBufferIsLive(aDup));
  EXPECT_EQ(Entry(lib, 1)->handle, nullptr);
  ASSERT_TRUE(GLSndBufferIsLive(b));
  // Marked to go when stopped: only once it has stopped.
  b->info |= GLSND_INFO_FREE_WHEN_STOPPED;
  GLSndDeallocFreeStopped();
  EXPECT_TRUE(GLSndBufferIsLive(b));
  // 200 ms outlast the 100 ms of b, so the same walk that spared it while it played now frees it.
  Step(200);
  GLSndDeallocFreeStopped();
  EXPECT_FALSE(GLSndBufferIsLive(b));
  GLSndBuffer* c = GLSndGetKvLibWAVE(lib, 2);
  GLSndBuffer* cDup = GLSndGetKvLibWAVE(lib, 2);
  GLSndDeallocAll();
  EXPECT_FALSE(GLSndBufferIsLive(c));
  EXPECT_FALSE(GLSndBufferIsLive(cDup));
  EXPECT_EQ(Entry(lib, 2)->handle, nullptr);
}

// A sound the game let go of (marked to be freed once it ends) is wanted again while it still
// plays, and the new user keeps its buffer, as a menu item keeps its press sound.
TEST_F(ManagerTest, LettingGoOfAMasterLeavesItsDuplicatesWithTheirUsers) {
  MPHandle lib = OpenWaves({Wave(22050, 8, 1, Pattern(2205))});  // 100 ms
  GLSndBuffer* effect = GLSndGetKvLibWAVE(lib, 1);
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(GLSnd_DSPlay(effect, 0), 1);
  // The mark is set before the duplicate exists. The duplicate must not inherit it, or the walk
  // below would find it stopped and marked and would free it too.
  effect->info |= GLSND_INFO_FREE_WHEN_STOPPED;
  GLSndBuffer* held = GLSndGetKvLibWAVE(lib, 1);
  ASSERT_NE(held, nullptr);
  ASSERT_NE(held, effect);
  EXPECT_FALSE(held->info & GLSND_INFO_FREE_WHEN_STOPPED) << "nobody has let the duplicate go";
  Step(200);
  // The 100 ms sound has ended by now, so the walk gives back the reference of effect. The count
  // goes from 2 to 1, and held keeps the samples loaded.
  GLSndDeallocFreeStopped();
  ASSERT_TRUE(GLSndBufferIsLive(held));
  EXPECT_EQ(Entry(lib, 1)->refCount, 1) << "the first user's reference is back";
  // The master stays loaded for the duplicate; later walks give nothing more back for it.
  GLSndDeallocFreeStopped();
  // If each walk gave back one more reference, the count would reach 0 and the samples would go
  // while held still needs them.
  GLSndDeallocFreeStopped();
  EXPECT_EQ(Entry(lib, 1)->refCount, 1);
  EXPECT_TRUE(GLSndBufferIsLive(effect));
  plat::null::StartSoundCapture();
  ASSERT_EQ(GLSnd_DSPlay(held, 0), 1);
  const std::vector<int16_t> out = Run(60);
  ASSERT_GE(out.size(), 2 * 1000u);
  // 8-bit samples are unsigned around 128 and come out as signed 16-bit: 128 gives 0, 255 gives
  // 32512 and 0 gives -32768. The index 2 * i picks the left value of each stereo frame.
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(out[2 * i], (Pattern(2205)[i] - 128) * 256) << "frame " << i;
  // held has the last reference, so its release also takes down the master that was kept for it,
  // and the list ends empty.
  GLSndDeallocBuffer(held);
  EXPECT_EQ(Entry(lib, 1)->handle, nullptr);
  EXPECT_EQ(GLList_NodeCount(gpSndList), 0);
}

TEST_F(ManagerTest, ClosingTheLibraryFreesMastersAndDuplicatesPlayOn) {
  MPHandle lib = OpenWaves({Wave(22050, 16, 2, Pattern(8000))});
  GLSndBuffer* master = GLSndGetKvLibWAVE(lib, 1);
  GLSndBuffer* dup = GLSndGetKvLibWAVE(lib, 1);
  // Closing the library frees the master but not the duplicate, so the shared samples have to
  // outlive the buffer they were first loaded into.
  RemoveKvLibDesciptor(lib);
  EXPECT_FALSE(GLSndBufferIsLive(master));
  plat::null::StartSoundCapture();
  ASSERT_EQ(GLSnd_DSPlay(dup, 0), 1);
  const Bytes heard = Heard(Run(60));
  ASSERT_GE(heard.size(), 4000u);
  EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + 4000, Pattern(8000).begin()));
  GLSndDeallocBuffer(dup);     // gives the duplicate back; its master is already gone
  GLSndDeallocBuffer(master);  // a pointer kept past the library's close: nothing happens
  EXPECT_FALSE(GLSndBufferIsLive(dup));
}

// The build's library holds the sounds of assets/sounds.txt, each ready to play.
TEST_F(ManagerTest, TheBuiltLibraryHoldsTheListedSounds) {
  MPHandle lib = AddKvLibDesciptor(KESTRANE_BINARY_DIR "/game/kestkav.cam");
  ASSERT_NE(lib, nullptr);
  std::vector<WaveListEntry> list;
  std::string why;
  ASSERT_TRUE(ReadWaveList(KESTRANE_SOURCE_DIR "/assets/sounds.txt", &list, &why)) << why;
  ASSERT_GE(list.size(), 2u);
  for (const WaveListEntry& w : list) {
    SCOPED_TRACE(w.name);
    GLSndBuffer* p = GLSndGetKvLibWAVE(lib, w.id);
    ASSERT_NE(p, nullptr);
    // A sound of 22050 Hz, 100 ms, 16 bits and 2 channels needs 2205 frames of 4 bytes, which is
    // 8820 bytes.
    EXPECT_EQ(p->size, w.recipe.rate * w.recipe.ms / 1000 * w.recipe.bits / 8 * w.recipe.channels);
    uint32_t hz = 0;
    GLSnd_DSGetFrequency(p, &hz);
    EXPECT_EQ(hz, w.recipe.rate);
    const Bytes b = BufferBytes(p);
    // Silence is 128 in 8-bit sound and 0 in 16-bit. More than a quarter of the bytes must differ
    // from it, so a silent sound of the right length fails here.
    EXPECT_GT(std::count_if(b.begin(), b.end(), [&](uint8_t v) { return v != (w.recipe.bits == 8 ? 128 : 0); }),
              static_cast<long>(b.size() / 4));
    GLSndDeallocBuffer(p);
  }
}

// --- the WAVE reader ------------------------------------------------------------------------------

struct Opened {
  bool ok = false;
  plat::WAVEFORMATEX format{};
  int32_t dataPos = 0;
  int32_t dataLength = 0;
  Bytes samples;  // what the reader gives from the data position on
};

Opened OpenMemory(const Bytes& bytes) {
  Opened o;
  const BReadStreamDesc desc{BREAD_MEMORY, bytes.data(), static_cast<int32_t>(bytes.size())};
  // The pointer starts as a non-null dummy that is never followed. A refused file has to set it to
  // null, and a reader that left it alone is caught by the check below.
  plat::WAVEFORMATEX* f = reinterpret_cast<plat::WAVEFORMATEX*>(1);
  BReadID bp = OpenWAVEFile(&desc, BREAD_DESCRIPTOR, &f, &o.dataPos, &o.dataLength);
  o.ok = bp != nullptr;
  if (!o.ok) {
    EXPECT_EQ(f, nullptr);
    return o;
  }
  o.format = *f;
  o.samples.resize(bytes.size());
  // The read asks for the size of the whole file, so the count returned shows where the reader
  // stops: 1000 for a 1044-byte file with 1000 bytes of samples. A negative result is held to 0
  // before it becomes a size.
  o.samples.resize(static_cast<size_t>(std::max(0, BRead(bp, o.samples.data(), static_cast<int32_t>(bytes.size())))));
  DeallocMPPtr(f);
  BReadCloseEx(bp, 0);
  return o;
}

TEST(WaveReader, FindsTheFormatAndTheSamplesAndRefusesDamage) {
  const Bytes s = Pattern(1000);
  Bytes fmtShort = FmtChunkData(22050, 16, 2);
  fmtShort.resize(14);
  Bytes nonPcm = FmtChunkData(22050, 16, 2, true);
  // A tag other than 1 is not PCM, so the count of extra bytes at offset 16 matters: 18 + 40 makes
  // 58 bytes, well past the 18 that the chunk has.
  nonPcm[0] = 0x11;
  nonPcm[16] = 40;  // 40 extra bytes claimed in an 18-byte chunk
  struct Case {
    const char* what;
    Bytes bytes;
    bool ok;
    int32_t length;
  };
  // A third value in a chunk is the size it claims instead of its real one. Overlong data is cut
  // to the 1000 bytes present, while an overlong chunk ahead of the data is refused. The 7-byte
  // LIST ends at offset 51, so the data chunk starts at 52, after a pad byte.
  const Case cases[] = {
      {"plain", Riff({{"fmt ", FmtChunkData(22050, 16, 2)}, {"data", s}}), true, 1000},
      {"an 18-byte PCM format", Riff({{"fmt ", FmtChunkData(22050, 16, 2, true)}, {"data", s}}), true, 1000},
      {"an odd chunk between", Riff({{"fmt ", FmtChunkData(8000, 8, 1)}, {"LIST", Pattern(7)}, {"data", s}}), true, 1000},
      {"data longer than the file", Riff({{"fmt ", FmtChunkData(22050, 16, 2)}, {"data", s, 5000}}), true, 1000},
      {"data before the format", Riff({{"data", s}, {"fmt ", FmtChunkData(22050, 16, 2)}}), false, 0},
      {"a format under 16 bytes", Riff({{"fmt ", fmtShort}, {"data", s}}), false, 0},
      {"extra format bytes past the chunk", Riff({{"fmt ", nonPcm}, {"data", s}}), false, 0},
      {"no data", Riff({{"fmt ", FmtChunkData(22050, 16, 2)}}), false, 0},
      {"a chunk past the end", Riff({{"fmt ", FmtChunkData(22050, 16, 2)}, {"LIST", Pattern(4), 0x7FFFFFF0}, {"data", s}}),
       false, 0},
      {"not RIFF", [&] { Bytes b = Riff({{"fmt ", FmtChunkData(22050, 16, 2)}, {"data", s}}); b[0] = 'X'; return b; }(),
       false, 0},
      {"not WAVE", Riff({{"fmt ", FmtChunkData(22050, 16, 2)}, {"data", s}}, "AVI "), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Opened o = OpenMemory(c.bytes);
    EXPECT_EQ(o.ok, c.ok);
    if (!o.ok || !c.ok) continue;
    EXPECT_EQ(o.dataLength, c.length);
    EXPECT_EQ(o.samples, s) << "the reader ends where the samples end";
  }
}

// Formats that describe no playable sample are refused by the reader as a damaged format is, so
// neither the translator nor its streaming ever makes a buffer of them.
TEST_F(ManagerTest, FormatsOfNoChannelsNoRateOrNoUsableSampleSizeAreRefused) {
  struct Case {
    const char* what;
    uint32_t rate;
    uint16_t bits;
    uint16_t channels;
  };
  const Case cases[] = {
      {"no channels", 22050, 16, 0},
      {"no samples a second", 0, 16, 2},
      {"samples of no bits", 22050, 0, 2},
      {"samples of 64 bits", 22050, 64, 1},
  };
  std::vector<Bytes> waves;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    waves.push_back(Wave(c.rate, c.bits, c.channels, Pattern(4096)));
    EXPECT_FALSE(OpenMemory(waves.back()).ok);
  }
  // The same sound in a playable format loads, read alike, through both paths.
  waves.push_back(Wave(22050, 16, 2, Pattern(4096)));
  ASSERT_TRUE(OpenMemory(waves.back()).ok);
  MPHandle lib = OpenWaves(waves);
  ASSERT_NE(lib, nullptr);
  // Resource ids start at 1, so id 1 belongs to cases[0]. The playable wave was added last and has
  // id 5.
  for (uint32_t id = 1; id <= std::size(cases); ++id) {
    SCOPED_TRACE(cases[id - 1].what);
    EXPECT_EQ(GLSndGetKvLibWAVE(lib, id), nullptr);
    EXPECT_EQ(GLSndGetKvLibWAVEStreamed(lib, id), nullptr);
  }
  GLSndBuffer* good = GLSndGetKvLibWAVE(lib, static_cast<uint32_t>(waves.size()));
  ASSERT_NE(good, nullptr);
  GLSndDeallocBuffer(good);
}

// Files that sox writes, loaded through the translator.
TEST_F(ManagerTest, WaveFilesFromSoxLoadWithTheSamplesSoxDecodes) {
  SKIP_WITHOUT_SOX();
  struct Made {
    const char* what;
    std::string soxFormat;
    bool loads;
  };
  const Made made[] = {
      {"16-bit stereo 22050 Hz", "-r 22050 -c 2 -b 16 -e signed", true},
      {"8-bit mono 11025 Hz", "-r 11025 -c 1 -b 8 -e unsigned", true},
      {"IMA ADPCM", "-r 22050 -c 1 -e ima-adpcm", false},
      {"float", "-r 22050 -c 2 -b 32 -e floating-point", false},
  };
  std::vector<Bytes> waves;
  std::vector<Bytes> raws;
  for (const Made& m : made) {
    const std::string wav = dir / "m.wav";
    RunSox("-n " + m.soxFormat + " " + wav + " synth 0.25 sine 300-900");
    // The headerless samples that sox decodes from its own file are what the loaded buffer must
    // hold byte for byte.
    RunSox(wav + " -t raw " + dir / "m.raw");
    waves.push_back(ReadBytes(wav));
    raws.push_back(ReadBytes(dir / "m.raw"));
    ASSERT_GT(waves.back().size(), 100u) << m.what;
  }
  // The first file again, with a LIST chunk of odd size spliced in before "data".
  Bytes spliced = waves[0];
  const auto data = std::search(spliced.begin(), spliced.end(), std::begin("data"), std::end("data") - 1);
  ASSERT_NE(data, spliced.end());
  // The size field says 5, for "INFO" and one letter; the last byte is the pad that brings the
  // next chunk to an even offset. A reader that skipped just 5 bytes would look for "data" one
  // byte too early.
  const Bytes list = {'L', 'I', 'S', 'T', 5, 0, 0, 0, 'I', 'N', 'F', 'O', 'x', 0};
  spliced.insert(data, list.begin(), list.end());
  waves.push_back(spliced);
  raws.push_back(raws[0]);

  MPHandle lib = OpenWaves(waves);
  for (size_t i = 0; i < waves.size(); ++i) {
    const bool loads = i < 4 ? made[i].loads : true;
    SCOPED_TRACE(i < 4 ? made[i].what : "with an odd LIST chunk");
    GLSndBuffer* p = GLSndGetKvLibWAVE(lib, static_cast<uint32_t>(i + 1));
    EXPECT_EQ(p != nullptr, loads);
    if (p == nullptr) {
      EXPECT_EQ(Entry(lib, static_cast<uint32_t>(i + 1))->handle, nullptr);
      continue;
    }
    EXPECT_EQ(BufferBytes(p), raws[i]);
    GLSndDeallocBuffer(p);
  }
}

// --- RIFF palettes ----------------------------------------------------------------------------------

TEST(RiffPalette, ReadsEntriesHeldToTheChunk) {
  Bytes data;
  PutU16(data, 0x300);
  PutU16(data, 200);  // claims 200 entries, holds 3
  for (uint8_t v : {10, 20, 30, 1, 40, 50, 60, 2, 70, 80, 90, 3}) data.push_back(v);
  const Bytes pal = Riff({{"junk", Pattern(3)}, {"data", data}}, "PAL ");
  const BReadStreamDesc desc{BREAD_MEMORY, pal.data(), static_cast<int32_t>(pal.size())};
  MPRefHandle h = ReadRIFFPal(&desc, BREAD_DESCRIPTOR);
  ASSERT_NE(h, nullptr);
  // The chunk holds 16 bytes: 4 for the version and the count, then 12 for entries of 4 bytes
  // each. That makes 3 usable entries, whatever the count claims.
  EXPECT_EQ(KVPaletteUsableCount(h), 3);
  KVRGB e[KV_PALETTE_MAX_COLORS];
  ASSERT_EQ(ReadKVPaletteEntries(h, e), 3);
  EXPECT_EQ(e[2].red, 70);
  EXPECT_EQ(e[2].blue, 90);
  // The fourth byte of this entry is 3 in the file, and it is not carried over into the flags.
  EXPECT_EQ(e[2].flags, 0);
  EXPECT_EQ(GetMPRefHandleCount(h), 0);
  DeallocMPHandle(h);

  Bytes notRiff = pal;
  notRiff[1] = 'X';
  const BReadStreamDesc bad{BREAD_MEMORY, notRiff.data(), static_cast<int32_t>(notRiff.size())};
  EXPECT_EQ(ReadRIFFPal(&bad, BREAD_DESCRIPTOR), nullptr);
  const Bytes wave = Riff({{"data", data}});
  const BReadStreamDesc notPal{BREAD_MEMORY, wave.data(), static_cast<int32_t>(wave.size())};
  EXPECT_EQ(ReadRIFFPal(&notPal, BREAD_DESCRIPTOR), nullptr);
}

}  // namespace
