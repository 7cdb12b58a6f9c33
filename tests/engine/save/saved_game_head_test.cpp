// The head sections of the saved game: header, general block, planet record, seats with the
// research queue, abilities and technologies. Each section is written to a file and read back,
// and hand-made byte images pin the layouts of older files and the values a reader refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ai/continents.h"
#include "ai/job_pool.h"
#include "engine/game/global_ids.h"
#include "engine/economy/research.h"
#include "engine/game/campaign.h"
#include "engine/game/race_abilities.h"
#include "engine/game/victory.h"
#include "engine/save/saved_game_format.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "platform/files.h"
#include "screens/event_log.h"
#include "support/game_state_reset.h"
#include "support/headless_game.h"
#include "support/section_file.h"
#include "support/temp_folder.h"

namespace saved_game_head_test {

// Hands back a copy, so that the reference parameters of EXPECT_EQ bind to an ordinary object and
// not to a field inside a packed record, which may lie at an unaligned address.
template <typename T>
T ByValue(T v) {
  return v;
}

// Little-endian byte image built by offset, as a file of an older layout would hold it.
class Bytes {
 public:
  explicit Bytes(size_t n = 0) : b_(n, 0) {}
  // Writes the low width bytes of v, lowest first, and first grows the image with zeros when the
  // field ends past it. Negative values come out in two's complement: -3 with width 1 is the byte
  // 0xFD. Returning the object lets calls be chained, and a later Put over the same bytes replaces
  // the earlier one.
  Bytes& Put(size_t at, int64_t v, int width) {
    if (b_.size() < at + width) b_.resize(at + width, 0);
    for (int i = 0; i < width; ++i) b_[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  // Copies exactly n bytes and adds no terminator, so a caller that wants one in the image counts
  // it in n, as HeaderImage does with strlen + 1.
  Bytes& Text(size_t at, const char* s, size_t n) {
    if (b_.size() < at + n) b_.resize(at + n, 0);
    std::memcpy(b_.data() + at, s, n);
    return *this;
  }
  // Adds at the end whatever the size is. HeadSeatImages uses it on an empty object to start from
  // a finished image and then overwrite a single field with Put.
  Bytes& Append(const std::string& s) {
    b_ += s;
    return *this;
  }
  const std::string& str() const { return b_; }
  size_t size() const { return b_.size(); }

 private:
  std::string b_;
};

// Reads a little-endian field back as a signed number. A set top bit subtracts 2^(8 * width): the
// byte 0xFF with width 1 is 255 - 256 = -1, and two bytes holding 0x8001 give -32767. Width 8
// skips that step, since a shift by 64 bits is undefined. The caller must keep at + width within
// the string.
int64_t At(const std::string& s, size_t at, int width) {
  int64_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<int64_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  if (width < 8 && (v >> (8 * width - 1)) & 1) v -= int64_t{1} << (8 * width);
  return v;
}

// Base of the tests here. Write runs section writers against a file and returns its bytes; Read
// puts bytes into a file, runs a reader on it and returns the reader's result. The sections depend
// on global state (family, version, seat and territory counts), which this class does not set, so
// a test sets what its reader consults before it calls Read.
class HeadSectionFiles : public ::testing::Test {
 protected:
  std::string Write(const std::function<int(plat::HANDLE)>& writers) {
    return WriteSectionFile(folder_ / "w.sav", writers);
  }
  // When rest is given it receives the bytes the reader left unread. Tests append a marker such as
  // NEXT and compare it with rest, which shows that a reader consumed its section to the byte,
  // neither less nor more.
  int Read(const std::string& bytes, const std::function<int(plat::HANDLE)>& reader,
           std::string* rest = nullptr) {
    return ReadSectionFile(folder_ / "r.sav", bytes, reader, rest);
  }

  TempFolder folder_;
};

// --- header ------------------------------------------------------------------------------

std::string HeaderImage(const char* id, int32_t version, int32_t fileType) {
  // The header is 156 bytes: the text from 0, the version at 88, the file type at 92, the
  // remainder zero. The current text has 87 characters, so with its terminator it fills bytes 0 to
  // 87 and ends right before the version.
  return Bytes(156).Text(0, id, std::strlen(id) + 1).Put(88, version, 4).Put(92, fileType, 4).str();
}

TEST_F(HeadSectionFiles, HeaderIsWrittenAsTheCurrentFamilyWithEmptyFields) {
  const std::string f = Write(PutHeader);
  ASSERT_EQ(f.size(), 156u);
  // The explicit length 88 takes the 87 characters together with their terminator; a plain string
  // built from the constant would stop one byte short of the field.
  EXPECT_EQ(f.substr(0, 88), std::string(KESTRANE_ID, 88));
  EXPECT_EQ(std::string(KESTRANE_ID).size(), 87u);
  EXPECT_EQ(std::string(KESTRANE_ID).substr(55, 21), "\nPre-release version ");
  EXPECT_EQ(At(f, 88, 4), 34);
  EXPECT_EQ(At(f, 92, 4), 0);
  EXPECT_EQ(At(f, 96, 4), 0);
  // Of the fields after the version this one is written as -1, not zero; the 52 bytes behind it
  // run to the end of the header at 156.
  EXPECT_EQ(At(f, 100, 4), -1);
  EXPECT_EQ(f.substr(104), std::string(52, '\0'));
}

TEST_F(HeadSectionFiles, HeaderIdentifiesFamilyAndVersion) {
  struct Case {
    const char* name;
    std::string image;
    READ_HEADER_VALUES result;
    KEST_VERSIONS family;
  };
  std::string lastByteSet = HeaderImage(KESTRANE_ID, 20, 0);
  lastByteSet[87] = 'Z';  // only the 87 characters of the current text are compared
  std::string oldTail = HeaderImage(KESTRANE_ID_U, 5, 0);
  oldTail[87] = 'Z';      // an older text must match in all 88 bytes
  // The boundary is version 34: it is accepted and 35 is reported as newer. The case that is both
  // newer and a map pins the order of the checks, because file type 1 alone gives the generic
  // failure. For refused headers the family column is not compared; the loop then expects the
  // globals unchanged.
  const Case cases[] = {
      {"current", HeaderImage(KESTRANE_ID, 34, 0), HEADER_SUCCESS, PRERELEASE_X},
      {"current, last byte", lastByteSet, HEADER_SUCCESS, PRERELEASE_X},
      {"S", HeaderImage(KESTRANE_ID_S, 0, 0), HEADER_SUCCESS, PRERELEASE_S},
      {"T", HeaderImage(KESTRANE_ID_T, 1, 0), HEADER_SUCCESS, PRERELEASE_T},
      {"U", HeaderImage(KESTRANE_ID_U, 2, 0), HEADER_SUCCESS, PRERELEASE_U},
      {"V", HeaderImage(KESTRANE_ID_V, 3, 0), HEADER_SUCCESS, PRERELEASE_V},
      {"newer", HeaderImage(KESTRANE_ID, 35, 0), HEADER_NEWER_VERSION, PRERELEASE_X},
      {"newer and a map", HeaderImage(KESTRANE_ID, 35, 1), HEADER_NEWER_VERSION, PRERELEASE_X},
      {"map file", HeaderImage(KESTRANE_ID, 34, 1), HEADER_GENERIC_FAILURE, PRERELEASE_X},
      {"negative version", HeaderImage(KESTRANE_ID, -1, 0), HEADER_GENERIC_FAILURE, PRERELEASE_X},
      {"old text, wrong tail", oldTail, HEADER_GENERIC_FAILURE, PRERELEASE_X},
      {"other text", HeaderImage("Kestrane 2", 34, 0), HEADER_GENERIC_FAILURE, PRERELEASE_X},
      {"short", HeaderImage(KESTRANE_ID, 34, 0).substr(0, 155), HEADER_GENERIC_FAILURE,
       PRERELEASE_X},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Marks to detect a write. No image has version 99, so a refused header that stored its
    // version before failing would show, and so would an accepted one that did not store it.
    dvKestraneFileVersion = PRERELEASE_T;
    iFileVersionNumber = 99;
    const int r = Read(c.image, [](plat::HANDLE h) { return static_cast<int>(GetHeader(h)); });
    EXPECT_EQ(r, c.result);
    if (c.result == HEADER_SUCCESS) {
      EXPECT_EQ(dvKestraneFileVersion, c.family);
      EXPECT_EQ(iFileVersionNumber, At(c.image, 88, 4));
    } else {
      EXPECT_EQ(dvKestraneFileVersion, PRERELEASE_T);
      EXPECT_EQ(iFileVersionNumber, 99);
    }
  }
}

// --- general block -----------------------------------------------------------------------

void SetGeneralGlobals() {
  // The skill levels run 0, 1, 2, 3, 4, 0, 1 and so stay within the range the reader clamps to.
  // The identifier counter 70000 does not fit in 16 bits: a field of two bytes would bring back
  // 4464. The campaign number is 0, so the alliance rule is not replaced on loading.
  gameTurn = 12;
  gameSeed = 777;
  turnSeed = 4321;
  numPlayers = 4;
  citiesToWin = 9;
  numShrinesToWin = 3;
  numTurnsToWin = 5;
  gameVictoryType = ALTAR_STRIFE;
  fastProduction = 1;
  eventsOn = 1;
  computerSkill = 3;
  randomEventFlags = 1;
  localHumanPlayer = 2;
  numContinents = 6;
  numEvents = 0;
  autoTimer = 1;
  sendTo = 0x55;
  autoTimerClock = 90;
  lastPlayerTimer = 1;
  lastPlayerClock = 30;
  abilityType = BEST_ABILITY;
  for (int i = 0; i < NUM_SEATS; ++i) {
    completedVictoryConditions[i] = static_cast<int16_t>(i % 2);
    shrineTurns[i] = i * 3;
    chSkillLevel[i] = static_cast<int8_t>(i % 5);
  }
  fUseWorldSpecificResources = 0;
  curGlobalID = 70000;
  CampaignGameNumber = 0;
  fOriginalPlayers = 0x0F;
  allowAlliances = 1;
}

TEST_F(HeadSectionFiles, GeneralBlockRoundTripsAtItsOffsets) {
  SetGeneralGlobals();
  // The two writers append to one file, so their order is the file's layout: the header fills
  // bytes 0 to 155, and the field offsets of the general block below count from 156.
  const std::string f = Write([](plat::HANDLE h) { return PutHeader(h) && PutGenData(h); });
  ASSERT_EQ(f.size(), 156u + 172u);
  EXPECT_EQ(At(f, 156 + 8, 4), 4321);  // turnSeed
  EXPECT_EQ(f.substr(156 + 42, 16), std::string(16, '\0'));  // playerNextID is never written
  EXPECT_EQ(At(f, 156 + 98, 4), 0);    // aiCheatFlags
  EXPECT_EQ(At(f, 156 + 120, 4), 70000);
  EXPECT_EQ(At(f, 156 + 135, 1), 0x0F);

  ResetGameState();
  // A seat other than the saved one, so that the check for seat 2 after the load proves that the
  // file's value was taken. The pointer human has to follow it, or it would go on pointing at
  // another seat's record.
  localHumanPlayer = 5;
  // GetHeader must run first: it moves past the 156 header bytes and stores the family and version
  // from which GetGenData picks the block's layout. The && stops the reading when the header is
  // refused.
  ASSERT_EQ(Read(f, [](plat::HANDLE h) { return GetHeader(h) == HEADER_SUCCESS && GetGenData(h, 1); }),
            1);
  EXPECT_EQ(gameTurn, 12);
  EXPECT_EQ(gameSeed, 777);
  EXPECT_EQ(turnSeed, 4321);
  EXPECT_EQ(numPlayers, 4);
  EXPECT_EQ(citiesToWin, 9);
  EXPECT_EQ(numShrinesToWin, 3);
  EXPECT_EQ(numTurnsToWin, 5);
  EXPECT_EQ(gameVictoryType, ALTAR_STRIFE);
  EXPECT_EQ(fastProduction, 1);
  EXPECT_EQ(computerSkill, 3);
  EXPECT_EQ(randomEventFlags, 1);
  EXPECT_EQ(localHumanPlayer, 2);
  EXPECT_EQ(human, &player[2]);
  EXPECT_EQ(numContinents, 6);
  EXPECT_EQ(sendTo, 0x55);
  EXPECT_EQ(autoTimerClock, 90);
  EXPECT_EQ(lastPlayerClock, 30);
  EXPECT_EQ(abilityType, BEST_ABILITY);
  for (int i = 0; i < NUM_SEATS; ++i) {
    EXPECT_EQ(completedVictoryConditions[i], i % 2);
    EXPECT_EQ(shrineTurns[i], i * 3);
    EXPECT_EQ(chSkillLevel[i], i % 5);
  }
  EXPECT_EQ(fUseWorldSpecificResources, 0);
  EXPECT_EQ(curGlobalID, 70000u);
  EXPECT_EQ(fOriginalPlayers, 0x0F);
  EXPECT_EQ(allowAlliances, 1);
}

TEST_F(HeadSectionFiles, GeneralBlockKeepsTheLocalSeatUnlessTheLoadIsLocal) {
  SetGeneralGlobals();
  const std::string f = Write([](plat::HANDLE h) { return PutGenData(h); });
  ResetGameState();
  localHumanPlayer = 5;
  // With 0 as second argument the block is taken over except for the local seat: the file holds
  // seat 2, the machine stays at seat 5, and the turn number 12 still arrives.
  ASSERT_EQ(Read(f, [](plat::HANDLE h) { return GetGenData(h, 0); }), 1);
  EXPECT_EQ(localHumanPlayer, 5);
  EXPECT_EQ(gameTurn, 12);
}

// A full 172-byte block with every field set, as the newest layout holds it.
Bytes FullBlock() {
  // A sound block that the tests alter one field at a time, so its values must stay acceptable:
  // three seats in play (offset 12), local seat 1 (62), four continents (66), no campaign (124
  // stays zero). Skill levels fill 128 to 134, the original players' mask is byte 135, shrine
  // turns fill 136 to 163, the campaign marks 164 to 166 and the alliance rule 168 to 171. Tests
  // cut it short to make older layouts.
  Bytes b(172);
  b.Put(0, 40, 4).Put(12, 3, 4).Put(28, CONQUEST, 1).Put(38, 2, 4).Put(62, 1, 4);
  b.Put(66, 4, 4).Put(94, NO_ABILITY, 4);
  b.Put(116, 0, 4).Put(120, 900, 4);
  for (int i = 0; i < NUM_SEATS; ++i) b.Put(128 + i, 3, 1).Put(136 + 4 * i, 7, 4);
  b.Put(135, 0x02, 1);
  b.Put(164, 5, 1).Put(165, 6, 1).Put(166, 7, 1).Put(168, 0, 4);
  return b;
}

TEST_F(HeadSectionFiles, GeneralBlockLayoutFollowsFamilyAndVersion) {
  struct Case {
    KEST_VERSIONS family;
    int version;
    size_t bytes;
    bool shrineTurnsKept;
    bool campaignKept;  // CampaignFlags and allowAlliances as the file held them
  };
  // The sizes show what a layout lacks. 116 bytes end before the resource rule and the identifier
  // counter; 136 end just before the shrine turns. 166 hold two of the three campaign marks, and
  // 170 cut the four-byte alliance rule in half, so marks and rule count as kept from 172 bytes
  // on, which is version 9.
  const Case cases[] = {
      {PRERELEASE_X, 0, 136, false, false},  {PRERELEASE_X, 2, 136, false, false},
      {PRERELEASE_X, 3, 166, true, false},   {PRERELEASE_X, 6, 166, true, false},
      {PRERELEASE_X, 7, 170, true, false},   {PRERELEASE_X, 8, 170, true, false},
      {PRERELEASE_X, 9, 172, true, true},    {PRERELEASE_X, 34, 172, true, true},
      {PRERELEASE_S, 0, 116, false, false},  {PRERELEASE_V, 20, 116, false, false},
  };
  const std::string sentinel = "REST";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "family " << c.family << " version " << c.version);
    // The marker follows the shortened block directly. A reader that took the full 172 bytes for
    // an older layout would swallow it or run into the end of the file.
    const std::string image = FullBlock().str().substr(0, c.bytes) + sentinel;
    SAVE_GEN_DATA g{};
    std::string rest;
    ASSERT_EQ(Read(image, [&](plat::HANDLE h) { return ReadGenData(h, &g, c.version, c.family); },
                   &rest),
              1);
    EXPECT_EQ(rest, sentinel);  // exactly the block of that layout was read
    EXPECT_EQ(ByValue(g.gameTurn), 40);
    EXPECT_EQ(PACKED_GET(g.shrineTurns, 6), c.shrineTurnsKept ? 7 : 0);
    EXPECT_EQ(PACKED_GET(g.CampaignFlags, 0), c.campaignKept ? 5 : 0);
    EXPECT_EQ(PACKED_GET(g.CampaignFlags, 2), c.campaignKept ? 7 : 0);
    EXPECT_EQ(ByValue(g.allowAlliances), c.campaignKept ? 0 : 1);
    // The comparison relies on the order of the enumerators, with the current family last. The
    // older families used here have a 116-byte block, so their resource rule and counter come from
    // defaults, 1 and 0, and not from the image.
    const bool old = c.family < PRERELEASE_X;
    EXPECT_EQ(ByValue(g.fUseWorldSpecificResources), old ? 1 : 0);
    EXPECT_EQ(ByValue(g.curGlobalID), old ? 0 : 900);
    // Version 0 of the current family does have the skill bytes in its 136-byte block, and they
    // hold 3, yet the expected value is 2: presence in the block is not enough. For the older
    // families bytes 128 to 134 lie past the end of the block.
    const int8_t skill = (old || c.version == 0) ? 2 : 3;
    for (int i = 0; i < NUM_SEATS; ++i) EXPECT_EQ(PACKED_GET(g.chSkillLevel, i), skill);
    // Version 0 marks every seat in play as an original player.
    const int original = c.version == 0 ? 0x07 : (old ? 0 : 0x02);
    // The image has three seats in play, so version 0 gives (1 << 3) - 1 = 0x07, also for an older
    // family. From version 1 on the current family takes byte 135 as stored, here 0x02, and the
    // older families start from 0 because their block ends before it.
    EXPECT_EQ(ByValue(g.fOriginalPlayers), original);
  }
}

TEST_F(HeadSectionFiles, OldestFamilyTakesTheLargestIdentifierCounter) {
  Bytes b = FullBlock();
  // Three two-byte counters, of which the largest must become the single counter. 0x8001 is -32767
  // as a signed 16-bit number, so 300 wins; read as unsigned it would be 32769 and win instead.
  b.Put(12, 7, 4).Put(42, 5, 2).Put(44, 300, 2).Put(46, 0x8001, 2);
  const std::string image = b.str().substr(0, 116);
  dvKestraneFileVersion = PRERELEASE_S;
  iFileVersionNumber = 4;
  ASSERT_EQ(Read(image, [](plat::HANDLE h) { return GetGenData(h, 1); }), 1);
  EXPECT_EQ(curGlobalID, 300u);
  for (int i = 0; i < NUM_SEATS; ++i) EXPECT_EQ(chSkillLevel[i], 2);
  EXPECT_EQ(allowAlliances, 1);
  EXPECT_EQ(fUseWorldSpecificResources, 1);
}

TEST_F(HeadSectionFiles, CampaignMarksAndPactsOfAVersion8File) {
  // Scenario 1 with the marks and pacts off in the file: the marks are dropped and pacts allowed.
  Bytes b = FullBlock();
  b.Put(124, 1, 4).Put(164, 1, 1).Put(168, 0, 4);
  dvKestraneFileVersion = PRERELEASE_X;
  iFileVersionNumber = 8;
  ASSERT_EQ(Read(b.str().substr(0, 170), [](plat::HANDLE h) { return GetGenData(h, 1); }), 1);
  int8_t flags[FEATURES_PER_SCENARIO];
  GetCampaignFlags(flags);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 0);
  EXPECT_EQ(flags[2], 0);
  EXPECT_EQ(allowAlliances, 1);
  EXPECT_EQ(CampaignGameNumber, 1);
}

