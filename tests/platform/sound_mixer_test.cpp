// The mixer on the null backend: what the consumer captures as the virtual clock moves, measured
// sample for sample or with sox; and the SDL2 output on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/null/null_audio.h"
#include "platform/sound.h"
#include "support/null_backend_harness.h"
#include "support/sox_tools.h"

namespace {

using plat::IDirectSoundBuffer;

// The controls Make asks for unless told otherwise. DirectSound wants each control named when a
// buffer is created, so without these flags the tests could not count on SetFrequency, SetPan and
// SetVolume.
constexpr uint32_t kControls = plat::DSBCAPS_CTRLFREQUENCY | plat::DSBCAPS_CTRLPAN | plat::DSBCAPS_CTRLVOLUME;

// Derives the frame size and byte rate from the other three: 16 bits in 2 channels give 4 bytes a
// frame, and at 22050 Hz 88200 bytes a second. Nothing is checked, so the format test can also
// build formats that must be refused.
plat::WAVEFORMATEX Pcm(uint32_t rate, uint16_t bits, uint16_t channels) {
  const auto align = static_cast<uint16_t>(bits * channels / 8);
  return plat::WAVEFORMATEX{plat::WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// Copies the bytes into 16-bit samples in the machine's own byte order. An odd last byte is
// dropped, since the size is halved rounding down.
std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

// Gives each test a sound device on the null backend. The fixture releases only the device; a
// buffer from Make belongs to the test, which must release it.
class MixerTest : public NullBackendTest {
 protected:
  void SetUp() override {
    NullBackendTest::SetUp();
    ASSERT_EQ(plat::DirectSoundCreate(&ds), plat::DS_OK);
    ASSERT_EQ(ds->Initialize(nullptr), plat::DS_OK);
    // The primary buffer's format can be set at this level, while DSSCL_NORMAL has it refused, as
    // ThePrimaryFormatSetsTheOutputRate shows.
    ASSERT_EQ(ds->SetCooperativeLevel(0, plat::DSSCL_PRIORITY), plat::DS_OK);
  }
  void TearDown() override {
    plat::null::StopSoundCapture();
    // GoogleTest runs TearDown even when an ASSERT in SetUp has failed, so the device may never
    // have been created. It is released before the base class takes the backend down.
    if (ds != nullptr) ds->Release();
    NullBackendTest::TearDown();
  }

  // Creates a buffer exactly as large as data and fills it. A refused creation is recorded as a
  // failure but does not stop the test, and null comes back.
  IDirectSoundBuffer* Make(const std::vector<uint8_t>& data, const plat::WAVEFORMATEX& format,
                           uint32_t caps = kControls) {
    plat::DSBUFFERDESC desc{sizeof(plat::DSBUFFERDESC), caps, static_cast<uint32_t>(data.size()), 0, &format};
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), plat::DS_OK);
    if (b != nullptr) Write(b, 0, data);
    return b;
  }

  // A range that runs past the end of the buffer comes back from Lock in two parts, the second at
  // the buffer's start, so the data is split at n1. Without a wrap n2 is 0 and p2 is left alone.
  static void Write(IDirectSoundBuffer* b, uint32_t offset, const std::vector<uint8_t>& data) {
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(b->Lock(offset, static_cast<uint32_t>(data.size()), &p1, &n1, &p2, &n2, 0), plat::DS_OK);
    std::memcpy(p1, data.data(), n1);
    if (n2 > 0) std::memcpy(p2, data.data() + n1, n2);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), plat::DS_OK);
  }

  // Plays b from the start and returns what the output took over ms milliseconds.
  std::vector<int16_t> Capture(IDirectSoundBuffer* b, uint32_t ms, uint32_t flags = 0) {
    // The capture starts before Play and the clock stands still between them, so the first
    // captured frame is the buffer's first. The rewind lets one buffer be captured several times,
    // since Stop need not bring the cursor back.
    plat::null::StartSoundCapture();
    b->SetCurrentPosition(0);
    b->Play(0, 0, flags);
    // The clock moves in whole steps of 10 ms, so ms is in effect rounded up to a multiple of 10.
    // At 22050 Hz, 400 ms make 8820 frames, which is 17640 interleaved samples.
    for (uint32_t t = 0; t < ms; t += 10) Step(10);
    b->Stop();
    return plat::null::TakeSoundCapture();
  }

  // Holds one reference, which TearDown gives back. A test that releases the device itself must
  // put a new one here, as the scripted mix test does.
  plat::IDirectSound* ds = nullptr;
  TempFolder dir;
};

