#include "engine/economy/buildings.h"

#include <cstring>

#include "commands/command_layer.h"
#include "engine/economy/labour.h"
#include "engine/economy/materials.h"
#include "engine/game/assertion.h"
#include "engine/game/campaign.h"
#include "engine/game/debug_aids.h"
#include "engine/game/random.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/roads.h"
#include "screens/event_log.h"
#include "platform/state_reset.h"

tagBuilding* freeBuildings = nullptr;
tagBuilding* usedBuildings = nullptr;

namespace {

constexpr int kShrineTreasureFlag = TER_FLAG_TREASURE;  // a shrine keeps its territory's secret
constexpr int kMoraleLossForShrine = 20;

// The five building sites of a sea platform anchored at p, as offsets from p, with their marks.
struct PlatformSite {
  int offset;
  int mark;
};
constexpr PlatformSite kPlatformSites[5] = {
    {-12, 0x1100}, {2, 0x2100}, {-22, 0x3100}, {-8, 0x4100}, {-10, 0x5100},
};
constexpr int kPlatformCornerOffset = -24;
constexpr int kPlatformCornerMark = 0x6000;
constexpr int kHousingSiteOffset = -10;  // the centre site takes the platform's housing

// A sea shrine goes into a corner of the grid.
constexpr int kSeaShrineCorners[4] = {0, 5, 30, 35};

bool IsTileIndex(int where) { return where >= 0 && where < SETTLEMENT_TILES; }

// p when it is one of the seat records, else null.
PLAYER* CheckedSeat(PLAYER* p) {
  for (PLAYER& seat : player) {
    if (&seat == p) return p;
  }
  return nullptr;
}

int ClassOf(int type) { return IsBuildingType(type) ? buildingStats[type].buildingClass : 0; }

int GroundOf(const tagTer* t, int index) {
  return static_cast<uint16_t>(t->settlement[index].groundType);
}

void SetGround(tagTer* t, int index, int value) {
  S_TILE tile = t->settlement[index];
  tile.groundType = static_cast<int16_t>(value);
  t->settlement[index] = tile;
}

// Keeps the ground kind of tile index and puts mark in the high byte.
void SetMark(tagTer* t, int index, int mark) {
  if (!IsTileIndex(index)) return;
  SetGround(t, index, (GroundOf(t, index) & 0xFF) | mark);
}

void SetAnchor(tagTer* t, int index, BuildingRef ref) {
  S_TILE tile = t->settlement[index];
  tile.building = ref;
  t->settlement[index] = tile;
}

void ClearRoadBits(tagTer* t, int index, int bits) {
  if (!IsTileIndex(index)) return;
  S_TILE tile = t->settlement[index];
  tile.roads = static_cast<int8_t>(tile.roads & ~bits);
  t->settlement[index] = tile;
}

bool IsFreePlatformSite(int ground) { return (ground & TILE_PLATFORM_MASK) == TILE_PLATFORM_FREE; }
bool IsUsedPlatformSite(int ground) { return (ground & TILE_PLATFORM_MASK) == TILE_PLATFORM_USED; }

// Whether tile index lies in the square of t's sea platform.
// The same for the platform anchored at p (-1 for none).
bool UnderPlatformAt(int p, int index) {
  if (p < 0) return false;
  const int size = BuildingSize(SEA_PLATFORM);
  const int px = p % SETTLEMENT_SIDE;
  const int py = p / SETTLEMENT_SIDE;
  const int x = index % SETTLEMENT_SIDE;
  const int y = index / SETTLEMENT_SIDE;
  return x >= px && x < px + size && y > py - size && y <= py;
}

bool UnderPlatform(const tagTer* t, int index) {
  return UnderPlatformAt(FindBuilding(t, CLASS_SEA_PLATFORM, 0), index);
}

// Every tile a building of that size anchored at where covers, in the order the site test walks
// them: from the anchor row upwards, each row left to right. Tiles off the grid give -1.
template <typename Visit>
bool ForEachCoveredTile(int where, int size, Visit visit) {
  const int x = where % SETTLEMENT_SIDE;
  const int y = where / SETTLEMENT_SIDE;
  for (int row = y; row > y - size; --row) {
    for (int col = x; col < x + size; ++col) {
      const bool inside = row >= 0 && col < SETTLEMENT_SIDE;
      if (!visit(inside ? row * SETTLEMENT_SIDE + col : -1)) return false;
    }
  }
  return true;
}

bool InUsedList(const tagBuilding* b) {
  const tagBuilding* cur = usedBuildings;
  for (int steps = 0; cur != nullptr && steps < BUILDING_POOL_SIZE; ++steps) {
    if (cur == b) return true;
    cur = ResolveBuilding(cur->nextBuilding);
  }
  return false;
}

void PushFront(tagBuilding*& head, tagBuilding* b) {
  b->prevBuilding = NO_BUILDING_REF;
  b->nextBuilding = BuildingRefOf(head);
  if (head != nullptr) head->prevBuilding = BuildingRefOf(b);
  head = b;
}

void Unlink(tagBuilding*& head, tagBuilding* b) {
  tagBuilding* prev = ResolveBuilding(b->prevBuilding);
  tagBuilding* next = ResolveBuilding(b->nextBuilding);
  if (prev != nullptr) {
    prev->nextBuilding = b->nextBuilding;
  } else {
    head = next;
  }
  if (next != nullptr) next->prevBuilding = b->prevBuilding;
  b->nextBuilding = NO_BUILDING_REF;
  b->prevBuilding = NO_BUILDING_REF;
}

// Price of a City Center when n others stand: n of everything, or half the credits for the first.
void PriceCity(int n, COST* cost) {
  int32_t materials[TOTAL_MATERIALS];
  std::memcpy(materials, cost->materials, sizeof materials);
  if (n > 0) {
    for (int32_t& m : materials) m *= n;
  } else {
    materials[CREDITS] /= 2;
  }
  std::memcpy(cost->materials, materials, sizeof materials);
}

// Whether tile index already belongs to a building: an anchor, a mark in the high byte, or the
// open square of the sea platform.
bool TileTaken(const tagTer* t, int index) {
  return BuildingAt(t, index) != nullptr || (GroundOf(t, index) & 0xFF00) != 0 ||
         UnderPlatform(t, index);
}

// The sea shrine's corner is the one a single draw names, whatever its ground. Only a corner that
// a building already holds passes the choice on to the next corner in order, so the shrine never
// lands on top of another building.
int SeaShrineCorner(const tagTer* t) {
  const int first = MyRandom(4, "SeaShrineCorner");
  for (int i = 0; i < 4; ++i) {
    const int corner = kSeaShrineCorners[(first + i) % 4];
    if (!TileTaken(t, corner)) return corner;
  }
  return -1;
}

}  // namespace

