// Head films on the null backend's virtual clock: the script reader and what it refuses, the
// voice's blocks, the pacing of silent and voiced films (frames drawn by the main thread's pump,
// never by the callbacks), stopping, finishing and deleting at any point, and drawing onto 8-bit
// ports. Pictures come from a cache that paints each id in a colour of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gamelib/gfx_display_fixture.h"
#include "platform/messages.h"
#include "platform/wave_out.h"
#include "presentation/headfilm/head_caches.h"
#include "presentation/headfilm/head_film.h"
#include "presentation/presentation_services.h"

#include "gamelib/res/resource_library.h"
#include "gamelib/sound/sound_manager.h"
#include "platform/null/null_audio.h"
#include "presentation/sound_effects.h"
#include "tools/resource_library_writer.h"
#include "tools/wave_writer.h"

namespace head_film_test {

// A 16-bit colour per id (never 0, which the target starts as).
uint16_t ColourOf(const char* id) {
  uint32_t h = 2166136261u;
  for (const char* p = id; *p != '\0'; ++p) h = (h ^ static_cast<uint8_t>(*p)) * 16777619u;
  return static_cast<uint16_t>((h & 0xFFFE) | 1);
}

// Ids starting "NO" have no picture.
class PaintedCache : public HeadCache {
 public:
  Offport* GetImage(const char* id) override {
    ++requests;
    if (std::strncmp(id, "NO", 2) == 0) return nullptr;
    SetOffscreenAllocation(8);
    Offport* port = AllocateOffport2(kHeadImageSize, kHeadImageSize, 16);
    if (port == nullptr) return nullptr;
    const uint16_t c = ColourOf(id);
    for (int y = 0; y < port->height; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(port->base + static_cast<ptrdiff_t>(y) * port->rowBytes);
      for (int x = 0; x < port->width; ++x) row[x] = c;
    }
    return port;
  }
  int requests = 0;
};

std::string Le16(uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(static_cast<uint16_t>(v)) + Le16(static_cast<uint16_t>(v >> 16)); }

struct WaveShape {
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 8;
  uint32_t fmtBytes = 16;
  uint16_t tag = 1;
};

// A RIFF WAVE file: a "fmt " chunk of fmtBytes and `dataBytes` of samples (a declared data size
// may claim more than follows).
std::string Wave(uint32_t dataBytes, const WaveShape& s = {}, int64_t declaredData = -1) {
  const uint16_t align = static_cast<uint16_t>(s.channels * s.bits / 8);
  std::string fmt = Le16(s.tag) + Le16(s.channels) + Le32(s.rate) + Le32(s.rate * align) + Le16(align) + Le16(s.bits) +
                    Le16(0);
  fmt.resize(s.fmtBytes, '\0');
  std::string samples(dataBytes, '\0');
  for (uint32_t i = 0; i < dataBytes; ++i) samples[i] = static_cast<char>(128 + (i % 50));
  const uint32_t declared = declaredData < 0 ? dataBytes : static_cast<uint32_t>(declaredData);
  std::string body = "WAVEfmt " + Le32(s.fmtBytes) + fmt + "data" + Le32(declared) + samples;
  return "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body;
}

// A script of `ids` (one frame each, "E" for an empty frame).
std::string Script(const std::string& voice, const std::vector<std::string>& ids) {
  std::string s = voice + "\nC\nHello there.\nART\\CHAT\n" + std::to_string(ids.size()) + " BEGIN\n";
  for (size_t i = 0; i < ids.size(); ++i)
    s += std::to_string(i) + (ids[i] == "E" ? " E 0 0 0\n" : " K 0 0 0 " + ids[i] + "\n");
  return s + "END\n";
}

class HeadFilmTest : public GfxDisplayTest {
 protected:
  static constexpr int kX = 100, kY = 50;

  void SetUp() override {
    GfxDisplayTest::SetUp();
    Start(16);
    target = MemoryPort(640, 480, 16, nullptr);
    ASSERT_NE(target, nullptr);
    std::memset(target->base, 0, static_cast<size_t>(target->rowBytes) * 480);
    const RECT all{0, 0, 640, 480};
    SetDClip(&all);
  }
  void TearDown() override {
    delete film;
    film = nullptr;
    DisposeOffport2(target);
    GfxDisplayTest::TearDown();
  }

