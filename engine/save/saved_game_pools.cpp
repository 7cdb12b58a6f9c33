// The pool sections of the saved game: the map, the building and unit pools, the territories with
// their production queues, the computer players' tables, the random events and the score.
//
// References travel as numbers: buildings and units by global identifier (0 none), territories by
// number, map tiles as row * 65536 + column. A reader takes nothing from the file on trust: every
// value that later indexes a table, bounds a loop or is asserted by a rule is checked here, and a
// value outside its range makes the section fail (the loader then reports the file as corrupt).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ai/ai_services.h"
#include "engine/game/global_ids.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/production_queue.h"
#include "engine/game/assertion.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/save/record_codec.h"
#include "engine/save/saved_game_format.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"

namespace {

using save::FieldKind;
using save::FieldList;
using save::FieldRow;

using namespace save::kinds;

// --- field lists --------------------------------------------------------------------------------

constexpr FieldList<8> kTileFields{{
    {"x", 0, 1, 1, V},
    {"y", 1, 1, 1, V},
    {"tNum", 2, 2, 1, V},
    {"border", 4, 1, 1, V},
    {"terrainTile", 5, 1, 1, V},
    {"roads", 6, 1, 1, V},
    {"pad7", 7, 1, 1, M},
    {"temp", 8, 2, 1, V},
}};
static_assert(save::CoversEveryByteOnce(kTileFields, sizeof(TILE)));

constexpr FieldList<24> kBuildingFields{{
    {"globalID", 0, 2, 1, V},
    {"flags", 2, 2, 1, V},
    {"type", 4, 1, 1, V},
    {"buildingClass", 5, 1, 1, V},
    {"whoBuilt", 6, 1, 1, V},
    {"position", 7, 1, 1, V},
    {"tNum", 8, 2, 1, V},
    {"upgradeLabor", 10, 2, 1, V},
    {"cityNum", 12, 2, 1, V},
    {"minister", 14, 1, 1, V},
    {"Using", 15, 1, 1, V},
    {"port", 16, 2, 1, V},
    {"temp", 18, 2, 1, V},
    {"laborToComplete", 20, 2, 1, V},
    {"laborTowardsUpgrade", 22, 2, 1, V},
    {"laborEachTask", 24, 4, 5, V},
    {"availableTasks", 44, 1, 5, V},
    {"taskQueue", 49, 1, 4, V},
    {"pad53", 53, 1, 1, M},
    {"taskLaborToComplete", 54, 2, 4, V},
    {"materials", 62, 4, TOTAL_MATERIALS, V},
    {"queueMaterials", 106, 4, 44, V},
    {"nextBuilding", 282, 4, 1, R},
    {"prevBuilding", 286, 4, 1, R},
}};
static_assert(save::CoversEveryByteOnce(kBuildingFields, sizeof(tagBuilding)));

// Families 0 and 1: 20 more bytes before the two links.
constexpr size_t kOldBuildingSize = 310;
constexpr size_t kBuildingLinksAt = 282;
constexpr size_t kOldNextBuildingAt = 302;
constexpr size_t kOldPrevBuildingAt = 306;

constexpr FieldList<27> kArmyFields{{
    {"globalID", 0, 2, 1, V},
    {"flags", 2, 2, 1, V},
    {"temp", 4, 2, 1, V},
    {"type", 6, 1, 1, V},
    {"unitClass", 7, 1, 1, V},
    {"owner", 8, 1, 1, V},
    {"minister", 9, 1, 1, V},
    {"movesLeft", 10, 1, 1, V},
    {"name", 11, 1, ARMY_NAME_SIZE, V},
    {"orders", 36, 1, 1, V},
    {"mission", 37, 1, 1, V},
    {"retreat", 38, 1, 1, V},
    {"pad39", 39, 1, 1, M},
    {"experience", 40, 2, 1, V},
    {"level", 42, 2, 1, V},
    {"damage", 44, 2, 1, V},
    {"homeBuilding", 46, 4, 1, M},
    {"xPos", 50, 2, 1, V},
    {"yPos", 52, 2, 1, V},
    // Rebuilt from the task forces on every load.
    {"aiAssignment", 54, 2, 1, M},
    {"startTerritory", 56, 4, 1, R},
    {"curTerritory", 60, 4, 1, R},
    {"homeTerritory", 64, 4, 1, R},
    {"dst", 68, 4, 1, M},
    {"cargo", 72, 4, 3, R},
    {"nextArmy", 84, 4, 1, R},
    {"prevArmy", 88, 4, 1, R},
}};
static_assert(save::CoversEveryByteOnce(kArmyFields, sizeof(tagArmy)));

// The territory record is long and repeats the settlement tile 36 times, so its list is built.
constexpr size_t kSettlementTileRows = 22;
constexpr size_t kTerritoryHeadRows = 33;
constexpr size_t kTerritoryTailRows = 15;
constexpr size_t kTerritoryRowCount =
    kTerritoryHeadRows + SETTLEMENT_TILES * kSettlementTileRows + kTerritoryTailRows;

struct RowBuilder {
  FieldList<kTerritoryRowCount> rows{};
  size_t n = 0;
  constexpr void Add(const char* name, uint32_t offset, uint8_t width, uint16_t count,
                     FieldKind kind) {
    rows[n++] = FieldRow{name, offset, width, count, kind};
  }
};

constexpr FieldList<kTerritoryRowCount> BuildTerritoryFields() {
  RowBuilder b;
  b.Add("name", 0, 1, TERRITORY_NAME_SIZE, V);
  b.Add("pad25", 25, 1, 1, M);
  b.Add("tNum", 26, 2, 1, V);
  b.Add("flags", 28, 4, 1, V);
  b.Add("owner", 32, 1, 1, V);
  b.Add("baseTerrain", 33, 1, 1, V);
  b.Add("continent", 34, 1, 1, V);
  b.Add("pad35", 35, 1, 1, M);
  b.Add("debug", 36, 2, 1, V);
  b.Add("localTax", 38, 1, 1, V);
  b.Add("morale", 39, 1, 1, V);
  b.Add("foodConsumed", 40, 1, 1, V);
  b.Add("peopleStarved", 41, 1, 1, V);
  b.Add("trade", 42, 2, 1, V);
  b.Add("culture", 44, 2, 1, V);
  b.Add("research", 46, 2, 1, V);
  b.Add("population", 48, 2, 1, V);
  b.Add("growthRate", 50, 2, 1, V);
  b.Add("laborUnits", 52, 1, 1, V);
  b.Add("energySupply", 53, 1, 1, V);
  b.Add("orgSad", 54, 1, 1, V);
  b.Add("pad55", 55, 1, 1, M);
  b.Add("orgPopulation", 56, 2, 1, V);
  b.Add("materials", 58, 4, TOTAL_MATERIALS, V);
  b.Add("whoSees", 102, 1, NUM_SEATS, V);
  b.Add("whichPlanesReach", 109, 1, NUM_SEATS, V);
  b.Add("settlementTile", 116, 1, 1, V);
  b.Add("milBaseTile", 117, 1, 1, V);
  b.Add("defenders", 118, 4, 1, R);
  b.Add("invaders", 122, 4, 1, R);
  b.Add("numTiles", 126, 1, 1, V);
  b.Add("pad127", 127, 1, 1, M);
  b.Add("tileList", 128, 4, MAX_TILES_PER_TERRITORY, R);
  for (uint32_t k = 0; k < SETTLEMENT_TILES; ++k) {
    const uint32_t at = 320 + 52 * k;
    b.Add("settlement.x", at + 0, 1, 1, V);
    b.Add("settlement.y", at + 1, 1, 1, V);
    b.Add("settlement.groundType", at + 2, 2, 1, V);
    b.Add("settlement.bonus", at + 4, 1, 1, V);
    b.Add("settlement.pad5", at + 5, 1, 1, M);
    b.Add("settlement.energy", at + 6, 2, 1, V);
    b.Add("settlement.food", at + 8, 2, 1, V);
    b.Add("settlement.wood", at + 10, 2, 1, V);
    b.Add("settlement.iron", at + 12, 2, 1, V);
    b.Add("settlement.endurium", at + 14, 2, 1, V);
    b.Add("settlement.roads", at + 16, 1, 1, V);
    b.Add("settlement.pad17", at + 17, 1, 1, M);
    b.Add("settlement.temp", at + 18, 2, 1, V);
    b.Add("settlement.building", at + 20, 4, 1, R);
    b.Add("settlement.prevBldgType", at + 24, 1, 1, V);
    b.Add("settlement.prevWhoBuilt", at + 25, 1, 1, V);
    b.Add("settlement.origBldgType", at + 26, 1, 1, V);
    b.Add("settlement.origLaborToComplete", at + 27, 1, 1, V);
    b.Add("settlement.orgRoads", at + 28, 1, 1, V);
    b.Add("settlement.pad29", at + 29, 1, 1, M);
    b.Add("settlement.orgLaborEachTask", at + 30, 4, 5, V);
    b.Add("settlement.orgGroundType", at + 50, 2, 1, V);
  }
  b.Add("connections", 2192, 2, 7, V);
  b.Add("adjacentTerritories", 2206, 1, 1, V);
  b.Add("numBuildingSites", 2207, 1, 1, V);
  b.Add("adjacentContinents", 2208, 4, 1, V);
  b.Add("adjacentLandContinents", 2212, 4, 1, V);
  b.Add("isMined", 2216, 4, 1, V);
  b.Add("isSeaShelf", 2220, 4, 1, V);
  b.Add("shrineDetected", 2224, 4, 1, V);
  b.Add("spiesPresent", 2228, 4, NUM_SEATS * NUM_SEATS, V);
  b.Add("shrinePresent", 2424, 4, NUM_SEATS, V);
  b.Add("seaManipulation", 2452, 1, 6, V);
  b.Add("production queues", 2458, 4, NUM_PRODUCTION_QUEUES, M);
  b.Add("fCircularQueue", 2478, 1, 1, V);
  b.Add("pad2479", 2479, 1, 1, M);
  b.Add("port", 2480, 2, 1, V);
  return b.rows;
}
constexpr auto kTerritoryFields = BuildTerritoryFields();
static_assert(save::CoversEveryByteOnce(kTerritoryFields, TERRITORY_SAVED_SIZE));

constexpr FieldList<4> kQueueEntryFields{{
    {"chType", 0, 1, 1, V},
    {"pad1", 1, 1, 1, M},
    {"shTaskLaborToComplete", 2, 2, 1, V},
    {"iMaterials", 4, 4, TOTAL_MATERIALS, V},
}};
static_assert(save::CoversEveryByteOnce(kQueueEntryFields, sizeof(UnitTaskStats)));

constexpr FieldList<11> kTaskForceFields{{
    {"goal", 0, 4, 1, V},
    {"reason", 4, 4, 1, V},
    {"enemy", 8, 2, 1, V},
    {"owner", 10, 2, 1, V},
    {"rNum", 12, 2, 1, V},
    {"priority", 14, 2, 1, V},
    {"dst", 16, 4, 1, R},
    {"data", 20, 4, 4, V},
    {"armyID", 36, 2, TASK_FORCE_MEMBERS, V},
    {"army", 68, 4, TASK_FORCE_MEMBERS, M},
    {"transit", 132, 4, TASK_FORCE_MEMBERS, V},
}};
static_assert(save::CoversEveryByteOnce(kTaskForceFields, sizeof(TASK_FORCE)));

constexpr FieldList<18> kContinentFields{{
    {"cNum", 0, 2, 1, V},
    {"cType", 2, 2, 1, V},
    {"terrainTypes", 4, 2, 1, V},
    {"nTer", 6, 2, 1, V},
    {"adjacentContinents", 8, 4, 1, V},
    {"adjacentLandContinents", 12, 4, 1, V},
    {"eTer", 16, 2, 1, V},
    {"fTer", 18, 2, 1, V},
    {"neuTer", 20, 2, 1, V},
    {"score", 22, 2, 1, V},
    {"presence", 24, 4, NUM_SEATS, V},
    {"nBuildings", 52, 2, NUM_SEATS * NUM_BUILDING_CLASSES, V},
    {"groundStr", 346, 4, NUM_SEATS, V},
    {"totalStr", 374, 4, NUM_SEATS, V},
    {"fConstructGroundStr", 402, 4, 1, V},
    {"fConstructTotalStr", 406, 4, 1, V},
    {"eGroundStr", 410, 4, 1, V},
    {"eTotalStr", 414, 4, 1, V},
}};
static_assert(save::CoversEveryByteOnce(kContinentFields, sizeof(AI_CONTINENT)));

constexpr FieldList<4> kRandomEventFields{{
    {"type", 0, 4, 1, V},
    {"t", 4, 4, 1, R},
    {"timer", 8, 4, 1, V},
    {"data", 12, 4, 4, V},
}};
static_assert(save::CoversEveryByteOnce(kRandomEventFields, sizeof(RND_EVENT)));

constexpr FieldList<3> kScoreFields{{
    {"iScore", 0, 4, 1, V},
    {"chNumDestroyedShrines", 4, 1, 1, V},
    {"pad5", 5, 1, 1, M},
}};
static_assert(save::CoversEveryByteOnce(kScoreFields, sizeof(SCORE_STRUCT)));

// --- limits of loaded values ---------------------------------------------------------------------

// Families 0 to 2 hold an older task-force block that no longer means anything.
constexpr size_t kOldTaskForceBlock = 3136;
constexpr int kTotalTaskForceGoals = 21;
constexpr int kTaskForceReasons = 6;
constexpr int kRandomEventTypes = 10;     // 0 free, 1..9
constexpr int kMaxUnitDamage = 100;       // a unit at 100 is destroyed; the turn end asserts below
// Stocks that turn totals add over all territories (and double, for art) stay far below the
// 32-bit range; a real game never comes near.
constexpr int32_t kMaxStock = 1 << 24;
// A task slot holds workers, one for every 100 colonists of a 16-bit population.
constexpr int32_t kMaxSlotWorkers = INT16_MAX / 100;
constexpr uint32_t kTileRowShift = 16;
constexpr int kSeatMask = (1 << NUM_SEATS) - 1;

bool IsSeatNumber(int v) { return v >= 0 && v < NUM_SEATS; }
bool IsOwnerOrNone(int8_t owner) { return IsNoOwner(owner) || IsSeatNumber(owner); }
bool IsSettlementTileOrNone(int8_t tile) {
  return IsNoSettlementTile(tile) || (tile >= 0 && tile < SETTLEMENT_TILES);
}
bool IsTerritoryNumberOrNone(uint32_t number) {
  return number <= static_cast<uint32_t>(LastTerritoryNumber());
}
bool IsStock(int32_t v) { return v >= -kMaxStock && v <= kMaxStock; }
// A text field of a record holds its terminating zero (read through memchr, so no reference to
// the packed field is formed).
bool EndsInNul(const void* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

// --- identifiers ---------------------------------------------------------------------------------

// Pool index + 1 by global identifier, filled while a file is read; 0 = no such record.
std::array<uint16_t, 0x10000> buildingById;
std::array<uint16_t, 0x10000> armyById;

BuildingRef BuildingOfId(uint32_t id) {
  if (id == 0 || id > 0xFFFF) return NO_BUILDING_REF;
  return BuildingRef{buildingById[id]};
}
ArmyRef ArmyOfId(uint32_t id) {
  if (id == 0 || id > 0xFFFF) return NO_ARMY_REF;
  return ArmyRef{armyById[id]};
}
uint32_t IdOfBuilding(BuildingRef r) {
  const tagBuilding* b = ResolveBuilding(r);
  return b != nullptr && b->type != NO_BUILDING ? b->globalID : 0u;
}
uint32_t IdOfArmy(ArmyRef r) {
  const tagArmy* a = ResolveArmy(r);
  return a != nullptr && a->type != NO_UNIT ? a->globalID : 0u;
}

// Fills an identifier table from a freshly read pool; false for a used record with identifier 0
// or an identifier two used records share.
template <typename T>
bool IndexIdentifiers(std::span<const T> pool, size_t count, std::array<uint16_t, 0x10000>& byId) {
  byId.fill(0);
  for (size_t i = 0; i < count; ++i) {
    const uint16_t id = pool[i].globalID;
    if (id == 0 || byId[id] != 0) return false;
    byId[id] = static_cast<uint16_t>(i + 1);
  }
  return true;
}

// --- transfers ------------------------------------------------------------------------------------

bool ReadBlock(plat::HANDLE h, std::vector<uint8_t>& buffer, size_t n) {
  buffer.resize(n);
  return save::ReadExact(h, buffer.data(), n);
}

bool ReadU32(plat::HANDLE h, uint32_t* v) {
  uint8_t bytes[4];
  if (!save::ReadExact(h, bytes, sizeof bytes)) return false;
  *v = save::LoadLE(bytes, 4);
  return true;
}

// A pool section's record count (at most maxCount) and the block of its records behind it.
bool ReadCountedRecords(plat::HANDLE h, uint32_t maxCount, size_t recordSize, uint32_t* count,
                        std::vector<uint8_t>& buffer) {
  return ReadU32(h, count) && *count <= maxCount && ReadBlock(h, buffer, recordSize * *count);
}

int MapWidth() { return world.w; }
int MapHeight() { return world.h; }
bool MapSizeIsValid() {
  return world.w > 0 && world.w <= MAX_WORLD_SIZE && world.h > 0 && world.h <= MAX_WORLD_SIZE;
}

// --- checks of single records ------------------------------------------------------------------

bool TileIsValid(const TILE& tile, int column, int row) {
  return tile.x == column && tile.y == row && tile.tNum >= 0 &&
         tile.tNum <= LastTerritoryNumber() && tile.terrainTile >= CLASS_SEA &&
         tile.terrainTile <= CLASS_WASTELAND;
}

bool BuildingIsValid(const tagBuilding& b) {
  if (!IsBuildingType(b.type)) return false;
  if (b.buildingClass < 0 || b.buildingClass >= NUM_BUILDING_CLASSES) return false;
  if (b.whoBuilt < 0 || b.whoBuilt >= NUM_PLAYABLE_RACES) return false;
  if (b.tNum < 1 || b.tNum > LastTerritoryNumber()) return false;
  // The anchor tile; the rules that walk the covered square skip tiles off the grid.
  if (b.position < 0 || b.position >= SETTLEMENT_TILES) return false;
  for (int m = 0; m < TOTAL_MATERIALS; ++m) {
    if (!IsStock(PACKED_GET(b.materials, m))) return false;
  }
  for (int slot = 0; slot < BUILDING_TASK_SLOTS; ++slot) {
    const int32_t workers = PACKED_GET(b.laborEachTask, slot);
    if (workers < 0 || workers > kMaxSlotWorkers) return false;
  }
  return true;
}

bool ArmyIsValid(const tagArmy& a) {
  if (!IsUnitType(a.type)) return false;
  if (a.unitClass < 0 || a.unitClass >= TOTAL_UNIT_CLASSES) return false;
  if (!IsSeatNumber(a.owner)) return false;
  if (a.orders < 0 || a.orders >= NUM_ORDERS) return false;
  if (a.mission < 0 || a.mission >= NUM_MISSIONS) return false;
  if (a.damage < 0 || a.damage >= kMaxUnitDamage) return false;
  if (!EndsInNul(a.name, sizeof a.name)) return false;
  // Every unit stands somewhere; where it started and its home may be none.
  if (a.curTerritory.value == 0 || !IsTerritoryNumberOrNone(a.curTerritory.value)) return false;
  return IsTerritoryNumberOrNone(a.startTerritory.value) &&
         IsTerritoryNumberOrNone(a.homeTerritory.value);
}

bool QueueEntryIsValid(const UnitTaskStats& e) {
  if (!IsUnitType(e.chType) || e.shTaskLaborToComplete < 0) return false;
  for (int m = 0; m < TOTAL_MATERIALS; ++m) {
    const int32_t v = PACKED_GET(e.iMaterials, m);
    if (v < 0 || v > kMaxStock) return false;
  }
  return true;
}

// The fields of a territory record that need no other record (tiles and links come later).
bool TerritoryIsValid(const tagTer& t, int number) {
  if (!EndsInNul(t.name, sizeof t.name) || t.tNum != number) return false;
  if (!IsOwnerOrNone(t.owner)) return false;
  if (t.baseTerrain < TERRAIN_SEA || t.baseTerrain > TERRAIN_WASTELAND) return false;
  if (!IsNoContinent(t.continent) && (t.continent < 0 || t.continent >= MAX_CONTINENTS)) {
    return false;
  }
  if (!IsSettlementTileOrNone(t.settlementTile) || !IsSettlementTileOrNone(t.milBaseTile)) {
    return false;
  }
  if (t.numTiles < 0 || t.numTiles > MAX_TILES_PER_TERRITORY) return false;
  if ((t.isMined & ~kSeatMask) != 0) return false;
  for (int m = 0; m < TOTAL_MATERIALS; ++m) {
    if (!IsStock(PACKED_GET(t.materials, m))) return false;
  }
  for (int k = 0; k < SETTLEMENT_TILES; ++k) {
    const S_TILE s = t.settlement[k];
    if (s.prevBldgType < 0 || s.prevBldgType >= TOTAL_BUILDINGS) return false;
    if (s.origBldgType < 0 || s.origBldgType >= TOTAL_BUILDINGS) return false;
  }
  return true;
}

// --- territory conversions ----------------------------------------------------------------------

uint32_t TilePositionOf(TileRef r) {
  if (r.IsNull()) return 0;
  return (static_cast<uint32_t>(TileRefRow(r)) << kTileRowShift) |
         static_cast<uint32_t>(TileRefColumn(r));
}

// The file image of territory number i, with its references as numbers.
void EncodeTerritory(int i, uint8_t* out) {
  tagTer copy = territory[i];
  copy.flags = static_cast<int32_t>(static_cast<uint32_t>(copy.flags) & TER_FLAGS_SAVED);
  copy.defenders.value = IdOfArmy(copy.defenders);
  copy.invaders.value = IdOfArmy(copy.invaders);
  for (int k = 0; k < MAX_TILES_PER_TERRITORY; ++k) {
    const TileRef r = k < copy.numTiles ? PACKED_GET(copy.tileList, k) : TileRef{0};
    PACKED_SET(copy.tileList, k, TileRef{TilePositionOf(r)});
  }
  for (int k = 0; k < SETTLEMENT_TILES; ++k) {
    copy.settlement[k].building.value = IdOfBuilding(copy.settlement[k].building);
  }
  if (worldGen != 0) copy.energySupply = 100;
  save::EncodeFields(kTerritoryFields, &copy, out);
}

// Turns territory t's numbers back into references; false for a tile outside the map or not of
// this territory, a building or army identifier that names no record, or a building that is not
// anchored where the tile says.
bool RelinkTerritory(tagTer& t, int number) {
  for (int k = 0; k < MAX_TILES_PER_TERRITORY; ++k) {
    const uint32_t position = PACKED_GET(t.tileList, k).value;
    if (k >= t.numTiles) {
      PACKED_SET(t.tileList, k, TileRef{0});
      continue;
    }
    const uint32_t column = position & 0xFFFF;
    const uint32_t row = position >> kTileRowShift;
    if (column >= static_cast<uint32_t>(MapWidth()) || row >= static_cast<uint32_t>(MapHeight())) {
      return false;
    }
    if (worldMap[row][column].tNum != number) return false;
    PACKED_SET(t.tileList, k, TileRefAt(static_cast<int>(column), static_cast<int>(row)));
  }
  for (int k = 0; k < SETTLEMENT_TILES; ++k) {
    const uint32_t id = t.settlement[k].building.value;
    const BuildingRef r = BuildingOfId(id);
    if (id != 0 && r.IsNull()) return false;
    const tagBuilding* b = ResolveBuilding(r);
    if (b != nullptr && (b->tNum != number || b->position != k)) return false;
    t.settlement[k].building = r;
  }
  const uint32_t defenders = t.defenders.value;
  const uint32_t invaders = t.invaders.value;
  t.defenders = ArmyOfId(defenders);
  t.invaders = ArmyOfId(invaders);
  return (defenders == 0 || !t.defenders.IsNull()) && (invaders == 0 || !t.invaders.IsNull());
}

int NumUsedArmies() {
  int n = 0;
  while (n < ARMY_POOL_SIZE && armies[n].type != NO_UNIT) ++n;
  return n;
}
int NumUsedBuildings() {
  int n = 0;
  while (n < BUILDING_POOL_SIZE && building[n].type != NO_BUILDING) ++n;
  return n;
}

// Every unit list is a proper chain (each unit's prevArmy the one before it, the head's none, no
// unit twice), every unit of the pool is in exactly one list, and that list is of its curTerritory.
bool ArmyListsAreSound() {
  std::array<bool, ARMY_POOL_SIZE> seen{};
  for (int number = 1; number <= LastTerritoryNumber(); ++number) {
    for (const ArmyRef head : {territory[number].defenders, territory[number].invaders}) {
      ArmyRef prev = NO_ARMY_REF;
      for (ArmyRef r = head; !r.IsNull();) {
        const tagArmy* a = ResolveArmy(r);
        const int index = RefIndex(r);
        if (a == nullptr || a->type == NO_UNIT || seen[index]) return false;
        seen[index] = true;
        if (!(a->prevArmy == prev) || a->curTerritory.value != static_cast<uint32_t>(number)) {
          return false;
        }
        prev = r;
        r = a->nextArmy;
      }
    }
  }
  const int used = NumUsedArmies();
  for (int i = 0; i < used; ++i) {
    if (!seen[i]) return false;
  }
  return true;
}

// Pool indexes of the units in some defender list; called once the chains are known to be sound,
// so each unit's list is of its curTerritory.
std::array<bool, ARMY_POOL_SIZE> DefendingUnits() {
  std::array<bool, ARMY_POOL_SIZE> defending{};
  for (int number = 1; number <= LastTerritoryNumber(); ++number) {
    for (ArmyRef r = territory[number].defenders; !r.IsNull(); r = ResolveArmy(r)->nextArmy) {
      defending[RefIndex(r)] = true;
    }
  }
  return defending;
}

// Ground units at sea ride a transport that lists them (the turn end asserts it), and a
// transport's cargo are units of the same seat that name it.
bool CargoIsSound() {
  const std::array<bool, ARMY_POOL_SIZE> defending = DefendingUnits();
  const int used = NumUsedArmies();
  for (int i = 0; i < used; ++i) {
    const tagArmy& a = armies[i];
    const tagTer* t = ResolveTerritory(a.curTerritory);
    const bool atSea = t != nullptr && t->baseTerrain == TERRAIN_SEA;
    const bool isDefender = t != nullptr && defending[i];
    if (atSea && isDefender && unitStats[a.type].moveStyle == GROUND) {
      const tagArmy* ship = ResolveArmy(PACKED_GET(a.cargo, 0));
      if (ship == nullptr || ship->type != SHIP_TRANSPORT) return false;
      bool listed = false;
      for (int s = 0; s < 3; ++s) listed = listed || PACKED_GET(ship->cargo, s) == ArmyRefOf(&a);
      if (!listed) return false;
    }
    if (a.type == SHIP_TRANSPORT) {
      for (int s = 0; s < 3; ++s) {
        const tagArmy* load = ResolveArmy(PACKED_GET(a.cargo, s));
        if (load != nullptr && !(PACKED_GET(load->cargo, 0) == ArmyRefOf(&a))) return false;
      }
    }
  }
  return true;
}

}  // namespace

// --- section 9: map ---------------------------------------------------------------------------------

int WriteMap(plat::HANDLE hSaveFile) {
  if (!MapSizeIsValid()) return 0;
  save::SectionWriter out;
  for (int row = 0; row < MapHeight(); ++row) {
    for (int column = 0; column < MapWidth(); ++column) {
      out.Record(kTileFields, &worldMap[row][column], sizeof(TILE));
    }
  }
  return out.Flush(hSaveFile) ? 1 : 0;
}

int ReadMap(plat::HANDLE hSaveFile) {
  if (!MapSizeIsValid()) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadBlock(hSaveFile, bytes, sizeof(TILE) * MapWidth() * MapHeight())) return 0;
  std::memset(worldMap, 0, sizeof worldMap);
  const uint8_t* in = bytes.data();
  for (int row = 0; row < MapHeight(); ++row) {
    for (int column = 0; column < MapWidth(); ++column, in += sizeof(TILE)) {
      save::DecodeFields(kTileFields, in, &worldMap[row][column]);
      if (!TileIsValid(worldMap[row][column], column, row)) return 0;
    }
  }
  return 1;
}

