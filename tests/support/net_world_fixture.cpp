/*
 * Builds the three-seat world in the global state, turns it into saved-game bytes and back, and
 * looks for broken links in the unit and building pools. BuildNetWorld comes first: it reseats the
 * players, so it would undo the controllers that MakeLocalSeat or JoinNetGame set. SavedGameBytes
 * writes a file and returns its bytes for SaveDifference to compare, and SaveAndReload reads that
 * same file back into the globals. PoolFault then runs four read-only checks over whatever state
 * is loaded.
 */
#include "support/net_world_fixture.h"

#include <cstdio>
#include <fstream>
#include <set>

#include "ai/continents.h"
#include "engine/game/global_ids.h"
#include "commands/network_services.h"
#include "engine/economy/buildings.h"
#include "engine/game/random.h"
#include "engine/military/units.h"
#include "engine/save/loading.h"
#include "engine/save/replacing_write.h"
#include "engine/save/saved_game_format.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "platform/files.h"
#include "support/game_state_reset.h"
#include "support/production_fixture.h"
#include "support/unit_checks.h"
#include "support/unit_fixture.h"

namespace {

constexpr uint32_t kStartSeed = 0x5EED1234;
constexpr int kSeats = 3;

// Reads the whole of a file; empty when it cannot be opened.
std::vector<uint8_t> FileBytes(const std::string& path) {
  // Opening at the end makes tellg give the file's size; the read then starts again from 0.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A short read gives an empty result, not a buffer with a zeroed tail that could pass for a
  // file.
  if (!in) bytes.clear();
  return bytes;
}

// The types whose cargo must name them back in UnitFault; for other types a cargo reference need
// only be in range and name a unit in use.
bool CargoCarrier(const tagArmy& a) { return a.type == SHIP_TRANSPORT || a.type == SIEGE_CRUISER; }

// Counts the units in use first, then walks the free list and expects the two to add up to the
// whole pool.
const char* UnitFault() {
  int used = 0;
  for (tagArmy& a : armies) {
    if (a.type == NO_UNIT) continue;
    ++used;
    tagTer* t = ResolveTerritory(a.curTerritory);
    if (t == nullptr || !IsRealTerritory(*t)) return "a unit stands in no real territory";
    // Equal answers mean the unit is in both lists or in neither, so one comparison catches both
    // faults.
    if (IsArmyInList(&a, DefendersOf(t)) == IsArmyInList(&a, InvadersOf(t))) {
      return "a unit is not in exactly one list of its territory";
    }
    for (int slot = 0; slot < 3; ++slot) {
      // The range is tested before the reference is resolved. A value equal to the pool size
      // passes, because 0 is the empty reference.
      const ArmyRef ref = PACKED_GET(a.cargo, slot);
      if (ref.value > static_cast<uint32_t>(ARMY_POOL_SIZE)) return "a cargo reference is out of range";
      const tagArmy* c = ResolveArmy(ref);
      if (c == nullptr) continue;
      if (c->type == NO_UNIT) return "a cargo reference names a free unit";
      // A carried unit keeps the link to its carrier in its own cargo slot 0.
      if (CargoCarrier(a) && ResolveArmy(PACKED_GET(c->cargo, 0)) != &a) {
        return "a carried unit does not name its carrier";
      }
    }
  }
  int free = 0;
  // The bound on free ends the walk when the list loops. The count is then ARMY_POOL_SIZE + 1,
  // which the comparison below reports as a fault.
  for (const tagArmy* a = freeArmies; a != nullptr && free <= ARMY_POOL_SIZE;
       a = ResolveArmy(a->nextArmy)) {
    if (a->type != NO_UNIT) return "the free unit list holds a unit in use";
    ++free;
  }
  if (free != ARMY_POOL_SIZE - used) return "the free unit list misses records";
  if (FirstUncleanFreeRecord() >= 0) return "a free unit record is not clean";
  return nullptr;
}

// Buildings have a used list as well as a free one, both linked through nextBuilding, so each is
// walked and compared with a count taken from the records themselves.
const char* BuildingFault() {
  int used = 0;
  for (const tagBuilding& b : building) {
    if (b.type == 0) continue;
    ++used;
    const int t = b.tNum;
    // The range tests come first because t indexes the territory table in the last one.
    if (t < 1 || t > LastTerritoryNumber() || !IsRealTerritory(territory[t])) {
      return "a building stands in no real territory";
    }
  }
  int listed = 0;
  for (const tagBuilding* b = usedBuildings; b != nullptr && listed <= BUILDING_POOL_SIZE;
       b = ResolveBuilding(b->nextBuilding)) {
    if (b->type == 0) return "the used building list holds a free record";
    ++listed;
  }
  // Also catches a used list that loops, since its walk stops only at BUILDING_POOL_SIZE + 1.
  if (listed != used) return "the used building list misses buildings";
  int free = 0;
  for (const tagBuilding* b = freeBuildings; b != nullptr && free <= BUILDING_POOL_SIZE;
       b = ResolveBuilding(b->nextBuilding)) {
    if (b->type != 0) return "the free building list holds a building in use";
    ++free;
  }
  if (free != BUILDING_POOL_SIZE - used) return "the free building list misses records";
  return nullptr;
}

// Units and buildings are gathered in separate sets, so a unit and a building may carry the same
// number. Free records are skipped, whatever identifier they still hold.
const char* IdentifierFault() {
  std::set<uint16_t> units;
  for (const tagArmy& a : armies) {
    const uint16_t id = a.globalID;
    if (a.type != NO_UNIT && !units.insert(id).second) return "two units share an identifier";
  }
  std::set<uint16_t> buildings;
  for (const tagBuilding& b : building) {
    const uint16_t id = b.globalID;
    if (b.type != 0 && !buildings.insert(id).second) return "two buildings share an identifier";
  }
  return nullptr;
}

// The bound is strict here, while unit and building references may equal the size of their pool.
bool InRangeTerRef(TerRef r) { return r.value < static_cast<uint32_t>(NUM_TERRITORY_RECORDS); }

// References that records hold stay inside their tables, and a tile's building stands in the
// tile's own territory.
const char* ReferenceFault() {
  for (const tagArmy& a : armies) {
    if (a.type == NO_UNIT) continue;
    const TerRef refs[] = {a.startTerritory, a.homeTerritory, a.dst};
    for (const TerRef r : refs) {
      if (!InRangeTerRef(r)) return "a unit names a territory past the table";
    }
    const BuildingRef home = a.homeBuilding;
    if (home.value > static_cast<uint32_t>(BUILDING_POOL_SIZE)) return "a unit's building is out of range";
  }
  for (int t = 1; t <= LastTerritoryNumber(); ++t) {
    const int owner = territory[t].owner;
    // -1 is accepted besides the seats 0 to NUM_SEATS - 1.
    if (owner < -1 || owner >= NUM_SEATS) return "a territory's owner is no seat";
    if (territory[t].population < 0) return "a territory's people are negative";
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      const BuildingRef ref = territory[t].settlement[i].building;
      if (ref.value > static_cast<uint32_t>(BUILDING_POOL_SIZE)) return "a tile's building is out of range";
      const tagBuilding* b = ResolveBuilding(ref);
      if (b == nullptr) continue;
      if (b->type == 0) return "a tile names a free building";
      if (b->tNum != t) return "a tile names another territory's building";
    }
  }
  return nullptr;
}

}  // namespace

