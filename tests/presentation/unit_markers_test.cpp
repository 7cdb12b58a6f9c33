// Unit markers: stack kinds, which units the local seat sees and where they count, the own and
// foreign markers on the map, unit pictures and the viewable units of a territory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/game/debug_aids.h"
#include "engine/economy/production_queue.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/image_sets.h"
#include "presentation/relief_map.h"
#include "presentation/sprite_tables.h"
#include "presentation/unit_markers.h"
#include "presentation/world_view.h"
#include "presentation/world_view_harness.h"
#include "support/map_fixture.h"
#include "support/unit_fixture.h"

namespace unit_markers_test {

TEST(UnitMarkers, StackKindsByClassOnLandAndAtSea) {
  struct Row {
    int unitClass;
    int land, sea;
  };
  const Row rows[] = {
      {UC_NOCLASS, -1, -1},  {UC_TROOPER, 1, -1},      {UC_ARTILLERY, 0, -1}, {UC_BOMBER, 2, 2},
      {UC_TRANSPORT, -1, 1}, {UC_BATTLESHIP, -1, 3},   {UC_GENERAL, 3, -1},   {UC_SPY, 3, -1},
      {UC_COLONIZER, 3, -1}, {UC_MISSILE, 4, 4},       {UC_FORT, -1, -1},     {UC_MEDIC, 3, -1},
      {UC_AAV, 0, 0},        {UC_ACOM, 2, 2},          {UC_DEST, -1, 3},      {UC_SUB, -1, 3},
      {UC_SEA_COLONIZER, -1, 3}, {UC_AEGIS, -1, 3},    {UC_FSHIP, -1, 3},     {UC_SIEGE, -1, 3},
      {UC_MINE, -1, -1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(GetLandUnitStackType(r.unitClass), r.land) << "class " << r.unitClass;
    EXPECT_EQ(GetSeaUnitStackType(r.unitClass), r.sea) << "class " << r.unitClass;
  }
  EXPECT_EQ(GetLandUnitStackType(99), -1);
  EXPECT_EQ(GetSeaUnitStackType(-3), -1);
}

struct Counts {
  int byRace[kMarkerRaces] = {};
  int byStack[kNumStackKinds] = {};
  int loaded = -1;
};

Counts Count(int t) {
  Counts c;
  CountNumVisibleArmies(&territory[t], c.byRace, c.byStack, &c.loaded);
  return c;
}

std::vector<int> Races(const Counts& c) { return std::vector<int>(c.byRace, c.byRace + kMarkerRaces); }
std::vector<int> Stacks(const Counts& c) { return std::vector<int>(c.byStack, c.byStack + kNumStackKinds); }

// Who counts where, seen from seat 0, on the fixture planet: seat 0's home holds its units of
// every kind (a fort and a land mine among them, which have no kind), three foreign races
// standing, seat 1's unit that moved in from a neighbour, seat 2's hidden unit and seat 3's spy.
TEST(UnitMarkers, VisibleUnitsCountWhereTheLocalSeatMaySeeThem) {
  const MapFixture f = BuildMapFixture(20);
  const int home = f.home[0];
  struct Case {
    const char* what;
    int t;
    int debug, editor, seen;
    std::vector<int> races, stacks;
  };
  const std::vector<int> own = {2, 2, 2, 4, 1};  // artillery+AAV, troopers, air, specialists, missile
  const std::vector<int> none = {0, 0, 0, 0, 0};
  const Case cases[] = {
      {"own territory", home, 0, 0, 4, {0, 1, 1, 1, 0, 0, 0}, own},
      {"the moved-in unit counts where it started", f.movedFrom, 0, 0, 2, {0, 1, 0, 0, 0, 0, 0}, none},
      {"seen only: no foreign units", f.movedFrom, 0, 0, 1, {0, 0, 0, 0, 0, 0, 0}, none},
      {"debug shows the hidden unit and the spy", home, 1, 0, 4, {0, 1, 2, 2, 0, 0, 0}, own},
      {"the editor counts everyone where they stand", home, 0, 1, 4, {0, 2, 2, 2, 0, 0, 0}, own},
      {"the editor: nobody left behind", f.movedFrom, 0, 1, 2, {0, 0, 0, 0, 0, 0, 0}, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    debugVar2 = c.debug;
    worldGen = static_cast<int8_t>(c.editor);
    const int8_t saved = territory[c.t].whoSees[0];
    territory[c.t].whoSees[0] = static_cast<int8_t>(c.seen);
    const Counts n = Count(c.t);
    territory[c.t].whoSees[0] = saved;
    EXPECT_EQ(Races(n), c.races);
    EXPECT_EQ(Stacks(n), c.stacks);
    EXPECT_EQ(n.loaded, 0);
  }
  debugVar2 = 0;
  worldGen = 0;
  // At sea: the transport (kind 1, loaded) and the destroyer (kind 3); the trooper aboard has no
  // kind at sea.
  const Counts sea = Count(f.sea);
  EXPECT_EQ(Stacks(sea), (std::vector<int>{0, 1, 0, 1, 0}));
  EXPECT_EQ(sea.loaded, 1);
  // Counts add to what the caller had.
  Counts twice;
  CountNumVisibleArmies(&territory[home], twice.byRace, twice.byStack, &twice.loaded);
  CountNumVisibleArmies(&territory[home], twice.byRace, twice.byStack, &twice.loaded);
  EXPECT_EQ(Stacks(twice), (std::vector<int>{4, 4, 4, 8, 2}));
  // A foreign unit of a race outside the seven is not counted under any badge.
  player[2].race = -1;
  EXPECT_EQ(Races(Count(home)), (std::vector<int>{0, 1, 0, 1, 0, 0, 0}));
}

TEST(UnitMarkers, ViewableUnitsAreTheOnesTheLocalSeatSees) {
  const MapFixture f = BuildMapFixture(20);
  tagTer* home = &territory[f.home[0]];
  // Foreign units of kind 0 in seat 0's home (troopers and scouts; artillery is kind 1 and air
  // units kind 2): seat 1's trooper and seat 3's scout, whose mission does not hide it here; the
  // hidden trooper and the one that moved in are not among them.
  std::vector<tagArmy*> foreign;
  for (int n = 0;; ++n) {
    tagArmy* a = GetViewableArmy(home, 0, n, 1);
    if (a == nullptr) break;
    foreign.push_back(a);
  }
  EXPECT_EQ(foreign.size(), 2u);
  for (tagArmy* a : foreign) {
    EXPECT_NE(a, f.hidden);
    EXPECT_NE(a, f.movedIn);
    EXPECT_NE(a->owner, 0);
  }
  debugVar2 = 1;
  int withDebug = 0;
  while (GetViewableArmy(home, 0, withDebug, 1) != nullptr) ++withDebug;
  EXPECT_EQ(withDebug, 3) << "the hidden unit too";
  debugVar2 = 0;
  // The moved-in unit is viewable where it started.
  EXPECT_EQ(GetViewableArmy(&territory[f.movedFrom], 0, 0, 1), f.movedIn);
  // The editor looks for every unit where it stands, the moved-in one too; a hidden unit stays
  // out of view there as well.
  worldGen = 1;
  std::vector<tagArmy*> inEditor;
  for (int n = 0;; ++n) {
    tagArmy* a = GetViewableArmy(home, 0, n, 1);
    if (a == nullptr) break;
    inEditor.push_back(a);
  }
  EXPECT_EQ(inEditor.size(), 3u);
  EXPECT_NE(std::find(inEditor.begin(), inEditor.end(), f.movedIn), inEditor.end());
  EXPECT_EQ(std::find(inEditor.begin(), inEditor.end(), f.hidden), inEditor.end());
  EXPECT_EQ(GetViewableArmy(&territory[f.movedFrom], 0, 0, 1), nullptr);
  worldGen = 0;
  // Own units: seat 0's air units are kind 2 on land.
  EXPECT_NE(GetViewableArmy(home, 2, 1, 0), nullptr);
  EXPECT_EQ(GetViewableArmy(home, 2, 2, 0), nullptr);
  EXPECT_EQ(GetViewableArmy(nullptr, 0, 0, 0), nullptr);
}

class Markers : public world_view_harness::MapViewTest {
 protected:
  void TearDown() override {
    if (handle_ != nullptr) {
      LockMPHandle(KvLibMemHandle(handle_), 0);
      DisposeKvLibDataHandleEx(handle_, 1);
      handle_ = nullptr;
    }
    MapViewTest::TearDown();
  }
  ImageDef* Art() {
    if (handle_ == nullptr) {
      // A reference of the test's own, given back in TearDown.
      handle_ = GetKvLibDataHandleEx(nullptr, IMAG_TYPE_CODE, KVLibCode('U', 'I', '0', '1'), 0, KVLIB_ADD_REF);
      if (handle_ == nullptr) return nullptr;
      image_ = static_cast<ImageDef*>(LockMPHandle(KvLibMemHandle(handle_), 1));
    }
    return image_;
  }
  // The corner of entry i of t's tile list moved by (dx, dy) tiles.
  void Corner(int t, int entry, int dx, int dy, int* x, int* y) {
    int tx = 0, ty = 0;
    ASSERT_TRUE(LayerAnchor(&territory[t], entry, dx, dy, &tx, &ty));
    GetWorldScreenCoord(tx, ty, x, y);
  }
  void ShowTile(int t, int entry) {
    const TILE* tile = ListedTile(territory[t], entry);
    ASSERT_NE(tile, nullptr);
    scrollLeft = std::max(0, std::min(TileColumn(tile) - 5, scrollRight));
    scrollTop = std::max(0, std::min(TileRow(tile) - 3, scrollBottom));
  }
  // The 16 by 16 block at (x, y) of the surface.
  std::vector<uint32_t> Block(int x, int y) const {
    std::vector<uint32_t> v;
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i) v.push_back(At(x + i, y + j));
    return v;
  }
  // Frame `frame` of `set` drawn alone at (x, y) on a cleared surface.
  std::vector<uint32_t> FrameAlone(int set, int frame, int x, int y) {
    Clear(150);
    DrawUnitArt(Art(), set, frame, x, y);
    return Block(x, y);
  }

  KVLibData handle_ = nullptr;
  ImageDef* image_ = nullptr;
};

TEST_F(Markers, ALoadedTransportAtSeaShowsTheLoadedFrame) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  ASSERT_NE(Art(), nullptr);
  const int sea = fixture.sea;
  const int base = static_cast<uint8_t>(territory[sea].milBaseTile);
  ShowTile(sea, base);
  int x = 0, y = 0;
  Corner(sea, base, 0, 0, &x, &y);
  const int race = player[0].race;
  const std::vector<uint32_t> loaded = FrameAlone(kOwnMarkerSet + race, kMarkerLoadedTransport, x, y + 16);
  const std::vector<uint32_t> empty = FrameAlone(kOwnMarkerSet + race, kMarkerTransport, x, y + 16);
  ASSERT_NE(loaded, empty);
  Clear(150);
  DrawWorldMilUnits(&territory[sea]);
  EXPECT_EQ(Block(x, y + 16), loaded);
  // Unloaded, the same marker shows the empty transport.
  for (int slot = 0; slot < 3; ++slot) PACKED_SET(fixture.transport->cargo, slot, ArmyRef{});
  Clear(150);
  DrawWorldMilUnits(&territory[sea]);
  EXPECT_EQ(Block(x, y + 16), empty);
}

TEST_F(Markers, ThreeForeignRacesShareTwoTiles) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  ASSERT_NE(Art(), nullptr);
  const int home = fixture.home[0];
  const int next = static_cast<uint8_t>(territory[home].milBaseTile) + 1;
  ShowTile(home, next);
  int x = 0, y = 0;
  Corner(home, next, 0, 0, &x, &y);
  // Races 1, 2 and 3 in that order: the first two on the tile after the base tile, the third
  // one tile to its right.
  const std::vector<uint32_t> badges[3] = {FrameAlone(kForeignMarkerSet, 1, x, y + 16),
                                           FrameAlone(kForeignMarkerSet, 2, x + 16, y + 16),
                                           FrameAlone(kForeignMarkerSet, 3, x + 32, y + 16)};
  const int byRace[kMarkerRaces] = {0, 1, 1, 1, 0, 0, 0};
  Clear(150);
  DrawTerritoryInvaders(Art(), &territory[home], byRace);
  EXPECT_EQ(Block(x, y + 16), badges[0]);
  EXPECT_EQ(Block(x + 16, y + 16), badges[1]);
  EXPECT_EQ(Block(x + 32, y + 16), badges[2]);
  EXPECT_EQ(Changed(x + 48, y, 32, 48, Colour(150)), 0) << "nothing beyond the third";
  // Each count sits above its badge.
  EXPECT_GT(Changed(x, y + 11, 16, 5, Colour(150)), 0);
  // With the base tile the last of the list, the markers have no tile to stand on.
  territory[home].milBaseTile = static_cast<int8_t>(territory[home].numTiles - 1);
  Clear(150);
  DrawTerritoryInvaders(Art(), &territory[home], byRace);
  EXPECT_EQ(Changed(0, 0, 640, 320, Colour(150)), 0);
}