  // Writes the script (and a wave file named VOICE.WAV, if given) and loads the film.
  int Load(const std::string& script, const std::string& wave = "") {
    WriteWholeFile(dir / "FILM.SCT", script);
    if (!wave.empty()) WriteWholeFile(dir / "VOICE.WAV", wave);
    film = new HeadFilm;
    return film->Init(&cache, (dir / "FILM.SCT").c_str(), target, kX, kY);
  }
  std::string VoicePath() const { return dir / "VOICE.WAV"; }
  // A film ready to play: frames F0, F1, ... (or the ids given) and the voice, if any.
  void Ready(int frames, uint32_t voiceBytes = 0, const std::vector<std::string>& ids = {}) {
    std::vector<std::string> names = ids;
    if (names.empty())
      for (int i = 0; i < frames; ++i) names.push_back("F" + std::to_string(i));
    ASSERT_EQ(Load(Script(voiceBytes > 0 ? VoicePath() : "S", names), voiceBytes > 0 ? Wave(voiceBytes) : ""), 0);
    ASSERT_EQ(film->Prepare(), 0);
  }

  // One pass of a message pump: every queued message dispatched.
  static void Pump() {
    plat::MSG m;
    while (plat::PeekMessage(&m, plat::PM_REMOVE)) plat::DispatchMessage(&m);
  }
  // Moves the clock to `ms` after start and pumps.
  void At(uint32_t ms) {
    Step(ms - elapsed);
    elapsed = ms;
    Pump();
  }
  uint16_t Shown() const { return static_cast<uint16_t>(OffportPixel(target, kX + 100, kY + 100)); }

  TempFolder dir;
  PaintedCache cache;
  Offport* target = nullptr;
  HeadFilm* film = nullptr;
  uint32_t elapsed = 0;
};

// --- scripts --------------------------------------------------------------------------------------

// Frames in any order and across lines, an index left out (an empty frame, not a hole), a
// repeated index (the later one counts), ids cut to 9 characters, lines ending in CR LF, LF or
// nothing at all.
TEST_F(HeadFilmTest, ScriptsReadAsWritten) {
  film = new HeadFilm;
  const std::string text =
      "VOICE.WAV\r\nH\r\nWe meet at last.\r\nART\\HUMAN\r\n5\nBEGIN\n"
      "3 T 1 2 3 H1MOUTH2\n0 K 0 0\n0 H1N\n1 E 0 0 0\n"
      "3 K 9 9 9 H1TOOLONGID\nEND";
  ASSERT_EQ(film->LoadScriptText(text.data(), text.size()), 0);
  EXPECT_STREQ(film->GetWaveFilename(), "VOICE.WAV");
  EXPECT_EQ(film->GetRace(), 'H');
  EXPECT_STREQ(film->GetText(), "We meet at last.");
  EXPECT_FALSE(film->IsSilent());
  ASSERT_EQ(film->GetNumFrames(), 5);
  const struct {
    int index;
    _FRAMETYPE type;
    const char* id;
  } want[] = {{0, KEY_FRAME, "H1N"}, {1, EMPTY_FRAME, ""}, {2, EMPTY_FRAME, ""}, {3, KEY_FRAME, "H1TOOLONG"},
              {4, EMPTY_FRAME, ""}};
  for (const auto& w : want) {
    SCOPED_TRACE(w.index);
    const HeadFrame* f = film->GetFrame(w.index);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetType(), w.type);
    EXPECT_STREQ(f->GetID(), w.id);
  }
  // A last line without a line end keeps its last character; "S" makes a silent film.
  const std::string silent = "S\nC\nNo end of line\nART\\C\n1 BEGIN 0 E 0 0 0 END";
  ASSERT_EQ(film->LoadScriptText(silent.data(), silent.size()), 0);
  EXPECT_TRUE(film->IsSilent());
  EXPECT_EQ(film->GetWaveFilename(), nullptr);
  EXPECT_STREQ(film->GetText(), "No end of line");
  EXPECT_EQ(film->GetNumFrames(), 1);
}

