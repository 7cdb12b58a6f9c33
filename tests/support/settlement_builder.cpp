/*
 * Builds a small world with one settlement to test on, places buildings and sets tiles there, and
 * keeps the remembered picture of the settlement apart from the live one. BuildSettlementWorld
 * comes first, then the placements, then RememberSettlement, which copies the live state as it
 * stands. Changes made after that, such as ClearLiveBuildings, leave the remembered copy behind,
 * so the two can be made to differ. The last function paints a planet picture and needs no
 * settlement.
 */
#include "support/settlement_builder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/game/allocation_registry.h"
#include "engine/state/globals.h"
#include "engine/world/terrain_relief.h"
#include "support/battle_builder.h"
#include "support/labour_fixture.h"

namespace {

constexpr int kSide = SETTLEMENT_SIDE;
// Offsets from the platform's bottom-left tile on a grid six tiles wide: the middles of its top,
// right, left and bottom edges, then its centre. Anchor 24 gives tiles 2, 16, 12, 26 and 14.
constexpr int kPlatformSiteOffsets[5] = {-22, -8, -12, 2, -10};

bool IsTile(int tile) { return tile >= 0 && tile < SETTLEMENT_TILES; }

// Building types shown in the builder's race.
bool IsPerRaceType(int type) {
  return type == HOUSING || type == HOUSING2 || type == HOUSING3 || type == CULTURE3 ||
         type == GOVERNMENT || type == SEA_HOUSING;
}

// Whether a size by size square anchored at where fits on the grid.
bool Fits(int where, int size) {
  if (!IsTile(where)) return false;
  // The square grows right and up from its anchor. Size 2 at 14 covers 8, 9, 14 and 15; at 3 it
  // would leave the top, and at 35 the right edge.
  return where % kSide + size <= kSide && where / kSide - (size - 1) >= 0;
}

void Dress(tagBuilding* b, int tNum, const SettlementBuilding& o) {
  const tagTer& t = territory[tNum];
  int16_t flags = 0;
  if (o.paid) flags |= BLDG_FLAG_PAID;
  if (o.active) flags |= BLDG_FLAG_ON;
  if (o.laborToComplete == 0) flags |= BLDG_FLAG_COMPLETED_ONCE;
  b->flags = flags;
  int who = o.whoBuilt;
  // A negative whoBuilt asks for the default: the owner's race for the types shown by race, and 0
  // for other types or when no seat owns the territory.
  if (who < 0) {
    const int owner = t.owner;
    who = IsPerRaceType(b->type) && owner >= 0 && owner < NUM_SEATS ? player[owner].race : 0;
  }
  b->whoBuilt = static_cast<int8_t>(who);
  // SetWorkers is given 0 while building labour remains and 1 once the building is complete.
  if (o.workers > 0) SetWorkers(b, o.laborToComplete != 0 ? 0 : 1, o.workers);
  FixupBuildingArray();
}

}  // namespace

void BuildSettlementWorld(const SettlementWorld& o) {
  std::vector<FixtureTerritory> chain = {
      {.terrain = 1, .owner = 1, .population = 500},
      {.terrain = o.baseTerrain, .owner = o.owner, .population = o.population, .morale = o.morale},
      {.terrain = 0}};
  BuildBattleWorld(chain, o.seats);
  tagTer& t = territory[kSettlementTer];
  t.morale = static_cast<int8_t>(o.morale);
  // Land tiles get the whole ground word, high byte included, so this must come before any
  // building is placed. A sea keeps the ground BuildBattleWorld gave it.
  if (o.baseTerrain != 0) {
    for (int i = 0; i < SETTLEMENT_TILES; ++i) t.settlement[i].groundType = static_cast<int16_t>(o.groundKind);
  }
  world.color = static_cast<int8_t>(o.worldColor);
  worldGen = 0;
  localHumanPlayer = 0;
  human = &player[0];
  SetSight(kSettlementTer, 0, 4);
}

void SetTileGround(int tNum, int tile, int kind) {
  if (!IsTile(tile)) return;
  S_TILE& s = territory[tNum].settlement[tile];
  // Only the low byte is the kind of ground; the high byte carries marks such as a used platform
  // site. Kind 5 on 0x3202 gives 0x3205, so ground may be changed after building.
  s.groundType = static_cast<int16_t>((s.groundType & 0xFF00) | (kind & 0xFF));
}

void SetTileRoads(int tNum, int tile, int roads) {
  if (IsTile(tile)) territory[tNum].settlement[tile].roads = static_cast<int8_t>(roads);
}

void SetTileBonus(int tNum, int tile, int bonus) {
  if (IsTile(tile)) territory[tNum].settlement[tile].bonus = static_cast<int8_t>(bonus);
}