TEST_F(HeadSectionFiles, CampaignGameWithoutPactsGetsThem) {
  Bytes b = FullBlock();
  // A version 34 block does carry the alliance rule, and it says 0. The 1 after loading therefore
  // comes from the campaign number 2, not from a default for an absent field as in a version 8
  // file.
  b.Put(124, 2, 4).Put(168, 0, 4);
  dvKestraneFileVersion = PRERELEASE_X;
  iFileVersionNumber = 34;
  ASSERT_EQ(Read(b.str(), [](plat::HANDLE h) { return GetGenData(h, 1); }), 1);
  EXPECT_EQ(allowAlliances, 1);

  // Outside a campaign the rule stands as saved.
  b.Put(124, 0, 4);
  ASSERT_EQ(Read(b.str(), [](plat::HANDLE h) { return GetGenData(h, 1); }), 1);
  EXPECT_EQ(allowAlliances, 0);
}

TEST_F(HeadSectionFiles, SkillLevelsAreClampedAndTheEventCountWaitsForItsSection) {
  Bytes b = FullBlock();
  // Skill levels are brought into 0 to 4 and not refused: 9 and 7 become 4, -3 becomes 0, and 4
  // stays. The count 40000 at offset 70 does not fit a signed 16-bit field and must still arrive
  // whole in fileNumEvents.
  b.Put(38, 9, 4).Put(128, 7, 1).Put(129, -3, 1).Put(130, 4, 1).Put(70, 40000, 4);
  dvKestraneFileVersion = PRERELEASE_X;
  iFileVersionNumber = 34;
  ASSERT_EQ(Read(b.str(), [](plat::HANDLE h) { return GetGenData(h, 1); }), 1);
  // The announced event count waits for the events section; the log counts only what it holds.
  EXPECT_EQ(fileNumEvents, 40000);
  EXPECT_EQ(numEvents, 0);
  EXPECT_EQ(computerSkill, 4);
  EXPECT_EQ(chSkillLevel[0], 4);
  EXPECT_EQ(chSkillLevel[1], 0);
  EXPECT_EQ(chSkillLevel[2], 4);

  b.Put(38, -2, 4);
  ASSERT_EQ(Read(b.str(), [](plat::HANDLE h) { return GetGenData(h, 1); }), 1);
  EXPECT_EQ(computerSkill, 0);
}

