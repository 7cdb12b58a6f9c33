// The head of the saved game: header, general block, planet record, seats with the local
// human's research queue, abilities, technologies, computer-player jobs and the event log.
#include "engine/save/saved_game_format.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "ai/ai_services.h"
#include "engine/game/global_ids.h"
#include "engine/economy/research.h"
#include "engine/game/campaign.h"
#include "engine/game/race_abilities.h"
#include "engine/game/victory.h"
#include "engine/save/record_codec.h"
#include "engine/save/saving.h"
#include "engine/state/computer_persona.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/planet_choice.h"
#include "platform/state_reset.h"
#include "screens/event_log.h"

// --- identification texts ------------------------------------------------------------------

#define KEST_ID_HEAD "Kestrane 2  Saved Game File  Halvoren  Format Family 2.\nPre-release version "

const char KESTRANE_ID[88] = KEST_ID_HEAD "XXXXXXXXXXX";
const char KESTRANE_ID_S[88] = KEST_ID_HEAD "S (7/21/97)";
const char KESTRANE_ID_T[88] = KEST_ID_HEAD "T (7/31/97)";
const char KESTRANE_ID_U[88] = KEST_ID_HEAD "U (8/04/97)";
const char KESTRANE_ID_V[88] = KEST_ID_HEAD "V (9/05/97)";

static_assert(sizeof(KEST_ID_HEAD "XXXXXXXXXXX") == 88, "identification texts are 87 characters");

#undef KEST_ID_HEAD

KEST_VERSIONS dvKestraneFileVersion = dvCurrentVersion;
int32_t iFileVersionNumber = SAVE_FILE_VERSION;

int32_t turnSeed = 0;
int32_t sendTo = 0;
int32_t fileLocalHumanPlayer = 0;
int32_t fileNumEvents = 0;

// A new game starts from the program's own version and no turn seed: a seed left by an earlier
// save would be written into the next game's file.
KESTRANE_STATE_RESET(kResetState, [] {
  dvKestraneFileVersion = dvCurrentVersion;
  iFileVersionNumber = SAVE_FILE_VERSION;
  turnSeed = 0;
  sendTo = 0;
  fileLocalHumanPlayer = 0;
  fileNumEvents = 0;
});

