/*
 * Draws a territory's settlement as a 6 by 6 diamond grid, for the settlement screen and for
 * battles. InitSettlementView or InitCombatView sets activeSettlement, paints the ground into the
 * back buffer and births the sprites; DrawSettlement then copies that ground to the active surface
 * and lays roads, terrain objects, buildings, sprites and text over it. The picture comes from the
 * live territory, from the remembered copy kept in its tiles, or from a battle's records. Births
 * and drawing share one priority scheme: the tile at place i of tileOrder owns the sprite
 * priorities from 100 * i up.
 */
#include "presentation/settlement_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/production.h"
#include "engine/military/battle_map.h"
#include "engine/military/battle_records.h"
#include "engine/military/combat_phase.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/visibility.h"
#include "gamelib/gfx/drawing_ports.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/combat_view.h"
#include "presentation/game_drawing.h"
#include "presentation/main_panel.h"
#include "presentation/play_window.h"
#include "presentation/settlement_ground.h"
#include "presentation/settlement_vehicles.h"
#include "presentation/sprite_animation.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "presentation/window_hooks.h"
#include "presentation/world_view.h"

tagTer* activeSettlement = nullptr;
int32_t showFlatBuildings = 0;

// Tiles are sorted by row + column, which grows down the screen, so a nearer tile is drawn over a
// farther one. tilePriority is the inverse table: tileOrder[3] is 12 and tilePriority[12] is 3.
// The two have to change together.
const int tileOrder[36] = {0,  6,  1,  12, 7,  2,  18, 13, 8,  3,  24, 19,
                           14, 9,  4,  30, 25, 20, 15, 10, 5,  31, 26, 21,
                           16, 11, 32, 27, 22, 17, 33, 28, 23, 34, 29, 35};
const int tilePriority[36] = {0,  2,  5,  9,  14, 20, 1,  4,  8,  13, 19, 25,
                              3,  7,  12, 18, 24, 29, 6,  11, 17, 23, 28, 32,
                              10, 16, 22, 27, 31, 34, 15, 21, 26, 30, 33, 35};
// Turns the four road bits one place left to get the frame number: roads 9 (1001) gives frame 3
// (0011).
const int transRoad[16] = {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};
const int resFrames[11] = {0, 2, 1, 0, 9, 7, 4, 3, 5, 8, 6};
// Rows go by world.color, columns by the k that DrawSTileTerrain derives from the base terrain;
// the values are blocks of seven frames, counted from 1.
const int terrainMatrix[7][4] = {{2, 2, 4, 4}, {2, 2, 4, 2}, {3, 3, 3, 3}, {2, 2, 4, 2},
                                 {4, 4, 3, 3}, {3, 3, 3, 3}, {2, 2, 2, 3}};
const int roughSets[7] = {127, 133, 131, 129, 125, 135, 123};
const int treeSets[7] = {128, 134, 132, 130, 126, 136, 124};