// --- pool -----------------------------------------------------------------------------------

void InitBuildingArray() {
  std::memset(building, 0, sizeof building);
  freeBuildings = nullptr;
  usedBuildings = nullptr;
  // Pushing from the back leaves the free list in index order.
  for (int i = BUILDING_POOL_SIZE - 1; i >= 0; --i) PushFront(freeBuildings, &building[i]);
}

void FixupBuildingArray() {
  freeBuildings = nullptr;
  usedBuildings = nullptr;
  for (tagBuilding& b : building)
    PushFront(b.type != NO_BUILDING ? usedBuildings : freeBuildings, &b);
}

tagBuilding* AllocBuilding() {
  tagBuilding* b = freeBuildings;
  // The last free record is never handed out.
  if (b == nullptr || ResolveBuilding(b->nextBuilding) == nullptr) return nullptr;
  Unlink(freeBuildings, b);
  PushFront(usedBuildings, b);
  return b;
}

void FreeBuilding(tagBuilding* b) {
  KASSERT(b != nullptr && InUsedList(b));
  Unlink(usedBuildings, b);
  std::memset(b, 0, sizeof *b);
  PushFront(freeBuildings, b);
}

// --- prices and upgrades --------------------------------------------------------------------

void GetBuildingCost(const PLAYER* p, int type, int terrain, COST* cost) {
  if (cost == nullptr) return;
  std::memset(cost, 0, sizeof *cost);
  if (!IsBuildingType(type)) return;
  cost->labor = buildingStats[type].laborToBuild;
  std::memcpy(cost->materials, buildingCostToBuild[type], sizeof cost->materials);
  cost->tech = buildingStats[type].techPre;
  if (type == GOVERNMENT) PriceCity(p != nullptr ? NumCities(p->pNum) : 0, cost);
}