TEST_F(HeadSectionFiles, GeneralBlockRefusesValuesOutsideTheirTables) {
  struct Case {
    const char* name;
    size_t at;
    int64_t value;
    int width;
  };
  // Mostly the first value beyond each end of a range, so the accepted ranges can be read off: 1
  // to 7 seats, local seat 0 to 6, victory type and ability rule 0 to 2, 0 to 32 continents,
  // campaign 0 to 42. An event count below zero is refused as well. When one of these tables
  // grows, its limit here moves with it.
  const Case cases[] = {
      {"no seats", 12, 0, 4},          {"eight seats", 12, 8, 4},
      {"local seat -1", 62, -1, 4},    {"local seat 7", 62, 7, 4},
      {"victory type 3", 28, 3, 1},    {"victory type -1", 28, -1, 1},
      {"ability rule 3", 94, 3, 4},    {"ability rule -1", 94, -1, 4},
      {"events -1", 70, -1, 4},        {"continents 33", 66, 33, 4},
      {"continents -1", 66, -1, 4},    {"campaign 43", 124, 43, 4},
      {"campaign -1", 124, -1, 4},
  };
  dvKestraneFileVersion = PRERELEASE_X;
  iFileVersionNumber = 34;
  // The unaltered block must load first. Without this, a refusal in the loop could come from some
  // other field of FullBlock and say nothing about the changed one.
  ASSERT_EQ(Read(FullBlock().str(), [](plat::HANDLE h) { return GetGenData(h, 1); }), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = FullBlock();
    // The image also carries turn 55 while memory holds turn 1. The turn is the block's first
    // field, so a reader that copied fields as it checked them would have stored 55 before
    // reaching the bad one; the checks must come before any copying.
    b.Put(c.at, c.value, c.width).Put(0, 55, 4);
    gameTurn = 1;
    EXPECT_EQ(Read(b.str(), [](plat::HANDLE h) { return GetGenData(h, 1); }), 0);
    EXPECT_EQ(gameTurn, 1);  // nothing was taken over
  }
  // One byte short of the 172 that version 34 needs; a partly read block has to fail and not be
  // completed with defaults.
  EXPECT_EQ(Read(FullBlock().str().substr(0, 171), [](plat::HANDLE h) { return GetGenData(h, 1); }),
            0);
}

// --- planet record -----------------------------------------------------------------------

Bytes WorldImage(int w, int h, int territories) {
  // The planet record has 20 bytes: two seeds at 0 and 4, the territory count at 8, width at 10,
  // height at 11, the planet type at 12, six terrain shares from 13 to 18 and the territory size
  // at 19. Callers chain a further Put to spoil one byte.
  return Bytes(20).Put(0, 11, 4).Put(4, 22, 4).Put(8, territories, 2).Put(10, w, 1).Put(11, h, 1)
      .Put(12, 2, 1).Put(13, 30, 1).Put(19, 3, 1);
}