namespace {

constexpr int kSide = 6;
constexpr int kTiles = 36;
constexpr int kWorldColours = 7;
constexpr int kSeaBase = 0;
constexpr int kPlatformClass = 20;
constexpr int kHousingClass = 17;
constexpr int kFortClass = 18;
constexpr int kTopPriority = 32767;
// The settlement view's height, and the combat view's field and its place.
constexpr int kSettlementViewH = 320;
constexpr int kCombatViewX = 22;
constexpr int kCombatViewY = 24;
constexpr int kCombatViewW = 600;
constexpr int kCombatViewH = 400;
constexpr int kTextColour = 255;
// Terrain tasks of the yields written on free tiles, by ResourceViewState 1..5.
constexpr int kYieldTasks[6] = {0, 12, 13, 15, 3, 4};

bool IsTile(int tile) { return tile >= 0 && tile < kTiles; }

bool ValidRow(int row) { return row >= 0 && row < kNumCritters; }

bool ValidType(int type) { return IsBuildingType(type); }

int SizeOf(int type) { return ValidType(type) ? buildingStats[type].size : 0; }

// The frame of a sprite row with its pixels, else frame 0 of the row, else null.
const objcel* FrameOrFirst(int row, int frame) {
  if (!ValidRow(row)) return nullptr;
  const objcel* c = CritterFrame(row, frame);
  return c != nullptr ? c : CritterFrame(row, 0);
}

// Stills go through the sprites' blit, so whatever records the sprites' draws records these too.
void BlitStill(const objcel* cel, int x, int y) {
  if (cel == nullptr || cel->pixelData == nullptr || cel->w <= 0 || cel->h <= 0) return;
  // SetSpriteBlit hands back the routine in use while installing another, so the current one is
  // read by swapping null in and putting it back at once. No sprite may be drawn between the two
  // calls.
  const SpriteBlitProc blit = SetSpriteBlit(nullptr);
  SetSpriteBlit(blit);
  blit(cel->pixelData, x, y, cel->w, cel->h, cel->w, 0);
}

// A still at a tile: the frame's offsets from (x, y).
void BlitAt(const objcel* cel, int x, int y) {
  if (cel != nullptr) BlitStill(cel, x + cel->xOff, y + cel->yOff);
}

const tagTer* TerritoryOfRecord(const tagBuilding* b) {
  if (b != nullptr && b->tNum >= 1 && b->tNum <= LastTerritoryNumber()) return &territory[b->tNum];
  return activeSettlement;
}

// The ground word the view reads for a tile: the live one, or the remembered one.
int GroundWord(const S_TILE& s, bool live) {
  // The cast keeps the word at 0..65535, so the part code in bits 12..15 shifts down as a positive
  // number.
  return static_cast<uint16_t>(live ? s.groundType : s.orgGroundType);
}

bool OnPlatformSite(int ground) { return ((ground >> 8) & 0xF) != 0; }

// The platform's anchor minus tile, for a tile on the platform of t; 0 (no move) when t has none.
int PlatformWhere(const tagTer* t, int tile) {
  if (t == nullptr) return 0;
  const int anchor = FindBuilding(t, kPlatformClass, 0);
  // FindBuilding gives a negative position when t has no platform. Anchor 24 and tile 14 give 10,
  // the kind of key OffsetPlatformObjects takes.
  return anchor >= 0 ? anchor - tile : 0;
}

bool IsUndetectedShrine(const tagTer* t, int type) {
  return (type == HIDDEN_SHRINE || type == SEA_SHRINE) && IsShrineVisible(t) == 0;
}

// A temporary record for a building that is not in the pool: remembered, or as it stood when a
// battle began.
tagBuilding TemporaryBuilding(int type, int whoBuilt, int tNum, int tile, int flags) {
  tagBuilding b;
  // Zeroing first leaves laborToComplete and laborEachTask at 0, so a temporary building counts as
  // finished until the caller fills them in.
  std::memset(&b, 0, sizeof b);
  b.type = static_cast<int8_t>(type);
  b.buildingClass = ValidType(type) ? buildingStats[type].buildingClass : 0;
  b.whoBuilt = static_cast<int8_t>(whoBuilt);
  b.tNum = static_cast<int16_t>(tNum);
  b.position = static_cast<int8_t>(tile);
  b.flags = static_cast<int16_t>(flags);
  return b;
}

tagBuilding RememberedBuilding(const S_TILE& s, int tNum, int tile) {
  // The byte is read as unsigned, so 200 stays 200. The flags set here leave out kViewBldgActive,
  // so a remembered building gets no animated sprite and is drawn in frame 0 of its row.
  const int labour = static_cast<uint8_t>(s.origLaborToComplete);
  tagBuilding b = TemporaryBuilding(s.origBldgType, s.prevWhoBuilt, tNum, tile,
                                    kViewBldgPaid | (labour > 0 ? kViewBldgSite : 0));
  b.laborToComplete = static_cast<int16_t>(labour);
  std::memcpy(b.laborEachTask, s.orgLaborEachTask, sizeof b.laborEachTask);
  return b;
}

// The building's art row (its type's row plus the builder's race), or -1 outside the table.
int ArtRow(const tagBuilding* b) {
  if (!ValidType(b->type)) return -1;
  const int row = buildingStats[b->type].critterType + b->whoBuilt;
  return ValidRow(row) ? row : -1;
}

int LocalSight(const tagTer* t) {
  if (localHumanPlayer < 0 || localHumanPlayer >= NUM_SEATS) return 0;
  return t->whoSees[localHumanPlayer];
}

// The battle being replayed, or null.
const BATTLE* ReplayedBattle() { return isCombatReplay != 0 ? activeBattle : nullptr; }

void TileBox(int tile, int* sx, int* sy) { GetSettlementScreenCoord(tile % kSide, tile / kSide, sx, sy); }

// Where a building recorded on a tile is drawn from that tile's box: size 1 there, a 2 by 2
// building (recorded on its top-right tile) one tile left, the platform (recorded on its top-left
// corner) from its anchor four rows down.
void RecordedBuildingBox(int type, int sx, int sy, int* bx, int* by) {
  *bx = sx;
  *by = sy;
  // From the top-right tile to the anchor is one row down and one column left, 50 pixels left for
  // each with the heights cancelling out. Four rows down are 200 pixels left and 100 down.
  const int size = SizeOf(type);
  if (size == 2) {
    *bx = sx - 100;
  } else if (size == 5) {
    *bx = sx - 200;
    *by = sy + 100;
  }
}

// The potential yield of a free tile, in a 50 by 50 box at (sx + 25, sy).
void DrawTileYield(const tagTer* t, int tile, int sx, int sy) {
  if (ResourceViewState < 1 || ResourceViewState > 5) return;
  const int value = CalcTileProduction(t, tile, kYieldTasks[ResourceViewState], 100, 1);
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  const int font = curFont;
  SetFont(0);
  InsertLineBreaks(text, 50);
  CenteredTextOut(sx + 25, sy, 50, 50, text, kTextColour);
  if (font >= 0) SetFont(font);
}

void DrawSettlementFrame();

// The view's part of the back buffer onto the map area of the active surface.
void CopyBackBuffer() {
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  int left = std::max(m.x, 0);
  int top = std::max(m.y, 0);
  int right = std::min(m.x + m.w - leftScrollSize, static_cast<int>(surfaceWidth));
  int bottom = std::min(m.y + m.h - bottomScrollSize, static_cast<int>(surfaceHeight));
  SetClipRect(left, top, right - left, bottom - top);
  if (right <= left || bottom <= top) return;
  Offport* dest = activeSurface >= 1 && activeSurface < kSurfaceSlots ? dib[activeSurface].pOffport : nullptr;
  if (dest == nullptr) return;
  // Source and target have the same size, the source shifted by the scroll position: with the map
  // area at x 0 and setScrollLeft 80, screen column 10 shows buffer column 90.
  const RECT dst{left, top, right, bottom};
  const RECT src{left - m.x + setScrollLeft, top - m.y + setScrollTop, right - m.x + setScrollLeft,
                 bottom - m.y + setScrollTop};
  const RECT srcClip{0, 0, backBufW, backBufH};
  const RECT dstClip{0, 0, surfaceWidth, surfaceHeight};
  OffportToOffportEx(gpBackBufOffport, dest, &src, &dst, &srcClip, &dstClip, 0);
}

// The play surface's width, 640 without one.
int PlaySurfaceWidth() {
  return dib[kPlaySurface].pOffport != nullptr && dib[kPlaySurface].w > 0 ? dib[kPlaySurface].w : 640;
}

void PlaceView(int x, int y, int w, int h) {
  HOTSPOT& m = hotSpot[kMapHotSpot];
  m.active = 1;
  m.x = x;
  m.y = y;
  m.w = w;
  m.h = h;
  leftScrollSize = 0;
  bottomScrollSize = 0;
}

// Paints the ground of t into the back buffer laid out for world tile (x, y) at w by h.
void PaintGround(tagTer* t, int x, int y, int w, int h) {
  if (gpBackBufOffport == nullptr) return;
  PushActiveOffport(gpBackBufOffport);
  SetupBackBuf(x, y, w, h);
  DrawSettlementPermanent(t);
  PopActiveOffport();
  // The painting made the buffer the primitives' target: the play surface takes over again.
  SetActiveSurface(kPlaySurface);
}

}  // namespace

