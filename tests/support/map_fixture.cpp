/*
 * Builds a repeatable planet in the game's global state and paints sprites to show it with.
 * BuildMapFixture clears the records, generates the world from a fixed seed, gives territories
 * their roles, then adds owners, visibility, buildings, units, a battle and roads; the order
 * matters because later steps read what earlier ones set. Territory number 0 means that no
 * territory was found for a role. The sprite half paints Canvas pictures, writes them to one file,
 * reads them back and hands the frames to the sprite table, while Rows() keeps their memory alive
 * between calls.
 */
#include "support/map_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/economy/buildings.h"
#include "engine/economy/production_queue.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/roads.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "presentation/sprite_tables.h"
#include "support/battle_builder.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/unit_fixture.h"

namespace {

// --- the planet ----------------------------------------------------------------------------------

void GeneratePlanet(int side, uint32_t seed) {
  // These globals are wiped first so that nothing from an earlier planet in the same process
  // carries over.
  std::memset(territory, 0, sizeof territory);
  std::memset(worldMap, 0, sizeof worldMap);
  world = WORLD{};
  const bool large = side == 40;
  // Terrain shares in percent, each mix adding up to 100: 25 + 27 + 13 + 13 + 17 + 5 and 42 + 16 +
  // 13 + 9 + 11 + 9. Both arrays must keep the same length, since the copy below takes its size
  // from the small one.
  static constexpr int8_t kSmallMix[6] = {25, 27, 13, 13, 17, 5};
  static constexpr int8_t kHugeMix[6] = {42, 16, 13, 9, 11, 9};
  world.w = world.h = static_cast<int8_t>(large ? 40 : 20);
  world.terSize = static_cast<int8_t>(large ? 18 : 12);
  world.color = static_cast<int8_t>(large ? 5 : 0);
  std::memcpy(world.percentTerrain, large ? kHugeMix : kSmallMix, sizeof kSmallMix);
  fUseWorldSpecificResources = 1;
  gameOver = 0;
  worldGen = 0;
  // Seeding comes before the two draws, so the same seed gives the same pair of world seeds each
  // time. The size, mix and flags must be in place before GenWorld runs.
  MySrand(seed);
  world.randSeed1 = MyRand();
  world.randSeed2 = MyRand();
  GenWorld();
}

bool Usable(int t) {
  const tagTer& ter = territory[t];
  if (!IsRealTerritory(ter) || IsSeaTerritory(ter)) return false;
  // The layers need the settlement tile, the base tile and the tile after it.
  const int base = static_cast<uint8_t>(ter.milBaseTile);
  // base comes from an unsigned byte widened to int, so it lies in 0..255 and base + 1 cannot wrap
  // around to 0.
  return SettlementMapTile(ter) != nullptr && ListedTile(ter, base) != nullptr && ListedTile(ter, base + 1) != nullptr;
}

bool TouchesSea(int t) {
  return AnyNeighbour(&territory[t], [](tagTer* n) { return IsSeaTerritory(*n); });
}

// A settlement tile of t where a building of type fits, or -1.
int FreeSpot(int t, int type) {
  // The returned tile is the lower left corner of the footprint, which grows to the right and
  // upward; the search runs from the last tile to the first. size is held to 1 or 2, so a building
  // of size 2 is refused in the last column and in row 0.
  const tagTer& ter = territory[t];
  const int size = std::max(1, std::min(BuildingSize(type), 2));
  for (int where = SETTLEMENT_TILES - 1; where >= 0; --where) {
    const int col = where % SETTLEMENT_SIDE, row = where / SETTLEMENT_SIDE;
    if (col + size > SETTLEMENT_SIDE || row - (size - 1) < 0) continue;
    bool fits = true;
    for (int r = row; r > row - size; --r) {
      for (int c = col; c < col + size; ++c) {
        const S_TILE s = ter.settlement[r * SETTLEMENT_SIDE + c];
        // A tile is free when it has no building, no part bits in its ground type and no water.
        // One occupied tile rules out the whole spot.
        fits = fits && s.building.IsNull() && (s.groundType & TILE_PART_MASK) == 0 && !IsWaterGround(s.groundType);
      }
    }
    if (fits) return where;
  }
  return -1;
}

// Places nothing, and does not report it, when no spot fits.
void Build(int t, int type) {
  const int where = FreeSpot(t, type);
  if (where >= 0) PlaceBattleBuilding(t, type, where, 0);
}

tagArmy* Foreign(int t, int owner, int type) { return PlaceUnitRecord(t, owner, type, true); }

}  // namespace