// --- section 10: buildings --------------------------------------------------------------------------

int WriteBuildings(plat::HANDLE hSaveFile) {
  save::SectionWriter out;
  uint32_t count = 0;
  for (const tagBuilding& b : building) count += b.type != NO_BUILDING ? 1 : 0;
  out.U32(count);
  for (const tagBuilding& b : building) {
    if (b.type == NO_BUILDING) continue;
    KASSERT(b.globalID != 0);
    tagBuilding copy = b;
    copy.nextBuilding.value = IdOfBuilding(copy.nextBuilding);
    copy.prevBuilding.value = IdOfBuilding(copy.prevBuilding);
    out.Record(kBuildingFields, &copy, sizeof copy);
  }
  return out.Flush(hSaveFile) ? 1 : 0;
}

int ReadBuildings(plat::HANDLE hSaveFile) {
  const bool old = dvKestraneFileVersion <= PRERELEASE_T;
  const size_t size = old ? kOldBuildingSize : sizeof(tagBuilding);
  uint32_t count = 0;
  std::vector<uint8_t> bytes;
  if (!ReadCountedRecords(hSaveFile, BUILDING_POOL_SIZE, size, &count, bytes)) return 0;
  std::memset(building, 0, sizeof building);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* in = bytes.data() + size * i;
    tagBuilding& b = building[i];
    if (old) {
      save::DecodeFieldsPrefix(kBuildingFields, in, kBuildingLinksAt, &b);
      b.nextBuilding.value = save::LoadLE(in + kOldNextBuildingAt, 4);
      b.prevBuilding.value = save::LoadLE(in + kOldPrevBuildingAt, 4);
    } else {
      save::DecodeFields(kBuildingFields, in, &b);
    }
    if (!BuildingIsValid(b)) return 0;
  }
  if (!IndexIdentifiers(std::span<const tagBuilding>(building), count, buildingById)) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    building[i].nextBuilding = BuildingOfId(building[i].nextBuilding.value);
    building[i].prevBuilding = BuildingOfId(building[i].prevBuilding.value);
  }
  return 1;
}