void BuildNetWorld() {
  ResetGameState();
  BuildEconomyWorld();
  InitContinents();  // as every landed game has them; a load rebuilds them
  // Every unit gets a fixed identifier, so tests can name it and two builds agree.
  CreateUnit(&territory[1], 0, INFANTRY1, kSeat0Infantry);
  CreateUnit(&territory[1], 0, COLONIZER, kSeat0Colonizer);
  CreateUnit(&territory[3], 0, PLANE1, kSeat0Plane);
  CreateUnit(&territory[2], 1, INFANTRY2, kSeat1Infantry);
  CreateUnit(&territory[2], 1, PLANE1, kSeat1Plane);
  tagArmy* ship = CreateUnit(&territory[6], 1, SHIP_TRANSPORT, kSeat1Transport);
  tagArmy* rider = CreateUnit(&territory[6], 1, INFANTRY1, kSeat1Rider);
  if (ship != nullptr && rider != nullptr) PutAboard(rider, ship);
  // The counter holds the last number handed out: 300 here makes the next one 301.
  curGlobalID = kFirstFreshId - 1;
  gameTurn = 1;
  // Seeding comes last, so whatever the steps above drew from the generators leaves no trace in
  // their state.
  MySrand(kStartSeed);
  LocalSrand(kStartSeed);
}

// Only the three playing seats are touched; the controllers of the others stay as they were.
void MakeLocalSeat(int seat) {
  localHumanPlayer = seat;
  for (int p = 0; p < kSeats; ++p) {
    player[p].controller = p == seat ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_REMOTE_HUMAN;
  }
}

void JoinNetGame(int seat) {
  netType = 8;
  netGameStarted = 1;
  gameMaster = 0;
  numLoggedPlayers = kSeats;
  multiGameNumber = kNetGameNumber;
  MakeLocalSeat(seat);
}

std::vector<uint8_t> SavedGameBytes(const std::string& folder) {
  const std::string path = folder + "/net_world.SAV";
  if (!WriteReplacing(path.c_str(), nullptr,
                      [](plat::HANDLE h) { return WriteAllSections(h) == 1; })) {
    // An empty result stands for a failed write, which SaveAndReload relies on.
    return {};
  }
  return FileBytes(path);
}

std::string SaveDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // With unequal sizes settled here, the loop below can index b by the length of a.
  if (a.size() != b.size()) {
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return "byte " + std::to_string(i) + " of " + std::to_string(a.size());
  }
  return {};
}

bool SaveAndReload(const std::string& folder) {
  if (SavedGameBytes(folder).empty()) return false;
  const std::string path = folder + "/net_world.SAV";
  const plat::HANDLE h =
      plat::CreateFileA(path.c_str(), plat::GENERIC_READ, 0, nullptr, plat::OPEN_EXISTING, 0, 0);
  if (h == plat::INVALID_HANDLE_VALUE) return false;
  // The header is read first because the sections follow it in the file; if it is refused, no
  // section is read.
  const bool read = GetHeader(h) == HEADER_SUCCESS && ReadAllSections(h, 0) == 1;
  plat::CloseHandle(h);
  // Runs only after a full read, and after the handle is closed.
  if (read) FixupGlobals();
  return read;
}

// The first fault found ends the search, so later checks may hide further ones. The text is a
// literal, which the caller must not free.
const char* PoolFault() {
  if (const char* fault = UnitFault()) return fault;
  if (const char* fault = BuildingFault()) return fault;
  if (const char* fault = IdentifierFault()) return fault;
  return ReferenceFault();
}
