// Loading is kept apart from saving: the game's turn code saves, and what a load rebuilds (the
// planet picture, the game variables) lies below that code.
#include "engine/save/loading.h"

#include <cstdio>
#include <cstring>

#include "ai/ai_services.h"
#include "commands/command_layer.h"
#include "engine/economy/buildings.h"
#include "engine/game/campaign.h"
#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/game/random_events.h"
#include "engine/game/session_loop.h"
#include "engine/game/startup.h"
#include "engine/game/victory.h"
#include "engine/military/units.h"
#include "engine/save/saved_game_format.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "platform/files.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"

namespace {

constexpr int kFileNameSize = 280;

// A message with the file name put into its text, under the load title.
void LoadMessage(int message, const char* fileName) {
  char text[kFileNameSize + 128];
  std::snprintf(text, sizeof(text), SZ_FILEIO[message], fileName != nullptr ? fileName : "");
  UserMessage(SZ_FILEIO[FIO_LOAD_ERROR_TITLE], text, MB_STYLE_OK_ONLY, nullptr, 0);
}

plat::HANDLE OpenForReading(const char* fileName) {
  if (fileName == nullptr) return plat::INVALID_HANDLE_VALUE;
  return plat::CreateFileA(fileName, plat::GENERIC_READ, plat::FILE_SHARE_READ, nullptr,
                           plat::OPEN_EXISTING, plat::FILE_ATTRIBUTE_NORMAL,
                           plat::INVALID_HANDLE_VALUE);
}

// Closes a file handle when the scope ends.
class FileCloser {
 public:
  explicit FileCloser(plat::HANDLE h) : h_(h) {}
  ~FileCloser() {
    if (h_ != plat::INVALID_HANDLE_VALUE) plat::CloseHandle(h_);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  plat::HANDLE h_;
};

// The planet picture and everything derived from it, rebuilt for a planet other than the one
// in memory. A cancel of the build leaves the planet record cleared.
void RebuildPlanet() {
  GameExit(0);
  PreloadSprites();
  if (curDialog == DLG_GAMESTART_BG) {
    CloseGameStartBG();
    InitRaceLandBG();
  }
  InitBuildWorld();
  loopVideos = 0;
  MySrand(static_cast<uint32_t>(world.randSeed2));
  Make3DMap();
  CloseBuildWorld();
  if (gameOver) {
    world = WORLD{};
    return;
  }
  RealizeWorldPalette();
  for (int t = 1; t <= LastTerritoryNumber(); ++t) {
    territory[t].flags =
        static_cast<int32_t>(static_cast<uint32_t>(territory[t].flags) & TER_FLAGS_LOADED);
  }
  SetupGameVariables();
}

// Header, general block and planet record of a saved game, then its seven seats, read through
// the checked readers of the file's family and version.
bool ReadSavedSeats(plat::HANDLE file, SAVE_GEN_DATA* gd, PLAYER seats[NUM_SEATS]) {
  SAVE_HEADER header{};
  KEST_VERSIONS family = dvCurrentVersion;
  if (ReadHeader(file, &header, &family) != HEADER_SUCCESS) return false;
  const int32_t version = header.version;
  WORLD planet{};
  return ReadGenData(file, gd, version, family) && ValidGenData(*gd) &&
         ReadWorld(file, &planet) &&
         ReadSeatRecords(file, gd->numPlayers, family, planet.numTerritories, seats);
}

// The general block and seats of a saved game: 1 when read, 0 when the file holds no readable
// seats, -1 after the message when it cannot be opened.
int ReadSeatsOfFile(const char* fileName, SAVE_GEN_DATA* gd, PLAYER seats[NUM_SEATS]) {
  const plat::HANDLE file = OpenForReading(fileName);
  if (file == plat::INVALID_HANDLE_VALUE) {
    LoadMessage(FIO_CANNOT_OPEN, fileName);
    return -1;
  }
  FileCloser closer(file);
  return ReadSavedSeats(file, gd, seats) ? 1 : 0;
}

}  // namespace

int DoLoadGameData(const char* fileName, int resetNet) {
  const WORLD kept = world;

  const plat::HANDLE file = OpenForReading(fileName);
  if (file == plat::INVALID_HANDLE_VALUE) {
    LoadMessage(FIO_CANNOT_OPEN, fileName);
    return 0;
  }
  {
    FileCloser closer(file);
    const READ_HEADER_VALUES header = GetHeader(file);
    if (header != HEADER_SUCCESS) {
      LoadMessage(header == HEADER_NEWER_VERSION ? FIO_NEWER_VERSION : FIO_NOT_A_SAVED_GAME,
                  fileName);
      return 0;
    }

    ResetVariables(resetNet);
    DoClearEventLog();
    ClearModelessDialog();

    if (ReadAllSections(file, resetNet) != 1) {
      gameOver = 1;
      LoadMessage(FIO_CORRUPT, fileName);
      return 0;
    }
  }
  ClearSkirLog();
  SkirineenContact(1);
  FixupGlobals();

  if (std::memcmp(&kept, &world, sizeof(WORLD)) != 0) RebuildPlanet();

  if (gameOver) {
    if (curDialog == DLG_RACELAND_BG) {
      CloseRaceLandBG();
      InitGameStartBG();
    }
    return 0;
  }

  if (resetNet) {
    for (int p = 0; p < NUM_SEATS; ++p) InitAIData(p);
  }
  CountCities();
  ResetTurn(1);
  curCitiesToWin = citiesToWin;
  newGameLoaded = 1;
  inGame = 1;
  FixBrokenResearch();
  if (autoTimer) StartAutoTimer(autoTimerClock);
  CheckLastPlayerClock();
  if (netGameStarted == 0) SendReseed(turnSeed);
  return 1;
}

void FixupGlobals() {
  FixupBuildingArray();
  FixupArmyArray();
}

int GetNumSavedPlayers(const char* fileName, uint8_t* races) {
  SAVE_GEN_DATA gd{};
  PLAYER seats[NUM_SEATS]{};
  const int read = ReadSeatsOfFile(fileName, &gd, seats);
  if (read <= 0) return read;
  uint8_t mask = 0;
  int count = 0;
  for (int p = 0; p < NUM_SEATS; ++p) {
    // The research queue of the seat in memory stays linked to its own nodes.
    const TechNodeRef headTech = player[p].headTech;
    player[p] = seats[p];
    player[p].headTech = headTech;
    const int race = seats[p].race;
    if (seats[p].controller > 0 && race >= 0 && race < 7) {
      mask = static_cast<uint8_t>(mask | (1u << race));
      ++count;
    }
  }
  if (races != nullptr) *races = mask;
  return count;
}

int CheckGameMaster(const char* fileName) {
  SAVE_GEN_DATA gd{};
  PLAYER seats[NUM_SEATS]{};
  if (ReadSeatsOfFile(fileName, &gd, seats) <= 0) return -1;
  const int32_t local = gd.localHumanPlayer;
  if (local < 0 || local >= NUM_SEATS) return -1;
  return seats[local].race;
}