// --- section 11: armies -----------------------------------------------------------------------------

int WriteArmies(plat::HANDLE hSaveFile) {
  save::SectionWriter out;
  uint32_t count = 0;
  for (const tagArmy& a : armies) count += a.type != NO_UNIT ? 1 : 0;
  out.U32(count);
  for (const tagArmy& a : armies) {
    if (a.type == NO_UNIT) continue;
    KASSERT(a.globalID != 0);
    tagArmy copy = a;
    for (int s = 0; s < 3; ++s) {
      PACKED_SET(copy.cargo, s, ArmyRef{IdOfArmy(PACKED_GET(copy.cargo, s))});
    }
    copy.nextArmy.value = IdOfArmy(copy.nextArmy);
    copy.prevArmy.value = IdOfArmy(copy.prevArmy);
    out.Record(kArmyFields, &copy, sizeof copy);
  }
  return out.Flush(hSaveFile) ? 1 : 0;
}

int ReadArmies(plat::HANDLE hSaveFile) {
  uint32_t count = 0;
  std::vector<uint8_t> bytes;
  if (!ReadCountedRecords(hSaveFile, ARMY_POOL_SIZE, sizeof(tagArmy), &count, bytes)) return 0;
  std::memset(armies, 0, sizeof armies);
  for (uint32_t i = 0; i < count; ++i) {
    save::DecodeFields(kArmyFields, bytes.data() + sizeof(tagArmy) * i, &armies[i]);
    if (!ArmyIsValid(armies[i])) return 0;
  }
  if (!IndexIdentifiers(std::span<const tagArmy>(armies), count, armyById)) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    tagArmy& a = armies[i];
    for (int s = 0; s < 3; ++s) PACKED_SET(a.cargo, s, ArmyOfId(PACKED_GET(a.cargo, s).value));
    a.nextArmy = ArmyOfId(a.nextArmy.value);
    a.prevArmy = ArmyOfId(a.prevArmy.value);
  }
  return 1;
}