TEST_F(HeadFilmTest, MalformedScriptsAreRefused) {
  const std::string head = "S\nC\nText\nART\\C\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"no BEGIN", head + "2 START 0 E 0 0 0 1 E 0 0 0 END"},
      {"an index equal to the count", head + "2 BEGIN 0 E 0 0 0 2 E 0 0 0 END"},
      {"a negative index", head + "2 BEGIN -1 E 0 0 0 END"},
      {"a type X", head + "2 BEGIN 0 X 0 0 0 END"},
      {"the end before END", head + "2 BEGIN 0 E 0 0 0 1 E 0 0 0"},
      {"the end inside a frame", head + "2 BEGIN 0 K 0 0 0"},
      {"a count of 0", head + "0 BEGIN END"},
      {"a count above 10,000", head + "10001 BEGIN END"},
      {"a count that is not a number", head + "two BEGIN END"},
      {"an index that is not a number", head + "2 BEGIN 0x1 E 0 0 0 END"},
      {"an id that is a path", head + "1 BEGIN 0 K 0 0 0 ..\\..\\X END"},
      {"an id with a dot", head + "1 BEGIN 0 K 0 0 0 C1N.BMP END"},
      {"only three lines", "S\nC\nText\n"},
      {"nothing", ""},
  };
  film = new HeadFilm;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(film->LoadScriptText(c.text.data(), c.text.size()), -3);
    EXPECT_EQ(film->GetNumFrames(), 0);
    EXPECT_EQ(film->Prepare(), -1);
    EXPECT_EQ(film->Play(), -1);
  }
}

// One film at a time: a second Init answers -1 until the first is deleted, even when the first
// failed to load; a missing script is -2.
TEST_F(HeadFilmTest, OneFilmHoldsThePlayer) {
  film = new HeadFilm;
  EXPECT_EQ(film->Init(&cache, (dir / "MISSING.SCT").c_str(), target, 0, 0), -2);
  EXPECT_EQ(HeadFilm::Current(), film);
  HeadFilm second;
  WriteWholeFile(dir / "OK.SCT", Script("S", {"F0"}));
  EXPECT_EQ(second.Init(&cache, (dir / "OK.SCT").c_str(), target, 0, 0), -1);
  EXPECT_EQ(second.GetNumFrames(), 0);
  delete film;
  film = nullptr;
  EXPECT_EQ(bHeadInUse, 0);
  HeadFilm third;
  EXPECT_EQ(third.Init(&cache, (dir / "OK.SCT").c_str(), target, 0, 0), 0);
  EXPECT_EQ(third.GetNumFrames(), 1);
}

// Prepare loads every picture once per id; a missing one fails it.
TEST_F(HeadFilmTest, PrepareLoadsEveryPicture) {
  Ready(4, 0, {"A1", "E", "A2", "A1"});
  EXPECT_EQ(cache.requests, 2);
  EXPECT_EQ(film->GetFrame(0)->GetPort(), film->GetFrame(3)->GetPort());
  delete film;
  film = nullptr;
  ASSERT_EQ(Load(Script("S", {"A1", "NOPE"})), 0);
  EXPECT_EQ(film->Prepare(), -1);
  EXPECT_FALSE(film->IsPrepared());
}

// --- silent films ---------------------------------------------------------------------------------

// Frame 0 at Play, frame k at k × 66 ms, the end at the tick that draws the last frame (a film
// of one frame: at the first tick). The timer only counts: nothing is drawn until the pump runs.
TEST_F(HeadFilmTest, SilentFilmsFollowTheTimer) {
  for (int n : {1, 4}) {
    SCOPED_TRACE(n);
    delete film;
    film = nullptr;
    elapsed = 0;
    Ready(n);
    ASSERT_EQ(film->Play(), 0);
    EXPECT_TRUE(film->IsPlaying());
    EXPECT_EQ(Shown(), ColourOf("F0"));
    for (int k = 1; k < n; ++k) {
      Step(66);
      elapsed += 66;
      EXPECT_EQ(Shown(), ColourOf(("F" + std::to_string(k - 1)).c_str())) << "drawn by the timer's thread";
      Pump();
      EXPECT_EQ(Shown(), ColourOf(("F" + std::to_string(k)).c_str())) << k;
      EXPECT_EQ(film->IsPlaying(), k < n - 1);
    }
    if (n == 1) {
      At(65);
      EXPECT_TRUE(film->IsPlaying());
      At(66);
    }
    EXPECT_FALSE(film->IsPlaying());
    EXPECT_EQ(film->GetCurrentFrame(), n);
    // The timer is gone: nothing more is posted.
    Step(200);
    EXPECT_EQ(plat::QueuedMessageCount(), 0);
  }
}