TEST_F(HeadSectionFiles, PlanetRecordRoundTripsAndIsChecked) {
  world = WORLD{};
  world.randSeed1 = 123;
  world.randSeed2 = -5;
  world.numTerritories = 111;
  world.w = 40;
  world.h = 33;
  world.color = 5;
  for (int i = 0; i < 6; ++i) PACKED_SET(world.percentTerrain, i, 10 + i);
  world.terSize = 4;
  const WORLD kept = world;
  SetGeneralGlobals();
  const std::string f =
      Write([](plat::HANDLE h) { return PutHeader(h) && PutGenData(h) && PutWorld(h); });
  // 156 for the header, 172 for the general block and 20 for the planet make 348, so the planet
  // starts at 328, which is where the image is cut for reading it alone.
  ASSERT_EQ(f.size(), 348u);
  EXPECT_EQ(At(f, 328 + 10, 1), 40);
  world = WORLD{};
  ASSERT_EQ(Read(f.substr(328), GetWorld), 1);
  EXPECT_EQ(std::memcmp(&world, &kept, sizeof world), 0);

  struct Case {
    const char* name;
    Bytes image;
  };
  // Each entry steps just outside one limit or uses a value with no meaning: at most 40 by 40, at
  // most 111 territories, planet types 0 to 6. The images accepted after the loop sit on the
  // limits themselves, so both sides of them are pinned.
  const Case bad[] = {
      {"41 wide", WorldImage(41, 20, 50)},  {"41 high", WorldImage(20, 41, 50)},
      {"no width", WorldImage(0, 20, 50)},  {"negative height", WorldImage(20, -3, 50)},
      {"112 territories", WorldImage(20, 20, 112)}, {"no territories", WorldImage(20, 20, 0)},
      {"planet type 7", WorldImage(20, 20, 50).Put(12, 7, 1)},
      {"planet type -1", WorldImage(20, 20, 50).Put(12, -1, 1)},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    // Restored before each read, so the width of 40 afterwards shows that a refused record did not
    // replace the planet in memory.
    world = kept;
    EXPECT_EQ(Read(c.image.str(), GetWorld), 0);
    EXPECT_EQ(ByValue(world.w), 40);
  }
  EXPECT_EQ(Read(WorldImage(40, 40, 111).str(), GetWorld), 1);
  EXPECT_EQ(Read(WorldImage(1, 1, 1).Put(12, 6, 1).str(), GetWorld), 1);  // a custom planet
  EXPECT_EQ(Read(WorldImage(40, 40, 111).str().substr(0, 19), GetWorld), 0);
}

// --- seats and research queue ------------------------------------------------------------

constexpr size_t kSeatBytes = 728;
// 728 * 7 = 5096 bytes. The research queue list starts at this offset within the section, in the
// versions that have one.
constexpr size_t kSeatArray = kSeatBytes * NUM_SEATS;

// Fills the seats with sound, mostly seat-dependent values: seat 0 the local human, 1 and 2
// computers, the others empty with race -1. Home territories 10 to 12 fit the 30 territories set
// here. It also sets numPlayers and localHumanPlayer, so a test that wants another local seat must
// assign it after this call. Existing research queues are left alone.
void SetSeats() {
  world.numTerritories = 30;
  numPlayers = 3;
  localHumanPlayer = 0;
  for (int i = 0; i < NUM_SEATS; ++i) {
    PLAYER& p = player[i];
    p.pNum = static_cast<int8_t>(i);
    p.controller = i == 0 ? CONTROLLER_LOCAL_HUMAN : (i < 3 ? CONTROLLER_FIRST_COMPUTER : 0);
    p.race = static_cast<int8_t>(i < 3 ? i + 1 : -1);
    p.homeTerritory = static_cast<int16_t>(i < 3 ? 10 + i : 0);
    p.taxRate = 2;
    PACKED_SET(p.materials, CREDITS, 500 + i);
    p.curTechProject = static_cast<int8_t>(i + 1);
    p.techBonus = static_cast<int16_t>(-i);
    p.skirArmiesUsed = 1 << i;
    PACKED_SET(p.alliance, 1, ALLIANCE_MILITARY);
    PACKED_SET(p.pubAlliance, 2, ALLIANCE_NON_AGGRESSION);
    // The nested records are copied out, changed and copied back, innermost first. Leaving out
    // either assignment back would drop the change without an error.
    ENEMY_AI ai = p.ai;
    MINISTER m = ai.minister[TECH_MIN];
    m.id = TECH_MIN;
    m.priority = 40;
    PACKED_SET(m.vars, 7, 99);
    ai.minister[TECH_MIN] = m;
    ai.InitAI = AiPlayerHandlerIndex{77};  // a memory reference: never written
    p.ai = ai;
    std::snprintf(p.szPlayerName, sizeof p.szPlayerName, "Seat %d", i);
    p.fHasCheated = i == 2;
  }
}

// Collects a seat's queue in order. The loop body moves r on before the loop header resolves it
// again. Sixty is above the 47 technologies a queue can hold, so a list linked into a ring ends
// the loop and shows up as a wrong result, not as a hang.
std::vector<int> QueueOf(int seat) {
  std::vector<int> q;
  TechNodeRef r = player[seat].headTech;
  for (const tagTech* n = ResolveTechNode(r); n != nullptr && q.size() < 60;
       n = ResolveTechNode(r)) {
    q.push_back(n->techNum);
    r = n->nextTech;
  }
  return q;
}

// Adding to an empty queue changes its head, so the head is worked on as a local copy and stored
// back at the end. A failing ASSERT_EQ returns from this function only: the calling test goes on,
// with the seat's head not updated.
void Enqueue(int seat, std::initializer_list<int> techs) {
  TechNodeRef head = player[seat].headTech;
  for (int t : techs) ASSERT_EQ(AddQueueTech(&head, t), 1);
  player[seat].headTech = head;
}

TEST_F(HeadSectionFiles, SeatsRoundTripWithoutMemoryReferences) {
  SetSeats();
  Enqueue(0, {5, 12, 3});
  Enqueue(1, {7});  // only the local human's queue is saved
  PLAYER before[NUM_SEATS];
  std::memcpy(before, player, sizeof player);
  const std::string f = Write(WritePlayers);
  // The seat array is followed by four numbers of four bytes: the queue 5, 12, 3 and the end mark
  // -1. Seat 1's queued technology adds nothing.
  ASSERT_EQ(f.size(), kSeatArray + 4 * 4);
  for (int i = 0; i < NUM_SEATS; ++i) {
    // Offset 58 is the queue's head and 74 the InitAI index, which SetSeats made 77. Both refer to
    // things in memory and would mean nothing in a later run, so the file must hold 0 for them.
    EXPECT_EQ(At(f, kSeatBytes * i + 58, 4), 0) << "headTech of seat " << i;
    EXPECT_EQ(At(f, kSeatBytes * i + 74, 4), 0) << "InitAI of seat " << i;
  }
  EXPECT_EQ(At(f, kSeatArray, 4), 5);
  EXPECT_EQ(At(f, kSeatArray + 4, 4), 12);
  EXPECT_EQ(At(f, kSeatArray + 8, 4), 3);
  EXPECT_EQ(At(f, kSeatArray + 12, 4), -1);

  ResetGameState();
  // What ReadPlayers consults when no general block was read before it: the territory count bounds
  // the home territories, fileLocalHumanPlayer names the seat that receives the queue, and family
  // and version choose the layout.
  world.numTerritories = 30;
  numPlayers = 3;
  fileLocalHumanPlayer = 0;
  dvKestraneFileVersion = PRERELEASE_X;
  iFileVersionNumber = 34;
  std::string rest;
  ASSERT_EQ(Read(f + "X", ReadPlayers, &rest), 1);
  EXPECT_EQ(rest, "X");
  EXPECT_EQ(QueueOf(0), (std::vector<int>{5, 12, 3}));
  EXPECT_TRUE(QueueOf(1).empty());
  for (int i = 0; i < NUM_SEATS; ++i) {
    SCOPED_TRACE(i);
    PLAYER a = player[i];
    PLAYER b = before[i];
    // Everything but the memory references comes back as it was.
    a.headTech = b.headTech = TechNodeRef{0};
    a.ai.name = b.ai.name = 0;
    // The handler indices are cleared in both copies before the comparison, because reading
    // assigns them anew for computer seats. They are checked separately below; everything left
    // must match byte for byte.
    ENEMY_AI ai = a.ai;
    ENEMY_AI bi = b.ai;
    ai.InitAI = ai.President = bi.InitAI = bi.President = AiPlayerHandlerIndex{0};
    ai.GetChat = bi.GetChat = AiChatHandlerIndex{0};
    ai.GetCustom = bi.GetCustom = AiCustomHandlerIndex{0};
    ai.GetEvent = bi.GetEvent = AiEventHandlerIndex{0};
    for (int k = 0; k < TOTAL_MINISTERS; ++k) {
      MINISTER m = ai.minister[k];
      MINISTER n = bi.minister[k];
      m.ai1 = m.ai2 = m.ai3 = m.ai4 = n.ai1 = n.ai2 = n.ai3 = n.ai4 = MinisterPassHandlerIndex{0};
      ai.minister[k] = m;
      bi.minister[k] = n;
    }
    a.ai = ai;
    b.ai = bi;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  }
  // A computer seat's handlers are those of its controller's persona; a human seat has none.
  const ENEMY_AI computer = player[1].ai;
  const ENEMY_AI humanAi = player[0].ai;
  EXPECT_EQ(ByValue(computer.InitAI).value, 0u);
  EXPECT_EQ(ByValue(humanAi.InitAI).value, 0u);
  const MINISTER labour = computer.minister[LABOR_MIN];
  // A minister has four pass handlers in a row, so the index is minister * 4 + pass, with passes 0
  // to 3. For a human seat the fourth stays 0, where a computer's is at least 3.
  EXPECT_EQ(ByValue(labour.ai1).value, LABOR_MIN * 4u);
  EXPECT_EQ(ByValue(labour.ai4).value, LABOR_MIN * 4u + 3);
  const MINISTER humanLabour = humanAi.minister[LABOR_MIN];
  EXPECT_EQ(ByValue(humanLabour.ai4).value, 0u);
}