// --- section 12: territories and their production queues -------------------------------------------

namespace {

// The queues of territory number t in file order, absent ones as none.
std::array<const UnitList*, NUM_PRODUCTION_QUEUES> QueuesOf(int t) {
  std::array<const UnitList*, NUM_PRODUCTION_QUEUES> queues{};
  for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
    queues[uq - LAND_QUEUE] = GetQueuePointer(&territory[t], uq);
  }
  return queues;
}

// Puts a queue's count and entries at out; the number of bytes, or 0 when the queue holds more
// than a file can (an absent queue is an empty one).
size_t EncodeQueue(const UnitList* queue, uint8_t* out) {
  // One more than a queue may hold, to notice a longer one.
  UnitTaskStats entries[MAX_QUEUE_ENTRIES + 1];
  const int count = queue != nullptr ? queue->Entries(entries, MAX_QUEUE_ENTRIES + 1) : 0;
  if (count > MAX_QUEUE_ENTRIES) return 0;
  out[0] = static_cast<uint8_t>(count);
  for (int i = 0; i < count; ++i) {
    save::EncodeFields(kQueueEntryFields, &entries[i], out + 1 + sizeof(UnitTaskStats) * i);
  }
  return 1 + sizeof(UnitTaskStats) * count;
}

// Fills t's new empty queue of kind uq from the file.
bool ReadQueue(plat::HANDLE hSaveFile, tagTer* t, int uq, std::vector<uint8_t>& bytes) {
  uint8_t count = 0;
  if (!save::ReadExact(hSaveFile, &count, 1) || count > MAX_QUEUE_ENTRIES) return false;
  if (!ReadBlock(hSaveFile, bytes, sizeof(UnitTaskStats) * count)) return false;
  UnitList* queue = GetQueuePointer(t, uq);
  if (queue == nullptr) return false;
  UnitTaskStats entries[MAX_QUEUE_ENTRIES];
  for (int i = 0; i < count; ++i) {
    entries[i] = UnitTaskStats{};
    save::DecodeFields(kQueueEntryFields, bytes.data() + sizeof(UnitTaskStats) * i, &entries[i]);
    if (!QueueEntryIsValid(entries[i])) return false;
  }
  return queue->EnQueueAll(entries, count) == 1;
}

}  // namespace