void GetCityCost(const tagBuilding* b, COST* cost) {
  if (cost == nullptr) return;
  std::memset(cost, 0, sizeof *cost);
  if (b == nullptr || !IsBuildingType(b->type)) return;
  cost->labor = buildingStats[b->type].laborToBuild;
  std::memcpy(cost->materials, buildingCostToBuild[b->type], sizeof cost->materials);
  cost->tech = buildingStats[b->type].techPre;
  PriceCity(b->cityNum, cost);
}

int NumCities(int pNum) {
  if (!IsSeat(pNum)) return 0;
  int n = 0;
  for (const tagBuilding& b : building) {
    if (b.type != GOVERNMENT) continue;
    const tagTer* t = ResolveTerritory(TerRefFromNumber(b.tNum));
    if (t != nullptr && t->owner == pNum) ++n;
  }
  return n;
}

int CanUpgradeBuilding(const tagBuilding* b) {
  if (b == nullptr || !IsBuildingType(b->type)) return 0;
  const tagTer* t = ResolveTerritory(TerRefFromNumber(b->tNum));
  if (t == nullptr || !IsSeat(t->owner)) return 0;
  const int type = b->type;
  if (type >= SEA_SHRINE) return 0;
  const int cls = buildingStats[type].buildingClass;
  if (cls == CLASS_FORT || cls == CLASS_SHRINE) return 0;
  if (type == HOUSING3 || type == FACTORY3 || type == SEA_TVG_BLDG) return 0;
  if (buildingStats[type + 1].buildingClass != cls) return 0;
  const int tech = buildingStats[type + 1].techPre;
  if (tech == NO_TECH) return 1;
  return (technology[tech].whoKnows >> t->owner) & 1;
}

int UpgradeCost(const tagBuilding* b) {
  if (CanUpgradeBuilding(b) == 0) return -1;
  return 3 * (buildingStats[b->type + 1].laborToBuild - buildingStats[b->type].laborToBuild);
}

// --- queries --------------------------------------------------------------------------------

int CountBuildings(const tagTer* t, int buildingClass) {
  int n = 0;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const tagBuilding* b = BuildingAt(t, i);
    if (b != nullptr && b->buildingClass == buildingClass) ++n;
  }
  return n;
}

int CountBuildingType(const tagTer* t, int type) {
  int n = 0;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const tagBuilding* b = BuildingAt(t, i);
    if (b != nullptr && b->type == type) ++n;
  }
  return n;
}

int BonusCovered(const tagTer* t, int type, int where) {
  if (!IsTerritoryRecord(t) || !IsTileIndex(where)) return 0;
  bool bonus = false;
  ForEachCoveredTile(where, BuildingSize(type), [&](int index) {
    if (index >= 0 && t->settlement[index].bonus != 0) bonus = true;
    return !bonus;
  });
  return bonus ? 1 : 0;
}

int CanBuildOnPlatform(int type) {
  switch (type) {
    case RESEARCH2:
    case RESEARCH3:
    case PORTBLDG1:
    case PORTBLDG2:
    case DEPOTBLDG:
    case FORTBLDG4:
    case MISSILEBLDG1:
    case MISSILEBLDG2:
      return 1;
    default:
      return type >= SEA_HOUSING && type <= SEA_WCS_BLDG ? 1 : 0;
  }
}