MapFixture BuildMapFixture(int side) {
  MapFixture f;
  f.side = side == 40 ? 40 : 20;
  InitArmyArray();
  ClearBuildingRecords();
  InitBuildingArray();
  SeatPlayers(4);
  localHumanPlayer = 0;
  human = &player[0];
  GeneratePlanet(f.side, f.side == 40 ? kMapFixtureSeed40 : kMapFixtureSeed20);
  gameTurn = 3;
  // Numbering starts at 1, which leaves 0 free to mean none. The cap keeps every t below
  // MAX_TERRITORY_NUMBER.
  const int n = std::min<int>(world.numTerritories, MAX_TERRITORY_NUMBER - 1);
  for (int t = 1; t <= n; ++t) {
    if (IsRealTerritory(territory[t])) CreateTerritoryQueues(&territory[t]);
  }

  // Homes: seat 0 on the coast, the others apart from every home before them.
  std::vector<int> taken;
  auto free = [&](int t) { return std::find(taken.begin(), taken.end(), t) == taken.end(); };
  // True when t borders nothing taken so far. By the time seats 1 to 3 choose, that covers seat
  // 0's home, its second territory and movedFrom as well as the homes of earlier seats.
  auto apart = [&](int t) {
    return std::none_of(taken.begin(), taken.end(), [&](int u) { return IsConnected(territory[t], u); });
  };
  for (int t = 1; t <= n && f.home[0] == 0; ++t) {
    if (Usable(t) && TouchesSea(t)) f.home[0] = t;
  }
  // Without a usable coast, the lowest numbered usable territory serves as the home.
  for (int t = 1; t <= n && f.home[0] == 0; ++t) {
    if (Usable(t)) f.home[0] = t;
  }
  taken.push_back(f.home[0]);
  // Seat 0's neighbours: its second territory and where the foreign unit came from.
  ForEachNeighbour(&territory[f.home[0]], [&](tagTer* nb) {
    const int t = static_cast<int>(nb - territory);
    // Each pick joins taken at once, so a neighbour chosen here cannot become another seat's home
    // later. A third usable neighbour is left alone.
    if (!Usable(t) || !free(t)) return;
    if (f.second == 0) {
      f.second = t;
      taken.push_back(t);
    } else if (f.movedFrom == 0) {
      f.movedFrom = t;
      taken.push_back(t);
    }
  });
  // The first loop wants a territory that borders nothing taken; if there is none, the second
  // settles for a free usable one, even next door.
  for (int seat = 1; seat < 4; ++seat) {
    for (int t = 1; t <= n && f.home[seat] == 0; ++t) {
      if (Usable(t) && free(t) && apart(t)) f.home[seat] = t;
    }
    for (int t = 1; t <= n && f.home[seat] == 0; ++t) {
      if (Usable(t) && free(t)) f.home[seat] = t;
    }
    taken.push_back(f.home[seat]);
  }
  // Each leftover territory fills one role, in number order. With only two left over, for
  // instance, shrine and mined stay 0 and their steps further down are skipped.
  for (int t = 1; t <= n; ++t) {
    if (!Usable(t) || !free(t)) continue;
    if (f.seenOnly == 0) {
      f.seenOnly = t;
    } else if (f.highlighted == 0) {
      f.highlighted = t;
    } else if (f.shrine == 0) {
      f.shrine = t;
    } else if (f.mined == 0) {
      f.mined = t;
    }
  }
  // With fewer than two usable neighbours around seat 0's home, the unit that moved in starts from
  // the highlighted territory, which then has both roles.
  if (f.movedFrom == 0) f.movedFrom = f.highlighted;
  // Sea beside seat 0's home is preferred; failing that, the loop below takes the lowest numbered
  // sea territory.
  ForEachNeighbour(&territory[f.home[0]], [&](tagTer* nb) {
    if (f.sea == 0 && IsSeaTerritory(*nb)) f.sea = static_cast<int>(nb - territory);
  });
  for (int t = 1; t <= n && f.sea == 0; ++t) {
    if (IsRealTerritory(territory[t]) && IsSeaTerritory(territory[t])) f.sea = t;
  }

  // Landings and towns.
  static constexpr int kTownPeople[4] = {300, 1000, 2000, 2500};
  for (int seat = 0; seat < 4; ++seat) {
    const int t = f.home[seat];
    // The town size is written after InitHomeTerritory, so these figures stand whatever that call
    // stored.
    InitHomeTerritory(seat, t);
    territory[t].population = static_cast<int16_t>(kTownPeople[seat]);
    territory[t].orgPopulation = static_cast<int16_t>(kTownPeople[seat]);
  }
  if (f.second != 0) {
    tagTer& s = territory[f.second];
    s.owner = 0;
    s.population = 1500;
    s.orgPopulation = 1500;
    s.energySupply = 50;
    s.flags |= TER_FLAG_PLAGUE;
    Build(f.second, HOUSING);
  }

  // What seat 0 sees: details everywhere, its own land live, one territory only seen.
  for (int t = 1; t <= n; ++t) {
    // The owner gets 4 and the other seats 2, so this has to run after the owners are set. The
    // seenOnly exception must follow, or this loop would turn its 1 back into a 2.
    tagTer& ter = territory[t];
    for (int seat = 0; seat < 4; ++seat) ter.whoSees[seat] = ter.owner == seat ? 4 : 2;
  }
  if (f.seenOnly != 0) territory[f.seenOnly].whoSees[0] = 1;

  // Seat 0's home: the active territory, its buildings and stocks.
  tagTer& home = territory[f.home[0]];
  activeTerritory = f.home[0];
  home.flags |= TER_FLAG_SELECTED | TER_FLAG_CROP_PLAGUE;
  if (f.highlighted != 0) territory[f.highlighted].flags |= TER_FLAG_SELECTED2;
  Build(f.home[0], PORTBLDG1);
  Build(f.home[0], AIRPORT1);
  Build(f.home[0], DEPOTBLDG);
  static constexpr int kStocks[TOTAL_MATERIALS] = {0, 120, 80, 75, 150, 40, 25, 12, 30, 5, 3};
  // Entry 0 of kStocks is a filler that the loop skips; material 1 gets 120 and material 10 gets
  // 3.
  for (int m = 1; m < TOTAL_MATERIALS; ++m) PACKED_SET(home.materials, m, kStocks[m]);
  if (f.shrine != 0) {
    Build(f.shrine, SHRINE);
    // Bit 0 stands for seat 0.
    territory[f.shrine].shrineDetected |= 1;
  }
  if (f.mined != 0) PlaceMinefield(f.mined, 0);

  // Seat 0's units of every stack kind, and two that show no marker.
  for (int type : {ARTILLERY1, AAV, INFANTRY1, INFANTRY2, PLANE1, AIR_COMMAND, GENERAL, SCOUT, MEDIC,
                   MISSILEUNIT1, FORTUNIT1, LAND_MINE}) {
    PlaceUnitRecord(f.home[0], 0, type);
  }
  // Three foreign races standing in seat 0's home, one unit moved in, one hidden, one spying.
  Foreign(f.home[0], 1, INFANTRY1);
  Foreign(f.home[0], 2, ARTILLERY1);
  Foreign(f.home[0], 3, PLANE1);
  // This is seat 1's second INFANTRY1 here, and only this one is given a start territory and
  // returned to the caller. The pointers for the moved, hidden and spying units are tested before
  // their records are changed.
  f.movedIn = Foreign(f.home[0], 1, INFANTRY1);
  if (f.movedIn != nullptr) f.movedIn->startTerritory = TerRefFromNumber(f.movedFrom);
  f.hidden = Foreign(f.home[0], 2, INFANTRY1);
  if (f.hidden != nullptr) f.hidden->flags |= ARMY_FLAG_COVERT;
  f.spy = Foreign(f.home[0], 3, SCOUT);
  if (f.spy != nullptr) f.spy->mission = MISSION_SPY;

  // At sea: a loaded transport and a destroyer.
  if (f.sea != 0) {
    f.transport = PlaceUnitRecord(f.sea, 0, SHIP_TRANSPORT);
    tagArmy* aboard = PlaceUnitRecord(f.sea, 0, INFANTRY1);
    // Boarding needs both records; when either is null, nobody goes aboard.
    if (f.transport != nullptr && aboard != nullptr) PutAboard(aboard, f.transport);
    PlaceUnitRecord(f.sea, 0, DESTROYER);
  }

  // A battle: seat 0 invades seat 1's home.
  f.battle = f.home[1];
  PlaceInvader(f.battle, BattleUnit{INFANTRY1, 0, 0, 0, 100, f.home[0]});
  PlaceInvader(f.battle, BattleUnit{ARTILLERY1, 0, 0, 0, 100, f.home[0]});
  PlaceDefender(f.battle, BattleUnit{INFANTRY1, 1, 0});

  // Roads between seat 0's peopled territories, and a crossing on its settlement tile.
  FixWorldRoads();
  if (TILE* s = SettlementMapTile(home)) s->roads = ROAD_NORTH | ROAD_EAST | ROAD_SOUTH | ROAD_WEST;
  SetLocalRoadLevel(1);
  return f;
}