TEST_F(Markers, OwnMarkersStandByKindAroundTheBaseTile) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  ASSERT_NE(Art(), nullptr);
  const int home = fixture.home[0];
  const int base = static_cast<uint8_t>(territory[home].milBaseTile);
  ShowTile(home, base);
  const int set = kOwnMarkerSet + player[0].race;
  struct Place {
    int kind, dx, dy, down, frame;
  };
  const Place places[] = {{0, 0, 0, 0, kMarkerArtillery},
                          {1, 0, 0, 16, kMarkerTrooper},
                          {2, 0, 1, 0, kMarkerAir},
                          {3, 0, 1, 16, kMarkerSpecialist},
                          {4, 3, 1, 0, kMarkerMissile}};
  for (const Place& p : places) {
    SCOPED_TRACE(p.kind);
    int x = 0, y = 0;
    Corner(home, base, p.dx, p.dy, &x, &y);
    const std::vector<uint32_t> alone = FrameAlone(set, p.frame, x, y + p.down);
    int byStack[kNumStackKinds] = {};
    byStack[p.kind] = 3;
    Clear(150);
    DrawTerritoryDefenders(Art(), &territory[home], byStack, 0);
    // The count is written over the frame's lower right, so compare the upper left.
    const std::vector<uint32_t> drawn = Block(x, y + p.down);
    for (int j = 0; j < 12; ++j)
      for (int i = 0; i < 12; ++i) ASSERT_EQ(drawn[j * 16 + i], alone[j * 16 + i]) << i << "," << j;
  }
  // A local seat whose race is outside the seven has no set to draw from.
  player[0].race = 7;
  int all[kNumStackKinds] = {1, 1, 1, 1, 1};
  Clear(150);
  DrawTerritoryDefenders(Art(), &territory[home], all, 0);
  EXPECT_EQ(Changed(0, 0, 640, 320, Colour(150)), 0);
}