tagBuilding* PlaceSettlementBuilding(int tNum, int type, int where, const SettlementBuilding& o) {
  const int size = BuildingSize(type);
  // Size and edges are checked before a record is taken, so a refusal here changes nothing. Fits
  // looks at the grid's edges only, not at what already stands on the tiles.
  if (size == 0 || !Fits(where, size)) return nullptr;
  tagBuilding* b = PlaceBuildingRecord(tNum, type, where, o.laborToComplete);
  if (b == nullptr) return nullptr;
  MarkBuildingLocation(&territory[tNum], b, where, size);
  Dress(b, tNum, o);
  return b;
}

tagBuilding* PlaceSeaPlatform(int tNum, int where) {
  return PlaceSettlementBuilding(tNum, SEA_PLATFORM, where);
}

// A site outside 0 to 4 gives -1. The anchor is not checked, so the result can lie off the grid,
// and PlaceOnPlatformSite tests it before use.
int PlatformSiteTile(int anchor, int site) {
  return site >= 0 && site < 5 ? anchor + kPlatformSiteOffsets[site] : -1;
}

std::vector<int> PlatformSiteTiles(int anchor) {
  std::vector<int> tiles;
  for (int s = 0; s < 5; ++s) tiles.push_back(PlatformSiteTile(anchor, s));
  return tiles;
}

tagBuilding* PlaceOnPlatformSite(int tNum, int anchor, int site, int type, const SettlementBuilding& o) {
  const int where = PlatformSiteTile(anchor, site);
  if (!IsTile(where)) return nullptr;
  // MarkBuildingLocation turns a free site (0x100) into a used one (0x3200).
  return PlaceSettlementBuilding(tNum, type, where, o);
}

void SetSight(int tNum, int seat, int level) {
  if (seat >= 0 && seat < NUM_SEATS) territory[tNum].whoSees[seat] = static_cast<int8_t>(level);
}

namespace {

// The tile that holds the remembered copy of a building anchored at where: the anchor for size 1,
// the top-right tile (part 4) of a 2 by 2 building, the top-left corner (part 6) of the platform.
int HolderTile(int type, int where) {
  // With six tiles a row, one row up and one column right is 5 back, and four rows up is 24 back:
  // a 2 by 2 building at 14 is held on 9, a platform at 24 on 0.
  switch (BuildingSize(type)) {
    case 2: return where - 5;
    case 5: return where - 24;
    default: return where;
  }
}

void CopyInto(S_TILE& s, int type, int whoBuilt, int laborToComplete, const int32_t* workers) {
  s.origBldgType = static_cast<int8_t>(type);
  s.prevWhoBuilt = static_cast<int8_t>(whoBuilt);
  // Only the low byte is kept: 150 is stored as 0x96, which reads as -106 in the signed field
  // until it is masked with 0xFF again.
  s.origLaborToComplete = static_cast<int8_t>(laborToComplete & 0xFF);
  for (int k = 0; k < 5; ++k) s.orgLaborEachTask[k] = workers != nullptr ? workers[k] : 0;
}

}  // namespace

void RememberSettlement(int tNum) {
  tagTer& t = territory[tNum];
  // This pass also empties every tile's remembered building, so one that has gone since the last
  // call is forgotten before the live ones are copied.
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    S_TILE& s = t.settlement[i];
    s.orgGroundType = s.groundType;
    s.orgRoads = s.roads;
    CopyInto(s, 0, 0, 0, nullptr);
  }
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const tagBuilding* b = BuildingAt(&t, i);
    if (b == nullptr) continue;
    // The tile i is passed as the anchor, so this relies on BuildingAt answering for a building at
    // its anchor tile.
    const int holder = HolderTile(b->type, i);
    if (!IsTile(holder)) continue;
    int32_t workers[5];
    // The counts are copied out as bytes, so no int32_t pointer is formed to a record field that
    // may be unaligned.
    std::memcpy(workers, reinterpret_cast<const char*>(b) + offsetof(tagBuilding, laborEachTask), sizeof workers);
    CopyInto(t.settlement[holder], b->type, b->whoBuilt, b->laborToComplete, workers);
  }
  int happy = 0, sad = 0;
  GetHappySadPeople(&t, &happy, &sad);
  t.orgPopulation = t.population;
  // The field is one signed byte, so 200 sad people are remembered as 127.
  t.orgSad = static_cast<int8_t>(std::clamp(sad, 0, 127));
}

// Writes only the remembered copy, so a test can make the settlement recall a building that does
// not stand there.
void RememberBuilding(int tNum, int where, int type, int laborToComplete, int whoBuilt,
                      std::vector<int> workers) {
  const int holder = HolderTile(type, where);
  if (!IsTile(where) || !IsTile(holder)) return;
  // Short lists are filled with zeros and long ones cut: 4, 2 becomes 4, 2, 0, 0, 0.
  workers.resize(5, 0);
  int32_t w[5];
  for (int k = 0; k < 5; ++k) w[k] = workers[static_cast<size_t>(k)];
  CopyInto(territory[tNum].settlement[holder], type, whoBuilt, laborToComplete, w);
}

