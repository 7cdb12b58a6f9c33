// Saving and loading whole games: file names and folders, backups, failed writes, refused and
// damaged files, the planet picture, the seats of a local load, and a played game kept exactly.
#include "engine/save/loading.h"
#include "engine/save/saving.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/game/headless_hooks.h"
#include "engine/economy/research.h"
#include "engine/game/pacts.h"
#include "engine/game/random.h"
#include "engine/game/victory.h"
#include "engine/military/units.h"
#include "engine/game/global_ids.h"
#include "engine/save/replacing_write.h"
#include "engine/save/saved_game_format.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "screens/event_log.h"
#include "engine/world/terrain_relief.h"
#include "platform/files.h"
#include "support/game_script.h"
#include "support/game_state_reset.h"
#include "support/headless_game.h"
#include "support/legacy_save_writer.h"
#include "support/scripted_front_end.h"
#include "support/state_image.h"
#include "support/temp_folder.h"

namespace saving_test {

constexpr size_t kTurnSeedOffset = sizeof(SAVE_HEADER) + offsetof(SAVE_GEN_DATA, turnSeed);
static_assert(kTurnSeedOffset == 164);

// Runs each test in a fresh current folder, where the save folders resolve.
class Saving : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    ASSERT_NE(getcwd(previous_, sizeof(previous_)), nullptr);
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  }
  void TearDown() override {
    plat::SetWriteFailureAfterForTesting(-1);
    ASSERT_EQ(chdir(previous_), 0);
  }
  std::string Host(const std::string& relative) const { return folder_ / relative; }
  std::string Bytes(const std::string& relative) const { return ReadWholeFile(Host(relative)); }
  size_t FilesIn(const std::string& relative) const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(Host(relative))) n += e.is_regular_file();
    return n;
  }

  // A short generated game with scripted play, left as its last turn left it.
  static void PlayShortGame(ScriptedFrontEnd& fe, uint32_t seed, int turns = 3, int seats = 3) {
    GameScript script(seed);
    GeneratedGame game;
    game.seed = seed;
    game.seats = seats;
    game.size = WT_SMALL;
    game.turns = turns;
    game.onTurn = [&] { script.PlayTurn(); };
    PlayGeneratedGame(game, fe);
    ASSERT_GT(world.numTerritories, 0);
    gameOver = 0;
  }

  // saves\Mine.SAV and an earlier backup beside it.
  void PlaceEarlierSaves() const {
    ASSERT_TRUE(EnsureSaveFolders());
    WriteWholeFile(Host("saves/Mine.SAV"), "the game saved before");
    WriteWholeFile(Host("saves/Backup!.SAV"), "an earlier backup");
  }

  // Races of the first four seats, and the local human's seat.
  static void GiveSeats(const std::array<int8_t, 4>& races, int local) {
    for (int p = 0; p < 4; ++p) player[p].race = races[static_cast<size_t>(p)];
    localHumanPlayer = local;
    player[local].controller = CONTROLLER_LOCAL_HUMAN;
  }

  TempFolder folder_;
  char previous_[4096] = {};
};

// Writes the game as the network check file does: no new turn seed, no backup.
std::string WriteWithoutRedraw(const std::string& hostPath) {
  EXPECT_TRUE(WriteReplacing(hostPath.c_str(), nullptr,
                             [](plat::HANDLE h) { return WriteAllSections(h) == 1; }));
  return ReadWholeFile(hostPath);
}

int32_t WordAt(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}

// --- names, folders and backups ---------------------------------------------------------------

TEST_F(Saving, TheSaveScreenOffersRaceAndTurnAndTheFileGoesToItsFolder) {
  ScriptedFrontEnd fe;
  PlayShortGame(fe, 3);
  ASSERT_FALSE(std::filesystem::exists(Host("saves")));
  localHumanPlayer = 0;
  player[0].race = 2;  // the human race
  gameTurn = 12;
  fe.QueueSaveName("saves\\Human012.SAV");
  ASSERT_EQ(SaveGame(nullptr, 0, 0), 1);
  ASSERT_EQ(fe.offeredSaveNames.size(), 1u);
  EXPECT_EQ(fe.offeredSaveNames[0], "Human012");
  EXPECT_TRUE(std::filesystem::is_regular_file(Host("saves/Human012.SAV")));
  for (const char* folder : {"saves", "msaves", "campaign", "custom"}) {
    EXPECT_TRUE(std::filesystem::is_directory(Host(folder))) << folder;
  }

  // A cancelled screen saves nothing; the other races give their own names.
  player[0].race = 5;
  gameTurn = 7;
  EXPECT_EQ(SaveGame(nullptr, 0, 0), 0);
  EXPECT_EQ(fe.offeredSaveNames.back(), "Tarth007");
  EXPECT_EQ(FilesIn("saves"), 1u);
  EXPECT_EQ(GetFileName(0), nullptr);  // no open-file dialog yet
}