TEST_F(Markers, FortsAndMinesShowNoMarker) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const int t = fixture.movedFrom;
  // Only a fort, a land mine and a sea mine of seat 0's stand here.
  for (tagArmy& a : armies) {
    if (a.type != NO_UNIT && TerRefNumber(a.startTerritory) == t) a.startTerritory = TerRefFromNumber(fixture.home[3]);
  }
  for (int type : {FORTUNIT1, LAND_MINE, SEA_MINE}) PlaceUnitRecord(t, 0, type);
  const Counts n = Count(t);
  EXPECT_EQ(Stacks(n), (std::vector<int>{0, 0, 0, 0, 0}));
  ShowTile(t, static_cast<uint8_t>(territory[t].milBaseTile));
  Clear(150);
  DrawWorldMilUnits(&territory[t]);
  EXPECT_EQ(Changed(0, 0, 640, 320, 150), 0);
}

TEST_F(Markers, UnitPicturesComeFromTheRaceRowAndCarryTheirExperience) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const UNIT_STATS& trooper = unitStats[INFANTRY1];
  EXPECT_EQ(GetArmyPic(1, INFANTRY1), CritterFrame(trooper.critterType + player[1].race, trooper.frame));
  // Missiles use their row for every race.
  const UNIT_STATS& missile = unitStats[MISSILEUNIT1];
  EXPECT_EQ(GetArmyPic(2, MISSILEUNIT1), CritterFrame(missile.critterType, missile.frame));
  EXPECT_NE(GetArmyPic(2, MISSILEUNIT1), nullptr);
  EXPECT_EQ(GetArmyPic(1, NO_UNIT), nullptr);
  EXPECT_EQ(GetArmyPic(1, TOTAL_UNIT_TYPES), nullptr);
  player[1].race = -1;
  EXPECT_EQ(GetArmyPic(1, INFANTRY1), nullptr);
  player[1].race = 1;

  tagArmy* a = PlaceUnitRecord(fixture.home[1], 1, INFANTRY1);
  ASSERT_NE(a, nullptr);
  const objcel* pic = GetArmyPic(1, INFANTRY1);
  ASSERT_NE(pic, nullptr);
  for (int experience : {0, 150, 500}) {
    SCOPED_TRACE(experience);
    a->experience = static_cast<int16_t>(experience);
    Clear(150);
    EXPECT_EQ(DrawArmyGraphic(100, 100, a), pic->w);
    const int level = experience >= 100 ? (experience > 400 ? 2 : 1) : 0;
    const objcel* mark = CritterFrame(kCritterUnitstat, level - 1);
    if (level == 0) {
      // Only the picture: its top-right corner as the picture has it.
      const uint8_t src = pic->pixelData[pic->w - 1];
      EXPECT_EQ(At(100 + pic->xOff + pic->w - 1, 100 + pic->yOff), src == 255 ? 150u : src);
    } else {
      ASSERT_NE(mark, nullptr);
      // The mark's top-right corner on the picture's.
      for (int j = 0; j < mark->h; ++j) {
        for (int i = 0; i < mark->w; ++i) {
          const uint8_t m = mark->pixelData[j * mark->w + i];
          if (m == 255) continue;
          EXPECT_EQ(At(100 + pic->xOff + pic->w - mark->w + i, 100 + pic->yOff + j), m);
        }
      }
    }
  }
}

}  // namespace unit_markers_test