int WriteTerritories(plat::HANDLE hSaveFile) {
  // The section can reach several megabytes: it is measured first and encoded in place.
  size_t size = 0;
  for (int number = 1; number <= LastTerritoryNumber(); ++number) {
    size += TERRITORY_SAVED_SIZE;
    for (const UnitList* queue : QueuesOf(number)) {
      const int count = queue != nullptr ? queue->Length() : 0;
      if (count > MAX_QUEUE_ENTRIES) return 0;
      size += 1 + sizeof(UnitTaskStats) * count;
    }
  }
  std::vector<uint8_t> bytes(size);
  uint8_t* out = bytes.data();
  for (int number = 1; number <= LastTerritoryNumber(); ++number) {
    EncodeTerritory(number, out);
    out += TERRITORY_SAVED_SIZE;
    for (const UnitList* queue : QueuesOf(number)) out += EncodeQueue(queue, out);
  }
  return save::WriteExact(hSaveFile, bytes.data(), bytes.size()) ? 1 : 0;
}

int ReadTerritories(plat::HANDLE hSaveFile) {
  ReleaseAllUnitLists();
  std::memset(territory, 0, sizeof territory);
  const bool old = dvKestraneFileVersion <= PRERELEASE_T;
  const size_t size = old ? TERRITORY_OLD_SAVED_SIZE : TERRITORY_SAVED_SIZE;
  std::vector<uint8_t> image(size);
  std::vector<uint8_t> entries;
  for (int number = 1; number <= LastTerritoryNumber(); ++number) {
    tagTer& t = territory[number];
    if (!save::ReadExact(hSaveFile, image.data(), size)) return 0;
    save::DecodeFieldsPrefix(kTerritoryFields, image.data(), size, &t);
    if (!TerritoryIsValid(t, number)) return 0;
    CreateTerritoryQueues(&t);
    if (old) continue;  // empty queues, no circular queue
    for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
      if (!ReadQueue(hSaveFile, &t, uq, entries)) return 0;
    }
  }
  for (int number = 1; number <= LastTerritoryNumber(); ++number) {
    if (!RelinkTerritory(territory[number], number)) return 0;
  }
  // Each building stands on the settlement tile that names it.
  const int usedBuildings = NumUsedBuildings();
  for (int i = 0; i < usedBuildings; ++i) {
    const tagBuilding& b = building[i];
    if (!(territory[b.tNum].settlement[b.position].building == BuildingRefOf(&b))) return 0;
  }
  if (!ArmyListsAreSound() || !CargoIsSound()) return 0;
  if (old) {
    // The oldest files kept no ports; find them now that every territory is in place.
    for (int number = 1; number <= LastTerritoryNumber(); ++number) {
      territory[number].port = static_cast<int16_t>(FindLegalShipSite(&territory[number]));
    }
  }
  return 1;
}