int CanBuildOnlyOnSea(int type) {
  return (type >= SEA_PLATFORM && type <= SEA_WCS_BLDG) || type == SEA_SHRINE ? 1 : 0;
}

int BuildingSize(int type) { return IsBuildingType(type) ? buildingStats[type].size : 0; }

// --- placement and construction -------------------------------------------------------------

namespace {

// What IsLegalBuildSite answers from the territory and type alone, whatever the tile: SITE_LEGAL
// when the tiles decide.
int TerritorySiteAnswer(const tagTer* t, int type) {
  if (!IsTerritoryRecord(t) || !IsBuildingType(type)) return SITE_OFF_GRID;
  const int cls = ClassOf(type);
  if (CanBuildOnlyOnSea(type) && !IsSeaTerritory(*t)) return SITE_SEA_ONLY;
  if (cls == CLASS_CITY_CENTER && CountBuildings(t, CLASS_CITY_CENTER) > 0) return SITE_SECOND_CITY;
  if (type == SEA_PLATFORM && CountBuildings(t, CLASS_SEA_PLATFORM) > 0) {
    return SITE_SECOND_PLATFORM;
  }
  if (cls == CLASS_SHRINE && CountBuildings(t, CLASS_SHRINE) > 0) return SITE_SECOND_SHRINE;
  if (cls == CLASS_PORT && !TerritoryTouchesTerrain(t, TERRAIN_SEA)) return SITE_NO_SEA_NEIGHBOUR;
  return SITE_LEGAL;
}

// The rest of IsLegalBuildSite, once the territory and type allow the building.
// The platform's anchor in t as asked once for a run of site tests (-1 for none), or kUnasked.
constexpr int kUnasked = -2;

int TileSiteAnswer(const tagTer* t, int type, int where, int* platform) {
  if (!IsTileIndex(where)) return SITE_OFF_GRID;  // the anchor itself lies outside the grid

  int result = SITE_LEGAL;
  ForEachCoveredTile(where, BuildingSize(type), [&](int index) {
    if (index < 0) {
      result = SITE_OFF_GRID;
      return false;
    }
    const int ground = GroundOf(t, index);
    if (IsFreePlatformSite(ground)) {
      // A platform site decides at once: the rest of the square is the platform's.
      result = CanBuildOnPlatform(type) ? SITE_LEGAL : SITE_NOT_FOR_PLATFORM;
      return false;
    }
    if (BuildingAt(t, index) != nullptr || (ground & 0xFF00) != 0) {
      result = SITE_OCCUPIED;
      return false;
    }
    const int kind = ground & 0xFF;
    if (kind == GROUND_WATER && type != SEA_PLATFORM && type != SEA_SHRINE) {
      result = SITE_WATER;
      return false;
    }
    if (kind == GROUND_UNBUILDABLE) {
      result = SITE_WORTHLESS;
      return false;
    }
    // The platform's unmarked tiles are taken as well, so nothing else lands on the platform
    // (tested last, so that open water keeps its own answer).
    if (*platform == kUnasked) *platform = FindBuilding(t, CLASS_SEA_PLATFORM, 0);
    if (UnderPlatformAt(*platform, index)) {
      result = SITE_OCCUPIED;
      return false;
    }
    return true;
  });
  return result;
}

}  // namespace

int IsLegalBuildSite(const tagTer* t, int type, int where) {
  const int answer = TerritorySiteAnswer(t, type);
  int platform = kUnasked;
  return answer != SITE_LEGAL ? answer : TileSiteAnswer(t, type, where, &platform);
}

bool BuildSiteAnswers(const tagTer* t, int type, int answers[SETTLEMENT_TILES]) {
  const int answer = TerritorySiteAnswer(t, type);
  bool any = false;
  int platform = kUnasked;  // the tests only read t
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    answers[where] = answer != SITE_LEGAL ? answer : TileSiteAnswer(t, type, where, &platform);
    any = any || answers[where] == SITE_LEGAL;
  }
  return any;
}