TEST_F(Saving, TheBackupNameFollowsTheKindOfGame) {
  const struct {
    int32_t campaign, network;
    const char* name;
  } cases[] = {
      {0, 0, "saves\\Backup!.SAV"},
      {0, 1, "msaves\\Backup!.MSV"},
      {3, 0, "campaign\\Backup!.SCE"},
      {3, 1, "campaign\\Backup!.SCE"},
  };
  for (const auto& c : cases) {
    CampaignGameNumber = c.campaign;
    netGameStarted = c.network;
    char name[280];
    GetBackupName(name, sizeof(name));
    EXPECT_STREQ(name, c.name);
  }
  CampaignGameNumber = 0;
  netGameStarted = 0;
}

TEST_F(Saving, ABackupSaveKeepsTheOldFileAndDropsTheEarlierBackup) {
  ScriptedFrontEnd fe;
  PlayShortGame(fe, 5);
  PlaceEarlierSaves();
  ASSERT_EQ(SaveGame("saves\\Mine.SAV", 0, 1), 1);
  EXPECT_EQ(Bytes("saves/Backup!.SAV"), "the game saved before");
  const std::string saved = Bytes("saves/Mine.SAV");
  EXPECT_EQ(saved.substr(0, 11), std::string(KESTRANE_ID, 11));
  EXPECT_EQ(FilesIn("saves"), 2u);
}

// A write that fails part-way leaves the file and its backup as they were and no temporary;
// the retry question saves again under the same name, without a backup.
TEST_F(Saving, AFailedWriteChangesNothingAndARetrySavesWithoutBackup) {
  ScriptedFrontEnd fe;
  PlayShortGame(fe, 7);
  PlaceEarlierSaves();

  // Without retry: 0 and nothing asked.
  plat::SetWriteFailureAfterForTesting(1000);
  EXPECT_EQ(SaveGame("saves\\Mine.SAV", 0, 1), 0);
  EXPECT_TRUE(fe.messages.empty());
  EXPECT_EQ(Bytes("saves/Mine.SAV"), "the game saved before");
  EXPECT_EQ(Bytes("saves/Backup!.SAV"), "an earlier backup");
  EXPECT_EQ(FilesIn("saves"), 2u);

  // With retry, Cancel: 0 after the question.
  plat::SetWriteFailureAfterForTesting(1000);
  fe.QueueMessageAnswer(2);
  EXPECT_EQ(SaveGame("saves\\Mine.SAV", 1, 1), 0);
  ASSERT_EQ(fe.messages.size(), 1u);
  EXPECT_EQ(fe.messages[0], "Save Game Error");
  EXPECT_EQ(fe.messageTexts[0], "Unable to save current game.\nWould you like to try again?");
  EXPECT_EQ(Bytes("saves/Mine.SAV"), "the game saved before");
  EXPECT_EQ(FilesIn("saves"), 2u);

  // With retry, OK once the disk has room again: the whole save runs again under the name chosen
  // the first time (a new turn seed, no second save screen), and the backup is left alone.
  plat::SetWriteFailureAfterForTesting(1000);
  int asked = 0;
  gameHooks.userMessage = [&](const char*, const char*, int style, int) {
    ++asked;
    EXPECT_EQ(style, 24);
    plat::SetWriteFailureAfterForTesting(-1);
    return 1;
  };
  fe.QueueSaveName("saves\\Mine.SAV");
  MySrand(77);
  const int32_t firstSeed = MyRandom(10000);
  MySrand(static_cast<uint32_t>(firstSeed));
  const int32_t secondSeed = MyRandom(10000);
  MySrand(77);
  EXPECT_EQ(SaveGame(nullptr, 1, 1), 1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(fe.offeredSaveNames.size(), 1u);
  EXPECT_EQ(Bytes("saves/Backup!.SAV"), "an earlier backup");
  const std::string saved = Bytes("saves/Mine.SAV");
  EXPECT_EQ(saved.substr(0, 11), std::string(KESTRANE_ID, 11));
  EXPECT_EQ(WordAt(saved, kTurnSeedOffset), secondSeed);
  EXPECT_EQ(FilesIn("saves"), 2u);
}

// --- refused and damaged files ------------------------------------------------------------------

TEST_F(Saving, RefusedFilesLeaveTheGameAsItWas) {
  ScriptedFrontEnd fe;
  PlayShortGame(fe, 9);
  ASSERT_EQ(SaveGame("saves\\Good.SAV", 0, 0), 1);
  const std::string good = Bytes("saves/Good.SAV");
  std::string newer = good;
  newer[88] = 35;  // file version
  WriteWholeFile(Host("saves/Newer.SAV"), newer);
  std::string map = good;
  map[92] = 1;  // a map file, not a saved game
  WriteWholeFile(Host("saves/Map.SAV"), map);

  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"saves\\Newer.SAV",
       "saves\\Newer.SAV is a savefile from a newer version of kestrane. Unable to load game."},
      {"saves\\Map.SAV", "saves\\Map.SAV is not a valid saved game.  Unable to load game."},
      {"saves\\Absent.SAV", "Could not open file saves\\Absent.SAV."},
  };
  const StateImage before = TakeStateImage();
  for (const auto& c : cases) {
    fe.messages.clear();
    fe.messageTexts.clear();
    EXPECT_EQ(DoLoadGameData(c.name, 1), 0);
    ASSERT_EQ(fe.messages.size(), 1u) << c.name;
    EXPECT_EQ(fe.messages[0], "Load Game Error");
    EXPECT_EQ(fe.messageTexts[0], c.text);
    EXPECT_EQ(gameOver, 0);
    EXPECT_EQ(FirstDifference(before, TakeStateImage()), "") << c.name;
  }
}

