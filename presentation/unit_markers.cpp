/*
 * Tallies the units in a territory and draws them, as small badges with counts on the map and as
 * rows of unit pictures for a settlement. For the map, DrawWorldMilUnits takes the marker images,
 * has CountNumVisibleArmies fill one tally by race for foreign units and one by stack kind for the
 * local seat's, then passes both to the two badge drawers. For the settlement, the rows ask
 * GetViewableArmy for one unit after another and draw each through DrawArmyGraphic. Both paths
 * read the shared army pool and look up the local seat's units by current territory and others by
 * starting territory, except that the editor uses the current one throughout.
 */
#include "presentation/unit_markers.h"

#include <cstdio>

#include "engine/economy/production_queue.h"
#include "engine/game/debug_aids.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/unit_medium.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/core/memory_handles.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "presentation/world_view.h"

namespace {

constexpr uint32_t kMarkerImageId = KVLibCode('U', 'I', '0', '1');
constexpr int kForeignCountColour = 13;
constexpr int kOwnCountColour = 255;
constexpr int kGreyBarColour = 248;

// Air units and missiles have their own stacking categories wherever they stand.
int FlyingCategory(UnitMedium medium) {
  // Every other medium gives 0, so callers handle the mediums that need a different category
  // before coming here.
  if (medium == UnitMedium::kAir) return 2;
  if (medium == UnitMedium::kMissile) return 3;
  return 0;
}

bool ValidRace(int race) { return race >= 0 && race < kMarkerRaces; }

// The -1 for a number that is no seat fails ValidRace, so callers need only that one test before
// indexing by race.
int SeatRace(int seat) { return IsSeat(seat) ? player[seat].race : -1; }

int TerritoryNumber(const tagTer* ter) {
  // The check comes first because the subtraction below only makes sense for a pointer into the
  // territory array.
  if (!IsTerritoryRecord(ter)) return -1;
  return static_cast<int>(ter - territory);
}

bool InUse(const tagArmy& a) { return a.type != NO_UNIT; }

int LocalSeeing(const tagTer* ter) { return LocalVisibility(ter); }

// The unit kind of the settlement rows and picking, by where it stands.
int UnitKindHere(const tagTer* ter, tagArmy* a) {
  return IsSeaTerritory(*ter) ? GetSeaUnitType(a) : GetLandUnitType(a);
}

// Shift of a marker point in the relief: the tile's point is moved before the layer's shift.
void ReliefRaise(int dx, int dy, int* x, int* y) {
  if (mapLayerProjection.relief != 0) {
    *x += dx;
    *y += dy;
  }
}

void CountText(int x, int y, int w, int h, int count, int colour, bool centred) {
  // Sixteen bytes hold any 32-bit count: the longest, -2147483648, takes 11 characters and the
  // terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", count);
  if (centred) {
    CenteredTextOut(x, y, w, h, text, colour);
  } else {
    // Here w and h are ignored and y is the text's baseline, not the top of a box.
    TextOutA(x, y, text, colour);
  }
}

}  // namespace

bool ArmyHidden(const tagArmy& a) { return (a.flags & ARMY_FLAG_COVERT) != 0; }

// --- stack kinds and unit kinds -------------------------------------------------------------------

int GetLandUnitStackType(int unitClass) {
  switch (unitClass) {
    case UC_ARTILLERY:
    case UC_AAV: return 0;
    case UC_TROOPER: return 1;
    case UC_BOMBER:
    case UC_ACOM: return 2;
    case UC_GENERAL:
    case UC_SPY:
    case UC_COLONIZER:
    case UC_MEDIC: return 3;
    case UC_MISSILE: return 4;
    // CountNumVisibleArmies leaves out a class that gets -1, whether the unit is the local seat's
    // or foreign.
    default: return -1;
  }
}

// Amphibious vehicles, transports, aircraft, the other ships, missiles; ground units and fixed
// ones have no stack at sea.
int GetSeaUnitStackType(int unitClass) {
  switch (MediumOfClass(unitClass)) {
    case UnitMedium::kAmphibious: return 0;
    case UnitMedium::kSea: return unitClass == UC_TRANSPORT ? 1 : 3;
    case UnitMedium::kAir: return 2;
    case UnitMedium::kMissile: return 4;
    default: return -1;
  }
}

int GetLandUnitType(tagArmy* army) {
  if (army == nullptr) return 0;
  const UnitMedium medium = MediumOfClass(army->unitClass);
  if (medium == UnitMedium::kLand || medium == UnitMedium::kAmphibious) {
    return IsArmourClass(army->unitClass) ? 1 : 0;
  }
  return FlyingCategory(medium);
}