int FindConstructionSite(const tagTer* t, int type) {
  if (!IsTerritoryRecord(t) || !IsBuildingType(type)) return -1;
  if (IsAirBuildingExcluded(type)) return -1;
  if (!IsSeaTerritory(*t)) {
    if (CanBuildOnlyOnSea(type)) return -1;
  } else if (type == SEA_SHRINE) {
    if (CountBuildings(t, CLASS_SHRINE) > 0) return -1;
    return SeaShrineCorner(t);
  } else if (CountBuildings(t, CLASS_SEA_PLATFORM) > 0) {
    if (!CanBuildOnPlatform(type)) return -1;
  } else if (type != SEA_PLATFORM) {
    return -1;
  }
  const int cls = ClassOf(type);
  if (cls == CLASS_PORT && !TerritoryTouchesTerrain(t, TERRAIN_SEA)) return -1;
  if (cls == CLASS_CITY_CENTER && CountBuildings(t, CLASS_CITY_CENTER) > 0) return -1;

  // The territory's own answer holds for every tile.
  if (TerritorySiteAnswer(t, type) != SITE_LEGAL) return -1;
  int withBonus = -1;
  int platform = kUnasked;  // the tests only read t
  for (const int8_t where : centerMost) {
    if (TileSiteAnswer(t, type, where, &platform) != SITE_LEGAL) continue;
    if (!BonusCovered(t, type, where)) return where;
    withBonus = where;  // only if nothing better turns up: building over a bonus wastes it
  }
  return withBonus;
}

tagTer* FindConstructionTerritory(int pNum, int type) {
  if (!IsSeat(pNum)) return nullptr;
  const int count = LastTerritoryNumber();
  for (int n = 1; n <= count; ++n) {
    tagTer* t = &territory[n];
    if (t->owner == pNum && t->population > 0 && FindConstructionSite(t, type) != -1) return t;
  }
  return nullptr;
}

int MakeRoomForBldg(tagTer* t, int type) {
  if (!IsTerritoryRecord(t) || !IsBuildingType(type)) return 0;
  if (FindConstructionSite(t, type) != -1) return 1;
  const int size = BuildingSize(type);
  const int cls = ClassOf(type);
  int victim = -1;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const tagBuilding* b = BuildingAt(t, i);
    if (b == nullptr || BuildingSize(b->type) != size || b->type == type) continue;
    const int other = b->buildingClass;
    if (other == CLASS_HOUSING || other == CLASS_SHRINE || other == CLASS_CITY_CENTER) continue;
    // A building of the same class is the one the new one replaces best.
    if (victim < 0 || other == cls) victim = i;
  }
  if (victim < 0) return 0;
  SendDemolishBuilding(t, victim, 0);
  return 1;
}

void InitBuilding(tagTer* t, tagBuilding* b, int type, int where, int labor) {
  if (!IsTerritoryRecord(t) || b == nullptr || !IsBuildingType(type)) return;
  const BUILD_STATS& stats = buildingStats[type];
  b->type = static_cast<int8_t>(type);
  b->buildingClass = stats.buildingClass;
  b->flags = BLDG_FLAG_ON;
  b->position = static_cast<int8_t>(where);
  b->tNum = t->tNum;
  b->upgradeLabor = 0;
  if (worldGen) {
    b->laborToComplete = 0;
    if (stats.buildingClass == CLASS_SHRINE) t->flags |= kShrineTreasureFlag;
  } else {
    b->laborToComplete = static_cast<int16_t>(labor);
  }
  PLAYER* owner = OwnerOf(t);
  // The count includes the new record, which already has its type and territory.
  b->cityNum =
      static_cast<int16_t>(type == GOVERNMENT && owner != nullptr ? NumCities(t->owner) - 1 : 0);
  b->port = 0;
  b->temp = 0;
  b->laborTowardsUpgrade = 0;
  std::memset(b->laborEachTask, 0, sizeof b->laborEachTask);
  std::memset(b->availableTasks, 0, sizeof b->availableTasks);
  std::memset(b->taskQueue, 0, sizeof b->taskQueue);
  std::memset(b->taskLaborToComplete, 0, sizeof b->taskLaborToComplete);
  std::memset(b->materials, 0, sizeof b->materials);
  std::memset(b->queueMaterials, 0, sizeof b->queueMaterials);
  int race = 0;
  switch (type) {
    case HOUSING:
    case HOUSING2:
    case HOUSING3:
    case SEA_HOUSING:
    case GOVERNMENT:
    case CULTURE3:
      if (owner != nullptr) {
        race = owner->race;
      } else if (IsSeat(localHumanPlayer)) {
        race = player[localHumanPlayer].race;  // the scenario editor shows the editor's style
      }
      break;
    default:
      break;
  }
  b->whoBuilt = static_cast<int8_t>(race);
  if (owner != nullptr) GetBuildingTasks(owner, b);
}