// A WAVE file sox makes, and its samples as sox decodes them.
struct SoxSound {
  std::string wav;
  std::vector<uint8_t> raw;
};

// Sox runs twice: once to synthesise the WAVE file from no input, once to decode it to bare
// samples without a header. Callers use SKIP_WITHOUT_SOX first.
SoxSound MakeWithSox(const TempFolder& dir, const std::string& name, const std::string& format,
                     const std::string& synth) {
  SoxSound s{dir / (name + ".wav"), {}};
  RunSox("-n " + format + " " + s.wav + " synth " + synth);
  RunSox(s.wav + " -t raw " + dir / (name + ".raw"));
  s.raw = ReadBytes(dir / (name + ".raw"));
  return s;
}

TEST_F(MixerTest, SixteenBitStereoAtTheOutputRateIsCapturedSampleForSample) {
  SKIP_WITHOUT_SOX();
  const SoxSound s = MakeWithSox(dir, "st", "-r 22050 -c 2 -b 16 -e signed", "0.3 sine 300 sine 700");
  // 0.3 s at 22050 Hz is 6615 frames of 4 bytes, 26460 bytes in all.
  ASSERT_EQ(s.raw.size(), 22050u * 3 / 10 * 4);
  IDirectSoundBuffer* b = Make(s.raw, Pcm(22050, 16, 2));
  const std::vector<int16_t> got = Capture(b, 400);
  const std::vector<int16_t> want = AsSamples(s.raw);
  // The capture holds 17640 samples and the sound 13230, so at least 2000 samples of tail are
  // there for the silence check below.
  ASSERT_GE(got.size(), want.size() + 2000);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
  // Then the buffer has ended: silence, the status is stopped and the cursor back at the start.
  EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(want.size()), got.end(), [](int16_t v) { return v == 0; }));
  // Both start at 9, so a call that leaves its result unwritten cannot pass for a stopped buffer
  // at position 0.
  uint32_t status = 9, play = 9;
  b->GetStatus(&status);
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(play, 0u);
  b->Release();
}

TEST_F(MixerTest, EightBitMonoArrivesCentredAndShiftedOnBothChannels) {
  std::vector<uint8_t> ramp(600);
  // The cast wraps at 256, and as 7 is odd, any 256 frames in a row pass through every byte value
  // once.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 7);
  IDirectSoundBuffer* b = Make(ramp, Pcm(22050, 8, 1));
  const std::vector<int16_t> got = Capture(b, 40);
  ASSERT_GE(got.size(), 2 * ramp.size());
  for (size_t i = 0; i < ramp.size(); ++i) {
    // Eight-bit samples are unsigned with silence at 128. Byte 0 becomes -32768, 128 becomes 0 and
    // 255 becomes 32512, at the same level on both sides.
    ASSERT_EQ(got[2 * i], (ramp[i] - 128) << 8) << "frame " << i;
    ASSERT_EQ(got[2 * i + 1], (ramp[i] - 128) << 8) << "frame " << i;
  }
  b->Release();
}