// --- views -------------------------------------------------------------------------------------

MapScrollState SettlementScrollState() {
  // The scroll bars and pages are the world map's; the settlement adds its own scroll position.
  MapScrollState s = WorldViewScrollState();
  s.settlementLeft = setScrollLeft;
  s.settlementTop = setScrollTop;
  return s;
}

// Births, the population text and drawing outside a replay all ask this function whether to read a
// tile's live fields or the remembered ones, so they agree. Outside worldGen any sight below 4
// means remembered.
bool SettlementViewIsLive(const tagTer* t) {
  return t != nullptr && (worldGen != 0 || LocalSight(t) == 4);
}

void InitSettlementView(int layout, int x, int y) {
  (void)layout;
  const int owner = OnMap(x, y) != 0 ? TileOwner(x, y) : 0;
  activeSettlement = owner >= 1 && owner <= LastTerritoryNumber() ? &territory[owner] : nullptr;
  InitPhase(2);
  const int viewW = PlaySurfaceWidth();
  // The scroll values below read backBufW and backBufH, so the buffer has to be laid out first. A
  // buffer 800 wide in a view of 640 starts at scroll 80 with a range of 160.
  PaintGround(activeSettlement, x, y, std::max(640, viewW), kSettlementViewH);
  PlaceView(0, 0, viewW, kSettlementViewH);
  // Centred, never negative; a page is the view, the range what the buffer has beyond it.
  setScrollLeft = std::max(0, (backBufW - viewW) / 2);
  setScrollTop = std::max(0, (backBufH - kSettlementViewH) / 2);
  scrollPageLR = viewW;
  scrollPageTB = kSettlementViewH;
  scrollRight = std::max(0, backBufW - viewW);
  scrollBottom = std::max(0, backBufH - kSettlementViewH);
  BirthSettlementSprites();
  SetActiveSurface(kPlaySurface);
}

void InitCombatView(int x, int y, tagTer* t, BATTLE* battle) {
  (void)battle;
  activeSettlement = t;
  InitPhase(3);
  PaintGround(t, x, y, kCombatViewW, kCombatViewH);
  PlaceView(kCombatViewX, kCombatViewY, kCombatViewW, kCombatViewH);
  setScrollLeft = 0;
  setScrollTop = 0;
  // Every sprite goes, the settlement's vehicles with theirs: none may step a freed sprite.
  InitAnimArray();
  totalVehicles = 0;
  BirthCombatSprites();
  AnimDriver(1);
}