void SetLocalRoadLevel(int level) {
  const int16_t bit = 1;
  // Both bits are cleared first so that a call can lower the level as well as raise it: going from
  // 2 to 1 leaves HOVERWAY set and TRANSPORTERS clear. The mask leaves the other bits of whoKnows
  // as they were.
  technology[HOVERWAY].whoKnows = static_cast<int16_t>(technology[HOVERWAY].whoKnows & ~bit);
  technology[TRANSPORTERS].whoKnows = static_cast<int16_t>(technology[TRANSPORTERS].whoKnows & ~bit);
  if (level >= 1) technology[HOVERWAY].whoKnows |= bit;
  if (level >= 2) technology[TRANSPORTERS].whoKnows |= bit;
}

// Picks the last of eight colours in a race's ramp: race 0 gives 144 + 7 = 151 and race 6 gives
// 144 + 48 + 7 = 199. A race outside 0..6 is clamped to the nearer end.
int RaceColour(int race) { return 144 + 8 * std::clamp(race, 0, 6) + 7; }

// --- sprites -------------------------------------------------------------------------------------

namespace {

// File colours (0 is transparent in the file; 255 would turn into 192 when loaded).
constexpr uint8_t kBlack = 200, kDarkGrey = 210, kGrey = 218, kLightGrey = 226, kWhite = 231;
// Together with the greys above, these run from 200 to 245 and so stay clear of the race ramps,
// which end at 199.
constexpr uint8_t kTan = 234, kBrown = 236, kLightBlue = 237, kBlue = 238, kLightRed = 239, kRed = 240;
constexpr uint8_t kGreen = 242, kLightGreen = 241, kGold = 243, kViolet = 244, kCyan = 245;

// A picture being drawn: w by h bytes.
struct Canvas {
  int w, h;
  int16_t xOff = 0, yOff = 0;
  // Rows from top to bottom, w bytes each, filled with the transparent 0 at the start.
  std::vector<uint8_t> px;
  Canvas(int w_, int h_, int xo = 0, int yo = 0) : w(w_), h(h_), xOff(static_cast<int16_t>(xo)), yOff(static_cast<int16_t>(yo)), px(static_cast<size_t>(w_) * h_, 0) {}
  // Every drawing method ends here, so shapes may reach over the edge and are clipped. A disc at x
  // 14 with radius 3 on a canvas 16 wide loses its columns 16 and 17.
  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
  }
  void Rect(int x, int y, int rw, int rh, uint8_t c) {
    for (int j = y; j < y + rh; ++j)
      for (int i = x; i < x + rw; ++i) Set(i, j, c);
  }
  // A filled disc is 2 * r + 1 pixels across: radius 7 around 7, 7 covers 0..14 and leaves row and
  // column 15 of an icon empty.
  void Disc(int cx, int cy, int r, uint8_t c) {
    for (int j = -r; j <= r; ++j)
      for (int i = -r; i <= r; ++i)
        if (i * i + j * j <= r * r) Set(cx + i, cy + j, c);
  }
  void Line(int x0, int y0, int x1, int y1, uint8_t c) {
    // One step per pixel of the longer axis leaves no gaps. From 3, 9 to 7, 12 there are 4 steps,
    // and y goes 9, 9, 10, 11, 12. A line of a single point has 0 steps, hence the tests before
    // dividing.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int s = 0; s <= steps; ++s) {
      const int x = steps == 0 ? x0 : x0 + (x1 - x0) * s / steps;
      const int y = steps == 0 ? y0 : y0 + (y1 - y0) * s / steps;
      Set(x, y, c);
    }
  }
  void Diamond(int cx, int cy, int r, uint8_t c) {
    for (int j = -r; j <= r; ++j)
      for (int i = -r; i <= r; ++i)
        if (std::abs(i) + std::abs(j) <= r) Set(cx + i, cy + j, c);
  }
};