void MarkBuildingLocation(tagTer* t, tagBuilding* b, int where, int size) {
  if (!IsTerritoryRecord(t) || !IsTileIndex(where)) return;
  SetAnchor(t, where, BuildingRefOf(b));
  if (size == 5) {
    for (const PlatformSite& site : kPlatformSites) SetMark(t, where + site.offset, site.mark);
    SetMark(t, where + kPlatformCornerOffset, kPlatformCornerMark);
  } else if (size == 2) {
    SetMark(t, where, 0x1000);
    SetMark(t, where + 1, 0x2000);
    SetMark(t, where - SETTLEMENT_SIDE, 0x3000);
    SetMark(t, where - SETTLEMENT_SIDE + 1, 0x4000);
    // No road runs through the building.
    ClearRoadBits(t, where + 1, 0xFF);
    ClearRoadBits(t, where - SETTLEMENT_SIDE + 1, 4);
    ClearRoadBits(t, where, 2);
  } else if (IsFreePlatformSite(GroundOf(t, where))) {
    SetMark(t, where, 0x3000 | TILE_PLATFORM_USED);
  } else {
    SetMark(t, where, 0x3000);
  }
}

void RemoveBuildingMark(tagTer* t, int x, int y, int size) {
  if (!IsTerritoryRecord(t)) return;
  for (int row = y; row > y - size; --row) {
    for (int col = x; col < x + size; ++col) {
      if (row < 0 || row >= SETTLEMENT_SIDE || col < 0 || col >= SETTLEMENT_SIDE) continue;
      const int index = row * SETTLEMENT_SIDE + col;
      SetGround(t, index, GroundOf(t, index) & 0xFF);
    }
  }
  if (x >= 0 && x < SETTLEMENT_SIDE && y >= 0 && y < SETTLEMENT_SIDE) {
    SetAnchor(t, y * SETTLEMENT_SIDE + x, NO_BUILDING_REF);
  }
}

int FindLegalShipSite(const tagTer* t) {
  if (!IsTerritoryRecord(t)) return 0;
  const int owner = IsSeat(t->owner) ? t->owner : -1;
  int kept = 0;
  int keptScore = 0;
  for (int n = 1; n <= MAX_TERRITORY_NUMBER; ++n) {
    if (!IsConnected(*t, n)) continue;
    const tagTer& sea = territory[n];
    if (!IsSeaTerritory(sea) || !IsRealTerritory(sea)) continue;
    const bool ours = owner >= 0 && sea.owner == owner;
    const bool room = RoomForUnit(&territory[n], SHIP_TRANSPORT) != 0;
    if (ours && room) return n;
    const int score =
        (kept == 0 ? 1 : 0) | (IsNoOwner(sea.owner) ? 2 : 0) | (ours ? 4 : 0) | (room ? 8 : 0);
    if (score > keptScore) {
      kept = n;
      keptScore = score;
    }
  }
  return kept;
}