// Only the newest due frame is drawn when the pump comes late, and an empty frame keeps the
// picture; the main window's tick serves the film as well as its message does.
TEST_F(HeadFilmTest, TheNewestDueFrameShowsAndEmptyFramesKeepThePicture) {
  Ready(5, 0, {"A", "E", "B", "E", "E"});
  ASSERT_EQ(film->Play(), 0);
  At(66);
  EXPECT_EQ(Shown(), ColourOf("A"));
  // Two ticks pass before the main thread looks (and then only through the window's tick).
  Step(66);
  Step(66);
  plat::ClearMessageQueue();
  MainWndTimer();
  EXPECT_EQ(Shown(), ColourOf("B"));
  EXPECT_EQ(film->GetCurrentFrame(), 4);
  elapsed = 198;
  At(264);
  EXPECT_FALSE(film->IsPlaying());
  EXPECT_EQ(Shown(), ColourOf("B"));
  // The last frame is empty: drawing it leaves the picture.
  std::memset(target->base, 0, static_cast<size_t>(target->rowBytes) * 480);
  EXPECT_EQ(film->DrawLastFrame(), 0);
  EXPECT_EQ(Shown(), 0);
}

// --- voiced films ---------------------------------------------------------------------------------

// 22050 Hz, 8 bits, one channel: blocks of 66 and 67 ms, cut at the end of the voice, and a
// remainder block when the voice outlasts the frames.
TEST_F(HeadFilmTest, TheVoiceIsQueuedOneBlockPerFrame) {
  const struct {
    uint32_t bytes;
    int frames;
    std::vector<uint32_t> blocks;
  } cases[] = {
      {10000, 10, {1455, 1477, 1455, 1477, 1455, 1477, 1204, 0, 0, 0}},
      {8000, 5, {1455, 1477, 1455, 1477, 1455, 681}},
      {2932, 2, {1455, 1477}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    delete film;
    film = nullptr;
    Ready(c.frames, c.bytes);
    ASSERT_NE(film->GetWaveChunks(), nullptr);
    ASSERT_EQ(film->GetLastChunk() + 1, static_cast<int>(c.blocks.size()));
    uint32_t offset = 0;
    for (size_t i = 0; i < c.blocks.size(); ++i) {
      const plat::WAVEHDR& h = film->GetWaveChunks()[i];
      EXPECT_EQ(h.dwBufferLength, c.blocks[i]) << i;
      EXPECT_EQ(h.dwUser, i);
      EXPECT_TRUE(h.dwFlags & plat::WHDR_INQUEUE);
      offset += h.dwBufferLength;
    }
    EXPECT_EQ(offset, c.bytes);
  }
  // Two channels of 16 bits: whole sample frames of 4 bytes.
  delete film;
  film = nullptr;
  WaveShape stereo;
  stereo.channels = 2;
  stereo.bits = 16;
  ASSERT_EQ(Load(Script(VoicePath(), {"F0", "F1"}), Wave(40000, stereo)), 0);
  ASSERT_EQ(film->Prepare(), 0);
  EXPECT_EQ(film->GetWaveChunks()[0].dwBufferLength, 4u * 1455);
  EXPECT_EQ(film->GetWaveChunks()[1].dwBufferLength, 4u * 1477);
  EXPECT_EQ(film->GetWaveChunks()[2].dwBufferLength, 40000u - 4 * 2932);
}

// Frame k appears when the mixer has played block k - 1; the film ends after the remainder
// block's notice (8,000 samples: 362.8 ms) and tells its window. Finish then releases the device.
TEST_F(HeadFilmTest, VoicedFramesFollowTheBlocks) {
  constexpr plat::HWND kWindow = 0x0777;
  static int told = 0;
  told = 0;
  plat::SetWindowProc(kWindow, [](plat::HWND, uint32_t m, plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
    if (m == plat::WM_USER) ++told;
    return 0;
  });
  Ready(5, 8000);
  EXPECT_EQ(film->DrawLastFrame(), 0);  // before playing it may
  ASSERT_EQ(film->Play(kWindow), 0);
  EXPECT_EQ(Shown(), ColourOf("F0"));
  EXPECT_EQ(film->DrawLastFrame(), -1);
  // Block ends: 66, 133, 199, 266, 332 ms, the remainder at 363.
  const struct {
    uint32_t ms;
    const char* shown;
    bool playing;
  } steps[] = {{65, "F0", true},  {66, "F1", true},  {132, "F1", true}, {133, "F2", true}, {199, "F3", true},
               {266, "F4", true}, {362, "F4", true}, {363, "F4", false}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.ms);
    At(s.ms);
    EXPECT_EQ(Shown(), ColourOf(s.shown));
    EXPECT_EQ(film->IsPlaying(), s.playing);
  }
  EXPECT_EQ(told, 1);
  EXPECT_EQ(film->GetWaveChunks(), nullptr);  // freed by the main thread at the end
  EXPECT_FALSE(film->IsFinished());
  film->Finish();
  EXPECT_TRUE(film->IsFinished());
  film->Finish();
  // The device is free again.
  plat::HWAVEOUT wo = nullptr;
  const plat::WAVEFORMATEX mono{plat::WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
  ASSERT_EQ(plat::waveOutOpen(&wo, plat::WAVE_MAPPER, &mono, 0, 0, plat::CALLBACK_NULL), plat::MMSYSERR_NOERROR);
  plat::waveOutClose(wo);
  plat::SetWindowProc(kWindow, nullptr);
}

// Stop ends a film at once, voiced or silent: nothing is drawn after it, a second Stop and a
// Finish change nothing, and a voiced film plays again only once prepared again.
TEST_F(HeadFilmTest, StopDrawsNothingMore) {
  for (uint32_t voice : {0u, 8000u}) {
    SCOPED_TRACE(voice);
    delete film;
    film = nullptr;
    elapsed = 0;
    Ready(5, voice);
    ASSERT_EQ(film->Play(), 0);
    At(70);
    EXPECT_EQ(Shown(), ColourOf("F1"));
    film->Stop();
    EXPECT_FALSE(film->IsPlaying());
    EXPECT_TRUE(film->IsFinished());
    At(400);
    EXPECT_EQ(Shown(), ColourOf("F1"));
    film->Stop();
    film->Finish();
    EXPECT_EQ(film->GetCurrentFrame(), 2);
    EXPECT_EQ(film->DrawLastFrame(), 0);
    EXPECT_EQ(Shown(), ColourOf("F4"));
    if (voice > 0) {
      EXPECT_EQ(film->Play(), -1);
      ASSERT_EQ(film->Prepare(), 0);
      EXPECT_EQ(film->Play(), 0);
      film->Stop();
    }
  }
}

// Deleting a film while it plays stops its timer or device first; the player and the device are
// free afterwards.
TEST_F(HeadFilmTest, DeletingAPlayingFilmIsSafe) {
  for (uint32_t voice : {0u, 8000u}) {
    SCOPED_TRACE(voice);
    Ready(5, voice);
    ASSERT_EQ(film->Play(), 0);
    At(elapsed + 70);
    delete film;
    film = nullptr;
    EXPECT_EQ(bHeadInUse, 0);
    At(elapsed + 400);
    EXPECT_EQ(plat::QueuedMessageCount(), 0);
  }
  plat::HWAVEOUT wo = nullptr;
  const plat::WAVEFORMATEX mono{plat::WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
  ASSERT_EQ(plat::waveOutOpen(&wo, plat::WAVE_MAPPER, &mono, 0, 0, plat::CALLBACK_NULL), plat::MMSYSERR_NOERROR);
  plat::waveOutClose(wo);
}

// Voice files: what is read and what is refused.
TEST_F(HeadFilmTest, VoiceFilesAreCheckedBeforeUse) {
  WaveShape mono;
  WaveShape extended = mono;
  extended.fmtBytes = 18;
  WaveShape cut = mono;
  cut.fmtBytes = 14;  // ends before the sample width
  WaveShape three = mono;
  three.channels = 3;
  WaveShape slow = mono;
  slow.rate = 99;
  WaveShape fast = mono;
  fast.rate = 100001;
  WaveShape twelve = mono;
  twelve.bits = 12;
  WaveShape compressed = mono;
  compressed.tag = 2;
  std::string noData = Wave(100);
  noData.replace(noData.find("data"), 4, "dat_");
  const struct {
    const char* what;
    std::string file;
    int result;
  } cases[] = {
      {"a 16-byte format", Wave(3000, mono), 0},
      {"an 18-byte format", Wave(3000, extended), 0},
      {"100 Hz", [] { WaveShape s; s.rate = 100; return Wave(3000, s); }(), 0},
      {"a 14-byte format", Wave(3000, cut), -3},
      {"three channels", Wave(3000, three), -3},
      {"99 Hz", Wave(3000, slow), -3},
      {"100,001 Hz", Wave(3000, fast), -3},
      {"12 bits", Wave(3000, twelve), -3},
      {"not PCM", Wave(3000, compressed), -3},
      {"data claimed past the file", Wave(3000, mono, 3001), -3},
      {"no data chunk", noData, -3},
      {"not a RIFF file", std::string(200, 'x'), -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    delete film;
    film = nullptr;
    ASSERT_EQ(Load(Script(VoicePath(), {"F0", "F1"}), c.file), 0);
    EXPECT_EQ(film->Prepare(), c.result);
    EXPECT_EQ(film->IsPrepared(), c.result == 0);
  }
  delete film;
  film = nullptr;
  ASSERT_EQ(Load(Script(dir / "NONE.WAV", {"F0"})), 0);
  EXPECT_EQ(film->Prepare(), -2);
}

// A 16-bit stereo song whose every sample frame tells its own index: left the low 15 bits, right
// the rest (never both 0, which is silence).
std::vector<uint8_t> CountingSong(uint32_t frames) {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(frames) * 4);
  for (uint32_t i = 0; i < frames; ++i) {
    const uint16_t left = static_cast<uint16_t>(1 + (i & 0x7FFF));
    const uint16_t right = static_cast<uint16_t>(1 + (i >> 15));
    for (uint16_t v : {left, right}) {
      bytes.push_back(static_cast<uint8_t>(v));
      bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
  }
  return bytes;
}

// The song frame the first sound heard tells, or -1 when all is silence.
int64_t FirstFrameHeard(const std::vector<int16_t>& heard) {
  for (size_t i = 0; i + 1 < heard.size(); i += 2) {
    if (heard[i] == 0 && heard[i + 1] == 0) continue;
    return static_cast<int64_t>(static_cast<uint16_t>(heard[i]) - 1) |
           (static_cast<int64_t>(static_cast<uint16_t>(heard[i + 1]) - 1) << 15);
  }
  return -1;
}

// The title music makes way for a voiced film: preparing the voice suspends the game's sound,
// and the music stays away while the film plays and after it has played out; finishing the film
// (or stopping it) brings the music back where it had got to. A film whose voice cannot be read
// leaves the music playing.
TEST_F(HeadFilmTest, TheMusicMakesWayForTheVoiceAndComesBackWhereItWas) {
  ASSERT_EQ(InitKvLibProcessing(10, 1), 1);
  struct SoundDown {
    ~SoundDown() {
      SoundFx_Shutdown();
      plat::null::StopSoundCapture();
      ShutdownKvLibProcessing();
    }
  } down;
  LibraryContents contents;
  LibraryType waves{GLSND_WAVE_TYPE, 0, {}};
  waves.resources.push_back(
      LibraryResource{KVLibCode('S', '0', '1', '5'), "S015", BuildWaveFile(22050, 16, 2, CountingSong(3 * 22050))});
  contents.types.push_back(waves);
  const std::string library = dir / "music.cam";
  ASSERT_TRUE(WriteResourceLibrary(library, contents, kLibraryVersion1_1));
  ASSERT_NE(AddKvLibDesciptor(library.c_str()), nullptr);
  ASSERT_EQ(SoundFx_Init(1), 0);
  SoundFx_StartMusic(kMusicTitle, 0);
  ASSERT_NE(sgSoundPrefs.musicBuffer, nullptr);
  const auto run = [&](uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) Step(10);
    Pump();
  };

  ASSERT_EQ(Load(Script(dir / "NONE.WAV", {"F0"})), 0);
  EXPECT_EQ(film->Prepare(), -2);
  EXPECT_NE(sgSoundPrefs.musicBuffer, nullptr) << "a film without its voice suspends nothing";
  delete film;
  film = nullptr;

  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "played out and finished");
    run(300);
    Ready(5, 8000);
    EXPECT_EQ(sgSoundPrefs.musicBuffer, nullptr) << "the voice is queued with the game's sound suspended";
    ASSERT_EQ(sgSuspendedPrefs.musicLastSfxID, KVLibCode('S', '0', '1', '5'));
    const uint32_t location = sgSuspendedPrefs.musicLastLocation;
    ASSERT_GT(location, 0u);
    ASSERT_EQ(film->Play(), 0);
    run(stop ? 100 : 400);
    EXPECT_EQ(film->IsPlaying(), stop);
    EXPECT_EQ(sgSoundPrefs.musicBuffer, nullptr) << "no music until the film lets the device go";
    plat::null::StartSoundCapture();
    if (stop) {
      film->Stop();
    } else {
      film->Finish();
    }
    ASSERT_NE(sgSoundPrefs.musicBuffer, nullptr);
    EXPECT_EQ(sgSoundPrefs.musicSfxID, KVLibCode('S', '0', '1', '5'));
    run(100);
    EXPECT_EQ(FirstFrameHeard(plat::null::TakeSoundCapture()), location / 4) << "on from where it was";
    plat::null::StopSoundCapture();
    // Deleting the film afterwards resumes nothing twice.
    delete film;
    film = nullptr;
    EXPECT_NE(sgSoundPrefs.musicBuffer, nullptr);
  }
}