TEST_F(Saving, AFileThatEndsEarlyIsCorruptAndEndsTheGame) {
  ScriptedFrontEnd fe;
  PlayShortGame(fe, 11);
  ASSERT_EQ(SaveGame("saves\\Good.SAV", 0, 0), 1);
  const std::string good = Bytes("saves/Good.SAV");
  // Cut inside the general block, the seats and the last section.
  for (const size_t keep : {size_t{200}, size_t{1000}, good.size() - 1}) {
    WriteWholeFile(Host("saves/Short.SAV"), good.substr(0, keep));
    fe.messageTexts.clear();
    gameOver = 0;
    EXPECT_EQ(DoLoadGameData("saves\\Short.SAV", 1), 0) << keep;
    EXPECT_EQ(gameOver, 1) << keep;
    ASSERT_FALSE(fe.messageTexts.empty());
    EXPECT_EQ(fe.messageTexts.back(), "saves\\Short.SAV is corrupt.  Unable to load game.");
  }
}

// --- the planet picture -------------------------------------------------------------------------

TEST_F(Saving, OnlyAnotherPlanetRebuildsThePictureFromItsSeed) {
  ScriptedFrontEnd fe;
  PlayShortGame(fe, 13);
  ASSERT_EQ(SaveGame("saves\\First.SAV", 0, 0), 1);

  // The same planet in memory: the picture the game's end freed is not built again.
  FreeWorldView();
  ASSERT_EQ(DoLoadGameData("saves\\First.SAV", 1), 1);
  EXPECT_EQ(worldViewBuffer, nullptr);

  // Another planet in memory: the picture is rebuilt, exactly as a fresh build from randSeed2.
  PlayShortGame(fe, 14);
  const WORLD other = world;
  ASSERT_EQ(DoLoadGameData("saves\\First.SAV", 1), 1);
  ASSERT_NE(std::memcmp(&other, &world, sizeof(WORLD)), 0);
  ASSERT_NE(worldViewBuffer, nullptr);
  const std::vector<uint8_t> loaded(worldViewBuffer, worldViewBuffer + 2 * bitmapSize);
  const uint32_t lo = MyRandLow();
  const uint32_t hi = MyRandHigh();
  FreeWorldView();
  MySrand(static_cast<uint32_t>(world.randSeed2));
  Make3DMap();
  MyRandSetState(lo, hi);
  ASSERT_NE(worldViewBuffer, nullptr);
  const std::vector<uint8_t> fresh(worldViewBuffer, worldViewBuffer + 2 * bitmapSize);
  EXPECT_TRUE(loaded == fresh);
}