TEST_F(MixerTest, VolumeAndPanAttenuateInHundredthsOfADecibel) {
  SKIP_WITHOUT_SOX();
  // The tone lasts 1 s and the captures 900 ms, so no silence after its end gets into the measured
  // levels.
  const SoxSound s = MakeWithSox(dir, "tone", "-r 22050 -c 2 -b 16 -e signed", "1 sine 500 vol 0.5");
  IDirectSoundBuffer* b = Make(s.raw, Pcm(22050, 16, 2));
  struct Setting {
    int32_t volume, pan;
    double left, right;  // dB against full volume, centred
  };
  // Volume lowers both channels: -600 is 6 dB down. Pan lowers only the side it moves away from:
  // -2000 leaves the left as it was and takes 20 dB off the right.
  const std::vector<Setting> settings = {{-600, 0, -6.0, -6.0}, {0, -2000, 0.0, -20.0}, {0, 2000, -20.0, 0.0}};
  const std::string plain = dir / "plain.wav";
  WriteStereo16(plain, Capture(b, 900), 22050);
  // The levels are compared as differences from this plain capture, so the loudness of the tone
  // itself cancels out.
  const std::vector<double> base = RmsLevels(plain);
  ASSERT_EQ(base.size(), 2u);
  for (const Setting& set : settings) {
    SCOPED_TRACE("volume " + std::to_string(set.volume) + " pan " + std::to_string(set.pan));
    b->SetVolume(set.volume);
    b->SetPan(set.pan);
    const std::string path = dir / "set.wav";
    WriteStereo16(path, Capture(b, 900), 22050);
    const std::vector<double> level = RmsLevels(path);
    ASSERT_EQ(level.size(), 2u);
    EXPECT_NEAR(level[0] - base[0], set.left, 0.1);
    EXPECT_NEAR(level[1] - base[1], set.right, 0.1);
  }
  // Full right pan silences the left channel outright.
  b->SetVolume(0);
  b->SetPan(plat::DSBPAN_RIGHT);
  const std::vector<int16_t> right = Capture(b, 100);
  // Sums of absolute values, so a total of 0 means that each sample of that channel was 0, with
  // nothing cancelling out.
  int64_t leftEnergy = 0, rightEnergy = 0;
  for (size_t i = 0; i + 1 < right.size(); i += 2) {
    leftEnergy += std::abs(right[i]);
    rightEnergy += std::abs(right[i + 1]);
  }
  EXPECT_EQ(leftEnergy, 0);
  EXPECT_GT(rightEnergy, 0);
  b->Release();
}

TEST_F(MixerTest, FrequencyResamplesTheBuffer) {
  SKIP_WITHOUT_SOX();
  const SoxSound s = MakeWithSox(dir, "a440", "-r 11025 -c 1 -b 16 -e signed", "2 sine 440");
  IDirectSoundBuffer* b = Make(s.raw, Pcm(11025, 16, 1));
  // Twice the buffer's own rate raises 440 Hz to 880 Hz and shortens the 2 s of sound to 1 s,
  // still longer than the 900 ms captured.
  ASSERT_EQ(b->SetFrequency(22050), plat::DS_OK);
  const std::string path = dir / "fast.wav";
  WriteStereo16(path, Capture(b, 900), 22050);
  EXPECT_NEAR(RoughFrequency(path), 880.0, 5.0);
  // 0 goes back to the buffer's own rate; values outside 100..100000 are refused.
  uint32_t hz = 0;
  EXPECT_EQ(b->SetFrequency(0), plat::DS_OK);
  b->GetFrequency(&hz);
  EXPECT_EQ(hz, 11025u);
  EXPECT_EQ(b->SetFrequency(99), plat::DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(100001), plat::DSERR_INVALIDPARAM);
  b->Release();
}