// --- section 13: computer players -------------------------------------------------------------------

namespace {

constexpr size_t kTaskForceBlock = sizeof(TASK_FORCE) * NUM_SEATS * TASK_FORCES_PER_SEAT;
constexpr size_t kFeelingsBlock =
    sizeof(int32_t) * (NUM_SEATS + 2 * NUM_SEATS * NUM_SEATS);
constexpr size_t kContinentBlock = sizeof(AI_CONTINENT) * MAX_CONTINENTS;

// The bits of the war states that name seats.
constexpr int32_t kSeatBits = (1 << NUM_SEATS) - 1;

// The war states and the two feeling tables, in file order.
struct IntTable {
  int32_t* table;
  size_t count;
};
std::array<IntTable, 3> FeelingTables() {
  return {{{atWarWith, NUM_SEATS},
           {&feelingsTowards[0][0], NUM_SEATS * NUM_SEATS},
           {&stableFeelings[0][0], NUM_SEATS * NUM_SEATS}}};
}

// Members whose unit is gone, renumbered or changed hands are not written.
void RemoveDeadMembers() {
  for (auto& row : taskForce) {
    for (TASK_FORCE& tf : row) RemoveDeadTaskForceMembers(&tf);
  }
}

// A member's identifier as the unit holds it: the slot is 16 bits wide and signed, unit
// identifiers are unsigned.
uint16_t MemberId(const TASK_FORCE& tf, int m) {
  return static_cast<uint16_t>(PACKED_GET(tf.armyID, m));
}

// Each task force of seat p gets back the units its slots name; a unit's assignment is the
// task force's slot + 1. A unit of another seat, or one an earlier slot of this load already
// claimed, is no member. Cargo in transit is the exception: it stays listed in its own task force
// and is listed again in the transport force, whose slot holds the assignment it had before
// (a non-zero transit entry); that transport force is the one it names, wherever it stands in
// the row.
void RebuildMembers(int p) {
  // Per unit record: which of the two listings of cargo in transit are already taken.
  constexpr uint8_t kOwnListing = 1, kTransportListing = 2;
  std::array<uint8_t, ARMY_POOL_SIZE> taken{};
  for (int i = 0; i < TASK_FORCES_PER_SEAT; ++i) {
    TASK_FORCE& tf = taskForce[p][i];
    for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
      const ArmyRef r = ArmyOfId(MemberId(tf, m));
      tagArmy* a = ResolveArmy(r);
      PACKED_SET(tf.army, m, NO_ARMY_REF);
      if (a == nullptr || a->owner != p) continue;
      uint8_t& listings = taken[static_cast<size_t>(a - armies)];
      const uint8_t listing =
          (a->flags & ARMY_FLAG_IN_TRANSIT) != 0 && PACKED_GET(tf.transit, m) != 0
              ? kTransportListing
              : kOwnListing;
      if ((listings & listing) != 0) continue;
      // A unit not in transit is listed once, whichever listing that is.
      if ((a->flags & ARMY_FLAG_IN_TRANSIT) == 0 && listings != 0) continue;
      listings = static_cast<uint8_t>(listings | listing);
      PACKED_SET(tf.army, m, r);
      if (listing == kTransportListing || a->aiAssignment == 0) {
        a->aiAssignment = static_cast<int16_t>(i + 1);
      }
    }
  }
}