// A campaign game always allows alliances (a save would stop the program otherwise), also when
// its file says they are off.
TEST_F(Saving, ACampaignGameLoadedWithoutAlliancesCanBeSavedAgain) {
  ScriptedFrontEnd fe;
  PlayShortGame(fe, 27);
  allowAlliances = 0;
  ASSERT_EQ(SaveGame("saves\\Plain.SAV", 0, 0), 1);
  std::string bytes = Bytes("saves/Plain.SAV");
  const size_t campaignAt = sizeof(SAVE_HEADER) + offsetof(SAVE_GEN_DATA, CampaignGameNumber);
  bytes[campaignAt] = 3;
  ASSERT_TRUE(EnsureSaveFolders());
  WriteWholeFile(Host("campaign/Third.SCE"), bytes);

  ASSERT_EQ(DoLoadGameData("campaign\\Third.SCE", 1), 1);
  EXPECT_EQ(CampaignGameNumber, 3);
  EXPECT_EQ(allowAlliances, 1);
  EXPECT_EQ(SaveGame("campaign\\Third.SCE", 0, 1), 1);
  EXPECT_TRUE(std::filesystem::exists(Host("campaign/Backup!.SCE")));
}

// A campaign game that bans a technology for a race takes a banned project back on load.
TEST_F(Saving, ALoadedCampaignGameDropsAResearchProjectItsRulesBan) {
  ScriptedFrontEnd fe;
  PlayShortGame(fe, 29);
  player[0].race = HUMAN;  // campaign game 15 bans technology 2 for the Humans
  player[0].curTechProject = 2;
  player[1].race = MAUG;
  player[1].curTechProject = 2;
  ASSERT_EQ(SaveGame("saves\\Plain.SAV", 0, 0), 1);
  std::string bytes = Bytes("saves/Plain.SAV");
  bytes[sizeof(SAVE_HEADER) + offsetof(SAVE_GEN_DATA, CampaignGameNumber)] = 15;
  ASSERT_TRUE(EnsureSaveFolders());
  WriteWholeFile(Host("campaign/Fifteen.SCE"), bytes);

  ASSERT_EQ(DoLoadGameData("campaign\\Fifteen.SCE", 1), 1);
  EXPECT_EQ(player[0].curTechProject, 0);
  EXPECT_EQ(player[1].curTechProject, 2);
}

// --- seats ------------------------------------------------------------------------------------------

TEST_F(Saving, ALocalLoadKeepsOneHumanAndMakesTheOtherAComputerPlayer) {
  ScriptedFrontEnd fe;
  PlayShortGame(fe, 15);
  localHumanPlayer = 1;
  player[1].controller = CONTROLLER_LOCAL_HUMAN;
  player[2].controller = CONTROLLER_REMOTE_HUMAN;
  citiesToWin = 5;
  ASSERT_EQ(SaveGame("saves\\Two.SAV", 0, 0), 1);

  localHumanPlayer = 0;
  citiesToWin = curCitiesToWin = 9;
  ASSERT_EQ(DoLoadGameData("saves\\Two.SAV", 1), 1);
  EXPECT_EQ(localHumanPlayer, 1);
  EXPECT_EQ(human, &player[1]);
  EXPECT_EQ(gameMaster, 1);
  const int8_t c1 = player[1].controller;
  const int8_t c2 = player[2].controller;
  EXPECT_EQ(c1, CONTROLLER_LOCAL_HUMAN);
  EXPECT_GE(c2, CONTROLLER_FIRST_COMPUTER);
  int humans = 0;
  for (int p = 0; p < numPlayers; ++p) {
    const int8_t c = player[p].controller;
    humans += c == CONTROLLER_LOCAL_HUMAN || c == CONTROLLER_REMOTE_HUMAN;
  }
  EXPECT_EQ(humans, 1);
  EXPECT_EQ(curCitiesToWin, 5);
  EXPECT_EQ(newGameLoaded, 1);
  EXPECT_EQ(inGame, 1);
}

