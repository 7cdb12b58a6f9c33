/*
 * Runs the profile code against a real file in a temporary folder that is made the current one.
 * The tests build a known record, encode it to the file's byte image, patch single fields at fixed
 * offsets, then call LoadProfile or SaveProfile and compare the globals or the bytes on disk.
 * Options, rules, player name and playerProfile are all globals, so a loop that needs the start
 * values calls ResetGameState before each case. The offsets written as plain numbers are the file
 * format itself and must move with it.
 */
#include "engine/game/profile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "support/game_state_reset.h"
#include "support/scripted_front_end.h"
#include "support/temp_folder.h"

namespace {

// Each test runs in a folder of its own, as the profile lives in the current folder.
class ProfileTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test goes on to write a profile
  // into the folder the runner was started from.
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override {
    // The write limit outlives a test, and a test stopped by a failed ASSERT never reaches its own
    // call that lifts it.
    plat::SetWriteFailureAfterForTesting(-1);
    // The process leaves the folder here, before folder_ is destroyed along with the fixture.
    std::filesystem::current_path(previous_);
  }

  std::string ProfilePath() const { return folder_ / PROFILE_FILE_NAME; }
  bool HasProfile() const { return std::filesystem::exists(ProfilePath()); }
  std::string FileBytes() const { return ReadWholeFile(ProfilePath()); }
  void WriteBytes(const std::string& bytes) const { WriteWholeFile(ProfilePath(), bytes); }
  // Counts regular files directly in the test folder, which shows up a temporary left beside the
  // profile.
  size_t FileCount() const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder_.path())) n += e.is_regular_file();
    return n;
  }

  TempFolder folder_;
  std::filesystem::path previous_;
};