namespace unit_markers_test {

// The settlement rows nothing calls yet: viewable units in a row, 4 pixels apart, and the
// queued units whose labour is done, each under a grey bar.
TEST_F(Markers, SettlementRowsDrawViewableAndFinishedQueuedUnits) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  tagTer* home = &territory[fixture.home[0]];
  SetClipRect(0, 0, 640, 480);
  Clear(150);
  DrawSettlementInvaders(home, 10, 100);
  // Three foreign units of kinds 0 to 4 with pictures (trooper, scout, artillery, air unit): the
  // first starts at x 10 plus its offset.
  const objcel* first = GetArmyPic(1, INFANTRY1);
  ASSERT_NE(first, nullptr);
  EXPECT_GT(Changed(10, 100, first->w, first->h, 150), 0);
  EXPECT_EQ(Changed(0, 0, 10, 480, 150), 0);
  // The owner's units go in their own row.
  Clear(150);
  DrawSettlementDefenders(home, 10, 200);
  EXPECT_GT(Changed(10, 200, 600, 20, 150), 0);
  EXPECT_EQ(Changed(0, 0, 640, 200, 150), 0);

  // A queue entry with labour left is not drawn; one without is.
  UnitList* q = GetQueuePointer(home, LAND_QUEUE);
  ASSERT_NE(q, nullptr);
  UnitTaskStats entry{};
  entry.chType = INFANTRY1;
  entry.shTaskLaborToComplete = 10;
  ASSERT_EQ(q->EnQueue(&entry), 1);
  Clear(150);
  EXPECT_EQ(DrawSettlementOverstacked(home, 10, 300), 0);
  EXPECT_EQ(Changed(0, 0, 640, 480, 150), 0);
  entry.shTaskLaborToComplete = 0;
  ASSERT_EQ(q->EnQueue(&entry), 1);
  EXPECT_EQ(DrawSettlementOverstacked(home, 10, 300), 1);
  EXPECT_GT(Changed(10, 300 - 16, 40, 48, 150), 0);
  EXPECT_EQ(DrawSettlementOverstacked(nullptr, 10, 300), 0);
}