TEST_F(Saving, SavedSeatsGiveTheirRacesAndTheGameMaster) {
  ScriptedFrontEnd fe;
  PlayShortGame(fe, 17, 3, 4);
  GiveSeats({4, 1, 6, 2}, 2);
  player[3].controller = CONTROLLER_EMPTY;  // seat 3 has left the game
  ASSERT_EQ(SaveGame("saves\\Seats.SAV", 0, 0), 1);

  uint8_t races = 0;
  EXPECT_EQ(GetNumSavedPlayers("saves\\Seats.SAV", &races), 3);
  EXPECT_EQ(races, (1u << 4) | (1u << 1) | (1u << 6));
  EXPECT_EQ(CheckGameMaster("saves\\Seats.SAV"), 6);

  // A file that is no saved game, or whose general block or seats are out of range, has no seats
  // to give; a missing one says so.
  const std::string good = Bytes("saves/Seats.SAV");
  const size_t genData = sizeof(SAVE_HEADER);
  const size_t seats = genData + sizeof(SAVE_GEN_DATA) + sizeof(WORLD);
  const struct {
    size_t offset;
    char value;
  } damage[] = {
      {0, 'x'},                                                     // identification
      {genData + offsetof(SAVE_GEN_DATA, localHumanPlayer), 7},     // no such seat
      {genData + offsetof(SAVE_GEN_DATA, numContinents), 33},       // beyond the table
      {seats + 2 * sizeof(PLAYER) + offsetof(PLAYER, race), 9},     // no such race
  };
  for (const auto& d : damage) {
    std::string bad = good;
    bad[d.offset] = d.value;
    WriteWholeFile(Host("saves/Junk.SAV"), bad);
    EXPECT_EQ(GetNumSavedPlayers("saves\\Junk.SAV", &races), 0) << d.offset;
    EXPECT_EQ(CheckGameMaster("saves\\Junk.SAV"), -1) << d.offset;
  }
  fe.messageTexts.clear();
  EXPECT_EQ(GetNumSavedPlayers("saves\\Absent.SAV", &races), -1);
  EXPECT_EQ(CheckGameMaster("saves\\Absent.SAV"), -1);
  ASSERT_EQ(fe.messageTexts.size(), 2u);
  EXPECT_EQ(fe.messageTexts[0], "Could not open file saves\\Absent.SAV.");
  EXPECT_EQ(fe.messages[0], "Load Game Error");
}

// Every family lays the seats out at its own offset (and the oldest write the seat array once per
// seat in play); the seats come out the same from each.
TEST_F(Saving, SavedSeatsAreFoundInEveryFamily) {
  ScriptedFrontEnd fe;
  PlayShortGame(fe, 19, 3, 4);
  // A played seat without a race counts nowhere.
  GiveSeats({3, 0, 5, static_cast<int8_t>(RACE_NONE)}, 1);
  const struct {
    int family, version;
  } layouts[] = {{0, 0}, {1, 5}, {2, 6}, {3, 8}, {4, 0}, {4, 3}, {4, 8}, {4, 9}, {4, 34}};
  ASSERT_TRUE(EnsureSaveFolders());
  for (const auto& l : layouts) {
    SCOPED_TRACE(testing::Message() << "family " << l.family << " version " << l.version);
    LegacySaveOptions options;
    options.family = l.family;
    options.version = l.version;
    ASSERT_TRUE(WriteLegacySaveFile(Host("saves/Old.SAV"), options));
    uint8_t races = 0;
    EXPECT_EQ(GetNumSavedPlayers("saves\\Old.SAV", &races), 3);
    EXPECT_EQ(races, (1u << 3) | (1u << 0) | (1u << 5));
    EXPECT_EQ(CheckGameMaster("saves\\Old.SAV"), 0);
  }
}

// In a network game the check file is written with every save, so saving must not move the
// synchronised generator; outside one a save starts a new sequence from its turn seed.
TEST_F(Saving, OnlyASaveOutsideANetworkGameDrawsATurnSeed) {
  ScriptedFrontEnd fe;
  PlayShortGame(fe, 23);
  MySrand(4242);
  netGameStarted = 1;
  const int32_t seedBefore = turnSeed;
  ASSERT_EQ(SaveGame("msaves\\Check.MSV", 0, 0), 1);
  EXPECT_EQ(MyRandLow(), 4242u);
  EXPECT_EQ(MyRandHigh(), 0u);
  EXPECT_EQ(turnSeed, seedBefore);
  netGameStarted = 0;

  MySrand(4242);
  const int32_t expected = MyRandom(10000);
  MySrand(4242);
  ASSERT_EQ(SaveGame("saves\\Single.SAV", 0, 0), 1);
  EXPECT_EQ(turnSeed, expected);
  EXPECT_EQ(WordAt(Bytes("saves/Single.SAV"), kTurnSeedOffset), expected);
  // and reseeds the generator with it
  EXPECT_EQ(MyRandLow(), static_cast<uint32_t>(expected));
  EXPECT_EQ(MyRandHigh(), 0u);
}