TEST_F(MixerTest, OnlyPcmOfEightOrSixteenBitsOneOrTwoChannelsIsTaken) {
  struct Case {
    plat::WAVEFORMATEX format;
    plat::HRESULT result;
  };
  plat::WAVEFORMATEX ima = Pcm(22050, 4, 1);
  ima.wFormatTag = 0x11;
  plat::WAVEFORMATEX floats = Pcm(22050, 32, 2);
  floats.wFormatTag = 3;
  // Right in all but the frame size: 16-bit stereo needs 4 bytes, and this says 2.
  plat::WAVEFORMATEX badAlign = Pcm(22050, 16, 2);
  badAlign.nBlockAlign = 2;
  // The rates 100 and 100000 are the last ones taken at either end, and 99 and 100001 the first
  // refused.
  const Case cases[] = {
      {Pcm(100, 8, 1), plat::DS_OK},           {Pcm(100000, 16, 2), plat::DS_OK},
      {Pcm(99, 8, 1), plat::DSERR_BADFORMAT},  {Pcm(100001, 16, 2), plat::DSERR_BADFORMAT},
      {Pcm(22050, 24, 2), plat::DSERR_BADFORMAT}, {Pcm(22050, 16, 3), plat::DSERR_BADFORMAT},
      {ima, plat::DSERR_BADFORMAT},            {floats, plat::DSERR_BADFORMAT},
      {badAlign, plat::DSERR_BADFORMAT},
  };
  for (const Case& c : cases) {
    plat::DSBUFFERDESC desc{sizeof(plat::DSBUFFERDESC), kControls, 4096, 0, &c.format};
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), c.result)
        << c.format.wFormatTag << " " << c.format.nSamplesPerSec << " Hz " << c.format.wBitsPerSample << " bits "
        << c.format.nChannels << " channels";
    if (b != nullptr) b->Release();
  }
}

TEST_F(MixerTest, LocksWrapInTwoPartsAndCursorsLeadWhilePlaying) {
  IDirectSoundBuffer* b = Make(std::vector<uint8_t>(4000, 128), Pcm(22050, 8, 1));
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // The range ends 500 bytes past the buffer's 4000, so 1000 bytes lie before the end and 500 at
  // the start.
  ASSERT_EQ(b->Lock(3000, 1500, &p1, &n1, &p2, &n2, 0), plat::DS_OK);
  EXPECT_EQ(n1, 1000u);
  EXPECT_EQ(n2, 500u);
  ASSERT_NE(p2, nullptr);
  std::memset(p1, 200, n1);
  std::memset(p2, 50, n2);
  // Only what is handed back counts: half of the second part.
  ASSERT_EQ(b->Unlock(p1, n1, p2, 250), plat::DS_OK);
  EXPECT_EQ(b->Lock(4000, 1, &p1, &n1, &p2, &n2, 0), plat::DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 4001, &p1, &n1, &p2, &n2, 0), plat::DSERR_INVALIDPARAM);
  ASSERT_EQ(b->Lock(0, 4000, &p1, &n1, &p2, &n2, plat::DSBLOCK_ENTIREBUFFER), plat::DS_OK);
  const auto* bytes = static_cast<const uint8_t*>(p1);
  EXPECT_EQ(bytes[0], 50);
  EXPECT_EQ(bytes[249], 50);
  // All 500 bytes of the second part were set to 50, yet from byte 250 on the old 128 remains:
  // what is written through a locked pointer reaches the buffer at Unlock, and only for the length
  // given there.
  EXPECT_EQ(bytes[250], 128);
  EXPECT_EQ(bytes[3000], 200);
  // The lock was for reading, so lengths of 0 hand nothing back.
  b->Unlock(p1, 0, nullptr, 0);

  uint32_t play = 1, write = 1;
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, write) << "a stopped buffer's cursors meet";
  b->Play(0, 0, plat::DSBPLAY_LOOPING);
  Step(100);
  b->GetCurrentPosition(&play, &write);
  // One byte is one frame here, and 100 ms at 22050 Hz are 2205 frames.
  EXPECT_EQ(play, 2205u);
  // 10 ms are 220.5 frames, rounded up to 221, so the write cursor stands at 2426.
  EXPECT_EQ(write, (2205u + 221u) % 4000u) << "10 ms ahead";
  uint32_t status = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status, plat::DSBSTATUS_PLAYING | plat::DSBSTATUS_LOOPING);
  b->Release();
}

