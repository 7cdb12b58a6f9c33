// The game's sound policy on the null audio device and the virtual clock: music chosen by mode
// and race, effects at their volume and pitch, the two battle-cry slots, suspension and
// resumption of the music at its place, volumes kept across a suspension, and every call told to
// the observer before it works.
#include "presentation/sound_effects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/game/command_line.h"
#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/game/startup.h"
#include "engine/game/startup_entry.h"
#include "engine/state/globals.h"
#include "engine/state/player_record.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/sound/sound_driver.h"
#include "gamelib/sound/sound_manager.h"
#include "platform/backend.h"
#include "platform/null/null_audio.h"
#include "platform/path_translation.h"
#include "platform/windows.h"
#include "presentation/sound_call_hooks.h"
#include "support/game_start_up.h"
#include "support/null_backend_harness.h"
#include "support/temp_folder.h"
#include "tools/resource_library_writer.h"
#include "tools/wave_writer.h"

namespace sound_effects_test {

// The tests drive the SoundFx functions on a null audio device and read back what happened from
// sgSoundPrefs, sgSuspendedPrefs, sgLoopCombats and the samples the device captured. The first
// fixture writes a small resource library of songs and effects, opens it and leaves SoundFx_Init
// to each test, since some need the sound shut. Every song has the same samples, and each stereo
// frame carries its own index, so a captured pair of samples tells the exact place in the song.
// The second fixture starts the whole program instead, to see whether start-up opens the sound.
constexpr uint32_t Code(const char (&c)[5]) { return KVLibCode(c[0], c[1], c[2], c[3]); }

constexpr uint32_t kShot = 20;       // an effect, 8-bit mono at 22050
constexpr uint32_t kYell = 50;       // a battle cry
constexpr uint32_t kOtherYell = 51;
// No resource is written under this id, so a request for it must fail even with the sound on.
constexpr uint32_t kMissing = 77;
constexpr uint32_t kSongRate = 22050;
// 66150 frames are more than 15 bits can number, which is why the index is spread over both
// channels.
constexpr uint32_t kSongFrames = 3 * kSongRate;  // three seconds of 16-bit stereo

// A song whose every stereo frame tells its own index: left the low 15 bits, right the rest.
std::vector<uint8_t> CountingSong() {
  std::vector<uint8_t> bytes;
  bytes.reserve(kSongFrames * 4);
  for (uint32_t i = 0; i < kSongFrames; ++i) {
    // Adding 1 keeps both channels away from zero, so no frame of the song can be taken for
    // silence. Frame 40000 gives left 7233 and right 2, and FrameIndex turns them back into 7232 +
    // 32768.
    const uint16_t left = static_cast<uint16_t>(1 + (i & 0x7FFF));
    const uint16_t right = static_cast<uint16_t>(1 + (i >> 15));
    // The low byte goes before the high one and left before right, as 16-bit PCM in a wave file is
    // laid out.
    bytes.push_back(static_cast<uint8_t>(left));
    bytes.push_back(static_cast<uint8_t>(left >> 8));
    bytes.push_back(static_cast<uint8_t>(right));
    bytes.push_back(static_cast<uint8_t>(right >> 8));
  }
  return bytes;
}

// The frame index a heard stereo frame tells; -1 for silence.
int64_t FrameIndex(int16_t left, int16_t right) {
  if (left == 0 && right == 0) return -1;
  // The casts to uint16_t come before the subtraction because left can be 0x8000, which is
  // negative as int16_t; read unsigned it gives 32767 as intended.
  return static_cast<int64_t>(static_cast<uint16_t>(left) - 1) |
         (static_cast<int64_t>(static_cast<uint16_t>(right) - 1) << 15);
}

class SoundEffects : public NullBackendTest {
 protected:
  void SetUp() override {
    NullBackendTest::SetUp();
    ASSERT_EQ(InitKvLibProcessing(10, 1), 1);
    const std::vector<uint8_t> song = BuildWaveFile(kSongRate, 16, 2, CountingSong());
    // 4410 samples at 22050 per second last 0.2 seconds, and the constant level 0xC0 lies off the
    // 8-bit midpoint of 0x80.
    const std::vector<uint8_t> effect = BuildWaveFile(22050, 8, 1, std::vector<uint8_t>(4410, 0xC0));
    LibraryContents contents;
    LibraryType waves{GLSND_WAVE_TYPE, 0, {}};
    for (const char* name : {"S000", "S001", "S002", "S003", "S004", "S005", "S012", "S013", "S014", "S015",
                             "S024"}) {
      // All the songs share the same samples, so the tests tell them apart by musicSfxID and not
      // by what is heard. Each name must have four characters, because they make up its id.
      waves.resources.push_back(LibraryResource{KVLibCode(name[0], name[1], name[2], name[3]), name, song});
    }
    for (uint32_t id : {kShot, kYell, kOtherYell}) {
      waves.resources.push_back(LibraryResource{id, "fx" + std::to_string(id), effect});
    }
    contents.types.push_back(waves);
    const std::string path = folder / "sounds.cam";
    ASSERT_TRUE(WriteResourceLibrary(path, contents, kLibraryVersion1_1));
    ASSERT_NE(AddKvLibDesciptor(path.c_str()), nullptr);
    localHumanPlayer = 0;
    player[0].race = 3;
    // A fixed seed makes the random picks the same on every run.
    LocalSrand(12345);
  }
  void TearDown() override {
    // The sound goes down first, while the library its buffers came from is still open; the base
    // fixture goes last, the reverse of SetUp.
    SoundFx_Shutdown();
    plat::null::StopSoundCapture();
    ShutdownKvLibProcessing();
    NullBackendTest::TearDown();
  }