// At sea, everything carried (ground units, forts and the unclassed) counts in one category;
// ships, amphibious vehicles and mines count in none.
int GetSeaUnitType(tagArmy* army) {
  if (army == nullptr) return 0;
  const int cls = army->unitClass;
  const UnitMedium medium = MediumOfClass(cls);
  if (medium == UnitMedium::kLand || cls == UC_FORT || cls == UC_NOCLASS) return 1;
  // Ships and amphibious vehicles come out as 0 here, and DrawSettlementRow asks for kind 0 first,
  // so they lead the row at sea.
  return FlyingCategory(medium);
}

// --- counting ---------------------------------------------------------------------------------------

void CountNumVisibleArmies(tagTer* ter, int byRace[kMarkerRaces], int byStack[kNumStackKinds],
                           int* transportLoaded) {
  // The flag is cleared before the territory is checked, so it is set even when the function
  // returns early. The two tallies are only added to, so the caller must zero them.
  if (transportLoaded != nullptr) *transportLoaded = 0;
  const int t = TerritoryNumber(ter);
  if (t < 0) return;
  const TerRef here = TerRefFromNumber(t);
  const bool sea = IsSeaTerritory(*ter);
  const bool editor = worldGen != 0;
  const bool debug = debugVar2 != 0;
  for (tagArmy& a : armies) {
    if (!InUse(a)) continue;
    const bool own = IsSeat(localHumanPlayer) && a.owner == localHumanPlayer;
    bool counts = false;
    if (editor) {
      counts = a.curTerritory == here;
    } else if (own) {
      counts = a.curTerritory == here;
    } else {
      // Foreign units count where they started, not where they stand now. The debug switch lifts
      // the covert and spying tests but not the need for a visibility of at least 2.
      counts = a.startTerritory == here && (!ArmyHidden(a) || debug) && (UnitSpying(&a) == 0 || debug) &&
               LocalSeeing(ter) >= 2;
    }
    if (!counts) continue;
    const int kind = sea ? GetSeaUnitStackType(a.unitClass) : GetLandUnitStackType(a.unitClass);
    if (kind < 0) continue;
    if (own) {
      byStack[kind] += 1;
      if (a.unitClass == UC_TRANSPORT && transportLoaded != nullptr) {
        // One filled cargo slot in one transport is enough, and nothing clears the flag again, so
        // a single loaded transport marks the whole stack as loaded.
        for (int slot = 0; slot < 3; ++slot) {
          if (!PACKED_GET(a.cargo, slot).IsNull()) *transportLoaded = 1;
        }
      }
    } else {
      // A unit of a race outside the seven (a deleted player's) has no badge to count under.
      const int race = SeatRace(a.owner);
      if (ValidRace(race)) byRace[race] += 1;
    }
  }
}

// --- markers ---------------------------------------------------------------------------------------

void DrawUnitArt(ImageDef* image, int set, int frame, int x, int y) {
  if (image == nullptr) return;
  const ImageFrame* f = ImgGetFramePtr(image, static_cast<uint32_t>(set), 0, 0, frame);
  if (f == nullptr || (ImgFrameWord(f) & IMG_FRAME_EMPTY) != 0) return;
  Offport* port = dib[kPlaySurface].pOffport;
  if (port == nullptr) return;
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  // The clip in force is saved so that drawing can be limited to the map view and then restored.
  // Port and clip are changed and put back in mirrored order; a return added in between would
  // leave both altered for whatever is drawn next.
  const RECT saved = clipArea;
  RECT area{m.x, m.y, m.x + m.w, m.y + m.h};
  PushActiveOffport(port);
  SetDClip(&area);
  ImgDraw(image, static_cast<uint32_t>(set), 0, frame, x, y, -1);
  SetDClip(&saved);
  PopActiveOffport();
}

void DrawTerritoryInvaders(ImageDef* image, tagTer* ter, const int byRace[kMarkerRaces]) {
  if (ter == nullptr) return;
  // Counts the badges drawn, not the races looked at, so the badges close up without gaps. Two
  // share a tile, the second 16 pixels to the right: if races 1, 4 and 6 are present, they get k
  // 0, 1 and 2, which is tile 0 left, tile 0 right and tile 1 left.
  int k = 0;
  for (int r = 0; r < kMarkerRaces; ++r) {
    if (byRace[r] <= 0) continue;
    int tx = 0, ty = 0;
    // The markers stand on the tile after the base tile; without one there is nowhere to put them.
    const int base = static_cast<uint8_t>(ter->milBaseTile);
    if (base == 255 || !LayerAnchor(ter, base + 1, k / 2, 0, &tx, &ty)) return;
    int x = 0, y = 0;
    LayerScreenCoord(tx, ty, &x, &y);
    ReliefRaise(-16, -32, &x, &y);
    if (k % 2 == 1) x += 16;
    DrawUnitArt(image, kForeignMarkerSet, r, x, y + 16);
    CountText(x, y + 11, 16, 11, byRace[r], kForeignCountColour, true);
    ++k;
  }
}