// The scenario editor saves a starting position; a shrine victory short of shrines asks first.
TEST_F(Saving, TheEditorSavesAStartingPositionAndAsksAboutTooFewShrines) {
  ScriptedFrontEnd fe;
  PlayShortGame(fe, 25);
  worldGen = 1;
  gameVictoryType = ALTAR_STRIFE;
  numShrinesToWin = 1000;
  SaveEventText("a logged line", 0, 13);
  const int turn = gameTurn;
  ASSERT_GT(turn, 1);

  fe.QueueMessageAnswer(2);  // Cancel: nothing is written
  EXPECT_EQ(SaveGame("custom\\Map.SCE", 0, 0), 0);
  ASSERT_EQ(fe.messages.size(), 1u);
  EXPECT_EQ(fe.messages[0], "Save Game Error");
  EXPECT_EQ(fe.messageTexts[0], SZ_FILEIO[FIO_TOO_FEW_SHRINES]);
  EXPECT_FALSE(std::filesystem::exists(Host("custom/Map.SCE")));
  EXPECT_EQ(gameTurn, 1);
  EXPECT_EQ(numEvents, 0);

  fe.QueueMessageAnswer(1);
  EXPECT_EQ(SaveGame("custom\\Map.SCE", 0, 0), 1);
  EXPECT_TRUE(std::filesystem::exists(Host("custom/Map.SCE")));
  EXPECT_EQ(WordAt(Bytes("custom/Map.SCE"), sizeof(SAVE_HEADER)), 1);  // gameTurn

  // Enough shrines: no question.
  numShrinesToWin = 0;
  fe.messages.clear();
  EXPECT_EQ(SaveGame("custom\\Map.SCE", 0, 0), 1);
  EXPECT_TRUE(fe.messages.empty());
  worldGen = 0;
}

// --- a played game, kept exactly --------------------------------------------------------------