// The bytes come from EncodeProfile, the code under test, so comparing with an Image cannot reveal
// a wrong layout by itself. The little-endian layout test pins the offsets on its own.
std::string Image(const PLAYER_PROFILE& p) {
  uint8_t bytes[PROFILE_FILE_SIZE];
  EncodeProfile(p, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// EXPECT_EQ reports a wrong size but does not stop, hence the second check: a short string gives
// back a zeroed record instead of a read past its end.
PLAYER_PROFILE Decode(const std::string& bytes) {
  PLAYER_PROFILE p{};
  EXPECT_EQ(bytes.size(), static_cast<size_t>(PROFILE_FILE_SIZE));
  if (bytes.size() == static_cast<size_t>(PROFILE_FILE_SIZE)) {
    DecodeProfile(reinterpret_cast<const uint8_t*>(bytes.data()), &p);
  }
  return p;
}

// Stores the low byte first: 33 with width 2 becomes the bytes 33, 0, and -1 with width 1 becomes
// 0xFF. The string must already reach at + width, as nothing here makes it longer.
void PutLE(std::string& bytes, size_t at, int64_t v, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Does not extend the sign: flags of -2 stored in four bytes read back as 0xFFFFFFFE. The inner
// cast to uint8_t keeps a byte of 0x80 or more from filling the higher bits with ones.
int64_t GetLE(const std::string& bytes, size_t at, int width) {
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return static_cast<int64_t>(v);
}

// A profile of this version whose every setting differs from the start values and is in range.
PLAYER_PROFILE Distinct() {
  // Zeroing first also leaves the alignment bytes at 0, which the byte-for-byte comparison after a
  // save depends on.
  PLAYER_PROFILE p{};
  p.version = 34;
  p.bigCinematics = 1;
  p.isVideoDoubled = 0;
  p.forceSmallSprites = 1;
  p.videoOn = 0;
  p.musicOn = 1;
  p.soundOn = 1;
  p.graphicDetail = 2;
  p.advisorOn = 0;
  p.subTitlesOn = 1;
  p.balloonHelpEnabled = 0;
  p.screenLayout = 1;
  p.worldMapMode = 0;
  p.musicVolume = 64;
  p.sfxVolume = 33;
  std::strcpy(p.pName, "Commander Vale");
  p.flags = 0x12345678;
  // Each slot has its own value, so scores that were shifted or swapped would change the saved
  // bytes.
  for (int i = 0; i < PROFILE_SCORES; ++i) p.pScores[i] = static_cast<int16_t>(1000 + i);
  // The sides differ from each other, so a mix-up of width and height shows, and both lie within
  // 20 to 40, so neither is replaced on loading.
  p.w = 36;
  p.h = 22;
  p.fEventLogFilter = FILTER_SOMETIMES;
  p.fUseWorldSpecificResources = 0;
  p.allowAlliances = 0;
  p.numShrinesToWin = 4;
  p.numTurnsToWin = 7;
  p.gameVictoryType = ALTAR_STRIFE;
  p.color = 6;
  // The six shares add up to 100 and each lies between 0 and 100.
  const int8_t mix[6] = {40, 20, 10, 10, 10, 10};
  std::memcpy(p.percentTerrain, mix, sizeof mix);
  p.numPlayers = 6;
  p.cities = 9;
  p.eventsOn = 1;
  p.fastProduction = 1;
  p.compSkill = 4;
  p.autoTimer = 1;
  p.autoTimerClock = 90;
  p.lastPlayerTimer = 1;
  p.lastPlayerClock = 120;
  p.abilityType = NO_ABILITY;
  for (int i = 0; i < PROFILE_PAD_SIZE; ++i) p.pad[i] = static_cast<int8_t>(0x40 + i);
  return p;
}

TEST_F(ProfileTest, TheOptionsStartAsAFreshProgramHasThem) {
  // Whatever a loaded profile set, the reset restores the start values.
  const std::string bytes = Image(Distinct());
  WriteBytes(bytes);
  // Without a load that really took effect, the reset would have nothing to undo and the checks
  // below would prove nothing.
  ASSERT_EQ(LoadProfile(), 1);
  RestoreProfileStartValues();
  struct Start {
    const char* name;
    int value;
    int expected;
  };
  const Start starts[] = {
      {"videoOn", videoOn, 1},           {"musicOn", musicOn, 0},
      {"soundOn", soundOn, 0},           {"graphicDetail", graphicDetail, 4},
      {"forceSmallSprites", forceSmallSprites, 0},
      {"isVideoDoubled", isVideoDoubled, 1},
      {"bigCinematics", bigCinematics, 0}, {"advisorOn", advisorOn, 1},
      {"subTitlesOn", subTitlesOn, 0},   {"balloonHelpEnabled", balloonHelpEnabled, 1},
      {"screenLayout", screenLayout, 0}, {"worldMapMode", worldMapMode, 1},
      {"musicVolume", musicVolume, 100}, {"sfxVolume", sfxVolume, 127},
      {"fEventLogFilter", fEventLogFilter, FILTER_ALWAYS},
  };
  for (const Start& s : starts) EXPECT_EQ(s.value, s.expected) << s.name;
  const char expectedName[PLAYER_NAME_SIZE] = "New Player";
  // Compares the whole field and not just the text: "Commander Vale" is longer than "New Player",
  // so a plain string copy would leave "ale" behind the terminator.
  EXPECT_EQ(std::memcmp(playerName, expectedName, sizeof expectedName), 0);
  const int32_t flags = playerProfile.flags;
  EXPECT_EQ(flags, 0);
}

TEST_F(ProfileTest, AWholeProfileIsAppliedAndWrittenBackByteForByte) {
  const std::string original = Image(Distinct());
  ASSERT_EQ(original.size(), 134u);
  WriteBytes(original);

  ASSERT_EQ(LoadProfile(), 1);
  EXPECT_EQ(bigCinematics, 1);
  EXPECT_EQ(isVideoDoubled, 0);
  EXPECT_EQ(videoOn, 0);
  EXPECT_EQ(musicOn, 1);
  EXPECT_EQ(graphicDetail, 2);
  EXPECT_EQ(screenLayout, 1);
  EXPECT_EQ(worldMapMode, 0);
  EXPECT_EQ(musicVolume, 64);
  EXPECT_EQ(sfxVolume, 33);
  EXPECT_STREQ(playerName, "Commander Vale");
  const int w = world.w, h = world.h, color = world.color, share0 = world.percentTerrain[0];
  EXPECT_EQ(w, 36);
  EXPECT_EQ(h, 22);
  EXPECT_EQ(color, 6);
  EXPECT_EQ(share0, 40);
  EXPECT_EQ(fEventLogFilter, FILTER_SOMETIMES);
  EXPECT_EQ(allowAlliances, 0);
  EXPECT_EQ(numShrinesToWin, 4);
  EXPECT_EQ(numTurnsToWin, 7);
  EXPECT_EQ(gameVictoryType, ALTAR_STRIFE);
  EXPECT_EQ(numPlayers, 6);
  EXPECT_EQ(citiesToWin, 9);
  EXPECT_EQ(computerSkill, 4);
  // The one compSkill value of the file goes into computerSkill and also into the skill level of
  // each seat.
  for (int s = 0; s < NUM_SEATS; ++s) EXPECT_EQ(chSkillLevel[s], 4) << "seat " << s;
  EXPECT_EQ(autoTimerClock, 90);
  EXPECT_EQ(lastPlayerClock, 120);
  EXPECT_EQ(abilityType, NO_ABILITY);

  // Written back unchanged: flags, scores and the reserved bytes come from the file, the rest
  // from the globals that now hold the file's values.
  std::filesystem::remove(ProfilePath());
  ASSERT_EQ(SaveProfile(), 1);
  EXPECT_EQ(FileBytes(), original);
}

TEST_F(ProfileTest, TheFileLayoutIsLittleEndianWithZeroAlignmentBytes) {
  std::strcpy(playerName, "Ab");
  numPlayers = 1;  // written as at least 2
  autoTimerClock = 0x1234;
  playerProfile.flags = -2;
  // The alignment bytes are made nonzero in memory, so the zeros expected at 113 and 133 must come
  // from the encoder and not from a copy of the record.
  playerProfile.pad113 = 0x55;
  playerProfile.pad133 = 0x66;
  ASSERT_EQ(SaveProfile(), 1);
  const std::string b = FileBytes();
  ASSERT_EQ(b.size(), 134u);
  EXPECT_EQ(GetLE(b, 0, 2), 34);
  EXPECT_EQ(GetLE(b, 14, 2), 100);  // musicVolume's start value
  EXPECT_EQ(GetLE(b, 16, 2), 127);
  std::string name(32, '\0');
  name[0] = 'A';
  name[1] = 'b';
  // The short strcpy over "New Player" leaves " Player" after the terminator in memory. Comparing
  // all 32 bytes shows that this tail does not reach the file.
  EXPECT_EQ(b.substr(18, 32), name);
  EXPECT_EQ(GetLE(b, 50, 4), 0xFFFFFFFEll);
  EXPECT_EQ(GetLE(b, 76, 4), FILTER_ALWAYS);
  EXPECT_EQ(GetLE(b, 104, 1), 2);
  EXPECT_EQ(GetLE(b, 110, 2), 0x1234);
  EXPECT_EQ(GetLE(b, 113, 1), 0);
  EXPECT_EQ(GetLE(b, 133, 1), 0);
}

// A missing file makes LoadProfile return 0, yet playerProfile is still filled from the globals
// and gets the current version. No file is created by the attempt.
TEST_F(ProfileTest, WithoutAFileTheRecordTakesTheCurrentSettings) {
  std::strcpy(playerName, "Someone");
  EXPECT_EQ(LoadProfile(), 0);
  EXPECT_FALSE(HasProfile());
  const int16_t version = playerProfile.version;
  EXPECT_EQ(version, 34);
  EXPECT_STREQ(playerProfile.pName, "Someone");
}

TEST_F(ProfileTest, ShortFilesAndOtherVersionsChangeNothing) {
  const std::string good = Image(Distinct());
  std::string otherVersion = good;
  PutLE(otherVersion, 0, 33, 2);
  std::string newer = good;
  PutLE(newer, 0, 35, 2);
  // The lengths are nothing at all, half of the version field and one byte too few. The last two
  // have the full size, with the versions just below and just above 34.
  const std::string cases[] = {"", good.substr(0, 1), good.substr(0, 133), otherVersion, newer};
  for (const std::string& bytes : cases) {
    ResetGameState();
    WriteBytes(bytes);
    // Taken after the reset and compared as a whole, so even a single field copied before the size
    // or version is checked would show.
    PLAYER_PROFILE before = playerProfile;
    EXPECT_EQ(LoadProfile(), 0) << bytes.size();
    EXPECT_STREQ(playerName, "New Player");
    EXPECT_EQ(numPlayers, 3);
    EXPECT_EQ(musicOn, 0);
    EXPECT_EQ(std::memcmp(&before, &playerProfile, sizeof before), 0);
  }
}

// Nothing in the test calls SaveProfile, so the profile decoded at the end was written by
// RunSession. It must hold the seat count chosen in the options and start values elsewhere:
// sfxVolume 127 and not the old file's 33.
TEST_F(ProfileTest, AnotherVersionIsIgnoredThenOverwrittenAtTheGamesEnd) {
  std::string old = Image(Distinct());
  PutLE(old, 0, 30, 2);
  WriteBytes(old);
  ASSERT_EQ(LoadProfile(), 0);

  ScriptedFrontEnd fe;
  fe.UseFixtureWorld();
  fe.QueueGameOptions(1, [] { numPlayers = 4; });
  // Posting the quit message from the first turn ends the session, so exactly one turn is played.
  fe.onTurn = [] { plat::PostQuitMessage(0); };
  RunSession();
  ASSERT_EQ(fe.turnsPlayed, 1);

  const PLAYER_PROFILE written = Decode(FileBytes());
  const int16_t version = written.version;
  const int8_t seats = written.numPlayers;
  const int16_t sfx = written.sfxVolume;
  const int32_t flags = written.flags;
  EXPECT_EQ(version, 34);
  EXPECT_EQ(seats, 4);
  EXPECT_EQ(sfx, 127);
  EXPECT_STREQ(written.pName, "New Player");
  EXPECT_EQ(flags, 0) << "nothing of the ignored file is kept";
}

struct SideCase {
  int value;
  int expected;
};

// A side out of range becomes 25 whatever it was before: 40 stays 40, while 41 gives 25. Each load
// sets both sides afresh, so these cases need no reset in between.
TEST_F(ProfileTest, WorldSidesOutsideTwentyToFortyBecomeTwentyFive) {
  const SideCase cases[] = {{19, 25}, {20, 20}, {33, 33}, {40, 40}, {41, 25}, {0, 25}, {-5, 25},
                            {127, 25}};
  for (const SideCase& c : cases) {
    // Offset 74 is the width and 75 the height. One is patched at a time, and the other must keep
    // its own 36 or 22.
    for (const size_t at : {size_t{74}, size_t{75}}) {
      std::string bytes = Image(Distinct());
      PutLE(bytes, at, c.value, 1);
      WriteBytes(bytes);
      ASSERT_EQ(LoadProfile(), 1);
      const int w = world.w, h = world.h;
      EXPECT_EQ(at == 74 ? w : h, c.expected) << "offset " << at << " value " << c.value;
      EXPECT_EQ(at == 74 ? h : w, at == 74 ? 22 : 36);
    }
  }
}

// A rule value outside its range keeps the setting held before the load; the rest of the
// profile still applies.
struct RangeCase {
  const char* name;
  size_t offset;
  int width;
  int64_t bad;
  int (*current)();
};

int CurNumPlayers() { return numPlayers; }
int CurCities() { return citiesToWin; }
int CurSkill() { return computerSkill; }
int CurShrines() { return numShrinesToWin; }
int CurTurns() { return numTurnsToWin; }
int CurVictory() { return gameVictoryType; }
int CurColour() { return world.color; }
// Both percentTerrain cases read share 2, although one of them spoils offset 103, the last of the
// six shares at 98 to 103. One bad share must keep the whole mix from being applied.
int CurShare2() { return world.percentTerrain[2]; }
int CurFilter() { return fEventLogFilter; }
int CurAbility() { return abilityType; }
int CurMusicVolume() { return musicVolume; }
int CurSfxVolume() { return sfxVolume; }

TEST_F(ProfileTest, OutOfRangeRuleValuesKeepTheCurrentSetting) {
  const RangeCase cases[] = {
      {"numPlayers", 104, 1, 1, CurNumPlayers},   {"numPlayers", 104, 1, 8, CurNumPlayers},
      {"cities", 105, 1, 1, CurCities},           {"cities", 105, 1, 11, CurCities},
      {"compSkill", 108, 1, -1, CurSkill},        {"compSkill", 108, 1, 5, CurSkill},
      {"numShrinesToWin", 88, 4, 0, CurShrines},  {"numShrinesToWin", 88, 4, 6, CurShrines},
      {"numTurnsToWin", 92, 4, 2, CurTurns},      {"numTurnsToWin", 92, 4, 9, CurTurns},
      {"gameVictoryType", 96, 1, 3, CurVictory},  {"gameVictoryType", 96, 1, -1, CurVictory},
      {"color", 97, 1, 7, CurColour},             {"color", 97, 1, -1, CurColour},
      {"percentTerrain", 100, 1, 101, CurShare2}, {"percentTerrain", 103, 1, -1, CurShare2},
      {"fEventLogFilter", 76, 4, 3, CurFilter},   {"abilityType", 116, 1, 3, CurAbility},
      {"musicVolume", 14, 2, 128, CurMusicVolume}, {"sfxVolume", 16, 2, -1, CurSfxVolume},
  };
  for (const RangeCase& c : cases) {
    ResetGameState();
    // Read after the reset, so the value expected is the start setting and not one left by the
    // case before.
    const int before = c.current();
    std::string bytes = Image(Distinct());
    PutLE(bytes, c.offset, c.bad, c.width);
    WriteBytes(bytes);
    ASSERT_EQ(LoadProfile(), 1) << c.name;
    EXPECT_EQ(c.current(), before) << c.name << " = " << c.bad;
    EXPECT_STREQ(playerName, "Commander Vale") << c.name;
  }
  // A skill out of range leaves the seats' skill levels alone too.
  ResetGameState();
  // Neither the 9 put into the file nor the 4 that Distinct holds, so a load that touched the
  // seats would be noticed.
  chSkillLevel[2] = 1;
  std::string bytes = Image(Distinct());
  PutLE(bytes, 108, 9, 1);
  WriteBytes(bytes);
  ASSERT_EQ(LoadProfile(), 1);
  EXPECT_EQ(chSkillLevel[2], 1);
}

TEST_F(ProfileTest, TheNameEndsWithinItsFieldAndTheLayoutKeepsBitZero) {
  std::string bytes = Image(Distinct());
  // Fills all 32 bytes of the name and leaves no terminator. The load must cut it to 31 characters
  // to have room for one.
  for (size_t i = 18; i < 50; ++i) bytes[i] = 'x';
  // Only the lowest bit of the layout byte counts: 0xFE has it clear and gives 0, 0x7F has it set
  // and gives 1.
  PutLE(bytes, 12, 0xFE, 1);
  WriteBytes(bytes);
  ASSERT_EQ(LoadProfile(), 1);
  EXPECT_EQ(std::string(playerName), std::string(31, 'x'));
  EXPECT_EQ(screenLayout, 0);
  PutLE(bytes, 12, 0x7F, 1);
  WriteBytes(bytes);
  ASSERT_EQ(LoadProfile(), 1);
  EXPECT_EQ(screenLayout, 1);
}

// While CampaignGameNumber is set, SaveProfile loads the file instead, so a scenario's rules and
// name never reach the player's own profile. Its result is then that of the load: 1 with a file, 0
// without one.
TEST_F(ProfileTest, InACampaignSavingReloadsInsteadOfWriting) {
  const std::string original = Image(Distinct());
  WriteBytes(original);
  CampaignGameNumber = 3;
  numPlayers = 2;  // a scenario's rules
  std::strcpy(playerName, "Scenario");
  EXPECT_EQ(SaveProfile(), 1);
  EXPECT_EQ(FileBytes(), original);
  EXPECT_EQ(numPlayers, 6);
  EXPECT_STREQ(playerName, "Commander Vale");

  // Without a file nothing is written either.
  std::filesystem::remove(ProfilePath());
  EXPECT_EQ(SaveProfile(), 0);
  EXPECT_FALSE(HasProfile());
}

TEST_F(ProfileTest, AFailedWriteLeavesTheOldProfileAndNoTemporary) {
  const std::string original = Image(Distinct());
  WriteBytes(original);
  std::strcpy(playerName, "Newer");
  plat::SetWriteFailureAfterForTesting(60);
  EXPECT_EQ(SaveProfile(), 0);
  plat::SetWriteFailureAfterForTesting(-1);
  EXPECT_EQ(FileBytes(), original);
  // One file means that the failed save removed whatever it had begun to write.
  EXPECT_EQ(FileCount(), 1u);
  // The same save works once the limit is lifted, so the failure left nothing behind that blocks
  // the next one.
  EXPECT_EQ(SaveProfile(), 1);
  EXPECT_STREQ(Decode(FileBytes()).pName, "Newer");
}

}  // namespace