void ClearLiveBuildings(int tNum) {
  tagTer& t = territory[tNum];
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    tagBuilding* b = BuildingAt(&t, i);
    if (b != nullptr) std::memset(b, 0, sizeof *b);
    t.settlement[i].building = NO_BUILDING_REF;
    // Dropping the high byte removes the building's mark and keeps the kind of ground: 0x3202
    // becomes 2.
    t.settlement[i].groundType = static_cast<int16_t>(t.settlement[i].groundType & 0xFF);
  }
  FixupBuildingArray();
}

tagTer* BuildFixtureSettlement(int worldColor) {
  BuildSettlementWorld({.baseTerrain = 1, .owner = 0, .population = 3000, .morale = 60,
                        .worldColor = worldColor});
  const int t = kSettlementTer;
  // Ground: a wood at the back, rough, rocky, worthless and wet patches.
  for (int tile : {0, 1, 6}) SetTileGround(t, tile, 3);
  for (int tile : {2, 7, 12}) SetTileGround(t, tile, 2);
  for (int tile : {18, 24}) SetTileGround(t, tile, 1);
  SetTileGround(t, 13, 4);
  for (int tile : {5, 11}) SetTileGround(t, tile, 5);
  SetTileGround(t, 19, 6);
  // Buildings; a 2 by 2 one is anchored at its bottom-left tile.
  PlaceSettlementBuilding(t, GOVERNMENT, 14, {.workers = 4});
  PlaceSettlementBuilding(t, FARMBLDG1, 31, {.workers = 6});
  PlaceSettlementBuilding(t, FACTORY1, 34, {.workers = 5});
  PlaceSettlementBuilding(t, MINEBLDG1, 22, {.workers = 3});
  PlaceSettlementBuilding(t, HOUSING, 3, {.workers = 3});
  PlaceSettlementBuilding(t, HOUSING2, 4, {.workers = 4});
  PlaceSettlementBuilding(t, POWER1, 10, {.workers = 2});
  PlaceSettlementBuilding(t, RESEARCH2, 27, {.workers = 2});
  PlaceSettlementBuilding(t, FORTBLDG1, 20);
  PlaceSettlementBuilding(t, CULTURE2, 33, {.workers = 2, .laborToComplete = 100});
  PlaceSettlementBuilding(t, HOSPITAL, 30, {.laborToComplete = 150, .paid = false});
  // A street along row 3 that turns down to the research lab.
  SetTileRoads(t, 18, 2);
  // The bits pair up between neighbours: 2 leads right and 8 left, 4 down and 1 up. Tile 21 with 8
  // | 4 thus meets 20 on its left and 27 below.
  SetTileRoads(t, 19, 2 | 8);
  SetTileRoads(t, 20, 2 | 8);
  SetTileRoads(t, 21, 8 | 4);
  SetTileRoads(t, 27, 1);
  SetTileBonus(t, 13, 4);
  SetTileBonus(t, 21, 1);
  SetTileBonus(t, 24, 3);
  // Yields that differ from tile to tile.
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    S_TILE& s = territory[t].settlement[i];
    // Tile 7, for example, gets food 500, wood 100, energy 100, iron 100 and no endurium.
    s.food = static_cast<int16_t>(200 + 150 * (i % 5));
    s.wood = static_cast<int16_t>(100 * (i % 3));
    s.energy = static_cast<int16_t>(100 * (i % 2));
    s.iron = static_cast<int16_t>(100 * ((i / 6) % 3));
    s.endurium = static_cast<int16_t>(i % 5 == 0 ? 100 : 0);
  }
  return &territory[t];
}

bool PaintFixturePlanetPicture() {
  FreeWorldView();
  bitmapWidth = 20 * 32;
  bitmapHeight = 20 * 32;
  bitmapSize = bitmapWidth * bitmapHeight;
  // One block holds both pictures, a byte a pixel each: 409600 heights, then as many colours.
  // displayColor therefore points into the middle of the block and must not be freed by itself.
  auto* block = static_cast<uint8_t*>(AllocMem("Fixture Picture", 2L * bitmapSize));
  if (block == nullptr) return false;
  worldViewBuffer = block;
  displayHeight = block;
  displayColor = block + bitmapSize;
  for (int y = 0; y < bitmapHeight; ++y) {
    for (int x = 0; x < bitmapWidth; ++x) {
      // The waves keep h between 0.5 and 11.5, so heights run from 0 to 11.
      const double h = 6.0 + 3.0 * std::sin(x / 7.0) + 2.5 * std::cos(y / 5.0 + x / 11.0);
      const size_t at = static_cast<size_t>(y) * bitmapWidth + x;
      displayHeight[at] = static_cast<uint8_t>(std::clamp(h, 0.0, 15.0));
      // A height of 11 would give shade 8 and is held at 7, keeping colours within 24 to 31, or 56
      // to 63 on a patch.
      const int shade = std::clamp(static_cast<int>(h) - 3, 0, 7);
      const bool patch = ((x / 9) + (y / 7)) % 5 == 0;
      displayColor[at] = static_cast<uint8_t>((patch ? 56 : 24) + shade);
    }
  }
  return true;
}