// --- births ------------------------------------------------------------------------------------

void OffsetPlatformObjects(int* x, int* y, int where) {
  int dx = 0, dy = 0;
  // where is the anchor minus the tile, with the anchor at the platform's bottom-left corner. The
  // cases form a cross of five sites: -2 is two columns right in the anchor's row; 12, 10 and 8
  // are columns 0, 2 and 4 two rows up; 22 is column 2 four rows up. Other values, 0 among them,
  // move nothing.
  switch (where) {
    case -2: dx = -4; dy = -2; break;
    case 8: dx = -12; dy = -2; break;
    case 10: dx = -10; dy = -3; break;
    case 12: dx = -4; dy = 1; break;
    case 22: dx = -12; dy = 1; break;
    default: break;
  }
  *x += dx;
  *y += dy;
}

// Births the working colonists first and then up to sad idle ones in the free places: capacity 5
// with 3 working and sad 4 gives two idle. The result is that planned idle number, which
// BirthSettlementSprites takes off its remainder, even if the sprites run out before all are born.
int BirthLaborSprites(tagBuilding* b, int priority, int sx, int sy, int sad) {
  if (b == nullptr || !ValidType(b->type)) return 0;
  const tagTer* t = TerritoryOfRecord(b);
  int race = 1;
  if (t != nullptr && t->owner >= 0 && t->owner < NUM_SEATS) race = player[t->owner].race;
  const int row = kColonistRow + race;
  if (race < 0 || race >= kNumRaces || !ValidRow(row)) return 0;
  if (SizeOf(b->type) == 2) {
    sx += 50;
    sy += 25;
  }
  if (t != nullptr && IsTile(b->position)) {
    const S_TILE& s = t->settlement[b->position];
    if (OnPlatformSite(GroundWord(s, SettlementViewIsLive(t)))) {
      OffsetPlatformObjects(&sx, &sy, PlatformWhere(t, b->position));
    }
  }
  const int working = std::max(0, TotalLabor(b));
  const int capacity = MaxLabor(b);
  const int idle = capacity > working ? std::clamp(capacity - working, 0, std::max(sad, 0)) : 0;
  const int count = std::min(working + idle, kMaxLiveAnims);
  for (int j = 0; j < count; ++j) {
    const int column = j % 5;
    const int line = j / 5;
    tagAnim* a = BirthCritter(row, sx + 6 * column - 6 * line, sy - 3 * column - 3 * line, nullptr);
    if (a == nullptr) break;
    SetAnimPriority(a, priority - j);
    a->vars[0] = static_cast<int16_t>(j < working ? 0 : 1);
  }
  return idle;
}

void BirthSettlementSprites() {
  // The sprites and the vehicle count are cleared together because the vehicle records point at
  // the sprites; this happens even when no settlement is shown.
  InitAnimArray();
  totalVehicles = 0;
  tagTer* t = activeSettlement;
  if (t == nullptr) return;
  const bool live = SettlementViewIsLive(t);
  // idle holds the sad colonists still to be placed, handed to housing in tileOrder: with 5 of
  // them, housing with 3 free places takes 3 and the next is offered 2.
  int idle = 0;
  if (live) {
    int happy = 0;
    GetHappySadPeople(t, &happy, &idle);
  } else {
    idle = t->orgSad;
  }
  const int platformAnchor = FindBuilding(t, kPlatformClass, 0);
  for (int i = 0; i < kTiles; ++i) {
    const int tile = tileOrder[i];
    const S_TILE& s = t->settlement[tile];
    int priority = 100 * i;
    int sx = 0, sy = 0;
    TileBox(tile, &sx, &sy);
    tagBuilding remembered;
    tagBuilding* b = nullptr;
    // A live 2 by 2 building is found at its anchor, the bottom-left tile, whose box is already
    // the drawing box. The remembered one is recorded on the top-right tile, 100 pixels further
    // right, hence the shift in the other branch.
    if (live) {
      b = BuildingAt(t, tile);
    } else if (ValidType(s.origBldgType)) {
      remembered = RememberedBuilding(s, t->tNum, tile);
      b = &remembered;
      if (SizeOf(b->type) == 2) sx -= 100;
    }
    if (b != nullptr && ValidType(b->type)) {
      if (IsUndetectedShrine(t, b->type)) continue;
      // For a live 2 by 2 building this is the band of its top-right tile, which follows the
      // anchor in tileOrder and is where DrawSettlementFrame draws the picture: anchor 6 has place
      // 1, tile 1 has place 2.
      if (SizeOf(b->type) == 2) priority += 100;
      if (showFlatBuildings == 0 && (b->flags & kViewBldgActive) != 0) {
        const int row = b->laborToComplete > 0 ? GetConstructionType(b) : ArtRow(b);
        int x = sx + 50, y = sy + 50;
        if (OnPlatformSite(GroundWord(s, live)) && platformAnchor >= 0) {
          OffsetPlatformObjects(&x, &y, platformAnchor - tile);
        }
        // +76 comes after the building's still picture, drawn once the sprites up to +75 are out,
        // and before the first colonist at +99.
        if (ValidRow(row)) {
          if (tagAnim* a = BirthCritter(row, x, y, nullptr)) SetAnimPriority(a, priority + 76);
        }
      }
      const bool housing = b->buildingClass == kHousingClass;
      const int shown = BirthLaborSprites(b, priority + 99, sx + 50, sy + 46, housing ? idle : 0);
      if (housing) idle -= shown;
    }
    // A remembered view or an empty territory has no traffic. BirthVehicle stops at kMaxVehicles,
    // so with more road tiles than that the last ones in tileOrder get none.
    if (live && s.roads != 0 && t->population > 0) BirthVehicle(tile);
  }
  if (live) ProcessVehicles();
  AnimDriver(1);
}