struct IdentityCase {
  const char* name;
  bool randomEvents;
  int resetNet;
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

// What the saved game must hold for the comparison to mean something.
void ExpectActivity() {
  int buildings = 0, units = 0, researchQueues = 0, productionQueues = 0, pacts = 0;
  for (const tagBuilding& b : building) buildings += b.type != NO_BUILDING;
  for (const tagArmy& a : armies) units += a.type != NO_UNIT;
  for (int p = 0; p < NUM_SEATS; ++p) {
    researchQueues += player[p].headTech.value != 0;
    for (int q = 0; q < NUM_SEATS; ++q) pacts += PACKED_GET(player[p].alliance, q) != 0;
  }
  for (int t = 1; t <= LastTerritoryNumber(); ++t) {
    const tagTer& ter = territory[t];
    productionQueues += ter.pQLandQueue.value != 0 || ter.pQSeaQueue.value != 0 ||
                        ter.pQAirQueue.value != 0 || ter.pQMissileQueue.value != 0;
  }
  EXPECT_GT(buildings, 8);
  EXPECT_GT(units, 0);
  EXPECT_GT(researchQueues, 0);
  EXPECT_GT(productionQueues, 0);
  EXPECT_GT(pacts, 0);
  EXPECT_GT(numEvents, 2);
}

// The local human queues one more technology each turn, as his research screen would.
void QueueResearch() {
  const int seat = localHumanPlayer;
  TechNodeRef head = player[seat].headTech;
  for (int tech = 1; tech < TOTAL_TECHNOLOGIES; ++tech) {
    if (FoundQueueTech(head, tech) == 0 && IsAvailable(seat, head, tech) &&
        AddQueueTech(&head, tech)) {
      break;
    }
  }
  player[seat].headTech = head;
}

// A few units in every seat's first territory, which live through the turn before the save.
void RaiseUnits() {
  for (int p = 0; p < numPlayers; ++p) {
    for (int t = 1; t <= LastTerritoryNumber(); ++t) {
      if (territory[t].owner != p || !IsRealTerritory(territory[t])) continue;
      for (const int type : {INFANTRY1, INFANTRY1, SCOUT}) {
        CreateUnit(&territory[t], p, type, static_cast<int16_t>(GetGlobalID()));
      }
      break;
    }
  }
}

// The turn's log, which the turn clears again at its end: a few texts of different lengths.
void LogTexts(int turn) {
  for (int i = 0; i < 4; ++i) {
    const std::string text = "Turn " + std::to_string(turn) + std::string(static_cast<size_t>(i * 17), '.');
    SaveEventText(text.c_str(), i, static_cast<int>(text.size()));
  }
}

class SavedGameIdentity : public Saving, public ::testing::WithParamInterface<IdentityCase> {};

// Eleven turns of scripted play on a generated planet with pacts; the game is saved at the start
// of the twelfth turn's empire phase, as a player would save it (random events start at turn 9,
// and with these seeds one is running by then).
TEST_P(SavedGameIdentity, ALoadedGameIsSavedAgainByteForByte) {
  constexpr int kSaveTurn = 12;
  constexpr uint32_t kSeed = 22;
  const IdentityCase c = GetParam();
  ScriptedFrontEnd fe;
  GameScript script(kSeed);
  GeneratedGame game;
  game.seed = kSeed;
  game.seats = 4;
  game.turns = kSaveTurn;
  game.rules = [&] {
    eventsOn = c.randomEvents ? 1 : 0;
    allowAlliances = 1;
  };
  std::string a;
  int randomEventsSeen = 0;
  game.onTurn = [&] {
    if (gameTurn == kSaveTurn - 1) RaiseUnits();
    if (gameTurn == 4) {
      MakePact(0, 1, ALLIANCE_NON_AGGRESSION);
      MakePact(2, 3, ALLIANCE_MILITARY);
    }
    for (const RND_EVENT& e : randomEvent) randomEventsSeen += e.type != 0;
    if (gameTurn == kSaveTurn) {
      LogTexts(gameTurn);
      ExpectActivity();
      ASSERT_EQ(SaveGame("saves\\A.SAV", 0, 0), 1);
      a = Bytes("saves/A.SAV");
      return;
    }
    script.PlayTurn();
    QueueResearch();
  };
  PlayGeneratedGame(game, fe);
  ASSERT_FALSE(a.empty());
  if (c.randomEvents) {
    EXPECT_GT(randomEventsSeen, 0);
  }
  gameOver = 0;
  // Another game in memory, so that the load has everything to put back.
  Saving::PlayShortGame(fe, 99);

  ASSERT_EQ(DoLoadGameData("saves\\A.SAV", c.resetNet), 1);
  if (!c.randomEvents) {
    // B draws its turn seed from the generator seeded with A's.
    const int32_t seedA = WordAt(a, kTurnSeedOffset);
    ASSERT_EQ(SaveGame("saves\\B.SAV", 0, 0), 1);
    const std::string b = Bytes("saves/B.SAV");
    ASSERT_EQ(a.size(), b.size());
    MySrand(static_cast<uint32_t>(seedA));
    EXPECT_EQ(WordAt(b, kTurnSeedOffset), MyRandom(10000));
    std::string bWithSeedA = b;
    std::memcpy(bWithSeedA.data() + kTurnSeedOffset, a.data() + kTurnSeedOffset, 4);
    const auto diff = std::mismatch(a.begin(), a.end(), bWithSeedA.begin());
    EXPECT_TRUE(diff.first == a.end()) << "first difference at offset " << (diff.first - a.begin());
  }
  // Loaded once, the game is a fixed point of writing and loading.
  const std::string once = WriteWithoutRedraw(Host("saves/Once.SAV"));
  ASSERT_EQ(DoLoadGameData("saves\\Once.SAV", c.resetNet), 1);
  const std::string twice = WriteWithoutRedraw(Host("saves/Twice.SAV"));
  ASSERT_EQ(once.size(), twice.size());
  const auto diff = std::mismatch(once.begin(), once.end(), twice.begin());
  EXPECT_TRUE(diff.first == once.end()) << "first difference at offset " << (diff.first - once.begin());
}

INSTANTIATE_TEST_SUITE_P(
    Games, SavedGameIdentity,
    ::testing::Values(IdentityCase{"EventsOffLocal", false, 1},
                      IdentityCase{"EventsOffNetworkInstall", false, 0},
                      IdentityCase{"EventsOnLocal", true, 1},
                      IdentityCase{"EventsOnNetworkInstall", true, 0}),
    [](const ::testing::TestParamInfo<IdentityCase>& info) { return info.param.name; });

}  // namespace saving_test
