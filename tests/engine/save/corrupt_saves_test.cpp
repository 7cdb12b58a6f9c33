// Damaged saved games: every value a load uses to index a table or bound a loop is checked, and a
// value outside its range, a broken unit list or a file that ends early refuses the whole file
// with the corrupt-file message and ends the game. Each case damages one spot of a good file.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "saved_game_fixture.h"

namespace corrupt_saves_test {

// The good file and what the damage needs to know about the game it holds.
struct GoodFile {
  // Shared by the cases, so a damage works on a copy of these bytes and never on this vector.
  std::vector<uint8_t> bytes;
  // Offsets into the undamaged bytes. An insertion moves everything behind it, so a damage that
  // inserts bytes may afterwards use only offsets in front of the insertion.
  LegacySaveLayout layout;
  int listTerritory = 0;           // a territory whose defenders list holds two units or more
  int firstInList = -1;            // file indices of the list's first two units
  int secondInList = -1;
  // In the file a unit's next link is an identifier and not a pointer, so the cycle case needs the
  // first unit's identifier to write a link back to it.
  uint16_t firstId = 0, secondId = 0;
  int otherTerritory = 0;          // another territory of the planet
  int queuedTerritory = 0;         // a territory with a queued unit
  int buildingTerritory = 0;       // the territory of the first building in the file
  int foreignBuilding = -1;        // file index of a building of another territory
  int anchoredTile = -1;           // the first building's anchor tile
  int width = 0, height = 0;
};

// Index of a record among the used records of its pool, as the file orders them.
template <typename T>
int FileIndex(const T* pool, const T* record) {
  // Free records have type 0 and do not count, so a record in slot 3 with only slot 1 free in
  // front of it gets index 2. The record must point into the pool, or the loop never meets it.
  int index = 0;
  for (const T* r = pool; r != record; ++r) index += r->type != 0 ? 1 : 0;
  return index;
}

// Builds the fixture game, picks the spots to damage out of the live tables, then writes the file.
// Nothing may change the unit or building pools between picking and writing, since the file
// indices are counted from the pools. A spot that is not found keeps its default of 0 or -1, which
// TheUndamagedFileLoads checks for the list, the queue and the foreign building.
GoodFile MakeGoodFile() {
  GoodFile g;
  BuildSavedGameFixture();
  g.width = world.w;
  g.height = world.h;
  for (int n = 1; n <= LastTerritoryNumber() && g.listTerritory == 0; ++n) {
    const tagArmy* first = ResolveArmy(territory[n].defenders);
    // An empty defenders list resolves to null, so the link is followed only from a unit that
    // exists. A list of a single unit ends here with null too, and the territory is passed over.
    const tagArmy* second = first != nullptr ? ResolveArmy(first->nextArmy) : nullptr;
    if (second == nullptr) continue;
    g.listTerritory = n;
    g.firstInList = FileIndex(armies, first);
    g.secondInList = FileIndex(armies, second);
    g.firstId = first->globalID;
    g.secondId = second->globalID;
  }
  // Any number but the list's own will do: 2 when the list is on territory 1, otherwise 1.
  g.otherTerritory = g.listTerritory == 1 ? 2 : 1;
  for (int n = 1; n <= LastTerritoryNumber() && g.queuedTerritory == 0; ++n) {
    for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
      // A queue kind may have no list on a territory, hence the null test.
      const UnitList* q = GetQueuePointer(&territory[n], uq);
      if (q != nullptr && q->Length() > 0) g.queuedTerritory = n;
    }
  }
  const tagBuilding* first = nullptr;
  // The first used record fixes the home territory and its anchor tile. The first later record on
  // a different territory becomes the foreign building, and the ones after it are ignored.
  for (const tagBuilding& b : building) {
    if (b.type == 0) continue;
    if (first == nullptr) {
      first = &b;
      g.buildingTerritory = b.tNum;
      g.anchoredTile = b.position;
    } else if (b.tNum != first->tNum && g.foreignBuilding < 0) {
      g.foreignBuilding = FileIndex(building, &b);
    }
  }
  // Writing also fills in the layout, so the offsets belong to exactly these bytes.
  g.bytes = WriteLegacySave({}, &g.layout);
  return g;
}