// --- frames ------------------------------------------------------------------------------------

int GetConstructionType(tagBuilding* b) {
  if (b == nullptr || !ValidType(b->type)) return kConstructionRow;
  const tagTer* t = activeSettlement != nullptr ? activeSettlement : TerritoryOfRecord(b);
  const PLAYER* owner = t != nullptr && t->owner >= 0 && t->owner < NUM_SEATS ? &player[t->owner] : nullptr;
  COST cost{};
  GetBuildingCost(owner, b->type, t != nullptr ? t->baseTerrain : 0, &cost);
  // A price without labour has nothing left to build.
  const int done = cost.labor > 0 ? (cost.labor - b->laborToComplete) * 100 / cost.labor : 100;
  const bool large = SizeOf(b->type) == 2;
  if ((b->flags & kViewBldgPaid) == 0) return large ? kGatheringRow + 1 : kGatheringRow;
  // A price of 200 labour with 120 left gives 80 * 100 / 200 = 40 percent, stage 1; a large
  // building then takes row kConstructionRow + 4.
  const int stage = done < 30 ? 0 : (done < 60 ? 1 : 2);
  return kConstructionRow + stage + (large ? 3 : 0);
}

const objcel* GetBldgObjcel(const tagBuilding* b) {
  if (b == nullptr || !ValidType(b->type)) return nullptr;
  const int cls = b->buildingClass;
  if (showFlatBuildings != 0 && cls != kPlatformClass) {
    return FrameOrFirst(kFlatPlateRow, SizeOf(b->type) == 2 ? 1 : 0);
  }
  if (b->laborToComplete > 0) {
    const bool paidAndActive = (b->flags & kViewBldgPaid) != 0 && (b->flags & kViewBldgActive) != 0;
    return FrameOrFirst(GetConstructionType(const_cast<tagBuilding*>(b)), paidAndActive ? 1 : 0);
  }
  const int row = ArtRow(b);
  if (row < 0) return nullptr;
  // The test of showFlatBuildings matters only for the platform, the one class that gets this far
  // in the flat view. No animated sprite is born for it then, so it takes frame 0.
  const bool active = (b->flags & kViewBldgActive) != 0 && showFlatBuildings == 0;
  return FrameOrFirst(row, active ? 1 : 0);
}

void DrawSTileRoads(int sx, int sy, int roads) {
  if (roads <= 0 || roads >= 16) return;
  BlitAt(FrameOrFirst(kRoadRow, transRoad[roads]), sx + 50, sy + 50);
}

void DrawSTileTerrain(int sx, int sy, int type, int roads, int order) {
  const tagTer* t = activeSettlement;
  const int colour = world.color;
  if (t == nullptr || colour < 0 || colour >= kWorldColours) return;
  const int base = t->baseTerrain;
  // The territory number and the place in tileOrder fix each tile's variant, so the picture stays
  // the same from one redraw to the next. Territory 7 at place 4 has r 11, and rough ground on
  // base 0 takes frame 11 % 2 + 2 = 3.
  const int r = std::max(0, t->tNum + order);
  int row = -1, frame = 0;
  switch (type) {
    case 1:  // rough
      row = roughSets[colour];
      switch (base) {
        case 0: case 1: case 4: frame = r % 2 + 2; break;
        case 2: frame = r % 2 + 4; break;
        case 3: frame = r % 2 + 6; break;
        case 5: frame = 1; break;
        default: return;
      }
      break;
    case 4:  // rocky
      row = roughSets[colour];
      frame = r % 4 + 8;
      break;
    case 2:  // lightly wooded
      row = treeSets[colour];
      // Frames 0 and 1 are for tiles with a road and 2 and 3 for tiles without; dense woods use 4
      // to 7 in the same order.
      frame = r % 2 + (roads == 0 ? 2 : 0);
      break;
    case 3:  // densely wooded
      row = treeSets[colour];
      frame = r % 2 + 4 + (roads == 0 ? 2 : 0);
      break;
    case 5: {  // worthless
      int k = 0;
      switch (base) {
        case 0: case 4: case 5: k = 0; break;
        case 1: k = 1; break;
        case 2: k = 3; break;
        case 3: k = 2; break;
        default: return;
      }
      row = kWastelandRow;
      // Colour 0 on base 2 has k 3 and matrix value 4, so its block starts at frame 21; r 11 adds
      // 4 and gives frame 25.
      frame = r % 7 + 7 * (terrainMatrix[colour][k] - 1);
      break;
    }
    default: return;  // clear and wet ground, water, or a byte outside the kinds
  }
  BlitAt(FrameOrFirst(row, frame), sx + 50, sy + 50);
}