// A used record (a goal) is checked against the row it is read into: its owner is that seat, and
// it wants 1 to 16 members. Free records are checked only where a value would be taken up later.
bool TaskForceIsValid(const TASK_FORCE& tf, int p) {
  if (tf.goal < 0 || tf.goal >= kTotalTaskForceGoals) return false;
  if (!IsTerritoryNumberOrNone(tf.dst.value)) return false;
  // A transit value is a task-force slot + 1 that becomes a unit's assignment again.
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    const int32_t transit = PACKED_GET(tf.transit, m);
    if (transit < 0 || transit > TASK_FORCES_PER_SEAT) return false;
  }
  if (tf.goal == 0) return true;
  const int32_t wanted = PACKED_GET(tf.data, 0);
  return tf.reason >= 0 && tf.reason < kTaskForceReasons && tf.owner == p &&
         (tf.enemy == -1 || IsSeatNumber(tf.enemy)) && wanted >= 1 &&
         wanted <= TASK_FORCE_MEMBERS;
}

// A local load: the saved local human keeps this machine and is its master; outside a started
// network game the other human seats become computer players (in the editor, local humans). A
// local seat that had left the game (removed, no controller) stays out of it.
void SettleSeats() {
  if (!IsSeatNumber(localHumanPlayer)) return;
  if (player[localHumanPlayer].controller != CONTROLLER_EMPTY) {
    player[localHumanPlayer].controller = CONTROLLER_LOCAL_HUMAN;
  }
  human = &player[localHumanPlayer];
  gameMaster = localHumanPlayer;
  if (netGameStarted != 0) return;
  for (int p = 0; p < NUM_SEATS; ++p) {
    if (p == localHumanPlayer || !IsHumanController(player[p].controller)) continue;
    if (worldGen != 0) {
      player[p].controller = CONTROLLER_LOCAL_HUMAN;
    } else {
      player[p].controller = CONTROLLER_FIRST_COMPUTER;
      InitAIData(p);
    }
    inBook[p] = 0;
  }
}

}  // namespace

// A territory reference holds the territory's number already, so both directions only make sure
// that a destination names a territory of this planet (else none).
void ReplaceTFTerritoriesWithNumbers() {
  for (auto& row : taskForce) {
    for (TASK_FORCE& tf : row) {
      if (tf.dst.value > static_cast<uint32_t>(LastTerritoryNumber())) tf.dst = NO_TER_REF;
    }
  }
}

void ReplaceTFNumbersWithTerritories() { ReplaceTFTerritoriesWithNumbers(); }