// Built on the first call and kept for the whole run. Later loads overwrite the game's global
// state, but not this snapshot, so the order of the tests does not matter.
const GoodFile& Good() {
  static const GoodFile good = MakeGoodFile();
  return good;
}

using Damage = std::function<void(std::vector<uint8_t>&, const GoodFile&)>;

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct CorruptCase {
  const char* name;
  Damage damage;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

// Shorthands for a spot of the good file.
size_t Gen(const GoodFile& g, size_t at) { return g.layout.genData + at; }
// Seat records lie 728 bytes apart, so seat 1 starts 728 bytes behind seat 0.
size_t Seat(const GoodFile& g, int p, size_t at) { return g.layout.players + 728u * p + at; }
// The start of each territory is looked up, not computed from a record size as for the seats.
size_t Ter(const GoodFile& g, int n, size_t at) { return g.layout.territory.at(n) + at; }
// Here i counts the used records in file order, as FileIndex does. It is not a slot of the unit
// pool.
size_t Army(const GoodFile& g, int i, size_t at) { return g.layout.Army(i) + at; }
size_t Bldg(const GoodFile& g, int i, size_t at) { return g.layout.Building(i) + at; }
// Relative to the start of a territory record, unlike the helpers above, so the result is passed
// to Ter as its last argument.
size_t Settlement(int k, size_t at) { return offsetof(tagTer, settlement) + sizeof(S_TILE) * k + at; }

// The offset is worked out only when the damage runs, because the table of cases is built without
// the good file at hand. The closure outlives this call and so captures its arguments by value.
Damage Set(std::function<size_t(const GoodFile&)> where, uint32_t value, int width) {
  return [=](std::vector<uint8_t>& b, const GoodFile& g) { PatchValue(b, where(g), value, width); };
}

// Fills the whole field with letters, which leaves no room for a terminating NUL.
Damage FillName(std::function<size_t(const GoodFile&)> where, size_t size) {
  return [=](std::vector<uint8_t>& b, const GoodFile& g) {
    const std::string letters(size, 'A');
    PatchBytes(b, where(g), letters.data(), size);
  };
}

// Makes a counted run of records (a building or unit section) count records by copying its
// first record, with identifiers from firstId on that no other record holds.
void GrowRecordRun(std::vector<uint8_t>& b, size_t countAt, size_t recordSize, uint32_t count,
                   uint32_t firstId) {
  // The run is a four-byte count followed directly by its records.
  const uint32_t had = PeekValue(b, countAt, 4);
  // Copying a real record keeps every other field valid. The run must already hold at least one.
  std::vector<uint8_t> record(b.begin() + static_cast<std::ptrdiff_t>(countAt + 4),
                              b.begin() + static_cast<std::ptrdiff_t>(countAt + 4 + recordSize));
  // The identifier is the record's first two bytes, low byte first: 40003 is 0x9C43 and is stored
  // as 43 9C. Each copy goes in right behind the original records, so the copies end up in falling
  // order of identifier.
  for (uint32_t i = had; i < count; ++i) {
    record[0] = static_cast<uint8_t>(firstId + i);
    record[1] = static_cast<uint8_t>((firstId + i) >> 8);
    InsertBytes(b, countAt + 4 + recordSize * had, record.data(), record.size());
  }
  // Patched last, once the records are there, so the file stays well formed apart from the number
  // of records.
  PatchValue(b, countAt, count, 4);
}

Damage CutAt(std::function<size_t(const GoodFile&)> where) {
  return [=](std::vector<uint8_t>& b, const GoodFile& g) { CutFile(b, where(g)); };
}

// The table of damages. Each entry changes as little as it can and keeps the rest of the file
// consistent, so that the named value is what the load should stumble over. Where a larger count
// needs more data, the data is inserted as well, or the load could fail on misplaced bytes
// instead.
std::vector<CorruptCase> Cases() {
  using G = const GoodFile&;
  const size_t armyNext = offsetof(tagArmy, nextArmy);
  const size_t armyCur = offsetof(tagArmy, curTerritory);
  return {
      // Values over the tables' limits.
      {"1201Buildings",
       [](std::vector<uint8_t>& b, G g) {
         // One building more than the pool holds. The new identifiers start at 40000 to stay clear
         // of those in use, as a repeated one would be a fault of its own.
         GrowRecordRun(b, g.layout.buildings, g.layout.buildingSize, BUILDING_POOL_SIZE + 1, 40000);
       }},
      {"561Armies",
       [](std::vector<uint8_t>& b, G g) {
         GrowRecordRun(b, g.layout.armies, sizeof(tagArmy), ARMY_POOL_SIZE + 1, 50000);
       }},
      {"112Territories", Set([](G g) { return g.layout.world + 8; }, 112, 2)},
      {"49Tiles", Set([](G g) { return Ter(g, 1, offsetof(tagTer, numTiles)); }, 49, 1)},
      {"128QueueEntries",
       [](std::vector<uint8_t>& b, G g) {
         // The entries are there: only the count is over the limit.
         const size_t at = g.layout.queues.at(1);
         // A queue is a one-byte count followed by its entries.
         const uint32_t count = PeekValue(b, at, 1);
         std::vector<uint8_t> entry(sizeof(UnitTaskStats), 0);
         // The first byte of an entry is its unit type, the byte the QueuedUnitType case damages,
         // so it gets a real type here.
         entry[0] = INFANTRY1;
         for (uint32_t i = count; i < MAX_QUEUE_ENTRIES + 1; ++i) {
           InsertBytes(b, at + 1, entry.data(), entry.size());
         }
         PatchValue(b, at, MAX_QUEUE_ENTRIES + 1, 1);
       }},
      {"41WideMap",
       [](std::vector<uint8_t>& b, G g) {
         // Every row gains the tiles of its columns up to 40, so the rows stay whole.
         for (int row = g.height - 1; row >= 0; --row) {
           // The offset just past the last tile of this row: with a width of 20, row 1 ends 40
           // tiles into the map. Going from the last row to the first keeps this right, since an
           // insertion moves only the rows already done.
           const size_t end = g.layout.map + sizeof(TILE) * static_cast<size_t>((row + 1) * g.width);
           std::vector<uint8_t> tile(b.begin() + static_cast<std::ptrdiff_t>(end - sizeof(TILE)),
                                     b.begin() + static_cast<std::ptrdiff_t>(end));
           // All new tiles go in at the same offset, each pushing the earlier ones back, so
           // counting down leaves the columns rising: 40 goes in first, then 39 in front of it.
           for (int column = MAX_WORLD_SIZE; column >= g.width; --column) {
             // A tile's first byte is its column and must match its place in the row, or the file
             // would hold a second fault.
             tile[0] = static_cast<uint8_t>(column);
             InsertBytes(b, end, tile.data(), tile.size());
           }
         }
         PatchValue(b, g.layout.world + 10, MAX_WORLD_SIZE + 1, 1);
       }},
      {"41HighMap", Set([](G g) { return g.layout.world + 11; }, 41, 1)},
      {"TileColumnOutsideTheMap",
       [](std::vector<uint8_t>& b, G g) {
         // A tile list entry packs the column into its low 16 bits and the row into its high 16
         // bits. Columns run from 0 to width - 1, so the width itself is the first bad one, here
         // with row 0.
         PatchValue(b, Ter(g, 1, offsetof(tagTer, tileList)), static_cast<uint32_t>(g.width), 4);
       }},
      {"TileRowOutsideTheMap",
       [](std::vector<uint8_t>& b, G g) {
         // The same with the halves exchanged: a height of 20 gives 0x140000, which is row 20,
         // column 0.
         PatchValue(b, Ter(g, 1, offsetof(tagTer, tileList)),
                    static_cast<uint32_t>(g.height) << 16, 4);
       }},
      {"1024ByteEventText",
       [](std::vector<uint8_t>& b, G g) {
         // The text is there in full: only its length is over the limit.
         const size_t length = PeekValue(b, g.layout.events + 2, 2);
         // The event's text starts 12 bytes into its record and its length stands at byte 2. The
         // filler goes in at the end of the text, bringing it to 1024 bytes.
         const std::string more(1024 - length, 'y');
         InsertBytes(b, g.layout.events + 12 + length, more.data(), more.size());
         PatchValue(b, g.layout.events + 2, 1024, 2);
       }},
      // The general block.
      {"NoPlayers", Set([](G g) { return Gen(g, 12); }, 0, 4)},
      {"EightPlayers", Set([](G g) { return Gen(g, 12); }, 8, 4)},
      {"LocalSeatSeven", Set([](G g) { return Gen(g, 62); }, 7, 4)},
      {"LocalSeatNegative", Set([](G g) { return Gen(g, 62); }, 0xFFFFFFFFu, 4)},
      {"VictoryType", Set([](G g) { return Gen(g, 28); }, 100, 1)},
      {"AbilityRule", Set([](G g) { return Gen(g, 94); }, 99, 4)},
      {"NegativeEventCount", Set([](G g) { return Gen(g, 70); }, 0xFFFFFFFFu, 4)},
      {"33Continents", Set([](G g) { return Gen(g, 66); }, 33, 4)},
      // Seats and the research queue.
      {"SeatRace", Set([](G g) { return Seat(g, 0, offsetof(PLAYER, race)); }, 7, 1)},
      {"SeatController", Set([](G g) { return Seat(g, 0, offsetof(PLAYER, controller)); }, 50, 1)},
      {"SeatHome", Set([](G g) { return Seat(g, 0, offsetof(PLAYER, homeTerritory)); }, 112, 2)},
      {"QueuedTechnologyZero", Set([](G g) { return g.layout.queueList; }, 0, 4)},
      {"QueuedTechnology48", Set([](G g) { return g.layout.queueList; }, 48, 4)},
      {"QueuedTechnologyTwice",
       [](std::vector<uint8_t>& b, G g) {
         // Entries are four bytes each, so the second technology becomes a repeat of the first.
         PatchValue(b, g.layout.queueList + 4, PeekValue(b, g.layout.queueList, 4), 4);
       }},
      // Events and map tiles.
      {"EventCode", Set([](G g) { return g.layout.events; }, 999, 2)},
      {"TileTerritory", Set([](G g) { return g.layout.map + 2; }, 200, 2)},
      {"TilePicture", Set([](G g) { return g.layout.map + 5; }, 99, 1)},
      {"TileColumnMismatch", Set([](G g) { return g.layout.map + 10; }, 7, 1)},
      // Buildings.
      {"BuildingType", Set([](G g) { return Bldg(g, 0, offsetof(tagBuilding, type)); }, 99, 1)},
      {"BuildingClass",
       Set([](G g) { return Bldg(g, 0, offsetof(tagBuilding, buildingClass)); }, 99, 1)},
      {"BuildingBuilder", Set([](G g) { return Bldg(g, 0, offsetof(tagBuilding, whoBuilt)); }, 9, 1)},
      {"BuildingTerritory", Set([](G g) { return Bldg(g, 0, offsetof(tagBuilding, tNum)); }, 200, 2)},
      {"BuildingTile", Set([](G g) { return Bldg(g, 0, offsetof(tagBuilding, position)); }, 36, 1)},
      {"BuildingIdentifierZero",
       Set([](G g) { return Bldg(g, 0, offsetof(tagBuilding, globalID)); }, 0, 2)},
      {"BuildingIdentifierTwice",
       [](std::vector<uint8_t>& b, G g) {
         // Both identifiers are valid by themselves; only the repetition is wrong.
         PatchValue(b, g.layout.Building(1), PeekValue(b, g.layout.Building(0), 2), 2);
       }},
      // Units.
      {"ArmyType", Set([](G g) { return Army(g, 0, offsetof(tagArmy, type)); }, 99, 1)},
      {"ArmyOwner", Set([](G g) { return Army(g, 0, offsetof(tagArmy, owner)); }, 9, 1)},
      {"ArmyOrders", Set([](G g) { return Army(g, 0, offsetof(tagArmy, orders)); }, 99, 1)},
      {"ArmyMission", Set([](G g) { return Army(g, 0, offsetof(tagArmy, mission)); }, 99, 1)},
      {"ArmyTerritory", Set([](G g) { return Army(g, 0, armyCur); }, 200, 4)},
      {"ArmyHome", Set([](G g) { return Army(g, 0, offsetof(tagArmy, homeTerritory)); }, 200, 4)},
      {"ArmyNameWithoutNul",
       FillName([](G g) { return Army(g, 0, offsetof(tagArmy, name)); }, ARMY_NAME_SIZE)},
      {"ArmyIdentifierZero", Set([](G g) { return Army(g, 0, offsetof(tagArmy, globalID)); }, 0, 2)},
      {"ArmyIdentifierTwice",
       [](std::vector<uint8_t>& b, G g) {
         PatchValue(b, g.layout.Army(1), PeekValue(b, g.layout.Army(0), 2), 2);
       }},
      // Unit lists after relinking.
      {"ArmyListCycle",
       [=](std::vector<uint8_t>& b, G g) {
         // The list now runs first, second, first and so on without end, so following it without a
         // check would never stop.
         PatchValue(b, Army(g, g.secondInList, armyNext), g.firstId, 4);
       }},
      {"ArmyInTheListOfAnotherTerritory",
       [=](std::vector<uint8_t>& b, G g) {
         // The unit stays in the defenders list of its old territory while its own record names
         // another.
         PatchValue(b, Army(g, g.firstInList, armyCur), static_cast<uint32_t>(g.otherTerritory), 4);
       }},
      {"ArmyInNoList",
       Set([](G g) { return Ter(g, g.listTerritory, offsetof(tagTer, defenders)); }, 0, 4)},
      // Territories.
      {"TerritoryNumber", Set([](G g) { return Ter(g, 1, offsetof(tagTer, tNum)); }, 2, 2)},
      {"TerritoryOwner", Set([](G g) { return Ter(g, 1, offsetof(tagTer, owner)); }, 9, 1)},
      {"TerritoryTerrain", Set([](G g) { return Ter(g, 1, offsetof(tagTer, baseTerrain)); }, 9, 1)},
      {"TerritoryContinent", Set([](G g) { return Ter(g, 1, offsetof(tagTer, continent)); }, 40, 1)},
      {"SettlementTile", Set([](G g) { return Ter(g, 1, offsetof(tagTer, settlementTile)); }, 40, 1)},
      {"BaseTile", Set([](G g) { return Ter(g, 1, offsetof(tagTer, milBaseTile)); }, 40, 1)},
      {"MinedBits", Set([](G g) { return Ter(g, 1, offsetof(tagTer, isMined)); }, 0x80, 4)},
      {"TileOfAnotherTerritory",
       [](std::vector<uint8_t>& b, G g) {
         // Territory 1 now claims the first tile of territory 2, a tile that is on the map but
         // belongs elsewhere.
         const size_t list = offsetof(tagTer, tileList);
         PatchValue(b, Ter(g, 1, list), PeekValue(b, Ter(g, 2, list), 4), 4);
       }},
      {"OldBuildingType",
       Set([](G g) { return Ter(g, 1, Settlement(0, offsetof(S_TILE, prevBldgType))); }, 99, 1)},
      {"AnchorOfAnotherTerritory",
       [](std::vector<uint8_t>& b, G g) {
         // The tile refers to its building by identifier. The new one names a building that
         // exists, but on another territory, so a check for existence alone would let it pass.
         const size_t at = Ter(g, g.buildingTerritory, Settlement(g.anchoredTile, offsetof(S_TILE, building)));
         PatchValue(b, at, PeekValue(b, g.layout.Building(g.foreignBuilding), 2), 4);
       }},
      {"TerritoryNameWithoutNul",
       FillName([](G g) { return Ter(g, 1, offsetof(tagTer, name)); }, TERRITORY_NAME_SIZE)},
      {"QueuedUnitType",
       [](std::vector<uint8_t>& b, G g) {
         // The first entry of the first non-empty queue of the territory.
         size_t at = g.layout.queues.at(g.queuedTerritory);
         while (PeekValue(b, at, 1) == 0) ++at;
         // An empty queue is just its zero count byte, so the loop above steps one byte per empty
         // queue. It ends because the territory was picked for having a queued unit. The type is
         // the first byte behind the count.
         PatchValue(b, at + 1, 99, 1);
       }},
      // Computer players and random events.
      {"TaskForceGoal", Set([](G g) { return g.layout.ai + 196 * 50 * 1; }, 99, 4)},
      {"TaskForceTerritory", Set([](G g) { return g.layout.ai + 196 * 50 * 1 + 16; }, 200, 4)},
      {"RandomEventType", Set([](G g) { return g.layout.randomEvents + 28; }, 99, 4)},
      {"RandomEventTerritory", Set([](G g) { return g.layout.randomEvents + 28 + 4; }, 200, 4)},
      // Files that end early, in several sections.
      {"CutInTheGeneralBlock", CutAt([](G g) { return g.layout.genData + 100; })},
      {"CutInTheSeats", CutAt([](G g) { return g.layout.players + 1000; })},
      {"CutInTheBuildings", CutAt([](G g) { return g.layout.Building(1) + 7; })},
      {"CutInTheTerritories", CutAt([](G g) { return g.layout.territory.at(2); })},
      {"CutBeforeTheLastByte", CutAt([](G g) { return g.layout.end - 1; })},
  };
}

class CorruptSaves : public ::testing::TestWithParam<CorruptCase> {};

// The control for the cases below: if the good file were refused, each of them could pass without
// its damage mattering.
TEST(CorruptSavesFixture, TheUndamagedFileLoads) {
  const GoodFile& g = Good();
  // The spots MakeGoodFile searched for must have been found, or some cases would patch territory
  // 0 or record -1.
  ASSERT_GT(g.listTerritory, 0);
  ASSERT_GT(g.queuedTerritory, 0);
  ASSERT_GE(g.foreignBuilding, 0);
  TempFolder dir;
  ScriptedFrontEnd fe;
  ASSERT_TRUE(WriteBytesFile(dir / "good.SAV", g.bytes));
  EXPECT_EQ(LoadSavedGame(dir / "good.SAV"), 1) << ::testing::PrintToString(fe.messageTexts);
  EXPECT_EQ(gameOver, 0);
  EXPECT_TRUE(fe.messages.empty());
}

TEST_P(CorruptSaves, AreRefusedAsCorruptAndEndTheGame) {
  const GoodFile& g = Good();
  // A copy, as the good file is shared by all cases.
  std::vector<uint8_t> bytes = g.bytes;
  GetParam().damage(bytes, g);
  // Catches a damage that writes the value already there, which would leave a good file that
  // rightly loads.
  ASSERT_NE(bytes, g.bytes);
  TempFolder dir;
  ScriptedFrontEnd fe;
  const std::string path = dir / "bad.SAV";
  ASSERT_TRUE(WriteBytesFile(path, bytes));
  EXPECT_EQ(LoadSavedGame(path), 0);
  EXPECT_NE(gameOver, 0);
  // Exactly one message: the load stops at the first fault and does not report it twice. This is
  // an ASSERT because the lines below read element 0.
  ASSERT_EQ(fe.messageTexts.size(), 1u) << ::testing::PrintToString(fe.messageTexts);
  EXPECT_EQ(fe.messages[0], "Load Game Error");
  EXPECT_EQ(fe.messageTexts[0], path + " is corrupt.  Unable to load game.");
}

// The cases are expanded before any test runs, which is why they carry functions and not finished
// offsets.
INSTANTIATE_TEST_SUITE_P(EachCheckedValue, CorruptSaves, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CorruptCase>& info) {
                           // Gives names such as
                           // EachCheckedValue/CorruptSaves.AreRefusedAsCorruptAndEndTheGame/41WideMap,
                           // so a single case can be picked with a filter.
                           return std::string(info.param.name);
                         });

}  // namespace corrupt_saves_test