void DrawSTileBonus(int sx, int sy, int bonus) {
  if (bonus <= 0 || bonus >= 11) return;
  BlitAt(FrameOrFirst(kResourceLegendRow, resFrames[bonus]), sx + 50, sy + 40);
}

void DrawSTileBuilding(int sx, int sy, const objcel* cel, int bldgType, const tagBuilding* b) {
  const tagTer* t = TerritoryOfRecord(b);
  if (t == nullptr || IsUndetectedShrine(t, bldgType)) return;
  if (cel == nullptr || cel->pixelData == nullptr || cel->w <= 0 || cel->h <= 0) return;
  int x = sx + cel->xOff + 50;
  int y = sy + cel->yOff + 50;
  if (b != nullptr && IsTile(b->position)) {
    const int ground = static_cast<uint16_t>(t->settlement[b->position].groundType);
    if (OnPlatformSite(ground)) OffsetPlatformObjects(&x, &y, PlatformWhere(t, b->position));
  }
  BlitStill(cel, x, y);
  // Labels belong to the flat view. A type outside the table draws the picture without a name,
  // which DrawCombatBldg uses for a finished fort.
  if (showFlatBuildings == 0 || b == nullptr) return;
  char label[64];
  if (t->baseTerrain != kSeaBase && (b->flags & kViewBldgSite) != 0) {
    std::snprintf(label, sizeof label, "%s", "Construction Site");
  } else if (bldgType == SEA_PLATFORM) {
    std::snprintf(label, sizeof label, "%s", " ");
  } else if (ValidType(bldgType)) {
    std::snprintf(label, sizeof label, "%s", buildingStats[bldgType].name);
  } else {
    return;
  }
  const int font = curFont;
  SetFont(0);
  InsertLineBreaks(label, cel->w);
  CenteredTextOut(x, y, cel->w, cel->h, label, kTextColour);
  if (font >= 0) SetFont(font);
}

void DrawEnergyShortage(int sx, int sy, const tagBuilding* b) {
  if (b == nullptr || !ValidType(b->type) || worldGen != 0) return;
  const tagTer* t = TerritoryOfRecord(b);
  if (t == nullptr || t->energySupply >= 100) return;
  if ((b->flags & kViewBldgActive) == 0 || buildingStats[b->type].energyUpkeep <= 0) return;
  const bool large = SizeOf(b->type) == 2;
  // CritterFrame is called directly, so a missing frame 3 draws nothing instead of another icon of
  // the row. For a large building the caller passes the box of its top-right tile, whose left edge
  // is the building's middle.
  BlitAt(CritterFrame(kEnergyIconRow, 3), large ? sx : sx + 45, sy + 20);
}

void DrawOrigBldg(const S_TILE* sTile, int sx, int sy, int terNum, int tileNum) {
  if (sTile == nullptr || !ValidType(sTile->origBldgType)) return;
  tagBuilding b = RememberedBuilding(*sTile, terNum, tileNum);
  DrawSTileBuilding(sx, sy, GetBldgObjcel(&b), b.type, &b);
}

void DrawCombatBldg(const S_TILE* sTile, int sx, int sy, int terNum, int tileNum) {
  if (sTile == nullptr || !ValidType(sTile->prevBldgType)) return;
  if (terNum < 1 || terNum > LastTerritoryNumber()) return;
  const tagTer& t = territory[terNum];
  const int type = sTile->prevBldgType;
  const int cls = buildingStats[type].buildingClass;
  // Status -2 means no entry was found. Otherwise bit 0 says the building stands and the bits
  // above hold a construction row: 81 is row 40 standing, 80 the same row fallen.
  const int status = GetBldgStatus(sTile);
  const bool found = status != -2;
  const bool alive = found && (status & 1) != 0;
  if (found && !alive && t.baseTerrain == kSeaBase && cls != kPlatformClass) return;
  const int constRow = found && status > 1 ? status >> 1 : 0;
  const bool building = constRow != 0;
  const bool completeFort = cls == kFortClass && !building;
  tagBuilding b = TemporaryBuilding(type, sTile->prevWhoBuilt, terNum, tileNum,
                                    building || cls == kPlatformClass ? kViewBldgSite : 0);
  if (completeFort) b.type = -1;  // never a plate, never labelled
  const objcel* cel = nullptr;
  if (showFlatBuildings != 0 && !completeFort && cls != kPlatformClass) {
    cel = FrameOrFirst(kFlatPlateRow, SizeOf(type) == 2 ? 1 : 0);
  } else if (building) {
    cel = FrameOrFirst(alive ? constRow : (SizeOf(type) == 2 ? kGatheringRow + 1 : kGatheringRow), 0);
  } else {
    tagBuilding art = TemporaryBuilding(type, sTile->prevWhoBuilt, terNum, tileNum, 0);
    const int row = ArtRow(&art);
    // A fort takes frame 1 standing and 18 fallen, other types 0 and 10; where a row lacks that
    // frame, FrameOrFirst falls back to frame 0.
    const int frame = cls == kFortClass ? (alive ? 1 : 18) : (alive ? 0 : 10);
    cel = FrameOrFirst(row, frame);
  }
  DrawSTileBuilding(sx, sy, cel, b.type, &b);
}