namespace {

using save::FieldKind;
using save::FieldList;
using save::FieldRow;
using namespace save::kinds;

constexpr FieldRow Row(const char* name, size_t offset, uint8_t width, uint16_t count,
                       FieldKind kind) {
  return FieldRow{name, static_cast<uint32_t>(offset), width, count, kind};
}

#define ROW(T, f, w, n, k) Row(#f, offsetof(T, f), w, n, k)

// --- field lists ---------------------------------------------------------------------------

// The password and padding carry nothing; isMapStored is always written 0 and never read.
constexpr FieldList<7> kHeaderRows = {{
    ROW(SAVE_HEADER, szID, 1, 88, V),
    ROW(SAVE_HEADER, version, 4, 1, V),
    ROW(SAVE_HEADER, fileType, 4, 1, V),
    ROW(SAVE_HEADER, isMapStored, 4, 1, M),
    ROW(SAVE_HEADER, checksum, 4, 1, V),
    ROW(SAVE_HEADER, szPassword, 1, 20, M),
    ROW(SAVE_HEADER, pad, 1, 32, M),
}};
static_assert(save::CoversEveryByteOnce(kHeaderRows, sizeof(SAVE_HEADER)));

// playerNextID is a value: only the oldest families hold anything there, and the writer leaves
// it zero. aiCheatFlags is written 0 and never read.
constexpr FieldList<34> kGenDataRows = {{
    ROW(SAVE_GEN_DATA, gameTurn, 4, 1, V),
    ROW(SAVE_GEN_DATA, gameSeed, 4, 1, V),
    ROW(SAVE_GEN_DATA, turnSeed, 4, 1, V),
    ROW(SAVE_GEN_DATA, numPlayers, 4, 1, V),
    ROW(SAVE_GEN_DATA, citiesToWin, 4, 1, V),
    ROW(SAVE_GEN_DATA, numShrinesToWin, 4, 1, V),
    ROW(SAVE_GEN_DATA, numTurnsToWin, 4, 1, V),
    ROW(SAVE_GEN_DATA, gameVictoryType, 1, 1, V),
    ROW(SAVE_GEN_DATA, pad29, 1, 1, M),
    ROW(SAVE_GEN_DATA, fastProduction, 4, 1, V),
    ROW(SAVE_GEN_DATA, eventsOn, 4, 1, V),
    ROW(SAVE_GEN_DATA, computerSkill, 4, 1, V),
    ROW(SAVE_GEN_DATA, playerNextID, 2, 8, V),
    ROW(SAVE_GEN_DATA, randomEventFlags, 4, 1, V),
    ROW(SAVE_GEN_DATA, localHumanPlayer, 4, 1, V),
    ROW(SAVE_GEN_DATA, numContinents, 4, 1, V),
    ROW(SAVE_GEN_DATA, numEvents, 4, 1, V),
    ROW(SAVE_GEN_DATA, autoTimer, 4, 1, V),
    ROW(SAVE_GEN_DATA, sendTo, 4, 1, V),
    ROW(SAVE_GEN_DATA, autoTimerClock, 4, 1, V),
    ROW(SAVE_GEN_DATA, lastPlayerTimer, 4, 1, V),
    ROW(SAVE_GEN_DATA, lastPlayerClock, 4, 1, V),
    ROW(SAVE_GEN_DATA, abilityType, 4, 1, V),
    ROW(SAVE_GEN_DATA, aiCheatFlags, 4, 1, M),
    ROW(SAVE_GEN_DATA, completedVictory, 2, NUM_SEATS, V),
    ROW(SAVE_GEN_DATA, fUseWorldSpecificResources, 4, 1, V),
    ROW(SAVE_GEN_DATA, curGlobalID, 4, 1, V),
    ROW(SAVE_GEN_DATA, CampaignGameNumber, 4, 1, V),
    ROW(SAVE_GEN_DATA, chSkillLevel, 1, NUM_SEATS, V),
    ROW(SAVE_GEN_DATA, fOriginalPlayers, 1, 1, V),
    ROW(SAVE_GEN_DATA, shrineTurns, 4, NUM_SEATS, V),
    ROW(SAVE_GEN_DATA, CampaignFlags, 1, 3, V),
    ROW(SAVE_GEN_DATA, pad167, 1, 1, M),
    ROW(SAVE_GEN_DATA, allowAlliances, 4, 1, V),
}};
static_assert(save::CoversEveryByteOnce(kGenDataRows, sizeof(SAVE_GEN_DATA)));

constexpr FieldList<8> kWorldRows = {{
    ROW(WORLD, randSeed1, 4, 1, V),
    ROW(WORLD, randSeed2, 4, 1, V),
    ROW(WORLD, numTerritories, 2, 1, V),
    ROW(WORLD, w, 1, 1, V),
    ROW(WORLD, h, 1, 1, V),
    ROW(WORLD, color, 1, 1, V),
    ROW(WORLD, percentTerrain, 1, 6, V),
    ROW(WORLD, terSize, 1, 1, V),
}};
static_assert(save::CoversEveryByteOnce(kWorldRows, sizeof(WORLD)));

// The seat record. The research-queue head and the computer player's persona row and handler
// rows are memory references: they are written as zeros and filled again after reading.
constexpr size_t kAiAt = offsetof(PLAYER, ai);
constexpr size_t kMinisterAt = kAiAt + offsetof(ENEMY_AI, minister);
constexpr int kMinisterRowCount = 10;

constexpr FieldList<18 + 6 + TOTAL_MINISTERS * kMinisterRowCount + 6> MakePlayerRows() {
  FieldList<18 + 6 + TOTAL_MINISTERS * kMinisterRowCount + 6> rows{};
  size_t n = 0;
  rows[n++] = ROW(PLAYER, pNum, 1, 1, V);
  rows[n++] = ROW(PLAYER, controller, 1, 1, V);
  rows[n++] = ROW(PLAYER, race, 1, 1, V);
  rows[n++] = ROW(PLAYER, pad3, 1, 1, M);
  rows[n++] = ROW(PLAYER, connectID, 2, 1, V);
  rows[n++] = ROW(PLAYER, homeTerritory, 2, 1, V);
  rows[n++] = ROW(PLAYER, turnFinished, 1, 1, V);
  rows[n++] = ROW(PLAYER, eventFlags, 1, 1, V);
  rows[n++] = ROW(PLAYER, scandalLevel, 1, 1, V);
  rows[n++] = ROW(PLAYER, taxRate, 1, 1, V);
  rows[n++] = ROW(PLAYER, materials, 4, TOTAL_MATERIALS, V);
  rows[n++] = ROW(PLAYER, sendTo, 1, 1, V);
  rows[n++] = ROW(PLAYER, lastMessageType, 1, 1, V);
  rows[n++] = ROW(PLAYER, headTech, 4, 1, M);
  rows[n++] = ROW(PLAYER, curTechProject, 1, 1, V);
  rows[n++] = ROW(PLAYER, pad63, 1, 1, M);
  rows[n++] = ROW(PLAYER, techBonus, 2, 1, V);
  rows[n++] = ROW(PLAYER, skirArmiesUsed, 4, 1, V);
  rows[n++] = Row("ai.name", kAiAt + offsetof(ENEMY_AI, name), 4, 1, M);
  rows[n++] = Row("ai.InitAI", kAiAt + offsetof(ENEMY_AI, InitAI), 4, 1, M);
  rows[n++] = Row("ai.President", kAiAt + offsetof(ENEMY_AI, President), 4, 1, M);
  rows[n++] = Row("ai.GetChat", kAiAt + offsetof(ENEMY_AI, GetChat), 4, 1, M);
  rows[n++] = Row("ai.GetCustom", kAiAt + offsetof(ENEMY_AI, GetCustom), 4, 1, M);
  rows[n++] = Row("ai.GetEvent", kAiAt + offsetof(ENEMY_AI, GetEvent), 4, 1, M);
  for (size_t k = 0; k < TOTAL_MINISTERS; ++k) {
    const size_t at = kMinisterAt + k * sizeof(MINISTER);
    rows[n++] = Row("minister.id", at + offsetof(MINISTER, id), 1, 1, V);
    rows[n++] = Row("minister.priority", at + offsetof(MINISTER, priority), 1, 1, V);
    rows[n++] = Row("minister.ai1-4", at + offsetof(MINISTER, ai1), 4, 4, M);
    rows[n++] = Row("minister.myStuff", at + offsetof(MINISTER, myStuff), 2, 12, V);
    rows[n++] = Row("minister.myNeeds", at + offsetof(MINISTER, myNeeds), 2, 12, V);
    rows[n++] = Row("minister.availablePower", at + offsetof(MINISTER, availablePower), 2, 1, V);
    rows[n++] = Row("minister.upkeepPower", at + offsetof(MINISTER, upkeepPower), 2, 1, V);
    rows[n++] = Row("minister.myLabor", at + offsetof(MINISTER, myLabor), 2, 1, V);
    rows[n++] = Row("minister.nextBuilding", at + offsetof(MINISTER, nextBuilding), 2, 1, V);
    rows[n++] = Row("minister.vars", at + offsetof(MINISTER, vars), 2, 8, V);
  }
  rows[n++] = ROW(PLAYER, alliance, 4, NUM_SEATS, V);
  rows[n++] = ROW(PLAYER, pubAlliance, 4, NUM_SEATS, V);
  rows[n++] = ROW(PLAYER, fSkirineenContacted, 1, 1, V);
  rows[n++] = ROW(PLAYER, szPlayerName, 1, PLAYER_NAME_SIZE, V);
  rows[n++] = ROW(PLAYER, pad723, 1, 1, M);
  rows[n++] = ROW(PLAYER, fHasCheated, 4, 1, V);
  return rows;
}
constexpr auto kPlayerRows = MakePlayerRows();
static_assert(save::CoversEveryByteOnce(kPlayerRows, sizeof(PLAYER)));

constexpr FieldList<3> kFileTechRows = {{
    ROW(FILE_TECH, whoKnows, 2, 1, V),
    ROW(FILE_TECH, whoCanBuild, 2, 1, V),
    ROW(FILE_TECH, amountInvested, 2, NUM_SEATS, V),
}};
static_assert(save::CoversEveryByteOnce(kFileTechRows, sizeof(FILE_TECH)));

// nextJob holds only "another record follows" in the file; prevJob is rebuilt from the chain.
constexpr FieldList<8> kJobRows = {{
    ROW(tagJob, jobType, 4, 1, V),
    ROW(tagJob, minister, 4, 1, V),
    ROW(tagJob, priority, 4, 1, V),
    ROW(tagJob, blocked, 4, 1, V),
    ROW(tagJob, done, 4, 1, V),
    ROW(tagJob, nextJob, 4, 1, R),
    ROW(tagJob, prevJob, 4, 1, M),
    ROW(tagJob, data, 4, 10, V),
}};
static_assert(save::CoversEveryByteOnce(kJobRows, sizeof(tagJob)));

#pragma pack(push, 2)
// The head of one saved event; the text follows it.
struct FILE_EVENT_HEAD {
  int16_t type;       // EVENT_LIST
  uint16_t length;    // characters of the text, at most kMaxEventText
  int32_t exData[2];
};
#pragma pack(pop)
static_assert(sizeof(FILE_EVENT_HEAD) == 12);
static_assert(offsetof(FILE_EVENT_HEAD, length) == 2);
static_assert(offsetof(FILE_EVENT_HEAD, exData) == 4);

constexpr FieldList<3> kEventHeadRows = {{
    ROW(FILE_EVENT_HEAD, type, 2, 1, V),
    ROW(FILE_EVENT_HEAD, length, 2, 1, V),
    ROW(FILE_EVENT_HEAD, exData, 4, 2, V),
}};
static_assert(save::CoversEveryByteOnce(kEventHeadRows, sizeof(FILE_EVENT_HEAD)));

#undef ROW

}  // namespace