TEST_F(MixerTest, DuplicatesShareSamplesButKeepTheirOwnCursorAndSettings) {
  std::vector<uint8_t> data(2000, 128);
  IDirectSoundBuffer* master = Make(data, Pcm(22050, 8, 1));
  IDirectSoundBuffer* dup = nullptr;
  ASSERT_EQ(ds->DuplicateSoundBuffer(master, &dup), plat::DS_OK);
  master->SetVolume(-1000);
  int32_t volume = 1;
  dup->GetVolume(&volume);
  EXPECT_EQ(volume, 0);
  // Samples written through the master sound in the duplicate.
  Write(master, 0, std::vector<uint8_t>(2000, 192));
  const std::vector<int16_t> got = Capture(dup, 50);
  ASSERT_GT(got.size(), 100u);
  // The left sample of frame 5. 192 lies 64 above the centre, which gives 16384 at full volume;
  // the master's -1000 would have made it quieter.
  EXPECT_EQ(got[10], 64 << 8);
  uint32_t masterPlay = 7;
  master->GetCurrentPosition(&masterPlay, nullptr);
  EXPECT_EQ(masterPlay, 0u);
  // The master goes; the duplicate keeps its samples and still plays.
  master->Release();
  EXPECT_EQ(Capture(dup, 20)[10], 64 << 8);
  dup->Release();
}

// A fixed script of voices at several rates, volumes and pans: the same bytes every run.
std::vector<int16_t> ScriptedMix(plat::IDirectSound* ds) {
  std::vector<IDirectSoundBuffer*> voices;
  const uint32_t rates[] = {11025, 22050, 44100, 8000};
  for (int v = 0; v < 4; ++v) {
    // The four voices are 16-bit mono, 8-bit mono, 16-bit stereo and 8-bit stereo, so each sample
    // layout the mixer takes is in the mix.
    const uint16_t bits = v % 2 ? 8 : 16;
    const uint16_t channels = v < 2 ? 1 : 2;
    std::vector<uint8_t> data(static_cast<size_t>(3000 + 500 * v) * bits / 8 * channels);
    // The pattern depends only on the position and the voice number, which keeps the input the
    // same on each run.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * (13 + v)) ^ (i >> 3));
    plat::WAVEFORMATEX f = Pcm(rates[v], bits, channels);
    plat::DSBUFFERDESC desc{sizeof(desc), kControls, static_cast<uint32_t>(data.size()), 0, &f};
    IDirectSoundBuffer* b = nullptr;
    ds->CreateSoundBuffer(&desc, &b, nullptr);
    void *p1, *p2;
    uint32_t n1, n2;
    b->Lock(0, static_cast<uint32_t>(data.size()), &p1, &n1, &p2, &n2, 0);
    // A lock from offset 0 over the whole buffer cannot wrap, so the first part holds all the
    // data.
    std::memcpy(p1, data.data(), n1);
    b->Unlock(p1, n1, p2, 0);
    b->SetVolume(-300 * v);
    b->SetPan(2500 * v - 4000);
    voices.push_back(b);
  }
  plat::null::StartSoundCapture();
  for (size_t v = 0; v < voices.size(); ++v) voices[v]->Play(0, 0, v % 2 ? plat::DSBPLAY_LOOPING : 0);
  // The changes fall at 70 ms and 160 ms, while voices are sounding. Moving any of these times
  // changes the mix and with it the expected hash.
  plat::AdvanceVirtualClock(70);
  voices[1]->SetFrequency(17000);
  voices[2]->SetPan(-10000);
  plat::AdvanceVirtualClock(90);
  // Voice 0 has 3000 frames at 11025 Hz, about 272 ms, so at 160 ms this Play meets a buffer that
  // is still playing.
  voices[0]->Play(0, 0, 0);
  voices[3]->SetCurrentPosition(400);
  plat::AdvanceVirtualClock(240);
  std::vector<int16_t> out = plat::null::TakeSoundCapture();
  for (IDirectSoundBuffer* b : voices) b->Release();
  return out;
}

uint64_t Fnv(const std::vector<int16_t>& s) {
  uint64_t h = 1469598103934665603ull;
  for (int16_t v : s)
    for (int i = 0; i < 2; ++i) {
      // Takes the low byte first whatever the machine's byte order. The cast to unsigned keeps the
      // sign of a negative sample out of the shift.
      h ^= static_cast<uint8_t>(static_cast<uint16_t>(v) >> (8 * i));
      h *= 1099511628211ull;
    }
  return h;
}