void DrawSettlementStats(const tagTer* t) {
  if (t == nullptr) return;
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  const int w = m.w - leftScrollSize - 32;
  char text[64];
  std::snprintf(text, sizeof text, "%s\n", t->name);
  RightTextOut(m.x + 16, m.y + 16, w, text, kTextColour);
  if (isCombatReplay != 0 || LocalSight(t) < 3 || TerMaxPop(t) <= 0) return;
  const int people = SettlementViewIsLive(t) ? t->population : t->orgPopulation;
  std::snprintf(text, sizeof text, "Population %d/%d", people, MaxPop(t));
  RightTextOut(m.x + 16, m.y + 30, w, text, kTextColour);
}

void DrawSettlement() {
  if (gpBackBufOffport == nullptr) return;
  Offport* port = activeSurface >= 1 && activeSurface < kSurfaceSlots ? dib[activeSurface].pOffport : nullptr;
  if (port == nullptr) return;
  // Text goes through the library, into the port the surface draws on.
  PushActiveOffport(port);
  DrawSettlementFrame();
  PopActiveOffport();
}

namespace {

void DrawSettlementFrame() {
  CopyBackBuffer();
  const tagTer* t = activeSettlement;
  if (t == nullptr) return;
  const BATTLE* battle = ReplayedBattle();
  // A battle away from the settlement shows only its sprites over the ground, with no tiles,
  // buildings or territory text.
  if (battle != nullptr && battle->isSettBattle == 0) {
    DrawSpritesToPriority(liveHead, kTopPriority);
    return;
  }
  // A replay reads the live ground words, but takes roads and buildings from what was recorded for
  // the battle.
  const bool live = battle != nullptr || SettlementViewIsLive(t);
  // The flat ground: roads and the low terrain objects.
  for (int i = 0; i < kTiles; ++i) {
    const int tile = tileOrder[i];
    const S_TILE& s = t->settlement[tile];
    int sx = 0, sy = 0;
    TileBox(tile, &sx, &sy);
    const int roads = battle != nullptr ? battle->roads[tile] : (live ? s.roads : s.orgRoads);
    if (roads != 0) DrawSTileRoads(sx, sy, roads);
    const int ground = GroundWord(s, live);
    const int kind = ground & 0xFF;
    // Flat things are finished for the whole grid before anything tall, so a nearer tile's road
    // cannot cover a farther tile's building. Set high bits mean the tile is covered by a building
    // or platform and its terrain is not drawn; woods wait for the second pass.
    if ((ground & 0xFF00) == 0 && kind != 2 && kind != 3) DrawSTileTerrain(sx, sy, kind, roads, i);
  }
  // Back to front: each tile's sprites, trees, mark, building and yield in their bands.
  tagAnim* next = liveHead;
  // next walks the list of live sprites once: each call draws up to its limit and returns where to
  // go on, so the limits have to rise through the loop. For place i they run from 100 * i + 50 to
  // 100 * i + 99.
  for (int i = 0; i < kTiles; ++i) {
    const int tile = tileOrder[i];
    const S_TILE& s = t->settlement[tile];
    const int base = 100 * i;
    int sx = 0, sy = 0;
    TileBox(tile, &sx, &sy);
    const int ground = GroundWord(s, live);
    const int kind = ground & 0xFF;
    const int roads = battle != nullptr ? battle->roads[tile] : (live ? s.roads : s.orgRoads);
    next = DrawSpritesToPriority(next, base + 50);
    if ((ground & 0xFF00) == 0 && (kind == 2 || kind == 3)) DrawSTileTerrain(sx, sy, kind, roads, i);
    if (battle == nullptr && s.bonus != 0) DrawSTileBonus(sx, sy, s.bonus);
    // A fort's turret is a warrior of the band's +75: in a replay it stands on its building.
    next = DrawSpritesToPriority(next, base + (battle != nullptr ? 74 : 75));
    const tagBuilding* anchored = nullptr;
    int bx = sx, by = sy;
    if (battle != nullptr) {
      if (ValidType(s.prevBldgType)) {
        RecordedBuildingBox(s.prevBldgType, sx, sy, &bx, &by);
        DrawCombatBldg(&s, bx, by, t->tNum, tile);
      }
    } else if (!live) {
      if (ValidType(s.origBldgType)) {
        RecordedBuildingBox(s.origBldgType, sx, sy, &bx, &by);
        DrawOrigBldg(&s, bx, by, t->tNum, tile);
      }
    } else {
      anchored = BuildingAt(t, tile);
      const int part = (ground >> 12) & 0xF;
      const int platform = (ground >> 8) & 0xF;
      const tagBuilding* b = nullptr;
      if (anchored != nullptr && SizeOf(anchored->type) == 1) {
        b = anchored;
      } else if (part == 4 && platform == 0 && IsTile(tile + 5)) {
        // Part 4 is the top-right tile, reached right after the anchor, which lies one row down
        // and one column left: tile 8 finds its anchor at 13. A record of another size does not
        // belong to the mark and is dropped.
        b = BuildingAt(t, tile + 5);
        if (b != nullptr && SizeOf(b->type) != 2) b = nullptr;
        bx = sx - 100;
      } else if (part == 6 && IsTile(tile + 24)) {
        // Part 6 is the platform's top-left corner, the first of its tiles in tileOrder, so the
        // platform is drawn before the buildings standing on it. Its anchor lies four rows down.
        b = BuildingAt(t, tile + 24);
        if (b != nullptr && SizeOf(b->type) != 5) b = nullptr;
        bx = sx - 200;
        by = sy + 100;
      }
      if (b != nullptr) DrawSTileBuilding(bx, by, GetBldgObjcel(b), b->type, b);
    }
    if (battle != nullptr) next = DrawSpritesToPriority(next, base + 75);
    const bool record = live ? anchored != nullptr : ValidType(s.origBldgType);
    // A ground word below 5 is bare terrain of kinds 0..4 with no part code, so worthless ground,
    // kind 5, shows no yield. Sub-part 1 is a free platform site, which does.
    if ((!record && ground < 5) || ((ground >> 8) & 0xF) == 1) DrawTileYield(t, tile, sx, sy);
    next = DrawSpritesToPriority(next, base + 99);
    // The tile's sprites up to +99 are out by now, so the shortage icon lies over the colonists. A
    // large building's icon waits for its top-right tile, as its picture does.
    if (live && battle == nullptr) {
      if (anchored != nullptr && SizeOf(anchored->type) == 1) {
        DrawEnergyShortage(sx, sy, anchored);
      } else if (((ground >> 12) & 0xF) == 4 && ((ground >> 8) & 0xF) == 0 && IsTile(tile + 5)) {
        const tagBuilding* b = BuildingAt(t, tile + 5);
        if (b != nullptr && SizeOf(b->type) == 2) DrawEnergyShortage(sx, sy, b);
      }
    }
  }
  DrawSettlementStats(t);
  // Whatever lies above the last tile's band is drawn here, over the text as well.
  DrawSpritesToPriority(next, kTopPriority);
}

}  // namespace