// Drawing markers gives back exactly the references to the marker art it takes: a holder's
// reference survives any number of drawings of the flat map and the relief (the set is neither
// dropped nor loaded again under it), and with no holder nothing stays loaded afterwards.
TEST_F(Markers, DrawingLeavesTheArtsReferencesAsFound) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  const int home = fixture.home[0];
  KVLibDataEntry* entry = GetKvLibDataEntryEx(nullptr, IMAG_TYPE_CODE, KVLibCode('U', 'I', '0', '1'), KVLIB_ID_VALUE, nullptr);
  ASSERT_NE(entry, nullptr);
  ShowTile(home, static_cast<uint8_t>(territory[home].milBaseTile));
  auto drawAll = [&] {
    Clear(150);
    DrawWorldMilUnits(&territory[home]);
    EXPECT_GT(Changed(0, 0, 640, 320, Colour(150)), 0) << "the home's markers";
    worldMapMode = 0;
    DrawWorld();
    worldMapMode = 1;
    Init3DWorldView();
    Draw3DWorld();
    worldMapMode = 0;
    InitWorldView(0);
  };

  ASSERT_NE(Art(), nullptr);
  const KVLibData held = entry->handle;
  ASSERT_EQ(entry->refCount, 1);
  const std::vector<uint32_t> before = FrameAlone(kOwnMarkerSet + player[0].race, kMarkerTrooper, 100, 100);
  for (int i = 0; i < 3; ++i) drawAll();
  EXPECT_EQ(entry->refCount, 1);
  EXPECT_EQ(entry->handle, held);
  EXPECT_EQ(FrameAlone(kOwnMarkerSet + player[0].race, kMarkerTrooper, 100, 100), before) << "the held set still draws";

  // Given back by its holder, the set goes; drawing loads it for itself and lets it go again.
  LockMPHandle(KvLibMemHandle(handle_), 0);
  DisposeKvLibDataHandleEx(handle_, 1);
  handle_ = nullptr;
  image_ = nullptr;
  ASSERT_EQ(entry->handle, nullptr);
  drawAll();
  EXPECT_EQ(entry->refCount, 0);
  EXPECT_EQ(entry->handle, nullptr);
}

}  // namespace unit_markers_test