void DrawTerritoryDefenders(ImageDef* image, tagTer* ter, const int byStack[kNumStackKinds], int loaded) {
  if (ter == nullptr) return;
  const int race = SeatRace(localHumanPlayer);
  if (!ValidRace(race)) return;
  const bool sea = IsSeaTerritory(*ter);
  struct Place {
    int dx, dy, down;
  };
  // Indexed by stack kind: a tile offset from the base tile, then pixels further down. Kind 3, for
  // example, stands one tile along in dy and 16 pixels lower, directly under kind 2. The order
  // must match the numbers returned by the two stack type functions.
  static constexpr Place kPlaces[kNumStackKinds] = {{0, 0, 0}, {0, 0, 16}, {0, 1, 0}, {0, 1, 16}, {3, 1, 0}};
  for (int kind = 0; kind < kNumStackKinds; ++kind) {
    if (byStack[kind] <= 0) continue;
    int tx = 0, ty = 0;
    if (!LayerAnchor(ter, ter->milBaseTile, kPlaces[kind].dx, kPlaces[kind].dy, &tx, &ty)) return;
    int x = 0, y = 0;
    LayerScreenCoord(tx, ty, &x, &y);
    ReliefRaise(0, -32, &x, &y);
    y += kPlaces[kind].down;
    int frame = kMarkerArtillery;
    switch (kind) {
      case 0: frame = kMarkerArtillery; break;
      // Kind 1 means troopers on land but transports at sea, so the loaded flag matters only at
      // sea.
      case 1: frame = !sea ? kMarkerTrooper : (loaded ? kMarkerLoadedTransport : kMarkerTransport); break;
      case 2: frame = kMarkerAir; break;
      case 3: frame = sea ? kMarkerWarship : kMarkerSpecialist; break;
      default: frame = kMarkerMissile; break;
    }
    // The race picks the image set and the stack kind the frame, the reverse of the foreign
    // badges, where one set holds a frame for each race.
    DrawUnitArt(image, kOwnMarkerSet + race, frame, x, y);
    CountText(x + 16, y + 16, 0, 0, byStack[kind], kOwnCountColour, false);
  }
}

void DrawWorldMilUnits(tagTer* ter) {
  if (ter == nullptr) return;
  // A reference of our own for the drawing, given back below: the set stays loaded for whoever
  // else holds it, and goes when nobody does.
  KVLibData handle = GetKvLibDataHandleEx(nullptr, IMAG_TYPE_CODE, kMarkerImageId, KVLIB_ID_VALUE, KVLIB_ADD_REF);
  if (handle == nullptr) return;
  MPHandle h = KvLibMemHandle(handle);
  // The image pointer is used only between this lock and the unlock below, and the reference is
  // given back even when the lock yields nothing.
  auto* image = static_cast<ImageDef*>(LockMPHandle(h, 1));
  if (image != nullptr) {
    int byRace[kMarkerRaces] = {};
    int byStack[kNumStackKinds] = {};
    int loaded = 0;
    CountNumVisibleArmies(ter, byRace, byStack, &loaded);
    DrawTerritoryInvaders(image, ter, byRace);
    DrawTerritoryDefenders(image, ter, byStack, loaded);
    LockMPHandle(h, 0);
  }
  DisposeKvLibDataHandleEx(handle, 1);
}

// While an object of this type lives, its reference keeps the marker set loaded, so the get and
// release in each DrawWorldMilUnits call do not drop it between territories.
MarkerArtHold::MarkerArtHold()
    : handle_(GetKvLibDataHandleEx(nullptr, IMAG_TYPE_CODE, kMarkerImageId, KVLIB_ID_VALUE, KVLIB_ADD_REF)) {}

MarkerArtHold::~MarkerArtHold() { DisposeKvLibDataHandleEx(handle_, 1); }

// --- unit pictures -------------------------------------------------------------------------------------