// A road sheet: the sixteen pieces of the road bits, four to a row.
Canvas RoadSheetPicture(int variant, int level) {
  Canvas c(128, 128);
  static constexpr uint8_t kSurface[3] = {kBrown, kGrey, kLightGrey};
  static constexpr uint8_t kEdge[3] = {kBlack, kDarkGrey, kBlack};
  // The road bits are the piece's place in the sheet: 5 lands in column 1, row 1, at pixel 32, 32.
  // Piece 0 has no road and stays transparent.
  for (int roads = 1; roads < 16; ++roads) {
    const int ox = (roads & 3) * 32, oy = (roads >> 2) * 32;
    auto arm = [&](int x, int y, int w, int h) {
      c.Rect(ox + x - 1, oy + y - 1, w + 2, h + 2, kEdge[level]);
    };
    auto fill = [&](int x, int y, int w, int h) { c.Rect(ox + x, oy + y, w, h, kSurface[level]); };
    // Each arm is 19 long, so opposite arms overlap in the square 13..18: north covers rows 0..18
    // and south rows 13..31.
    const int a = 13, b = 6;  // the road's left edge and width
    // All the edges are drawn before any surface. Drawn arm by arm, the edge of a later arm would
    // cut across the surface of an earlier one at the junction.
    if (roads & ROAD_NORTH) arm(a, 0, b, 19);
    if (roads & ROAD_SOUTH) arm(a, a, b, 19);
    if (roads & ROAD_WEST) arm(0, a, 19, b);
    if (roads & ROAD_EAST) arm(a, a, 19, b);
    if (roads & ROAD_NORTH) fill(a, 0, b, 19);
    if (roads & ROAD_SOUTH) fill(a, a, b, 19);
    if (roads & ROAD_WEST) fill(0, a, 19, b);
    if (roads & ROAD_EAST) fill(a, a, 19, b);
    // The level's marking: none, dashes, a gold centre line; the second variant shifts the dashes.
    if (level >= 1) {
      const uint8_t mark = level == 2 ? kGold : kWhite;
      // At level 1 the marks sit 4 apart: variant 0 starts 0, 4, 8 and variant 1 starts 2, 6, 10.
      // At level 2 the step is 1, giving an unbroken line. Positions below 16 belong to the north
      // and west arms, the rest to south and east.
      for (int s = variant * 2; s < 32; s += level == 2 ? 1 : 4) {
        if (roads & ROAD_NORTH && s < 16) c.Set(ox + 16, oy + s, mark);
        if (roads & ROAD_SOUTH && s >= 16) c.Set(ox + 16, oy + s, mark);
        if (roads & ROAD_WEST && s < 16) c.Set(ox + s, oy + 16, mark);
        if (roads & ROAD_EAST && s >= 16) c.Set(ox + s, oy + 16, mark);
      }
    } else if (variant == 1) {
      // Level 0 has no marking, so two tan specks tell its second variant from the first.
      c.Set(ox + 15, oy + 15, kTan);
      c.Set(ox + 17, oy + 17, kTan);
    }
  }
  return c;
}