namespace {

// The continent table as a load rebuilds it: its facts about the planet, with the analysis'
// per-turn counts, presences and strengths left as they start. Those are the game master's own
// bookkeeping, so a master's file and a slave's hold the same bytes, and a file read back
// writes again unchanged. The rebuild runs on the tables in place; the live continent table and
// the territories' continent sets are put back before this returns.
std::vector<AI_CONTINENT> ContinentTableForFile() {
  const std::vector<AI_CONTINENT> live(std::begin(continent), std::end(continent));
  std::vector<std::array<int32_t, 2>> liveSets;
  liveSets.reserve(NUM_TERRITORY_RECORDS);
  for (const tagTer& t : territory) {
    liveSets.push_back({t.adjacentContinents, t.adjacentLandContinents});
  }
  InitContinents();
  std::vector<AI_CONTINENT> table(std::begin(continent), std::end(continent));
  std::copy(live.begin(), live.end(), std::begin(continent));
  for (size_t i = 0; i < liveSets.size(); ++i) {
    territory[i].adjacentContinents = liveSets[i][0];
    territory[i].adjacentLandContinents = liveSets[i][1];
  }
  return table;
}

}  // namespace

int WriteAI(plat::HANDLE hSaveFile) {
  RemoveDeadMembers();
  ReplaceTFTerritoriesWithNumbers();
  save::SectionWriter out;
  for (const auto& row : taskForce) {
    for (const TASK_FORCE& tf : row) out.Record(kTaskForceFields, &tf, sizeof tf);
  }
  for (const auto& [table, count] : FeelingTables()) {
    for (size_t i = 0; i < count; ++i) out.I32(table[i]);
  }
  for (const AI_CONTINENT& c : ContinentTableForFile()) out.Record(kContinentFields, &c, sizeof c);
  const bool ok = out.Flush(hSaveFile);
  ReplaceTFNumbersWithTerritories();
  return ok ? 1 : 0;
}

int ReadAI(plat::HANDLE hSaveFile, int resetNet) {
  std::memset(taskForce, 0, sizeof taskForce);
  ForgetStrangeCargo();
  std::vector<uint8_t> bytes;
  if (dvKestraneFileVersion <= PRERELEASE_U) {
    if (!ReadBlock(hSaveFile, bytes, kOldTaskForceBlock)) return 0;
  } else {
    if (!ReadBlock(hSaveFile, bytes, kTaskForceBlock)) return 0;
    const uint8_t* in = bytes.data();
    for (int p = 0; p < NUM_SEATS; ++p) {
      for (TASK_FORCE& tf : taskForce[p]) {
        save::DecodeFields(kTaskForceFields, in, &tf);
        in += sizeof(TASK_FORCE);
        if (!TaskForceIsValid(tf, p)) return 0;
      }
    }
  }
  if (!ReadBlock(hSaveFile, bytes, kFeelingsBlock + kContinentBlock)) return 0;
  const uint8_t* in = bytes.data();
  const std::array<IntTable, 3> tables = FeelingTables();
  for (size_t k = 0; k < tables.size(); ++k) {
    const auto& [table, count] = tables[k];
    for (size_t i = 0; i < count; ++i, in += 4) {
      const int32_t value = static_cast<int32_t>(save::LoadLE(in, 4));
      // The war states name seats only; a feeling feeds sums and products that hold only for
      // the feelings' own range.
      const bool sound = k == 0 ? (value & ~kSeatBits) == 0
                                : value >= FEELING_MIN && value <= FEELING_MAX;
      if (!sound) return 0;
      table[i] = value;
    }
  }
  for (AI_CONTINENT& c : continent) {
    save::DecodeFields(kContinentFields, in, &c);
    in += sizeof(AI_CONTINENT);
  }
  // Units come back from the file unassigned; the task forces claim them again.
  for (tagArmy& a : armies) a.aiAssignment = 0;
  for (int p = 0; p < NUM_SEATS; ++p) RebuildMembers(p);
  InitContinents();
  if (resetNet != 0) SettleSeats();
  for (int32_t& flag : inBook) flag = 0;
  ReplaceTFNumbersWithTerritories();
  return 1;
}

// --- section 14: random events ----------------------------------------------------------------------

int WriteRandomEvent(plat::HANDLE hSaveFile) {
  save::SectionWriter out;
  for (const RND_EVENT& ev : randomEvent) out.Record(kRandomEventFields, &ev, sizeof ev);
  return out.Flush(hSaveFile) ? 1 : 0;
}

int ReadRandomEvent(plat::HANDLE hSaveFile) {
  // Older families kept no random events: the table stays as the reset left it.
  if (dvKestraneFileVersion < PRERELEASE_V) return 1;
  std::vector<uint8_t> bytes;
  if (!ReadBlock(hSaveFile, bytes, sizeof randomEvent)) return 0;
  for (int i = 0; i < RANDOM_EVENT_SLOTS; ++i) {
    RND_EVENT ev{};
    save::DecodeFields(kRandomEventFields, bytes.data() + sizeof(RND_EVENT) * i, &ev);
    if (ev.type < 0 || ev.type >= kRandomEventTypes || !IsTerritoryNumberOrNone(ev.t.value)) {
      return 0;
    }
    randomEvent[i] = ev;
  }
  return 1;
}

// --- section 15: score ------------------------------------------------------------------------------

namespace {
constexpr int32_t kFirstVersionWithScore = 17;
}

int WriteScore(plat::HANDLE hSaveFile) {
  save::SectionWriter out;
  for (const SCORE_STRUCT& s : ScoreArray) out.Record(kScoreFields, &s, sizeof s);
  return out.Flush(hSaveFile) ? 1 : 0;
}

int ReadScore(plat::HANDLE hSaveFile) {
  std::memset(ScoreArray, 0, sizeof ScoreArray);
  if (iFileVersionNumber < kFirstVersionWithScore) return 1;
  std::vector<uint8_t> bytes;
  if (!ReadBlock(hSaveFile, bytes, sizeof ScoreArray)) return 0;
  for (int p = 0; p < NUM_SEATS; ++p) {
    save::DecodeFields(kScoreFields, bytes.data() + sizeof(SCORE_STRUCT) * p, &ScoreArray[p]);
  }
  return 1;
}