TEST_F(HeadSectionFiles, EmptyResearchQueueIsTheSingleEndMark) {
  SetSeats();
  const std::string f = Write(WritePlayers);
  ASSERT_EQ(f.size(), kSeatArray + 4);
  EXPECT_EQ(At(f, kSeatArray, 4), -1);
}

TEST_F(HeadSectionFiles, QueueListBelongsToTheSavedLocalHuman) {
  // The file names seat 2 as its local human; this machine keeps seat 0 (a network install).
  SetGeneralGlobals();
  SetSeats();
  // Must come after SetSeats, which sets the local seat to 0, and before writing, since the writer
  // saves the queue of the seat that is local at that moment.
  localHumanPlayer = 2;
  Enqueue(2, {9, 4});
  const std::string f = Write([](plat::HANDLE h) { return PutGenData(h) && WritePlayers(h); });
  ResetGameState();
  world.numTerritories = 30;
  localHumanPlayer = 0;
  dvKestraneFileVersion = PRERELEASE_X;
  iFileVersionNumber = 34;
  // Called with 0, GetGenData leaves this machine's seat at 0 but still notes the seat the file
  // calls local. ReadPlayers gives the queue to that noted seat, so it lands at seat 2.
  ASSERT_EQ(Read(f, [](plat::HANDLE h) { return GetGenData(h, 0) && ReadPlayers(h); }), 1);
  EXPECT_EQ(localHumanPlayer, 0);
  EXPECT_EQ(QueueOf(2), (std::vector<int>{9, 4}));
  EXPECT_TRUE(QueueOf(0).empty());
}

TEST_F(HeadSectionFiles, ReadingSeatsReturnsTheOldQueuesToThePool) {
  SetSeats();
  Enqueue(0, {1, 2, 3});
  Enqueue(4, {6});
  const std::string f = Write(WritePlayers);
  fileLocalHumanPlayer = 0;
  dvKestraneFileVersion = PRERELEASE_X;
  iFileVersionNumber = 34;
  // Four nodes are in use before the first round, three of seat 0 and one of seat 4. If a read did
  // not give the old ones back, three rounds would end at 4 + 3 * 3 = 13; the expected 3 are the
  // saved queue alone.
  for (int round = 0; round < 3; ++round) ASSERT_EQ(Read(f, ReadPlayers), 1);
  EXPECT_EQ(TechNodesInUse(), 3);
}

// Prepares a sound seat array for tests that change single bytes of it. SetUp cuts off the queue
// list, so a test appends its own; for version 34 at least the end mark is needed, or the read
// fails for that reason alone.
class HeadSeatImages : public HeadSectionFiles {
 protected:
  void SetUp() override {
    SetSeats();
    image_ = Write([](plat::HANDLE h) {
      return WritePlayers(h);
    }).substr(0, kSeatArray);
    fileLocalHumanPlayer = 0;
    dvKestraneFileVersion = PRERELEASE_X;
    iFileVersionNumber = 34;
  }
  // Returns a copy of the image with one field of one seat replaced. The offset counts from the
  // start of that seat's record: seat 2, offset 62 is byte 728 * 2 + 62 = 1518. The stored image
  // stays as it was for the next case.
  std::string With(int seat, size_t at, int64_t value, int width) const {
    Bytes b;
    b.Append(image_).Put(kSeatBytes * seat + at, value, width);
    return b.str();
  }
  // Packs the numbers as four-byte entries. It adds no end mark, so that a list without one can be
  // built too.
  static std::string List(std::initializer_list<int32_t> values) {
    Bytes b;
    size_t at = 0;
    for (int32_t v : values) {
      b.Put(at, v, 4);
      at += 4;
    }
    return b.str();
  }
  std::string image_;
};

TEST_F(HeadSeatImages, SeatFieldsOutsideTheirTablesAreRefused) {
  struct Case {
    const char* name;
    int seat;
    size_t at;
    int64_t value;
    int width;
    int result;
  };
  // Offset 1 is the controller, 2 the race, 6 the home territory, 62 the research project. With 30
  // territories, home 30 is accepted and 31 refused, so the upper limit is inclusive, and -1
  // stands for a lost home. Controllers -1 and 127 are valid although they lie outside the row of
  // small values, which ends below 4.
  const Case cases[] = {
      {"race 6", 1, 2, 6, 1, 1},         {"no race", 1, 2, -1, 1, 1},
      {"race 7", 1, 2, 7, 1, 0},         {"race -2", 6, 2, -2, 1, 0},
      {"unassigned", 4, 1, 127, 1, 1},   {"unclaimed", 4, 1, -1, 1, 1},
      {"controller 4", 4, 1, 4, 1, 0},   {"controller 126", 4, 1, 126, 1, 0},
      {"controller -2", 4, 1, -2, 1, 0}, {"home lost", 0, 6, -1, 2, 1},
      {"home 30", 0, 6, 30, 2, 1},       {"home 31", 0, 6, 31, 2, 0},
      {"home -2", 0, 6, -2, 2, 0},       {"project 47", 2, 62, 47, 1, 1},
      {"project 48", 2, 62, 48, 1, 0},   {"project -1", 2, 62, -1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(With(c.seat, c.at, c.value, c.width) + List({-1}), ReadPlayers), c.result);
  }
}