std::vector<Canvas> StatusIcons() {
  // The order of the pushes is the frame order in the row, so a new icon belongs at the end unless
  // the frame numbers are meant to shift.
  std::vector<Canvas> v;
  {  // port: an anchor on blue
    Canvas c(16, 16);
    c.Disc(7, 7, 7, kBlue);
    c.Rect(7, 3, 2, 10, kWhite);
    c.Rect(5, 4, 6, 1, kWhite);
    c.Line(3, 9, 7, 12, kWhite);
    c.Line(12, 9, 8, 12, kWhite);
    c.Disc(8, 2, 1, kWhite);
    v.push_back(c);
  }
  {  // airport: a plane on light blue
    Canvas c(16, 16);
    c.Disc(7, 7, 7, kLightBlue);
    c.Rect(7, 2, 2, 12, kBlack);
    c.Rect(2, 6, 12, 2, kBlack);
    c.Rect(5, 12, 6, 1, kBlack);
    v.push_back(c);
  }
  {  // fuel depot: a red barrel
    Canvas c(16, 16);
    c.Rect(4, 2, 8, 12, kRed);
    c.Rect(4, 5, 8, 1, kBlack);
    c.Rect(4, 10, 8, 1, kBlack);
    c.Rect(6, 1, 2, 1, kDarkGrey);
    v.push_back(c);
  }
  {  // energy shortage: a yellow bolt on black
    Canvas c(16, 16);
    c.Rect(1, 1, 14, 14, kBlack);
    c.Line(9, 2, 5, 8, kGold);
    c.Line(10, 2, 6, 8, kGold);
    c.Rect(5, 8, 6, 1, kGold);
    c.Line(10, 8, 6, 14, kGold);
    c.Line(11, 8, 7, 14, kGold);
    v.push_back(c);
  }
  {  // status mark: a red triangle with an exclamation mark
    Canvas c(16, 16);
    // Each row is as wide as its y: one pixel at x 8 for y 1, growing to 14 pixels from x 1 for y
    // 14.
    for (int y = 1; y < 15; ++y) c.Rect(8 - y / 2, y, y, 1, kRed);
    c.Rect(7, 5, 2, 5, kWhite);
    c.Rect(7, 11, 2, 2, kWhite);
    v.push_back(c);
  }
  {  // shrine: a violet diamond with a gold heart
    Canvas c(16, 16);
    c.Diamond(7, 7, 7, kViolet);
    c.Diamond(7, 7, 3, kGold);
    v.push_back(c);
  }
  {  // mines: a spiked dark ball with a red light
    Canvas c(16, 16);
    c.Line(2, 2, 13, 13, kBlack);
    c.Line(13, 2, 2, 13, kBlack);
    c.Rect(7, 0, 2, 16, kBlack);
    c.Rect(0, 7, 16, 2, kBlack);
    c.Disc(7, 7, 5, kDarkGrey);
    c.Disc(7, 7, 1, kLightRed);
    v.push_back(c);
  }
  return v;
}