// --- drawing --------------------------------------------------------------------------------------

// Onto an 8-bit port each pixel becomes the nearest entry of the port's palette, cut to the
// port and the draw clip.
TEST_F(HeadFilmTest, DrawsOntoEightBitPortsThroughTheirPalette) {
  MPRefHandle palette = MakeTestPalette(
      [](int i) {
        return i == 7 ? KVRGB{255, 0, 0, 0} : i == 9 ? KVRGB{0, 0, 255, 0} : KVRGB{60, 60, 60, 0};
      },
      1);
  Offport* eight = MemoryPort(320, 240, 8, palette);
  ASSERT_NE(eight, nullptr);
  std::memset(eight->base, 3, static_cast<size_t>(eight->rowBytes) * 240);
  // A red picture (5-6-5) and a clip that keeps x 150 to 299.
  struct RedCache : HeadCache {
    Offport* GetImage(const char*) override {
      SetOffscreenAllocation(8);
      Offport* p = AllocateOffport2(kHeadImageSize, kHeadImageSize, 16);
      for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x)
          reinterpret_cast<uint16_t*>(p->base + static_cast<ptrdiff_t>(y) * p->rowBytes)[x] =
              p->pixFormat == PIXFORMAT_555 ? 0x7C00 : 0xF800;
      return p;
    }
  } red;
  HeadOffportCache ports(&red);
  HeadFrame frame;
  frame.SetType(KEY_FRAME);
  frame.SetID("R1N");
  ASSERT_EQ(frame.LoadBitmapA(&ports), 0);
  const RECT clip{150, 0, 300, 480};
  SetDClip(&clip);
  frame.Draw(eight, 100, 100);
  EXPECT_EQ(OffportPixel(eight, 149, 150), 3u);
  EXPECT_EQ(OffportPixel(eight, 150, 150), 7u);
  EXPECT_EQ(OffportPixel(eight, 299, 239), 7u);
  EXPECT_EQ(OffportPixel(eight, 150, 99), 3u);
  EXPECT_EQ(eight->lockCount, 0);
  DisposeOffport2(eight);
  DeallocMPHandle(palette);
}

}  // namespace head_film_test