// --- checks and helpers ----------------------------------------------------------------------

namespace {

constexpr int kMaxEventText = 1023;
constexpr int kQueueEnd = -1;
// Bytes of the general block in the older layouts.
constexpr size_t kGenDataOldFamilies = 116;
constexpr size_t kGenDataBeforeV3 = 136;
constexpr size_t kGenDataV3 = 166;
constexpr size_t kGenDataV7 = 170;
constexpr int kDefaultSkill = 2;
constexpr int kMaxSkill = 4;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The log entries a save writes: the log never holds more than its size.
int SavedEventCount() { return Clamp(numEvents, 0, EVENT_LOG_SIZE); }

bool IsOldFamily(KEST_VERSIONS family) { return family < PRERELEASE_X; }

size_t GenDataBytes(int32_t fileVersion, KEST_VERSIONS family) {
  if (IsOldFamily(family)) return kGenDataOldFamilies;
  if (fileVersion < 3) return kGenDataBeforeV3;
  if (fileVersion < 7) return kGenDataV3;
  if (fileVersion < 9) return kGenDataV7;
  return sizeof(SAVE_GEN_DATA);
}

int SeatMask(int seats) {
  const int n = Clamp(seats, 0, NUM_SEATS);
  return (1 << n) - 1;
}

// A controller the game knows: empty, local or remote human, the computer persona, a seat not
// yet assigned, or unclaimed.
bool ValidController(int8_t c) {
  return c == CONTROLLER_EMPTY || c == CONTROLLER_LOCAL_HUMAN || c == CONTROLLER_REMOTE_HUMAN ||
         c == CONTROLLER_FIRST_COMPUTER || IsUnassignedSeat(c) || IsUnclaimedSeat(c);
}

bool ValidSeatRecord(const PLAYER& p, int numTerritories) {
  const int8_t race = p.race;
  if (!IsNoRace(race) && (race < 0 || race >= NUM_PLAYABLE_RACES)) return false;
  if (!ValidController(p.controller)) return false;
  const int16_t home = p.homeTerritory;
  if (!IsNoHomeTerritory(home) && (home < 0 || home > numTerritories)) return false;
  const int8_t project = p.curTechProject;
  return project >= NO_TECH && project < TOTAL_TECHNOLOGIES;
}

bool ValidEventType(int type) {
  // 134 was never given a meaning.
  return type >= E_NO_EVENT && type <= E_OPPONENT_DISARMED_MINES && type != 134;
}

// Fills the persona row and the handler rows of a seat's computer-player block from its
// controller: the persona row is controller - 3 and indexes every handler table of the persona;
// each minister's four pass handlers are the rows of its department. Other seats hold none.
void BindComputerHandlers(PLAYER& p) {
  ENEMY_AI ai = p.ai;
  const bool computer = IsComputerController(p.controller);
  const uint32_t persona = computer ? static_cast<uint32_t>(p.controller - CONTROLLER_FIRST_COMPUTER)
                                    : 0u;
  BindPersonaRow(ai, persona);
  for (uint32_t k = 0; k < TOTAL_MINISTERS; ++k) {
    MINISTER m = ai.minister[k];
    const uint32_t first = computer ? k * 4 : 0u;
    m.ai1 = MinisterPassHandlerIndex{first};
    m.ai2 = MinisterPassHandlerIndex{computer ? first + 1 : 0u};
    m.ai3 = MinisterPassHandlerIndex{computer ? first + 2 : 0u};
    m.ai4 = MinisterPassHandlerIndex{computer ? first + 3 : 0u};
    ai.minister[k] = m;
  }
  p.ai = ai;
}

// Reads a section whose length shows only as it is read (job chains, event texts) in large
// blocks instead of one call per record; Finish gives back what was read ahead.
class ReadAhead {
 public:
  explicit ReadAhead(plat::HANDLE h) : h_(h) {}
  // The next n bytes, or nullptr when the file ends first.
  const uint8_t* Next(size_t n) {
    if (len_ - pos_ < n) {
      buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
      len_ -= pos_;
      pos_ = 0;
      const size_t want = n - len_ > kBlock ? n - len_ : kBlock;
      buf_.resize(len_ + want);
      uint32_t got = 0;
      if (!plat::ReadFile(h_, buf_.data() + len_, static_cast<uint32_t>(want), &got, nullptr)) {
        got = 0;
      }
      len_ += got;
      if (len_ < n) return nullptr;
    }
    const uint8_t* p = buf_.data() + pos_;
    pos_ += n;
    return p;
  }
  // Moves the file back to the first byte not consumed; false when it cannot.
  bool Finish() {
    const size_t extra = len_ - pos_;
    len_ = pos_ = 0;
    if (extra == 0) return true;
    return plat::SetFilePointer(h_, -static_cast<int32_t>(extra), nullptr, plat::FILE_CURRENT) !=
           plat::INVALID_SET_FILE_POINTER;
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  plat::HANDLE h_;
  std::vector<uint8_t> buf_;
  size_t pos_ = 0;
  size_t len_ = 0;
};

}  // namespace

// --- section 1: header -------------------------------------------------------------------------

int WriteHeader(plat::HANDLE hSaveFile) {
  SAVE_HEADER h{};
  std::memcpy(h.szID, KESTRANE_ID, sizeof h.szID);
  h.version = SAVE_FILE_VERSION;
  h.fileType = SAVE_GAME;
  h.isMapStored = 0;
  h.checksum = -1;
  save::SectionWriter w;
  w.Record(kHeaderRows, &h, sizeof h);
  return w.Flush(hSaveFile) ? 1 : 0;
}

int PutHeader(plat::HANDLE hSaveFile) { return WriteHeader(hSaveFile); }

READ_HEADER_VALUES ReadHeader(plat::HANDLE hSaveFile, SAVE_HEADER* pHeader,
                              KEST_VERSIONS* pdvVersion) {
  uint8_t bytes[sizeof(SAVE_HEADER)];
  if (!save::ReadExact(hSaveFile, bytes, sizeof bytes)) return HEADER_GENERIC_FAILURE;
  SAVE_HEADER h{};
  save::DecodeFields(kHeaderRows, bytes, &h);
  if (pHeader != nullptr) *pHeader = h;

  KEST_VERSIONS family;
  if (std::memcmp(h.szID, KESTRANE_ID, sizeof h.szID - 1) == 0) {
    family = PRERELEASE_X;
  } else if (std::memcmp(h.szID, KESTRANE_ID_S, sizeof h.szID) == 0) {
    family = PRERELEASE_S;
  } else if (std::memcmp(h.szID, KESTRANE_ID_T, sizeof h.szID) == 0) {
    family = PRERELEASE_T;
  } else if (std::memcmp(h.szID, KESTRANE_ID_U, sizeof h.szID) == 0) {
    family = PRERELEASE_U;
  } else if (std::memcmp(h.szID, KESTRANE_ID_V, sizeof h.szID) == 0) {
    family = PRERELEASE_V;
  } else {
    return HEADER_GENERIC_FAILURE;
  }
  if (h.version > SAVE_FILE_VERSION) return HEADER_NEWER_VERSION;
  // No version ever was negative; such a header is not a saved game's.
  if (h.fileType != SAVE_GAME || h.version < 0) return HEADER_GENERIC_FAILURE;
  if (pdvVersion != nullptr) *pdvVersion = family;
  return HEADER_SUCCESS;
}

READ_HEADER_VALUES GetHeader(plat::HANDLE hSaveFile) {
  SAVE_HEADER h{};
  KEST_VERSIONS family = dvCurrentVersion;
  const READ_HEADER_VALUES r = ReadHeader(hSaveFile, &h, &family);
  if (r != HEADER_SUCCESS) return r;
  dvKestraneFileVersion = family;
  iFileVersionNumber = h.version;
  return HEADER_SUCCESS;
}

// --- section 2: general block --------------------------------------------------------------

int WriteGenData(plat::HANDLE hSaveFile, const SAVE_GEN_DATA& gdData) {
  save::SectionWriter w;
  w.Record(kGenDataRows, &gdData, sizeof gdData);
  return w.Flush(hSaveFile) ? 1 : 0;
}

int PutGenData(plat::HANDLE hSaveFile) {
  SAVE_GEN_DATA g{};
  g.gameTurn = gameTurn;
  g.gameSeed = gameSeed;
  g.turnSeed = turnSeed;
  g.numPlayers = numPlayers;
  g.citiesToWin = citiesToWin;
  g.numShrinesToWin = numShrinesToWin;
  g.numTurnsToWin = numTurnsToWin;
  g.gameVictoryType = gameVictoryType;
  g.fastProduction = fastProduction;
  g.eventsOn = eventsOn;
  g.computerSkill = computerSkill;
  g.randomEventFlags = randomEventFlags;
  g.localHumanPlayer = localHumanPlayer;
  g.numContinents = numContinents;
  g.numEvents = SavedEventCount();
  g.autoTimer = autoTimer;
  g.sendTo = sendTo;
  g.autoTimerClock = autoTimerClock;
  g.lastPlayerTimer = lastPlayerTimer;
  g.lastPlayerClock = lastPlayerClock;
  g.abilityType = abilityType;
  for (int i = 0; i < NUM_SEATS; ++i) {
    PACKED_SET(g.completedVictory, i, completedVictoryConditions[i]);
    PACKED_SET(g.shrineTurns, i, shrineTurns[i]);
    PACKED_SET(g.chSkillLevel, i, chSkillLevel[i]);
  }
  g.fUseWorldSpecificResources = fUseWorldSpecificResources;
  g.curGlobalID = static_cast<int32_t>(curGlobalID);
  g.CampaignGameNumber = CampaignGameNumber;
  g.fOriginalPlayers = fOriginalPlayers;
  int8_t flags[FEATURES_PER_SCENARIO] = {};
  GetCampaignFlags(flags);
  std::memcpy(g.CampaignFlags, flags, sizeof flags);
  g.allowAlliances = allowAlliances;
  return WriteGenData(hSaveFile, g);
}

int ReadGenData(plat::HANDLE hSaveFile, SAVE_GEN_DATA* pgdData, int32_t fileVersion,
                KEST_VERSIONS family) {
  const size_t size = GenDataBytes(fileVersion, family);
  uint8_t bytes[sizeof(SAVE_GEN_DATA)] = {};
  if (!save::ReadExact(hSaveFile, bytes, size)) return 0;
  SAVE_GEN_DATA g{};
  save::DecodeFieldsPrefix(kGenDataRows, bytes, size, &g);

  if (IsOldFamily(family)) {
    g.fUseWorldSpecificResources = 1;
    g.CampaignGameNumber = 0;
    // The oldest layouts counted identifiers per seat; the largest count goes on.
    int32_t largest = static_cast<int16_t>(PACKED_GET(g.playerNextID, 0));
    for (int i = 1; i < 8; ++i) {
      const int32_t v = static_cast<int16_t>(PACKED_GET(g.playerNextID, i));
      if (v > largest) largest = v;
    }
    g.curGlobalID = largest;
    for (int i = 0; i < NUM_SEATS; ++i) PACKED_SET(g.chSkillLevel, i, kDefaultSkill);
    g.fOriginalPlayers = 0;
  } else {
    std::memset(g.playerNextID, 0, sizeof g.playerNextID);
  }
  if (IsOldFamily(family) || fileVersion < 3) {
    for (int i = 0; i < NUM_SEATS; ++i) PACKED_SET(g.shrineTurns, i, 0);
  }
  // Before version 9 the campaign marks were not kept reliably, and pacts could be off.
  if (IsOldFamily(family) || fileVersion < 9) {
    std::memset(g.CampaignFlags, 0, sizeof g.CampaignFlags);
    g.allowAlliances = 1;
  }
  g.pad29 = 0;
  g.pad167 = 0;
  g.aiCheatFlags = 0;
  if (fileVersion == 0) {
    for (int i = 0; i < NUM_SEATS; ++i) PACKED_SET(g.chSkillLevel, i, kDefaultSkill);
    g.fOriginalPlayers = static_cast<int8_t>(g.fOriginalPlayers | SeatMask(g.numPlayers));
  }
  if (pgdData != nullptr) *pgdData = g;
  return 1;
}

int ValidGenData(const SAVE_GEN_DATA& g) {
  if (g.numPlayers < 1 || g.numPlayers > NUM_SEATS) return 0;
  if (g.localHumanPlayer < 0 || g.localHumanPlayer >= NUM_SEATS) return 0;
  if (g.gameVictoryType < MANIFEST_DESTINY || g.gameVictoryType > ALTAR_STRIFE) return 0;
  if (g.abilityType < STANDARD_ABILITY || g.abilityType > NO_ABILITY) return 0;
  if (g.numEvents < 0) return 0;
  if (g.numContinents < 0 || g.numContinents > MAX_CONTINENTS) return 0;
  if (g.CampaignGameNumber < 0 || g.CampaignGameNumber > CAMPAIGN_SCENARIOS) return 0;
  return 1;
}

int GetGenData(plat::HANDLE hSaveFile, int resetNet) {
  SAVE_GEN_DATA g{};
  if (!ReadGenData(hSaveFile, &g, iFileVersionNumber, dvKestraneFileVersion)) return 0;

  // Values that bound loops or index tables are checked before anything is taken over.
  if (!ValidGenData(g)) return 0;

  gameTurn = g.gameTurn;
  gameSeed = g.gameSeed;
  turnSeed = g.turnSeed;
  numPlayers = g.numPlayers;
  citiesToWin = g.citiesToWin;
  numShrinesToWin = g.numShrinesToWin;
  numTurnsToWin = g.numTurnsToWin;
  gameVictoryType = g.gameVictoryType;
  fastProduction = g.fastProduction;
  eventsOn = g.eventsOn;
  computerSkill = Clamp(g.computerSkill, 0, kMaxSkill);
  randomEventFlags = g.randomEventFlags;
  fileLocalHumanPlayer = g.localHumanPlayer;
  if (resetNet) {
    localHumanPlayer = g.localHumanPlayer;
    human = &player[localHumanPlayer];
  }
  numContinents = g.numContinents;
  // The log's own count follows as section 8 gives the entries back.
  fileNumEvents = g.numEvents;
  autoTimer = g.autoTimer;
  sendTo = g.sendTo;
  autoTimerClock = g.autoTimerClock;
  lastPlayerTimer = g.lastPlayerTimer;
  lastPlayerClock = g.lastPlayerClock;
  abilityType = g.abilityType;
  for (int i = 0; i < NUM_SEATS; ++i) {
    completedVictoryConditions[i] = PACKED_GET(g.completedVictory, i);
    shrineTurns[i] = PACKED_GET(g.shrineTurns, i);
    chSkillLevel[i] = static_cast<int8_t>(Clamp(PACKED_GET(g.chSkillLevel, i), 0, kMaxSkill));
  }
  fUseWorldSpecificResources = g.fUseWorldSpecificResources;
  curGlobalID = static_cast<uint32_t>(g.curGlobalID);
  CampaignGameNumber = g.CampaignGameNumber;
  fOriginalPlayers = g.fOriginalPlayers;
  // A campaign game is always played with pacts allowed; one saved without them could not be
  // saved again.
  allowAlliances = CampaignGameNumber != 0 && g.allowAlliances == 0 ? 1 : g.allowAlliances;
  if (!ApplyCampaignFeatures(0)) return 0;
  int8_t flags[FEATURES_PER_SCENARIO];
  std::memcpy(flags, g.CampaignFlags, sizeof flags);
  SetCampaignFlags(flags);
  return 1;
}

// --- section 3: planet record --------------------------------------------------------------

int WriteWorld(plat::HANDLE hSaveFile, const WORLD& stWorld) {
  save::SectionWriter w;
  w.Record(kWorldRows, &stWorld, sizeof stWorld);
  return w.Flush(hSaveFile) ? 1 : 0;
}

int PutWorld(plat::HANDLE hSaveFile) { return WriteWorld(hSaveFile, world); }

int ReadWorld(plat::HANDLE hSaveFile, WORLD* stWorld) {
  uint8_t bytes[sizeof(WORLD)];
  if (!save::ReadExact(hSaveFile, bytes, sizeof bytes)) return 0;
  WORLD wd{};
  save::DecodeFields(kWorldRows, bytes, &wd);
  if (wd.w < 1 || wd.w > MAX_WORLD_SIZE || wd.h < 1 || wd.h > MAX_WORLD_SIZE) return 0;
  if (wd.numTerritories < 1 || wd.numTerritories > MAX_TERRITORY_NUMBER) return 0;
  if (wd.color < 0 || wd.color >= NUM_PLANET_TYPES) return 0;
  if (stWorld != nullptr) *stWorld = wd;
  return 1;
}

int GetWorld(plat::HANDLE hSaveFile) { return ReadWorld(hSaveFile, &world); }

// --- section 4: seats and the research queue ------------------------------------------------

int ReadSeatRecords(plat::HANDLE hSaveFile, int seatsInPlay, KEST_VERSIONS family,
                    int numTerritories, PLAYER seats[NUM_SEATS]) {
  constexpr size_t kArrayBytes = sizeof(PLAYER) * NUM_SEATS;
  if (seatsInPlay < 1 || seatsInPlay > NUM_SEATS) return 0;
  // The oldest families wrote the whole seat array once per seat in play; the first is used.
  const size_t copies = family <= PRERELEASE_U ? static_cast<size_t>(seatsInPlay) : 1;
  std::vector<uint8_t> bytes(kArrayBytes * copies);
  if (!save::ReadExact(hSaveFile, bytes.data(), bytes.size())) return 0;
  for (int i = 0; i < NUM_SEATS; ++i) {
    const uint8_t* image = bytes.data() + sizeof(PLAYER) * i;
    PLAYER p{};
    save::DecodeFields(kPlayerRows, image, &p);
    if (!ValidSeatRecord(p, numTerritories)) return 0;
    // A name ends within its field; one that does not is damage, not something to cut.
    if (std::memchr(image + offsetof(PLAYER, szPlayerName), 0, PLAYER_NAME_SIZE) == nullptr) {
      return 0;
    }
    seats[i] = p;
  }
  return 1;
}

int WritePlayers(plat::HANDLE hSaveFile) {
  save::SectionWriter w;
  for (const PLAYER& p : player) w.Record(kPlayerRows, &p, sizeof p);
  // The local human's research queue, in order, ended by -1.
  const int seat = Clamp(localHumanPlayer, 0, NUM_SEATS - 1);
  TechNodeRef r = player[seat].headTech;
  for (int n = 0; n < TOTAL_TECHNOLOGIES - 1; ++n) {
    const tagTech* node = ResolveTechNode(r);
    if (node == nullptr) break;
    w.I32(node->techNum);
    r = node->nextTech;
  }
  w.I32(kQueueEnd);
  return w.Flush(hSaveFile) ? 1 : 0;
}

int ReadPlayers(plat::HANDLE hSaveFile) {
  PLAYER seats[NUM_SEATS];
  if (!ReadSeatRecords(hSaveFile, numPlayers, dvKestraneFileVersion, LastTerritoryNumber(),
                       seats)) {
    return 0;
  }
  // The records replace the seats whole, so the queues they held go back to the pool first.
  for (PLAYER& p : player) {
    TechNodeRef head = p.headTech;
    ClearTechQueue(&head);
    p.headTech = head;
  }
  for (int i = 0; i < NUM_SEATS; ++i) {
    player[i] = seats[i];
    BindComputerHandlers(player[i]);
  }
  if (dvKestraneFileVersion == PRERELEASE_V) {
    for (int i = 0; i < numPlayers; ++i) {
      if (player[i].controller > 0) fOriginalPlayers = static_cast<int8_t>(fOriginalPlayers | (1 << i));
    }
  }
  if (iFileVersionNumber < 7) return 1;

  const int seat = Clamp(fileLocalHumanPlayer, 0, NUM_SEATS - 1);
  TechNodeRef head{0};
  uint64_t seen = 0;
  int ok = 1;
  for (int n = 0;; ++n) {
    uint8_t word[4];
    if (!save::ReadExact(hSaveFile, word, sizeof word)) { ok = 0; break; }
    const auto tech = static_cast<int32_t>(save::LoadLE(word, 4));
    if (tech == kQueueEnd) break;
    // A queue holds each technology once, so a longer list is damaged.
    if (n >= TOTAL_TECHNOLOGIES - 1 || tech <= NO_TECH || tech >= TOTAL_TECHNOLOGIES ||
        (seen & (uint64_t{1} << tech)) != 0) {
      ok = 0;
      break;
    }
    seen |= uint64_t{1} << tech;
    if (!AddQueueTech(&head, tech)) { ok = 0; break; }
  }
  if (!ok) ClearTechQueue(&head);
  player[seat].headTech = head;
  return ok;
}

// --- section 5: abilities ------------------------------------------------------------------

int WriteAbilities(plat::HANDLE hSaveFile) {
  save::SectionWriter w;
  for (int row = 0; row < ABILITY_ROWS; ++row) {
    for (int c = 0; c < NUM_SEATS; ++c) w.U16(static_cast<uint16_t>(ability[row][c]));
  }
  return w.Flush(hSaveFile) ? 1 : 0;
}

int ReadAbilities(plat::HANDLE hSaveFile) {
  // The oldest family lacks the last row, which then comes from the start table.
  const int rows = dvKestraneFileVersion == PRERELEASE_S ? ABILITY_ROWS - 1 : ABILITY_ROWS;
  uint8_t bytes[ABILITY_ROWS * NUM_SEATS * 2];
  if (!save::ReadExact(hSaveFile, bytes, static_cast<size_t>(rows) * NUM_SEATS * 2)) return 0;
  for (int row = 0; row < rows; ++row) {
    for (int c = 0; c < NUM_SEATS; ++c) {
      ability[row][c] = static_cast<int16_t>(save::LoadLE(bytes + (row * NUM_SEATS + c) * 2, 2));
    }
  }
  for (int row = rows; row < ABILITY_ROWS; ++row) {
    for (int c = 0; c < NUM_SEATS; ++c) ability[row][c] = startAbility[row][c];
  }
  return 1;
}

// --- section 6: technologies ---------------------------------------------------------------

int WriteTech(plat::HANDLE hSaveFile) {
  save::SectionWriter w;
  for (const TECH& t : technology) {
    FILE_TECH f{};
    f.whoKnows = t.whoKnows;
    f.whoCanBuild = t.whoCanBuild;
    for (int i = 0; i < NUM_SEATS; ++i) PACKED_SET(f.amountInvested, i, t.amountInvested[i]);
    w.Record(kFileTechRows, &f, sizeof f);
  }
  return w.Flush(hSaveFile) ? 1 : 0;
}

int ReadTech(plat::HANDLE hSaveFile) {
  uint8_t bytes[sizeof(FILE_TECH) * TECHNOLOGY_COUNT];
  if (!save::ReadExact(hSaveFile, bytes, sizeof bytes)) return 0;
  for (int k = 0; k < TECHNOLOGY_COUNT; ++k) {
    FILE_TECH f{};
    save::DecodeFields(kFileTechRows, bytes + sizeof(FILE_TECH) * k, &f);
    TECH& t = technology[k];
    t.whoKnows = f.whoKnows;
    t.whoCanBuild = f.whoCanBuild;
    for (int i = 0; i < NUM_SEATS; ++i) t.amountInvested[i] = PACKED_GET(f.amountInvested, i);
  }
  return 1;
}

// --- section 7: computer-player jobs -------------------------------------------------------

namespace {

bool InRange(int32_t v, int32_t first, int32_t end) { return v >= first && v < end; }

// The data entries each kind of job uses, from the first; the rest stay 0.
constexpr int kJobDataUsed[TOTAL_JOB_TYPES] = {
    0,  // NULL_JOB
    0,  // HEAD_JOB
    3,  // CREATE_BLDG: building type, territory, reason
    2,  // BUILD_BLDG: territory, settlement tile
    1,  // FILL_TASKFORCE: task-force slot
    2,  // CREATE_UNIT: unit type, destination
    3,  // BUILD_UNIT: territory, unit type, extra
    1,  // LEARN_TECH: technology
    2,  // GET_MATERIAL: material, demand
    1,  // MAINTAIN_MORALE: territory
    1,  // GROW_POPULATION: territory
    1,  // HEAL_PLAGUE: territory
    1,  // STOCKPILE: material
    1,  // MAINTAIN_UNIT: unit identifier
};

// No data entry past those its kind uses holds anything (jobType already in range).
bool DataWithinKind(const tagJob& j) {
  for (int i = kJobDataUsed[j.jobType]; i < 10; ++i) {
    if (PACKED_GET(j.data, i) != 0) return false;
  }
  return true;
}

// A head of a list: a job of no kind or the head kind, of a minister, with no data.
bool ValidHead(const tagJob& j) {
  return InRange(j.jobType, NULL_JOB, CREATE_BLDG) && InRange(j.minister, 0, TOTAL_MINISTERS) &&
         DataWithinKind(j);
}

// A job after the head is one of the kinds the ministers spawn, of a minister, with data only
// where its kind has some: a listed job of no kind or a second head would be serviced without
// ever blocking or finishing, the minister names the priority it falls back to, and requests
// are matched on all their data.
bool ValidListedJob(const tagJob& j) {
  return InRange(j.jobType, CREATE_BLDG, TOTAL_JOB_TYPES) &&
         InRange(j.minister, 0, TOTAL_MINISTERS) && DataWithinKind(j);
}

// Appends a job's file image: nextJob says only whether another record of the chain follows.
void PutJob(save::SectionWriter& w, const tagJob& job, bool more) {
  tagJob copy = job;
  copy.nextJob = JobRef{more ? 1u : 0u};
  w.Record(kJobRows, &copy, sizeof copy);
}

// Fills job from a file image; true when another record of its chain follows.
bool TakeJob(const uint8_t* image, tagJob* job) {
  save::DecodeFields(kJobRows, image, job);
  const bool more = job->nextJob.value != 0;
  job->nextJob = JobRef{0};
  return more;
}

}  // namespace

int WriteJobs(plat::HANDLE hSaveFile) {
  save::SectionWriter w;
  std::vector<const tagJob*> chain;
  for (const tagJob& head : jobQueue) {
    chain.clear();
    // A chain runs through pool records only and never holds more than the pool; the bound
    // keeps a damaged one from looping.
    for (const tagJob* j = ResolveJob(head.nextJob);
         j != nullptr && JobRefOf(j).value > static_cast<uint32_t>(NUM_SEATS) &&
         chain.size() < static_cast<size_t>(JOB_POOL_SIZE);
         j = ResolveJob(j->nextJob)) {
      chain.push_back(j);
    }
    PutJob(w, head, !chain.empty());
    for (size_t i = 0; i < chain.size(); ++i) PutJob(w, *chain[i], i + 1 < chain.size());
  }
  return w.Flush(hSaveFile) ? 1 : 0;
}

int ReadJobs(plat::HANDLE hSaveFile) {
  // The lists in memory go first, whatever the file holds, so a load never strands pool records.
  CleanUpJobs();
  // The two oldest families kept no jobs.
  if (dvKestraneFileVersion < PRERELEASE_U) return 1;
  ReadAhead in(hSaveFile);
  // Records after the heads, over all lists: more than the pool holds cannot come from this
  // program, even when some of them are dropped.
  int listed = 0;
  int ok = 1;
  for (int seat = 0; seat < NUM_SEATS && ok; ++seat) {
    const uint8_t* image = in.Next(sizeof(tagJob));
    if (image == nullptr) { ok = 0; break; }
    tagJob head{};
    bool more = TakeJob(image, &head);
    // A head of a kind or minister out of range is dropped for an empty one; its list is read.
    if (!ValidHead(head)) {
      head = tagJob{};
      head.jobType = HEAD_JOB;
    }
    jobQueue[seat] = head;
    tagJob* prev = &jobQueue[seat];
    while (more) {
      image = in.Next(sizeof(tagJob));
      if (image == nullptr || ++listed > JOB_POOL_SIZE) { ok = 0; break; }
      tagJob j{};
      more = TakeJob(image, &j);
      // A job of a kind or minister out of range is dropped; the list closes over it.
      if (!ValidListedJob(j)) continue;
      tagJob* job = NewJob();
      if (job == nullptr) { ok = 0; break; }
      j.prevJob = JobRefOf(prev);
      *job = j;
      prev->nextJob = JobRefOf(job);
      prev = job;
    }
  }
  if (!in.Finish()) ok = 0;
  if (!ok) CleanUpJobs();
  return ok;
}

// --- section 8: events ---------------------------------------------------------------------

int WriteEvents(plat::HANDLE hSaveFile) {
  save::SectionWriter w;
  const int n = SavedEventCount();
  for (int i = 0; i < n; ++i) {
    const EVENT_LOG e = eventLog[i];
    const char* text = GetEventText(i);
    const size_t length = strnlen(text, kMaxEventText);
    FILE_EVENT_HEAD head{};
    head.type = static_cast<int16_t>(e.type);
    head.length = static_cast<uint16_t>(length);
    PACKED_SET(head.exData, 0, PACKED_GET(e.exData, 0));
    PACKED_SET(head.exData, 1, PACKED_GET(e.exData, 1));
    w.Record(kEventHeadRows, &head, sizeof head);
    w.Bytes(text, length);
  }
  return w.Flush(hSaveFile) ? 1 : 0;
}

int ReadEvents(plat::HANDLE hSaveFile) {
  const int32_t n = fileNumEvents;
  DoClearEventLog();
  if (n < 0) return 0;
  // Only a file of this program's own version gives its log back; older logs are dropped.
  const bool keep = iFileVersionNumber == SAVE_FILE_VERSION;
  ReadAhead in(hSaveFile);
  int ok = 1;
  for (int32_t i = 0; i < n && ok; ++i) {
    const uint8_t* image = in.Next(sizeof(FILE_EVENT_HEAD));
    if (image == nullptr) { ok = 0; break; }
    FILE_EVENT_HEAD head{};
    save::DecodeFields(kEventHeadRows, image, &head);
    const int type = head.type;
    const int length = head.length;
    // An entry that is dropped is only stepped over: its code may be one this program no longer
    // has.
    if ((keep && !ValidEventType(type)) || length > kMaxEventText) { ok = 0; break; }
    const uint8_t* text = in.Next(static_cast<size_t>(length));
    if (text == nullptr) { ok = 0; break; }
    if (!keep) continue;
    char copy[kMaxEventText + 1];
    std::memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = 0;
    const int index = SaveEventText(copy, type, length);
    if (index < 0) { ok = 0; break; }
    EVENT_LOG e = eventLog[index];
    PACKED_SET(e.exData, 0, PACKED_GET(head.exData, 0));
    PACKED_SET(e.exData, 1, PACKED_GET(head.exData, 1));
    eventLog[index] = e;
  }
  if (!in.Finish()) ok = 0;
  return ok;
}