TEST_F(HeadSeatImages, ResearchQueueListIsChecked) {
  struct Case {
    const char* name;
    std::string list;
    int result;
  };
  Bytes full;
  for (int t = 1; t <= 47; ++t) full.Put(4 * (t - 1), t, 4);
  const std::string all47 = full.str();
  // A queue may name each of the technologies 1 to 47 once and must close with -1. The longest
  // sound list thus has 47 entries, and a 48th is refused. Any other negative number is an error,
  // not an end.
  const Case cases[] = {
      {"all 47", all47 + List({-1}), 1},
      {"48 entries", all47 + List({1, -1}), 0},
      {"technology 0", List({0, -1}), 0},
      {"technology 48", List({48, -1}), 0},
      {"technology -2", List({-2, -1}), 0},
      {"repeat", List({4, 9, 4, -1}), 0},
      {"no end", List({4, 9}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(image_ + c.list, ReadPlayers), c.result);
  }
  // The first case loaded 47 technologies, so an empty queue here shows that a refused list does
  // not leave the earlier queue, or the part read before the error, behind.
  EXPECT_EQ(QueueOf(0).size(), 0u);
  ASSERT_EQ(Read(image_ + all47 + List({-1}), ReadPlayers), 1);
  EXPECT_EQ(QueueOf(0).size(), 47u);
  EXPECT_EQ(QueueOf(0).back(), 47);
}

TEST_F(HeadSeatImages, OlderLayoutsOfTheSeats) {
  // Version 6: no queue list follows the seats.
  iFileVersionNumber = 6;
  std::string rest;
  ASSERT_EQ(Read(image_ + "NEXT", ReadPlayers, &rest), 1);
  EXPECT_EQ(rest, "NEXT");

  // Families 0 to 2 hold one copy of the array per seat in play; the first is used.
  for (KEST_VERSIONS family : {PRERELEASE_S, PRERELEASE_T, PRERELEASE_U}) {
    SCOPED_TRACE(family);
    dvKestraneFileVersion = family;
    numPlayers = 3;
    // The further copies hold 9999 credits in seat 0 where the first holds 500. The result tells
    // which copy was used, and the marker shows that the others were still read past; numPlayers
    // sets how many there are.
    const std::string second = With(0, 12, 9999, 4);
    ASSERT_EQ(Read(image_ + second + second + "NEXT", ReadPlayers, &rest), 1);
    EXPECT_EQ(rest, "NEXT");
    EXPECT_EQ(PACKED_GET(player[0].materials, CREDITS), 500);
  }

  // Family 3 adds the played seats below numPlayers to the original players.
  dvKestraneFileVersion = PRERELEASE_V;
  numPlayers = 2;
  fOriginalPlayers = 0x40;
  const std::string seats = With(1, 1, 0, 1);  // seat 1 empty
  // Seat 0 is played and below the count of 2, so bit 0 joins the mask: 0x40 | 0x01 = 0x41. Seat 1
  // was emptied in the image, and seat 2 is played but lies beyond the count, so neither adds a
  // bit. One copy of the array is enough for this family.
  ASSERT_EQ(Read(seats, ReadPlayers), 1);
  EXPECT_EQ(fOriginalPlayers, 0x41);
}

// A name of 31 characters fills its field with its end; one that fills all 32 bytes has none,
// and such a seat makes the file corrupt instead of being cut.
TEST_F(HeadSeatImages, NamesMustEndWithinTheirField) {
  // Stops at the terminator or after the 32 bytes of the field, whichever comes first, so it does
  // not run past a name that has no end.
  const auto name = [](int seat) {
    std::string n;
    for (int i = 0; i < PLAYER_NAME_SIZE; ++i) {
      const char c = PACKED_GET(player[seat].szPlayerName, i);
      if (c == 0) break;
      n += c;
    }
    return n;
  };
  std::string s = image_;
  // The name field starts at offset 691 of the seat record. The loop fills its first 31 bytes, and
  // the byte at 691 + 31 decides between a terminated name and a corrupt one.
  for (size_t i = 0; i < 31; ++i) s[kSeatBytes * 3 + 691 + i] = 'A';
  s[kSeatBytes * 3 + 691 + 31] = 0;
  ASSERT_EQ(Read(s + List({-1}), ReadPlayers), 1);
  EXPECT_EQ(name(3), std::string(31, 'A'));

  s[kSeatBytes * 3 + 691 + 31] = 'A';
  EXPECT_EQ(Read(s + List({-1}), ReadPlayers), 0);
  EXPECT_EQ(name(3), std::string(31, 'A'));  // seats left as they were
}

TEST_F(HeadSeatImages, SeatRecordsAloneLeaveTheGameAsItWas) {
  SetSeats();
  PLAYER seats[NUM_SEATS];
  // ReadSeatRecords gets the seat count, family and territory limit as arguments and fills the
  // caller's array, so a file can be inspected without touching the game. Byte 1 of seat 2 is
  // changed to a remote human; the local array shows that while player keeps its computer.
  ASSERT_EQ(Read(With(2, 1, 2, 1), [&](plat::HANDLE h) {
              return ReadSeatRecords(h, 3, PRERELEASE_X, 30, seats);
            }),
            1);
  EXPECT_EQ(seats[2].controller, CONTROLLER_REMOTE_HUMAN);
  EXPECT_EQ(player[2].controller, CONTROLLER_FIRST_COMPUTER);
  EXPECT_EQ(Read(image_.substr(0, kSeatArray - 1), [&](plat::HANDLE h) {
              return ReadSeatRecords(h, 3, PRERELEASE_X, 30, seats);
            }),
            0);
}

// --- abilities and technologies ----------------------------------------------------------

TEST_F(HeadSectionFiles, AbilitiesRoundTripAndTheOldestFamilyLacksTheLastRow) {
  // The values differ from cell to cell across neighbouring rows and seats, so a shifted row or
  // column shows: row 61, seat 6 is 610 - 6 = 604.
  for (int r = 0; r < ABILITY_ROWS; ++r) {
    for (int c = 0; c < NUM_SEATS; ++c) ability[r][c] = static_cast<int16_t>(r * 10 - c);
  }
  const std::string f = Write(WriteAbilities);
  ASSERT_EQ(f.size(), 868u);
  std::memset(ability, 0, sizeof ability);
  dvKestraneFileVersion = PRERELEASE_T;
  ASSERT_EQ(Read(f, ReadAbilities), 1);
  EXPECT_EQ(ability[61][6], 604);
  EXPECT_EQ(ability[0][3], -3);

  dvKestraneFileVersion = PRERELEASE_S;
  std::string rest;
  // 868 bytes are 62 rows of seven two-byte values; without the last row, 14 bytes, 854 remain.
  // The oldest family must stop there and take row 61 from the start table, not keep what the
  // earlier read left in memory.
  ASSERT_EQ(Read(f.substr(0, 854) + "NEXT", ReadAbilities, &rest), 1);
  EXPECT_EQ(rest, "NEXT");
  EXPECT_EQ(ability[60][2], 598);
  for (int c = 0; c < NUM_SEATS; ++c) EXPECT_EQ(ability[61][c], startAbility[61][c]);
  EXPECT_EQ(Read(f.substr(0, 853), ReadAbilities), 0);
}

TEST_F(HeadSectionFiles, TechnologiesKeepTheirChangingFields) {
  for (int k = 0; k < TECHNOLOGY_COUNT; ++k) {
    technology[k].whoKnows = static_cast<int16_t>(k);
    technology[k].whoCanBuild = static_cast<int16_t>(0x7F - k);
    for (int i = 0; i < NUM_SEATS; ++i) technology[k].amountInvested[i] = static_cast<int16_t>(k * 7 + i);
  }
  const std::string f = Write(WriteTech);
  // A record has 18 bytes: two masks of two bytes and seven amounts of two bytes. The amount of
  // seat 3 for technology 5 is therefore at 18 * 5 + 4 + 2 * 3 = 100.
  ASSERT_EQ(f.size(), 48u * 18u);
  EXPECT_EQ(At(f, 18 * 5 + 4 + 2 * 3, 2), 5 * 7 + 3);
  // Memory is cleared so that the values checked afterwards can only have come from the file.
  for (TECH& t : technology) {
    t.whoKnows = t.whoCanBuild = 0;
    for (int16_t& a : t.amountInvested) a = 0;
  }
  ASSERT_EQ(Read(f, ReadTech), 1);
  for (int k = 0; k < TECHNOLOGY_COUNT; ++k) {
    EXPECT_EQ(technology[k].whoKnows, k);
    EXPECT_EQ(technology[k].whoCanBuild, 0x7F - k);
    EXPECT_EQ(technology[k].amountInvested[6], k * 7 + 6);
  }
  EXPECT_EQ(Read(f.substr(0, 48 * 18 - 1), ReadTech), 0);
}

// --- jobs --------------------------------------------------------------------------------

namespace jobs {

// Adds a pool job at the end of a seat's list and sets the links both ways. The list starts at the
// seat's entry in jobQueue, which is a head and not a pool record. The tag is kept as the job's
// priority, which is how Tags identifies jobs later.
tagJob* Append(int seat, int type, int minister, int tag) {
  tagJob* last = &jobQueue[seat];
  while (tagJob* next = ResolveJob(last->nextJob)) last = next;
  tagJob* job = NewJob();
  EXPECT_NE(job, nullptr);
  job->jobType = type;
  job->minister = minister;
  job->priority = tag;
  job->prevJob = JobRefOf(last);
  last->nextJob = JobRefOf(job);
  return job;
}

// Returns the tags in list order and checks on the way that each job points back to the one before
// it, the first to the head. The limit of 100 keeps a ring of links from looping for ever.
std::vector<int> Tags(int seat) {
  std::vector<int> tags;
  const tagJob* prev = &jobQueue[seat];
  for (const tagJob* j = ResolveJob(prev->nextJob); j != nullptr && tags.size() < 100;
       j = ResolveJob(j->nextJob)) {
    EXPECT_EQ(ResolveJob(j->prevJob), prev);
    tags.push_back(j->priority);
    prev = j;
  }
  return tags;
}

}  // namespace jobs

TEST_F(HeadSectionFiles, JobChainsRoundTrip) {
  CleanUpJobs();
  jobs::Append(0, BUILD_UNIT, WAR_MIN, 1);
  jobs::Append(0, LEARN_TECH, TECH_MIN, 2);
  jobs::Append(0, STOCKPILE, ECONOMIC_MIN, 3);
  jobs::Append(3, GROW_POPULATION, LABOR_MIN, 4);
  jobQueue[5].priority = 77;
  const std::string f = Write(WriteJobs);
  // Seven heads and four jobs of 68 bytes make 748. A head is written also for a seat without
  // jobs, and the jobs follow their own head directly.
  ASSERT_EQ(f.size(), (7u + 4u) * 68u);
  // Chain flags: head 0, its three jobs, heads 1 and 2, head 3, its job, heads 4 to 6.
  const int flags[] = {1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0};
  for (size_t r = 0; r < 11; ++r) {
    // Offset 20 holds 1 when another record of the same chain follows and 0 at its end. The links
    // in memory are pool references, so the file keeps this flag instead, and the reader rebuilds
    // both directions from the order of the records.
    EXPECT_EQ(At(f, 68 * r + 20, 4), flags[r]) << "record " << r;
    EXPECT_EQ(At(f, 68 * r + 24, 4), 0) << "record " << r;  // prevJob is not kept
  }

  CleanUpJobs();
  jobs::Append(6, BUILD_UNIT, WAR_MIN, 9);  // replaced by the file's lists
  dvKestraneFileVersion = PRERELEASE_U;
  std::string rest;
  ASSERT_EQ(Read(f + "NEXT", ReadJobs, &rest), 1);
  EXPECT_EQ(rest, "NEXT");
  EXPECT_EQ(jobs::Tags(0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(jobs::Tags(3), (std::vector<int>{4}));
  EXPECT_TRUE(jobs::Tags(6).empty());
  EXPECT_EQ(JobsInUse(), 4);
  // Fields of a head other than its links survive as well, here the priority of a seat with an
  // empty list.
  EXPECT_EQ(jobQueue[5].priority, 77);
  const tagJob* second = ResolveJob(ResolveJob(jobQueue[0].nextJob)->nextJob);
  EXPECT_EQ(second->jobType, LEARN_TECH);
  EXPECT_EQ(second->minister, TECH_MIN);
  EXPECT_EQ(second->priority, 2);
  EXPECT_EQ(Write(WriteJobs), f);
}

TEST_F(HeadSectionFiles, OldestFamiliesHaveNoJobs) {
  for (KEST_VERSIONS family : {PRERELEASE_S, PRERELEASE_T}) {
    // These families have no job section, so ReadJobs must consume nothing. It still has to empty
    // the lists in memory, or jobs of the game before the load would carry over into the loaded
    // one.
    jobs::Append(2, BUILD_UNIT, WAR_MIN, 1);
    dvKestraneFileVersion = family;
    std::string rest;
    ASSERT_EQ(Read("NEXT", ReadJobs, &rest), 1);
    EXPECT_EQ(rest, "NEXT");
    EXPECT_EQ(JobsInUse(), 0);
    EXPECT_EQ(jobQueue[2].jobType, HEAD_JOB);
  }
}

namespace jobs {

// One 68-byte record: kind, minister, tag as its priority, and the flag saying that another
// record of the chain follows.
std::string Record(int type, int minister, int tag, bool more) {
  return Bytes(68)
      .Put(0, type, 4)
      .Put(4, minister, 4)
      .Put(20, more ? 1 : 0, 4)
      .Put(8, tag, 4)
      .str();
}

// Seat 0's head with the given records as its list, then the other six heads, empty.
std::string SeatZeroList(const std::string& records,
                         const std::string& head = Record(HEAD_JOB, 0, 0, true)) {
  // Six records of zeros stand for the heads of seats 1 to 6; their following flag is 0, so no
  // jobs are expected after them. The default head announces a list, so a test without listed
  // records has to pass another head.
  return head + records + std::string(68 * 6, '\0');
}

std::string Listed(int tag, bool more = true) { return Record(BUILD_UNIT, WAR_MIN, tag, more); }

// A record with data entry i set to value.
std::string WithData(const std::string& record, int i, int value) {
  // The data entries begin at offset 28 with four bytes each. Ten of them end at 28 + 40 = 68, the
  // end of the record, so the largest index is 9.
  std::string out = record;
  const std::string entry = Bytes(4).Put(0, value, 4).str();
  out.replace(static_cast<size_t>(28 + 4 * i), 4, entry);
  return out;
}

}  // namespace jobs

// A listed job of a kind or minister out of range is dropped and its neighbours linked to each
// other; what cannot come from this program (more records than the pool, a cut section) refuses
// the section and leaves no job behind.
TEST_F(HeadSectionFiles, BadJobsAreDroppedAndBadChainsRefused) {
  using jobs::Listed;
  using jobs::Record;
  // One record more than the pool holds, all of a kind that gets dropped. They would not fill the
  // pool, so the refusal must come from counting the records read and not from running out of free
  // jobs.
  std::string overPool;
  for (int i = 0; i <= JOB_POOL_SIZE; ++i) overPool += Record(NULL_JOB, 0, i, true);
  struct Case {
    const char* name;
    std::string image;
    int result;
    std::vector<int> kept;  // tags of seat 0's list after the read
  };
  // A dropped record's following flag still counts: the listed head ends its chain with 0, and bad
  // records in the middle lead on to the next one. Result 1 with fewer tags means the section was
  // accepted without the bad jobs; result 0 comes with no tags at all.
  const Case cases[] = {
      {"sound list", jobs::SeatZeroList(Listed(1) + Listed(2) + Listed(3, false)), 1, {1, 2, 3}},
      {"kind 14",
       jobs::SeatZeroList(Listed(1) + Record(14, WAR_MIN, 2, true) + Listed(3, false)),
       1,
       {1, 3}},
      {"negative kind",
       jobs::SeatZeroList(Listed(1) + Record(-1, WAR_MIN, 2, true) + Listed(3, false)),
       1,
       {1, 3}},
      // A listed job of no kind, or a second head, would be serviced without ever ending.
      {"listed job of no kind",
       jobs::SeatZeroList(Record(NULL_JOB, WAR_MIN, 1, true) + Listed(2, false)),
       1,
       {2}},
      {"listed head", jobs::SeatZeroList(Listed(1) + Record(HEAD_JOB, WAR_MIN, 2, false)), 1, {1}},
      {"minister 6",
       jobs::SeatZeroList(Listed(1) + Record(BUILD_UNIT, 6, 2, true) + Listed(3, false)),
       1,
       {1, 3}},
      {"negative minister",
       jobs::SeatZeroList(Record(BUILD_UNIT, -1, 1, true) + Listed(2) + Listed(3, false)),
       1,
       {2, 3}},
      {"every job bad", jobs::SeatZeroList(Record(20, 0, 1, true) + Record(2, 9, 2, false)), 1, {}},
      // The head is replaced by an empty one and its list still read.
      {"head of kind 14", jobs::SeatZeroList(Listed(1, false), Record(14, 0, 0, true)), 1, {1}},
      {"head of minister 7",
       jobs::SeatZeroList(Listed(1, false), Record(HEAD_JOB, 7, 0, true)),
       1,
       {1}},
      // Data only in the entries a kind uses (building a unit: three; the head: none).
      {"data in the last entry building a unit uses",
       jobs::SeatZeroList(Listed(1) + jobs::WithData(Listed(2), 2, -7) + Listed(3, false)),
       1,
       {1, 2, 3}},
      {"data past the entries building a unit uses",
       jobs::SeatZeroList(Listed(1) + jobs::WithData(Listed(2), 3, 5) + Listed(3, false)),
       1,
       {1, 3}},
      {"data in the tenth entry of a stockpile job",
       jobs::SeatZeroList(jobs::WithData(Record(STOCKPILE, ECONOMIC_MIN, 1, true), 9, 1) +
                          Listed(2, false)),
       1,
       {2}},
      {"head with data",
       jobs::SeatZeroList(Listed(1, false), jobs::WithData(Record(HEAD_JOB, 0, 0, true), 0, 1)),
       1,
       {1}},
      {"more records than the pool, all dropped",
       jobs::SeatZeroList(overPool + Listed(1, false)),
       0,
       {}},
      {"chain cut short", Record(HEAD_JOB, 0, 0, true) + Listed(1), 0, {}},
      {"heads cut short", std::string(68 * 7 - 1, '\0'), 0, {}},
  };
  dvKestraneFileVersion = PRERELEASE_X;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CleanUpJobs();
    // A list at another seat than the one under test. It has to be gone after a refused section
    // too, so the old lists are cleared whatever the result.
    jobs::Append(4, STOCKPILE, ECONOMIC_MIN, 9);  // the lists in memory never outlive a read
    ASSERT_EQ(Read(c.image, ReadJobs), c.result);
    EXPECT_EQ(jobs::Tags(0), c.kept);
    EXPECT_TRUE(jobs::Tags(4).empty());
    EXPECT_EQ(JobsInUse(), static_cast<int>(c.kept.size()));
    // The head must end up as an empty one with minister 0 in all cases, including those where the
    // file gave it kind 14, minister 7 or data of its own.
    const int headType = jobQueue[0].jobType;
    const int headMinister = jobQueue[0].minister;
    EXPECT_EQ(headType, HEAD_JOB);
    EXPECT_EQ(headMinister, 0);
  }
}

// Reading jobs frees the lists it replaces, so repeated loads (also of files with dropped jobs,
// refused files and families without jobs) leave the pool's free records as they were.
TEST_F(HeadSectionFiles, RepeatedLoadsKeepThePoolsFreeRecords) {
  using jobs::Listed;
  // Three listed jobs of which the middle one, kind 30, is dropped, so an accepted load leaves two
  // in use. The refused form loses the last byte of seat 6's head, so the failure comes after jobs
  // were already taken from the pool.
  const std::string file =
      jobs::SeatZeroList(Listed(1) + jobs::Record(30, 0, 2, true) + Listed(3, false));
  const std::string refused = file.substr(0, file.size() - 1);
  for (int load = 0; load < 100; ++load) {
    const bool old = load % 10 == 9;  // a family that kept no jobs
    const bool cut = load % 7 == 3;
    dvKestraneFileVersion = old ? PRERELEASE_S : PRERELEASE_X;
    std::string rest;
    // Load 59 is both old and cut: 59 % 10 = 9 and 59 % 7 = 3. An old family reads no job bytes,
    // so the cut does not matter and the result is 1, with no jobs in use.
    ASSERT_EQ(Read(cut ? refused : file, ReadJobs, &rest), old || !cut ? 1 : 0) << load;
    ASSERT_EQ(JobsInUse(), old || cut ? 0 : 2) << load;
  }
  dvKestraneFileVersion = PRERELEASE_X;
  ASSERT_EQ(Read(file, ReadJobs), 1);
  // Taking jobs until none is left counts the free records themselves, so a record lost from the
  // pool shows even if the count of used ones looks right. Two are held by the last load.
  int taken = 0;
  while (NewJob() != nullptr) ++taken;
  EXPECT_EQ(taken, JOB_POOL_SIZE - 2);
  CleanUpJobs();
}

// --- events ------------------------------------------------------------------------------

TEST_F(HeadSectionFiles, EventLogRoundTripsWithLongTextsCut) {
  DoClearEventLog();
  const std::string exact(1023, 'e');
  // The log takes no text longer than 1023 characters, so none reaches the file.
  const std::string longer(1500, 'l');
  EXPECT_EQ(SaveEventText(longer.c_str(), E_WE_WON, 1500), -1);
  struct Logged {
    int type;
    std::string text;
    int a, b;
  };
  const Logged logged[] = {
      {E_NEW_TECH, "Cloning discovered.", 12, -3},
      {E_BACKSTAB, exact, 1, 2},
      {E_WE_WON, longer.substr(0, 1023), 0, 0},
      {E_RIOT, "", 7, 8},
  };
  for (const Logged& l : logged) {
    // Shorter texts, the empty one included, are accepted up to 1023 characters. The returned
    // index is needed to set the two extra values, which SaveEventText does not take.
    const int i = SaveEventText(l.text.c_str(), l.type, static_cast<int>(l.text.size()));
    ASSERT_GE(i, 0);
    PACKED_SET(eventLog[i].exData, 0, l.a);
    PACKED_SET(eventLog[i].exData, 1, l.b);
  }
  ASSERT_EQ(numEvents, 4);
  const std::string f = Write(WriteEvents);
  // An event is 12 bytes, the code at 0, the length at 2 and the two extra values at 4 and 8,
  // followed by the text without a terminator. The sum is 48 + 19 + 1023 + 1023 = 2113.
  ASSERT_EQ(f.size(), 4 * 12 + 19 + 1023 + 1023 + 0u);
  EXPECT_EQ(At(f, 0, 2), E_NEW_TECH);
  EXPECT_EQ(At(f, 2, 2), 19);
  EXPECT_EQ(At(f, 4, 4), 12);
  EXPECT_EQ(At(f, 8, 4), -3);
  // Records have no fixed stride: the second starts at 12 + 19 = 31 and the third at 24 + 19 +
  // 1023 = 1066, with the length two bytes further on.
  EXPECT_EQ(At(f, 12 + 19 + 2, 2), 1023);
  EXPECT_EQ(At(f, 2 * 12 + 19 + 1023 + 2, 2), 1023);

  iFileVersionNumber = 34;
  // The section holds no count of its own. In a whole load the general block supplies it; here it
  // is set by hand, and the version with it, since logs of older versions are dropped.
  fileNumEvents = 4;
  std::string rest;
  ASSERT_EQ(Read(f + "NEXT", ReadEvents, &rest), 1);
  EXPECT_EQ(rest, "NEXT");
  ASSERT_EQ(numEvents, 4);
  EXPECT_EQ(std::string(GetEventText(0)), "Cloning discovered.");
  EXPECT_EQ(std::string(GetEventText(1)), exact);
  EXPECT_EQ(std::string(GetEventText(2)), longer.substr(0, 1023));
  EXPECT_EQ(std::string(GetEventText(3)), "");
  EXPECT_EQ(eventLog[1].type, E_BACKSTAB);
  EXPECT_EQ(PACKED_GET(eventLog[0].exData, 1), -3);
  EXPECT_EQ(PACKED_GET(eventLog[3].exData, 0), 7);
  EXPECT_EQ(Write(WriteEvents), f);
}

// Leaves the extra values zero and takes the length from the text, so an image is consistent until
// a test cuts it.
std::string EventImage(int type, const std::string& text) {
  return Bytes(12).Put(0, type, 2).Put(2, static_cast<int64_t>(text.size()), 2).str() + text;
}

// An older log is stepped over whatever codes its entries carry (codes this program no longer
// has among them); only the text limit still holds for them.
TEST_F(HeadSectionFiles, OlderEventLogsAreReadAndDropped) {
  const std::string image = EventImage(E_RIOT, "riot") + EventImage(151, "unknown") +
                            EventImage(134, "unused") + EventImage(-1, "negative") +
                            EventImage(E_QUAKE, "quake");
  for (int version : {33, 20}) {
    SCOPED_TRACE(version);
    iFileVersionNumber = version;
    // One entry in the log beforehand, so that the empty log afterwards shows the reader clears it
    // even though it keeps nothing from the file.
    SaveEventText("old", E_TIE, 3);
    fileNumEvents = 5;
    std::string rest;
    ASSERT_EQ(Read(image + "NEXT", ReadEvents, &rest), 1);
    EXPECT_EQ(rest, "NEXT");
    EXPECT_EQ(numEvents, 0);
    EXPECT_EQ(std::string(GetEventText(0)), "");
  }
}

TEST_F(HeadSectionFiles, DamagedEventSectionsFail) {
  struct Case {
    const char* name;
    std::string image;
    int count;
    int version;
  };
  std::string full;
  for (int i = 0; i < 51; ++i) full += EventImage(E_RIOT, "r");
  // The length limit of 1023 applies to old files as well, while unknown codes are refused from
  // version 34 on, where the entries are kept. In the cut text 14 bytes leave 2 of the 4 announced
  // characters. The log's capacity is 50, so 51 records fail.
  const Case cases[] = {
      {"text of 1024", EventImage(E_RIOT, std::string(1024, 'x')), 1, 34},
      {"text of 1024, old file", EventImage(E_RIOT, std::string(1024, 'x')), 1, 20},
      {"code 134", EventImage(134, "x"), 1, 34},
      {"negative code", EventImage(-1, "x"), 1, 34},
      {"text cut short", EventImage(E_RIOT, "riot").substr(0, 14), 1, 34},
      {"fewer records than counted", EventImage(E_RIOT, "riot"), 2, 20},
      {"more than the log holds", full, 51, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fileNumEvents = c.count;
    iFileVersionNumber = c.version;
    EXPECT_EQ(Read(c.image, ReadEvents), 0);
  }
  fileNumEvents = 50;
  iFileVersionNumber = 34;
  // Exactly 50 records of 12 + 1 bytes are accepted, which fixes the capacity as inclusive.
  EXPECT_EQ(Read(full.substr(0, 50 * 13), ReadEvents), 1);
  EXPECT_EQ(numEvents, 50);
}

// --- the whole file ----------------------------------------------------------------------

TEST_F(HeadSectionFiles, PlayedGameWritesReadsAndWritesTheSameFile) {
  PlayScriptedGame(31, 4, 4);

  // What the head sections hold beyond a plain game: a queue, jobs and logged texts.
  Enqueue(localHumanPlayer, {TRANSPORTERS, CLONING});
  jobs::Append(1, BUILD_UNIT, WAR_MIN, 5);
  jobs::Append(1, LEARN_TECH, TECH_MIN, 6);
  DoClearEventLog();
  ASSERT_GE(SaveEventText("Riots in the capital.", E_RIOT, 21), 0);
  ASSERT_GE(SaveEventText("A new turn.", E_NEW_TURN, 11), 0);

  const std::string a = Write(WriteAllSections);
  const std::string gen = Write(PutGenData);
  const std::string planet = Write(PutWorld);
  const std::string seats = Write(WritePlayers);
  // The parts are written separately and looked up at their offsets: general block at 156, planet
  // at 328, seats at 348. This ties the whole-file writer to the section writers and to the fixed
  // order of the sections.
  EXPECT_EQ(a.substr(156, 172), gen);
  EXPECT_EQ(a.substr(328, 20), planet);
  EXPECT_EQ(a.substr(348, seats.size()), seats);

  const int seat = localHumanPlayer;
  ResetGameState();
  // ReadAllSections is called with 0 and so leaves the local seat alone. The reset has to be made
  // good by hand, because the second write takes its local seat and its research queue from this
  // variable.
  localHumanPlayer = seat;
  ASSERT_EQ(Read(a, [](plat::HANDLE h) {
              return GetHeader(h) == HEADER_SUCCESS && ReadAllSections(h, 0);
            }),
            1);
  EXPECT_EQ(QueueOf(seat), (std::vector<int>{TRANSPORTERS, CLONING}));
  EXPECT_EQ(jobs::Tags(1), (std::vector<int>{5, 6}));
  EXPECT_EQ(numEvents, 2);
  // Comparing the bytes of a second write covers sections this test does not look at one by one: a
  // value lost or altered by reading would show in the new file if the writer saves it.
  EXPECT_EQ(Write(WriteAllSections), a);

  // A file cut anywhere in the head sections does not read.
  for (size_t cut : {size_t{200}, size_t{340}, size_t{348 + 5096}, a.size() - 1}) {
    SCOPED_TRACE(cut);
    // The cuts fall within the general block (156 to 327), within the planet record (328 to 347),
    // right after the seat array where the queue list should begin (348 + 5096 = 5444), and one
    // byte before the end of the file.
    EXPECT_EQ(Read(a.substr(0, cut), [](plat::HANDLE h) {
                return GetHeader(h) == HEADER_SUCCESS && ReadAllSections(h, 0);
              }),
              0);
  }
}

}  // namespace saved_game_head_test