// The resource legend, by frame: wood, energy, food, triidium, endurium, electronics, art, steel,
// pods, iron.
std::vector<Canvas> Legend() {
  std::vector<Canvas> v;
  for (int f = 0; f < 10; ++f) {
    Canvas c(16, 16);
    switch (f) {
      case 0: c.Rect(1, 5, 14, 6, kBrown); c.Disc(14, 7, 3, kTan); break;
      case 1: c.Line(9, 1, 4, 8, kGold); c.Line(10, 1, 5, 8, kGold); c.Rect(4, 8, 7, 1, kGold); c.Line(10, 8, 5, 15, kGold); break;
      case 2: c.Disc(7, 9, 5, kRed); c.Rect(7, 1, 2, 4, kGreen); c.Disc(10, 3, 2, kLightGreen); break;
      case 3: c.Diamond(7, 7, 6, kCyan); c.Diamond(7, 7, 2, kWhite); break;
      case 4: c.Diamond(7, 7, 6, kViolet); c.Diamond(7, 5, 2, kWhite); break;
      // The pins sit at x 3, 6, 9 and 12, along both the top and the bottom edge.
      case 5: c.Rect(3, 3, 10, 10, kGreen); for (int i = 3; i < 13; i += 3) { c.Rect(i, 0, 1, 3, kGold); c.Rect(i, 13, 1, 3, kGold); } break;
      case 6: c.Rect(1, 1, 14, 14, kGold); c.Rect(3, 3, 10, 10, kLightBlue); c.Disc(7, 8, 3, kGreen); break;
      case 7: c.Rect(1, 6, 14, 6, kLightGrey); c.Rect(3, 4, 10, 2, kWhite); break;
      case 8: c.Rect(3, 2, 10, 12, kCyan); c.Rect(3, 6, 10, 4, kBlue); break;
      default: c.Disc(7, 8, 6, kDarkGrey); c.Disc(5, 6, 1, kLightRed); c.Disc(9, 10, 1, kLightRed); break;
    }
    v.push_back(c);
  }
  return v;
}