tagBuilding* _StartConstruction(tagTer* t, int type, int where, int16_t gid) {
  if (!IsTerritoryRecord(t)) return nullptr;
  PLAYER* p = OwnerOf(t);
  if (p == nullptr) return nullptr;  // nobody to pay for it
  if (IsLegalBuildSite(t, type, where) != SITE_LEGAL) return nullptr;
  tagBuilding* b = AllocBuilding();
  if (b == nullptr) {
    DebugMessage("No Free Buildings!");
    return nullptr;
  }
  COST cost;
  GetBuildingCost(p, type, t->baseTerrain, &cost);
  InitBuilding(t, b, type, where, cost.labor);
  // The record's materials sit in a packed record: the payment fills a copy.
  int32_t paid[TOTAL_MATERIALS];
  std::memcpy(paid, b->materials, sizeof paid);
  const int refused = PayForItem(p, t, &cost, paid);
  if (refused != 0) {
    FreeBuilding(b);
    // Telling the player why is the only local act here.
    if (t->owner == localHumanPlayer) ShowWhyCantBuild(buildingStats[type].name, refused, &cost);
    return nullptr;
  }
  std::memcpy(b->materials, paid, sizeof paid);
  b->globalID = static_cast<uint16_t>(gid);
  b->flags = static_cast<int16_t>(b->flags | BLDG_FLAG_PAID);
  LogEvent(t->owner, E_BUILD_START, reinterpret_cast<intptr_t>(buildingStats[type].name),
           reinterpret_cast<intptr_t>(t));
  MarkBuildingLocation(t, b, where, BuildingSize(type));
  // Computer players place their workers themselves.
  if (p->controller < CONTROLLER_FIRST_COMPUTER) _AutoAssignLabor(t, -1, b, 0, 0);
  ConnectBuildings(t);
  if (ClassOf(type) == CLASS_PORT) {
    t->port = static_cast<int16_t>(FindLegalShipSite(t));
    // The site test made sure that a sea neighbour exists.
    KASSERT(t->port != 0);
  }
  return b;
}

tagBuilding* AutoStartConstruction(tagTer* t, int type) {
  const int where = FindConstructionSite(t, type);
  if (where == -1) return nullptr;
  return SendStartConstruction(t, type, where);
}

tagBuilding* CreateBuilding(tagTer* t, int type, int16_t gid, int16_t where) {
  if (!IsTerritoryRecord(t) || !IsBuildingType(type)) return nullptr;
  int site = where;
  if (where == -1) {
    site = FindConstructionSite(t, type);
    if (site == -1) return nullptr;
  } else if (IsLegalBuildSite(t, type, site) != SITE_LEGAL) {
    // A site named by the command must be free, or the building there would be lost.
    return nullptr;
  }
  tagBuilding* b = AllocBuilding();
  if (b == nullptr) return nullptr;
  InitBuilding(t, b, type, site, 0);
  b->globalID = static_cast<uint16_t>(gid);
  b->flags = static_cast<int16_t>(b->flags | BLDG_FLAG_PAID);
  MarkBuildingLocation(t, b, site, BuildingSize(type));
  _AutoAssignLabor(t, -1, b, 0, 0);
  ConnectBuildings(t);
  if (type == SEA_PLATFORM && (worldGen || localHumanPlayer == gameMaster)) {
    // A platform brings its housing; only one machine sends the command.
    SendCreateBldg(t, SEA_HOUSING, static_cast<int16_t>(site + kHousingSiteOffset));
  }
  return b;
}

// --- demolition -----------------------------------------------------------------------------

int _DeleteBuilding(tagTer* t, int num) {
  tagBuilding* b = BuildingAt(t, num);
  if (b == nullptr) return 0;
  bool restored = false;
  const int platform = FindBuilding(t, CLASS_SEA_PLATFORM, 0);
  if (platform >= 0 && b->type != SEA_PLATFORM && IsUsedPlatformSite(GroundOf(t, num))) {
    // The platform site becomes free again, with its own site number.
    for (const PlatformSite& site : kPlatformSites) {
      if (num - platform != site.offset) continue;
      SetMark(t, num, site.mark);
      SetAnchor(t, num, NO_BUILDING_REF);
      restored = true;
    }
  }
  if (!restored) {
    RemoveBuildingMark(t, num % SETTLEMENT_SIDE, num / SETTLEMENT_SIDE, BuildingSize(b->type));
  }
  FreeBuilding(b);
  return 1;
}