void UpdateSettlementAnims(int frames) {
  (void)frames;  // however many steps passed, the sprites step once
  ClearDirtyRect();
  SetActiveSurface(kPlaySurface);
  Offport* port = dib[kPlaySurface].pOffport;
  if (port != nullptr) PushActiveOffport(port);
  // The vehicles step first because they may give their sprites a new position and speed, which
  // AnimDriver then works with in the same step.
  ProcessVehicles();
  AnimDriver(1);
  DrawSettlement();
  if (hWorldMap != 0) plat::InvalidateRect(hWorldMap, &dirtyRect, false);
  RedrawVideoNow();
  if (port != nullptr) PopActiveOffport();
}

void ToggleFlatBuildings() {
  if (curDialog == DLG_SETTLEMENT) {
    showFlatBuildings = showFlatBuildings == 0 ? 1 : 0;
    // The settlement's redraw births its sprites again.
    RedrawSettlement();
  } else if (curDialog == DLG_COMBAT) {
    showFlatBuildings = showFlatBuildings == 0 ? 1 : 0;
    RedrawWorldMap();
  }
}

void RedrawSettlementRoads() {
  SetActiveSurface(kPlaySurface);
  // Traffic depends on the roads, so every sprite is born again and the vehicles start over at
  // their tiles' corners. The roads are drawn over the ground in each settlement frame, so the
  // back buffer is not painted again.
  BirthSettlementSprites();
  Offport* port = dib[kPlaySurface].pOffport;
  if (port != nullptr) PushActiveOffport(port);
  DrawSettlement();
  if (port != nullptr) PopActiveOffport();
}

KESTRANE_STATE_RESET(kResetState, [] {
  activeSettlement = nullptr;
  showFlatBuildings = 0;
});