// A race's "set" row: frame 16 the city centre, 20 the banner; the others hold nothing.
std::vector<Canvas> SettlementSet(int race) {
  // Unused frames are one transparent pixel rather than empty, because a frame of width 0 would
  // end the row before frames 16 and 20.
  std::vector<Canvas> v(21, Canvas(1, 1));
  Canvas centre(24, 20, 0, -20);
  centre.Rect(2, 12, 20, 8, kLightGrey);
  centre.Disc(12, 12, 8, static_cast<uint8_t>(RaceColour(race)));
  // Painted again over the lower half of the disc, so that only a dome in rows 4 to 12 shows above
  // the wall.
  centre.Rect(2, 13, 20, 7, kLightGrey);
  centre.Rect(11, 0, 2, 5, kGold);
  v[16] = centre;
  Canvas banner(14, 22, 0, -22);
  banner.Rect(1, 0, 2, 22, kDarkGrey);
  banner.Rect(3, 1, 10, 8, static_cast<uint8_t>(RaceColour(race)));
  banner.Rect(5, 3, 4, 4, kWhite);
  v[20] = banner;
  return v;
}

// A race's town pictures: more and taller houses for bigger towns (frames 0, 4, 8, 12).
std::vector<Canvas> TownSet(int race) {
  // Frame 12 is the last one used, hence 13 entries; those between the towns are one-pixel
  // fillers.
  std::vector<Canvas> v(13, Canvas(1, 1));
  for (int size = 0; size < 4; ++size) {
    Canvas c(48, 28, 0, -28);
    const int houses = size + 1;
    for (int k = 0; k < houses; ++k) {
      // Houses stand 11 apart, and every second one is 3 taller. For size 3 they start at x 2, 13,
      // 24 and 35 with tops at 8, 5, 8 and 5.
      const int x = 2 + k * 11, top = 14 - size * 2 - (k % 2) * 3;
      c.Rect(x, top, 9, 28 - top, kTan);
      for (int r = 0; r < 5; ++r) c.Rect(x + 4 - r, top - r, 1 + 2 * r, 1, static_cast<uint8_t>(RaceColour(race) - 2));
      c.Rect(x + 3, 22, 3, 6, kBrown);
    }
    v[static_cast<size_t>(size) * 4] = c;
  }
  return v;
}

Canvas Colonist(int race) {
  Canvas c(8, 14, 0, -14);
  c.Disc(3, 2, 2, kTan);
  c.Rect(1, 5, 6, 5, static_cast<uint8_t>(RaceColour(race)));
  c.Rect(1, 10, 2, 4, kBlack);
  c.Rect(5, 10, 2, 4, kBlack);
  return c;
}

Canvas Platform() {
  Canvas c(32, 16, 0, -16);
  c.Rect(0, 2, 32, 5, kLightGrey);
  c.Rect(0, 2, 32, 1, kWhite);
  for (int x : {3, 14, 26}) c.Rect(x, 7, 3, 9, kDarkGrey);
  return c;
}

// Unit pictures: a vehicle, soldier or craft in the race's colour, a detail varying by frame.
std::vector<Canvas> UnitRow(int race, int frames) {
  std::vector<Canvas> v;
  for (int f = 0; f < frames; ++f) {
    Canvas c(20, 16);
    // The test for a negative race is needed because RaceColour would clamp -1 to race 0 and give
    // the missiles that race's colour.
    const uint8_t body = race < 0 ? kLightGrey : static_cast<uint8_t>(RaceColour(race));
    c.Rect(2, 7, 16, 6, body);
    c.Rect(6, 3, 8, 4, body);
    c.Rect(14, 4, 6, 2, kDarkGrey);
    c.Rect(2, 13, 16, 3, kBlack);
    // The white mark moves one pixel per frame, from x 3 in frame 0 to x 14 in frame 11, then
    // starts over, so frame 12 looks like frame 0.
    c.Rect(3 + f % 12, 9, 2, 2, kWhite);
    v.push_back(c);
  }
  return v;
}

std::vector<Canvas> ExperienceMarks() {
  std::vector<Canvas> v;
  for (int level = 1; level <= 2; ++level) {
    // Each chevron takes 4 rows and one blank row is left below: 5 rows for level 1, 9 for level
    // 2.
    Canvas c(8, 4 * level + 1);
    for (int k = 0; k < level; ++k) {
      c.Line(0, 4 * k, 3, 4 * k + 3, kGold);
      c.Line(7, 4 * k, 4, 4 * k + 3, kGold);
    }
    v.push_back(c);
  }
  return v;
}