  // Runs the clock in 10 ms ticks; what the device took meanwhile.
  std::vector<int16_t> Run(uint32_t ms) {
    // The time is rounded up to whole ticks: Run(25) makes three steps, 30 ms.
    for (uint32_t t = 0; t < ms; t += 10) Step(10);
    return plat::null::TakeSoundCapture();
  }

  static uint32_t Frequency(GLSndBuffer* b) {
    uint32_t f = 0;
    EXPECT_EQ(GLSnd_DSGetFrequency(b, &f), 1);
    return f;
  }
  static int32_t Volume(GLSndBuffer* b) {
    // The value starts at 1, which no test expects, so a getter that left it untouched would also
    // fail the comparison.
    int32_t v = 1;
    EXPECT_EQ(GLSnd_DSGetVolume(b, &v), 1);
    return v;
  }
  static int32_t Pan(GLSndBuffer* b) {
    int32_t v = 1;
    EXPECT_EQ(GLSnd_DSGetPan(b, &v), 1);
    return v;
  }

  TempFolder folder;
};

TEST_F(SoundEffects, TheGameMusicOfRaceThreeIsDrawnSixThreeAndOneInTen) {
  ASSERT_EQ(SoundFx_Init(1), 0);
  SoundFx_StartMusic(kMusicGame, 0);
  ASSERT_NE(sgSoundPrefs.musicBuffer, nullptr);
  EXPECT_EQ(sgSoundPrefs.musicMode, 2);
  std::map<uint32_t, int> drawn;
  for (int i = 0; i < 10000; ++i) ++drawn[SoundFx_DetermineRandomMusicKVID()];
  // The size is checked before the lookups below, since operator[] would itself add a missing id
  // with a count of 0.
  ASSERT_EQ(drawn.size(), 3u);
  // With 10000 draws the spread of this count is about 49, so a margin of 200 is some four
  // standard deviations.
  EXPECT_NEAR(drawn[Code("S012")], 6000, 200);
  EXPECT_NEAR(drawn[Code("S013")], 3000, 200);
  EXPECT_NEAR(drawn[Code("S014")], 1000, 200);
}

TEST_F(SoundEffects, EachModeChoosesItsMusicAndPlaysItStreamedAndLooping) {
  ASSERT_EQ(SoundFx_Init(1), 0);
  struct Case {
    uint32_t mode;
    int race;
    uint32_t given;
    std::set<uint32_t> ids;
  } cases[] = {
      {kMusicTitle, 3, 0, {Code("S015")}},
      {kMusicBattle, 3, 0, {Code("S003"), Code("S004"), Code("S005")}},
      {kMusicGiven, 3, Code("S024"), {Code("S024")}},
      {kMusicGame, 0, 0, {Code("S000"), Code("S001"), Code("S002")}},
      // The editor's seat has no race of the seven: the title music, never a stray entry.
      {kMusicGame, 7, 0, {Code("S015")}},
      {kMusicGame, -1, 0, {Code("S015")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " race " + std::to_string(c.race));
    player[0].race = static_cast<int8_t>(c.race);
    for (int i = 0; i < 12; ++i) {
      // Each start replaces the music before it, and twelve of them give a random choice several
      // chances to leave the expected set.
      SoundFx_StartMusic(c.mode, c.given);
      EXPECT_TRUE(c.ids.count(sgSoundPrefs.musicSfxID)) << std::hex << sgSoundPrefs.musicSfxID;
    }
    ASSERT_NE(sgSoundPrefs.musicBuffer, nullptr);
    EXPECT_NE(sgSoundPrefs.musicBuffer->streamInfo.bp, nullptr) << "streamed";
    EXPECT_EQ(sgSoundPrefs.musicBuffer->isLooped, 1u);
  }
  // The music is heard.
  player[0].race = 3;
  // The capture begins before the music, so the first pair of samples must be frame 0 of the song.
  plat::null::StartSoundCapture();
  SoundFx_StartMusic(kMusicTitle, 0);
  const std::vector<int16_t> heard = Run(200);
  ASSERT_GE(heard.size(), 2u * 4000);
  EXPECT_EQ(FrameIndex(heard[0], heard[1]), 0);
  // The samples are interleaved, so frame n lies at 2n and 2n + 1. Hearing frame 4000 at place
  // 4000 shows that nothing was skipped, repeated or resampled on the way.
  EXPECT_EQ(FrameIndex(heard[2 * 4000], heard[2 * 4000 + 1]), 4000);
}

TEST_F(SoundEffects, ASuspensionBringsTheSameMusicBackWhereItHadGot) {
  ASSERT_EQ(SoundFx_Init(1), 0);
  SoundFx_StartMusic(kMusicTitle, 0);
  plat::null::StartSoundCapture();
  // The music gets well into the song first, so that a restart from the beginning could not pass
  // for a resumption.
  Run(700);
  SoundFx_StartLoopCombat(kYell, this, 0);
  ASSERT_NE(sgLoopCombats[0].soundPtr, nullptr);

  SoundFx_Suspend();
  SoundFx_Suspend();  // a second suspension keeps the first one's settings
  EXPECT_EQ(glSndState, 0) << "the library is shut while suspended";
  EXPECT_EQ(sgSuspendedPrefs.musicLastSfxID, Code("S015"));
  const uint32_t location = sgSuspendedPrefs.musicLastLocation;
  EXPECT_GT(location, 0u);
  EXPECT_EQ(sgLoopCombats[0].userData, nullptr) << "the cries are freed";
  EXPECT_EQ(SoundFx_Play(kShot, 0, 0, 0, 0, 0), -1) << "nothing plays while suspended";
  // What was captured before the suspension is thrown away, so that the search below finds music
  // from after the resumption.
  plat::null::TakeSoundCapture();

  ASSERT_EQ(SoundFx_Resume(), 0);
  EXPECT_EQ(sgSoundPrefs.isSoundOn, 1);
  EXPECT_EQ(sgSoundPrefs.musicSfxID, Code("S015"));
  EXPECT_EQ(sgSoundPrefs.musicLastSfxID, kNoMusic);
  ASSERT_NE(sgSoundPrefs.musicBuffer, nullptr);
  const std::vector<int16_t> heard = Run(100);
  // Silent pairs are skipped, as the capture may hold some before the music comes back.
  size_t first = 0;
  while (first + 1 < heard.size() && FrameIndex(heard[first], heard[first + 1]) < 0) first += 2;
  ASSERT_LT(first + 1, heard.size()) << "music after the resumption";
  // The remembered location counts bytes, and a frame is 4 of them: two channels of two bytes.
  EXPECT_EQ(FrameIndex(heard[first], heard[first + 1]), location / 4)
      << "on from the remembered place";
}

TEST_F(SoundEffects, VolumesSetWhileSuspendedSurviveTheResumption) {
  ASSERT_EQ(SoundFx_Init(1), 0);
  SoundFx_StartMusic(kMusicTitle, 0);
  SoundFx_SetMusicVolume(-800);
  EXPECT_EQ(Volume(sgSoundPrefs.musicBuffer), -800) << "applied to the playing music";
  SoundFx_Suspend();
  // No buffer exists at this point to take the volumes, so they must be kept as settings, and
  // Resume must not put the ones from before the suspension over them.
  SoundFx_SetSFXVolume(-2000);
  SoundFx_SetMusicVolume(-1500);
  ASSERT_EQ(SoundFx_Resume(), 0);
  EXPECT_EQ(SoundFx_GetSFXVolume(), -2000);
  EXPECT_EQ(SoundFx_GetMusicVolume(), -1500);
  ASSERT_NE(sgSoundPrefs.musicBuffer, nullptr);
  EXPECT_EQ(Volume(sgSoundPrefs.musicBuffer), -1500);
  // With a last argument of 1 the caller keeps the buffer and must free it; with 0 it is marked to
  // be freed once it stops.
  GLSndBuffer* shot = SoundFx_StartSound(kShot, 0, 0, 0, 0, 0, 1);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(Volume(shot), -2000) << "effects started later take the effect volume";
  GLSndDeallocBuffer(shot);
}

TEST_F(SoundEffects, TwoBattleCriesAtMostAndAKnownKeyOnlyPans) {
  ASSERT_EQ(SoundFx_Init(1), 0);
  std::vector<std::string> told;
  soundCallHooks.startLoopCombat = [&](uint32_t id, void*, uint32_t pan) {
    // Reported before the slot is touched.
    told.push_back("start " + std::to_string(id) + " " + std::to_string(static_cast<int32_t>(pan)) +
                   (sgLoopCombats[1].userData == nullptr ? " free" : " full"));
  };
  soundCallHooks.stopLoopCombat = [&](void*) { told.push_back("stop"); };
  soundCallHooks.stopAllLoopCombat = [&] { told.push_back("stop all"); };
  // The addresses of these variables serve as the keys of the cries; their values play no part.
  int a = 0, b = 0, c = 0;
  SoundFx_StartLoopCombat(kYell, &a, static_cast<uint32_t>(-3000));
  SoundFx_StartLoopCombat(kOtherYell, &b, 3000);
  GLSndBuffer* first = sgLoopCombats[0].soundPtr;
  GLSndBuffer* second = sgLoopCombats[1].soundPtr;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(Pan(first), -3000);
  EXPECT_EQ(first->isLooped, 1u);

  SoundFx_StartLoopCombat(kYell, &c, 0);  // a third: ignored
  EXPECT_EQ(sgLoopCombats[0].userData, &a);
  EXPECT_EQ(sgLoopCombats[1].userData, &b);
  SoundFx_StartLoopCombat(kOtherYell, &a, 5000);  // a known key: only the pan changes
  // The other sound id in that call is ignored as well: the slot keeps the buffer it had.
  EXPECT_EQ(sgLoopCombats[0].soundPtr, first);
  EXPECT_EQ(Pan(first), 5000);

  SoundFx_StopLoopCombat(&a);
  EXPECT_EQ(sgLoopCombats[0].userData, nullptr);
  EXPECT_FALSE(GLSndBufferIsLive(first)) << "stopped and freed";
  SoundFx_StartLoopCombat(kYell, &c, 0);
  EXPECT_EQ(sgLoopCombats[0].userData, &c) << "the first free slot";
  SoundFx_StopAllLoopCombat();
  EXPECT_EQ(sgLoopCombats[0].userData, nullptr);
  EXPECT_EQ(sgLoopCombats[1].userData, nullptr);
  EXPECT_FALSE(GLSndBufferIsLive(second));
  // The second start still reports "free", which proves that the hook runs before slot 1 is
  // filled. The ignored third cry is reported too, and stopping all gives one entry, without a
  // "stop" for each slot.
  EXPECT_EQ(told, (std::vector<std::string>{"start 50 -3000 free", "start 51 3000 free",
                                            "start 50 0 full", "start 51 5000 full", "stop",
                                            "start 50 0 full", "stop all"}));

  // Stopping every sound, as a new music does, frees the cries too.
  for (const auto stop : {+[] { EXPECT_EQ(SoundFx_StopAll(), 0); }, +[] { SoundFx_StartMusic(kMusicTitle, 0); }}) {
    // The unary plus above turns each captureless lambda into a plain function pointer, so that
    // both have one type and fit in the same list.
    SoundFx_StartLoopCombat(kYell, &a, 0);
    GLSndBuffer* cry = sgLoopCombats[0].soundPtr;
    ASSERT_NE(cry, nullptr);
    stop();
    EXPECT_EQ(sgLoopCombats[0].userData, nullptr);
    EXPECT_FALSE(GLSndBufferIsLive(cry));
  }
}

TEST_F(SoundEffects, ARandomPitchStaysWithinFifteenPercent) {
  ASSERT_EQ(SoundFx_Init(1), 0);
  std::set<uint32_t> seen;
  for (int i = 0; i < 400; ++i) {
    GLSndBuffer* b = SoundFx_StartSound(kShot, 0, 1, 0, 0, 0, 1);
    ASSERT_NE(b, nullptr);
    seen.insert(Frequency(b));
    GLSndDeallocBuffer(b);
  }
  std::set<uint32_t> possible;
  // The division truncates towards zero, so both ends move by 3307 and not 3307.5: r = 0 gives
  // 25357 and r = 30 gives 18743.
  for (int r = 0; r < 31; ++r) possible.insert(22050 + 22050 * (15 - r) / 100);
  EXPECT_EQ(seen, possible) << "every step from -15 to +15 percent, nothing else";
  EXPECT_EQ(*seen.begin(), 18743u);
  EXPECT_EQ(*seen.rbegin(), 25357u);
  GLSndBuffer* plain = SoundFx_StartSound(kShot, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(Frequency(plain), 22050u);
  GLSndDeallocBuffer(plain);
}

TEST_F(SoundEffects, SoundOffOrAMissingSoundAnswersMinusOneAndIsStillReported) {
  std::vector<uint32_t> told;
  soundCallHooks.play = [&](uint32_t id, int, int, int, uint32_t, int) { told.push_back(id); };
  soundCallHooks.startMusic = [&](uint32_t mode, uint32_t) { told.push_back(1000 + mode); };
  // Opening with the sound off counts as a success and returns 0; it is the later calls that
  // answer -1 or nothing.
  ASSERT_EQ(SoundFx_Init(0), 0);
  EXPECT_EQ(glSndState, 0) << "the library stays shut";
  EXPECT_EQ(SoundFx_Play(kShot, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(SoundFx_StopAll(), -1);
  EXPECT_EQ(SoundFx_StartSound(kShot, 0, 0, 0, 0, 0, 0), nullptr);
  SoundFx_StartMusic(kMusicTitle, 0);
  EXPECT_EQ(sgSoundPrefs.musicBuffer, nullptr);
  SoundFx_StartLoopCombat(kYell, this, 0);
  EXPECT_EQ(sgLoopCombats[0].userData, nullptr);

  ASSERT_EQ(SoundFx_Init(1), 0);
  EXPECT_EQ(SoundFx_Play(kMissing, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(SoundFx_Play(kShot, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(SoundFx_StopAll(), 0);
  // The music start shows as 1001, 1000 plus its mode. StartSound with the sound off left no
  // entry, as the play hook hears of SoundFx_Play.
  EXPECT_EQ(told, (std::vector<uint32_t>{kShot, 1001, kMissing, kShot}));
}

TEST_F(SoundEffects, ADelayedLoopKeepsItsCallbackAndAPlayedEffectIsFreedOnceStopped) {
  ASSERT_EQ(SoundFx_Init(1), 0);
  EXPECT_EQ(DelayLoopCallback(nullptr), 0);
  GLSndBuffer* song = SoundFx_StartSound(Code("S012"), 2, 0, 1, 0, 0, 1);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->pfStoppedCallback, &DelayLoopCallback);
  GLSndDeallocBuffer(song);

  GLSndBuffer* shot = SoundFx_StartSound(kShot, 0, 0, 0, 0, 0, 0);
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(shot->info & GLSND_INFO_FREE_WHEN_STOPPED);
  Run(400);  // a tenth of a second of sound, long over
  GLSndBuffer* next = SoundFx_StartSound(kShot, 0, 0, 0, 0, 0, 1);
  // The new buffer may have been given the address of the old one. In that case a live pointer
  // says nothing about the stopped effect, so equal pointers are accepted.
  EXPECT_FALSE(GLSndBufferIsLive(shot) && shot != next) << "the stopped effect went first";
  GLSndDeallocBuffer(next);
}

TEST_F(SoundEffects, TheLibrariesMayCloseBeforeTheSoundShutsDown) {
  // The program's exit closes the resource libraries first, with music and a cry still playing.
  ASSERT_EQ(SoundFx_Init(1), 0);
  SoundFx_StartMusic(kMusicTitle, 0);
  SoundFx_StartLoopCombat(kYell, this, 0);
  ASSERT_EQ(SoundFx_Play(kShot, 0, 1, 0, 0, 0), 0);
  Run(200);
  ShutdownKvLibProcessing();
  // The clock runs on after the library is closed, so the music and the cry have to keep playing
  // without it.
  Run(200);
  SoundFx_Shutdown();
  EXPECT_EQ(sgSoundPrefs.isSoundOn, 0);
  EXPECT_EQ(glSndState, 0);
  EXPECT_EQ(sgLoopCombats[0].userData, nullptr);
  EXPECT_EQ(SoundFx_Play(kShot, 0, 0, 0, 0, 0), -1);
  ASSERT_EQ(InitKvLibProcessing(10, 1), 1);  // for the tear-down
}

// The program's start-up opens the sound unless the command line said "-nosound"; its end
// closes it.
class SoundAtStartUp : public ::testing::Test {
 protected:
  void Start(int disableSound) {
    // The old working folder is saved before the change, and TearDown uses a non-empty old_ as the
    // sign that there is something to restore.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    sgDisableSound = disableSound;
    ASSERT_NO_FATAL_FAILURE(StartGameOnNullBackend());
    // A failed start returns before this line, so TearDown then passes false to
    // EndGameOnNullBackend.
    started_ = true;
  }
  void TearDown() override {
    EndGameOnNullBackend(started_);
    if (!old_.empty()) std::filesystem::current_path(old_);
  }
  void ShutDownAndCheck() {
    ShutdownKavorGame();
    // Clearing the flag tells TearDown that the game has already been ended here.
    started_ = false;
    EXPECT_EQ(sgSoundPrefs.isSoundOn, 0);
    EXPECT_EQ(glSndState, 0);
  }

  TempFolder folder_;
  std::filesystem::path old_;
  bool started_ = false;
};

TEST_F(SoundAtStartUp, TheSoundOpensWithoutNoSound) {
  Start(0);
  EXPECT_EQ(sgSoundPrefs.isSoundOn, 1);
  EXPECT_NE(glSndState, 0);
  ShutDownAndCheck();
}

TEST_F(SoundAtStartUp, NoSoundKeepsTheSoundShut) {
  // The argument disables the sound, the opposite sense to the one SoundFx_Init takes.
  Start(1);
  EXPECT_EQ(sgSoundPrefs.isSoundOn, 0);
  EXPECT_EQ(glSndState, 0);
  EXPECT_EQ(SoundFx_Play(kShot, 0, 0, 0, 0, 0), -1);
  ShutDownAndCheck();
}

}  // namespace sound_effects_test