TEST_F(MixerTest, AScriptedMixGivesTheSameBytesEveryRun) {
  const std::vector<int16_t> first = ScriptedMix(ds);
  // The second run gets a newly opened display and a new device, so a result that leaned on
  // anything left in the old device would differ.
  ds->Release();
  OpenDisplay(16);
  ASSERT_EQ(plat::DirectSoundCreate(&ds), plat::DS_OK);
  ASSERT_EQ(ds->Initialize(nullptr), plat::DS_OK);
  ASSERT_EQ(ds->SetCooperativeLevel(0, plat::DSSCL_PRIORITY), plat::DS_OK);
  const std::vector<int16_t> second = ScriptedMix(ds);
  EXPECT_EQ(first.size(), 2u * 22050 * 400 / 1000);
  EXPECT_EQ(first, second);
  // Two silent runs would also be equal, so most of the mix must be non-zero.
  EXPECT_GT(std::count_if(first.begin(), first.end(), [](int16_t v) { return v != 0; }), 10000);
  // Ties the mix to fixed bytes, where the comparison above only ties two runs to each other. Any
  // change to the script or the mixing arithmetic that alters a sample shows here, and the message
  // gives the new hash.
  EXPECT_EQ(Fnv(first), 0x38096db5e80aba9eull) << std::hex << Fnv(first);
}

TEST_F(MixerTest, ThePrimaryFormatSetsTheOutputRate) {
  IDirectSoundBuffer* primary = nullptr;
  // The primary buffer is created with no size and no format; its format is set afterwards with
  // SetFormat.
  plat::DSBUFFERDESC desc{sizeof(desc), plat::DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), plat::DS_OK);
  const plat::WAVEFORMATEX wide = Pcm(44100, 16, 2);
  EXPECT_EQ(primary->SetFormat(&wide), plat::DS_OK);
  EXPECT_EQ(plat::SoundOutputRate(), 44100u);
  plat::null::StartSoundCapture();
  Step(100);
  EXPECT_EQ(plat::null::TakeSoundCapture().size(), 2u * 4410);
  ASSERT_EQ(ds->SetCooperativeLevel(0, plat::DSSCL_NORMAL), plat::DS_OK);
  const plat::WAVEFORMATEX narrow = Pcm(22050, 16, 2);
  EXPECT_EQ(primary->SetFormat(&narrow), plat::DSERR_PRIOLEVELNEEDED);
  primary->Release();
}

// SDL's dummy driver pulls the mix on its own thread at real speed.
TEST(SoundSdl2Output, TheDummyDriverPullsTheMix) {
  // SDL reads this variable when its audio starts, so it must be set before Initialize.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  plat::UseVirtualClock(false);
  plat::SetSoundOutput("sdl2");
  plat::IDirectSound* ds = nullptr;
  ASSERT_EQ(plat::DirectSoundCreate(&ds), plat::DS_OK);
  if (ds->Initialize(nullptr) != plat::DS_OK) {
    ds->Release();
    plat::SetSoundOutput("");
    GTEST_SKIP() << "SDL has no dummy audio driver here";
  }
  ASSERT_EQ(ds->SetCooperativeLevel(0, plat::DSSCL_EXCLUSIVE), plat::DS_OK);
  const plat::WAVEFORMATEX f = Pcm(22050, 16, 2);
  // 17640 bytes are 4410 frames of 4 bytes. No samples are written, as only the progress of
  // playing is tested.
  plat::DSBUFFERDESC desc{sizeof(desc), kControls, 22050 * 4 / 5, 0, &f};  // 200 ms
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), plat::DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), plat::DS_OK);
  uint32_t status = plat::DSBSTATUS_PLAYING;
  // Waits for at least 3 s if need be, ample for 200 ms of sound, so a device that never pulls
  // fails the test and does not hang it.
  for (int i = 0; i < 300 && (status & plat::DSBSTATUS_PLAYING); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    b->GetStatus(&status);
  }
  EXPECT_EQ(status, 0u) << "the device never took the buffer to its end";
  b->Release();
  ds->Release();
  plat::SetSoundOutput("");
}

}  // namespace