const objcel* GetArmyPic(int owner, int type) {
  if (type <= NO_UNIT || type >= TOTAL_UNIT_TYPES) return nullptr;
  const UNIT_STATS& s = unitStats[type];
  int row = s.critterType;
  // Missiles and mines use one row for all owners. Other classes have a row per race, counted from
  // critterType: 10 with race 3 gives row 13. An owner without a valid race therefore has no
  // picture.
  if (s.unitClass != UC_MISSILE && s.unitClass != UC_MINE) {
    const int race = SeatRace(owner);
    if (!ValidRace(race)) return nullptr;
    row += race;
  }
  return CritterFrame(row, s.frame);
}

int DrawArmyGraphic(int x, int y, tagArmy* army) {
  if (army == nullptr) return 0;
  const objcel* pic = GetArmyPic(army->owner, army->type);
  if (pic == nullptr) return 0;
  const int px = x + pic->xOff, py = y + pic->yOff;
  ClipBlit(pic->pixelData, px, py, pic->w, pic->h, pic->w, 0);
  const int level = GetLevel(army->experience);
  // Level 1 uses frame 0, and lower levels get no mark. The mark sits flush with the picture's top
  // right corner: on a picture 40 wide, a mark 8 wide starts at px + 32.
  if (level >= 1) {
    const objcel* mark = CritterFrame(kCritterUnitstat, level - 1);
    if (mark != nullptr) ClipBlit(mark->pixelData, px + pic->w - mark->w, py, mark->w, mark->h, mark->w, 0);
  }
  return pic->w;
}

// Returns the n-th match, counted from 0 in pool order, or null when there are fewer. Each call
// scans the pool afresh, so stepping n visits every match once only if the armies do not change
// between calls.
tagArmy* GetViewableArmy(tagTer* ter, int kind, int n, int invaders) {
  const int t = TerritoryNumber(ter);
  if (t < 0) return nullptr;
  const TerRef here = TerRefFromNumber(t);
  const bool editor = worldGen != 0;
  int found = 0;
  for (tagArmy& a : armies) {
    if (!InUse(a)) continue;
    const bool ownersUnit = a.owner == ter->owner;
    // Skips units on the wrong side: the territory owner's when invaders are wanted, everyone
    // else's when they are not.
    if ((invaders != 0) == ownersUnit) continue;
    const bool local = IsSeat(localHumanPlayer) && a.owner == localHumanPlayer;
    const TerRef at = editor || local ? a.curTerritory : a.startTerritory;
    if (!(at == here)) continue;
    // The editor changes only where units are looked for: what the local seat may not see stays
    // out of view there too.
    if (!local) {
      if (ArmyHidden(a) && debugVar2 == 0) continue;
      if (LocalVisibility(ter) < 2) continue;
    }
    if (UnitKindHere(ter, &a) != kind) continue;
    if (found == n) return &a;
    ++found;
  }
  return nullptr;
}

namespace {

void DrawSettlementRow(tagTer* ter, int x, int y, int invaders) {
  for (int kind = 0; kind <= 4; ++kind) {
    for (int n = 0;; ++n) {
      tagArmy* a = GetViewableArmy(ter, kind, n, invaders);
      if (a == nullptr) break;
      // The gap is added even when no picture was drawn and the width is 0, so such a unit still
      // moves the row on by 4 pixels.
      x += DrawArmyGraphic(x, y, a) + 4;
    }
  }
}

}  // namespace

void DrawSettlementInvaders(tagTer* ter, int x, int y) { DrawSettlementRow(ter, x, y, 1); }

void DrawSettlementDefenders(tagTer* ter, int x, int y) { DrawSettlementRow(ter, x, y, 0); }

int DrawSettlementOverstacked(tagTer* ter, int x, int y) {
  if (!IsTerritoryRecord(ter)) return 0;
  int drawn = 0;
  for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
    UnitList* q = GetQueuePointer(ter, uq);
    if (q == nullptr) continue;
    UnitTaskStats entries[MAX_QUEUE_ENTRIES];
    const int count = q->Entries(entries, MAX_QUEUE_ENTRIES);
    for (int i = 0; i < count; ++i) {
      // Only entries with no labour left are drawn: finished units that are still in the queue.
      if (entries[i].shTaskLaborToComplete != 0) continue;
      const objcel* pic = GetArmyPic(ter->owner, entries[i].chType);
      if (pic == nullptr) continue;
      ClipBlit(pic->pixelData, x + pic->xOff, y + pic->yOff, pic->w, pic->h, pic->w, 0);
      // A bar 2 wide and 32 high, centred on the picture: for one 40 by 48 it starts 19 across and
      // 8 down.
      ClipRect(x + pic->xOff + pic->w / 2 - 1, y + pic->yOff + pic->h / 2 - 16, 2, 32, kGreyBarColour, 1);
      x += pic->w + 4;
      drawn = 1;
    }
  }
  return drawn;
}