void _DemolishBuilding(PLAYER* p, tagTer* t, int where, int upgrade) {
  tagBuilding* b = BuildingAt(t, where);
  if (b == nullptr) return;
  p = CheckedSeat(p);
  if (b->buildingClass == CLASS_SHRINE) {
    t->flags &= ~kShrineTreasureFlag;
    if (!worldGen && !IsTarthSpecialActivated()) FlagShrineDestruction(p, t);
  }
  int32_t basis[TOTAL_MATERIALS];
  if ((b->flags & BLDG_FLAG_PAID) == 0) {
    std::memcpy(basis, b->materials, sizeof basis);  // what it had collected so far
  } else {
    COST cost;
    if (b->type == GOVERNMENT) {
      GetCityCost(b, &cost);
    } else {
      GetBuildingCost(p, b->type, t->baseTerrain, &cost);
    }
    std::memcpy(basis, cost.materials, sizeof basis);
  }
  if (!worldGen) {
    if (p != nullptr) {
      PACKED_SET(p->materials, CREDITS, PACKED_GET(p->materials, CREDITS) + basis[CREDITS] / 2);
    }
    for (int i = 1; i < TOTAL_MATERIALS; ++i) {
      PACKED_SET(t->materials, i, PACKED_GET(t->materials, i) + basis[i] / 2);
    }
  }
  _DeleteBuilding(t, where);
  VerifyLaborUnits(t);
  ConnectBuildings(t);
}

void FlagShrineDestruction(const PLAYER* p, tagTer* t) {
  // Without a demolishing seat there is nobody to charge.
  if (p == nullptr || !IsSeat(p->pNum) || !IsTerritoryRecord(t)) return;
  if (numDemolishedShrine < 0 || numDemolishedShrine >= MAX_DEMOLISHED_SHRINES) return;
  DemolishedShrines[numDemolishedShrine].pNum = p->pNum;
  DemolishedShrines[numDemolishedShrine].t = t;
  ++numDemolishedShrine;
}

void PenalizeShrineDemolisher() {
  const int count =
      numDemolishedShrine < MAX_DEMOLISHED_SHRINES ? numDemolishedShrine : MAX_DEMOLISHED_SHRINES;
  for (int i = 0; i < count; ++i) {
    PlayerDestroyedShrine(DemolishedShrines[i].pNum, DemolishedShrines[i].t);
  }
}

void PlayerDestroyedShrine(int pNum, tagTer* t) {
  if (!IsSeat(pNum) || !IsTerritoryRecord(t)) return;
  LogEvent(pNum, E_WE_KILL_SHRINE, reinterpret_cast<intptr_t>(t));
  const int race = player[pNum].race;
  const char* raceName = race >= 0 && race < NUM_PLAYABLE_RACES ? raceNames[race] : "";
  for (int seat = 0; seat < NUM_SEATS; ++seat) {
    if (seat == pNum) continue;
    LogEventEx(seat, E_OTHER_KILL_SHRINE, reinterpret_cast<intptr_t>(raceName),
               reinterpret_cast<intptr_t>(t), 0, 0, pNum, t->tNum);
  }
  const int count = LastTerritoryNumber();
  for (int n = 1; n <= count; ++n) {
    tagTer& ter = territory[n];
    if (ter.owner != pNum) continue;
    const int morale = ter.morale - kMoraleLossForShrine;
    ter.morale = static_cast<int8_t>(morale > 0 ? morale : 0);
  }
  SCORE_STRUCT score = ScoreArray[pNum];
  if (score.chNumDestroyedShrines < INT8_MAX) ++score.chNumDestroyedShrines;
  ScoreArray[pNum] = score;
}

KESTRANE_STATE_RESET(kResetRecords, [] {
  // Empty, with its free list made, as every new game has it.
  InitBuildingArray();
});