// Rows loaded from the file: each row's frames (ended by a frame of width 0) and their pixels.
struct LoadedRow {
  // cels holds raw pointers into pixels, so the two must live and move together.
  int row;
  std::vector<objcel> cels;
  std::vector<std::vector<uint8_t>> pixels;
};

std::vector<LoadedRow>& Rows() {
  // Static, because the sprite table is given pointers into these rows. They stay valid until the
  // next MapFixtureSprites call clears the list.
  static std::vector<LoadedRow> rows;
  return rows;
}

}  // namespace

bool MapFixtureSprites(const std::string& folder) {
  std::vector<std::pair<int, std::vector<Canvas>>> rows;
  {
    std::vector<Canvas> sheets;
    for (int level = 0; level < 3; ++level) {
      // Frame number is level * 2 + variant, so level 2 with variant 1 is frame 5.
      for (int variant = 0; variant < 2; ++variant) sheets.push_back(RoadSheetPicture(variant, level));
    }
    rows.emplace_back(kCritterRoade, sheets);
  }
  rows.emplace_back(kCritterPortair, StatusIcons());
  rows.emplace_back(kCritterResleg30, Legend());
  rows.emplace_back(kCritterIconpltf, std::vector<Canvas>{Platform()});
  rows.emplace_back(kCritterUnitstat, ExperienceMarks());
  for (int r = 0; r < kNumRaces; ++r) {
    rows.emplace_back(kCritterSet + r, SettlementSet(r));
    rows.emplace_back(kCritterTset + r, TownSet(r));
    rows.emplace_back(kCritterCitiz + r, std::vector<Canvas>{Colonist(r)});
  }
  // The still pictures of units: four race sets and the missiles' row.
  for (int first : {152, 159, 166, 173}) {
    // The starting rows lie 7 apart, and 173 + 7 is 180, the missiles' row.
    for (int r = 0; r < kNumRaces; ++r) rows.emplace_back(first + r, UnitRow(r, 14));
  }
  rows.emplace_back(180, UnitRow(-1, 5));

  // The file: every frame's bytes one after another.
  const std::string path = folder + "/SPRITENW.DAT";
  // Runs parallel to rows: offsets[i][f] is where frame f of rows[i] begins in the file.
  std::vector<std::vector<int32_t>> offsets;
  {
    // The braces around this stream close it, and so flush it, before the file is opened for
    // reading.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    int32_t at = 0;
    for (const auto& [row, frames] : rows) {
      offsets.emplace_back();
      for (const Canvas& c : frames) {
        offsets.back().push_back(at);
        out.write(reinterpret_cast<const char*>(c.px.data()), static_cast<std::streamsize>(c.px.size()));
        at += static_cast<int32_t>(c.px.size());
      }
    }
    if (!out) return false;
  }
  // Read back as the loader does: each frame's bytes from its offset, then translated.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<LoadedRow>& loaded = Rows();
  loaded.clear();
  loaded.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& [row, frames] = rows[i];
    LoadedRow lr;
    lr.row = row;
    lr.pixels.resize(frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
      const Canvas& c = frames[f];
      // The buffer gets its full size before its address goes into the objcel; resizing it later
      // could move the bytes and leave that pointer dangling.
      lr.pixels[f].resize(c.px.size());
      in.seekg(offsets[i][f]);
      in.read(reinterpret_cast<char*>(lr.pixels[f].data()), static_cast<std::streamsize>(c.px.size()));
      // A short read sets the stream's fail state, so a truncated file ends here with false.
      if (!in) return false;
      lr.cels.push_back(objcel{c.xOff, c.yOff, static_cast<int16_t>(c.w), static_cast<int16_t>(c.h), lr.pixels[f].data(), offsets[i][f]});
    }
    // The zeroed entry has width 0 and marks the end of the row.
    lr.cels.push_back(objcel{});
    // Moving hands over the heap buffers themselves, so the pixel pointers stored in cels remain
    // valid. A copy would leave them pointing at the old row's bytes.
    loaded.push_back(std::move(lr));
  }
  for (LoadedRow& lr : loaded) {
    // Only the bytes in memory are translated; the file keeps its own colours.
    for (objcel& cel : lr.cels) TranslateSprite(&cel);
    SetCritterFrames(lr.row, lr.cels.data());
  }
  return true;
}
