/*
 * Turns presses, drags and drops on the world map into selections, screens and orders. A press
 * goes from pixels to a tile, then to a territory, then to a marker code from FindWorldSprite, and
 * that code decides which drag starts and which drop callback finishes it. The press leaves the
 * source territory and the dragged kind in file-wide variables that the drop reads back, so a drop
 * handler means nothing without the press before it. Drops check the request and pass it on as
 * staged moves, a population move, a transfer or a trade.
 */
#include "presentation/world_map_mouse.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ai/army_moves.h"
#include "commands/world_commands.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/game/debug_aids.h"
#include "engine/game/profile.h"
#include "engine/game/session_loop.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "gamelib/res/resource_library.h"
#include "platform/state_reset.h"
#include "presentation/drag_drop.h"
#include "presentation/editor_commands.h"
#include "presentation/main_panel.h"
#include "presentation/map_navigation.h"
#include "presentation/play_window.h"
#include "presentation/relief_map.h"
#include "presentation/satellite_map.h"
#include "presentation/sprite_tables.h"
#include "presentation/unit_markers.h"
#include "presentation/window_hooks.h"
#include "presentation/world_view.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"

// The drag sources are territory numbers, with 0 for none. DropPopulation clears movePopSource as
// it starts; the other drops leave their source standing until the next press of that kind
// overwrites it.
int32_t movePopSource = 0;
int32_t resourceDrag = 0;
int32_t resourceSourceTer = 0;
int32_t armyStackDrag = 0;
int32_t armySourceTer = 0;
// The pointer can outlive its unit, so the functions here pass it through LiveUnit before using
// it.
tagArmy* selectedArmy = nullptr;
int32_t stackSpotSelected = 0;
// Position of the selected unit among the viewable units of its kind, counted from 0. It goes back
// to 0 when another spot or territory is looked up.
int32_t stackIndexSelected = 0;

namespace {

// The territory of the spot clicked last (the spot alone does not tell two territories apart).
int32_t spotTerritory = 0;

KESTRANE_STATE_RESET(kResetState, [] {
  movePopSource = 0;
  resourceDrag = 0;
  resourceSourceTer = 0;
  armyStackDrag = 0;
  armySourceTer = 0;
  selectedArmy = nullptr;
  stackSpotSelected = 0;
  stackIndexSelected = 0;
  spotTerritory = 0;
});

constexpr uint32_t kMarkerImage = KVLibCode('U', 'I', '0', '1');
constexpr int kMarkerSize = 16;
constexpr int kSpotColumns = 4;
constexpr int kSpotRows = 3;
constexpr int kUpperHalf = 16;      // a spot's upper half: the first 16 pixel rows of its tile
constexpr int kReliefRaise = 32;    // the relief's marker points stand 32 pixels above the tile's
constexpr int kLastFigureSpot = 9;  // material figures on spots 0..9
constexpr int kArmyRowFirst = 13;   // the army screen's unit rows
constexpr int kArmyRowLast = 15;
constexpr int kPeoplePerColonist = 100;
// Matches the credit check in DropPopulation: 100 people cost (100 + 3) / 4 = 25.
constexpr int kColonistPrice = 25;  // credits per colonist moved
constexpr int kDialogPeople = 11;   // the move-amount dialog's type for people
// The dialog opens at exactly 200 too, the smallest population that holds two whole colonists.
// Below that there is nothing to choose.
constexpr int kAskAbovePopulation = 200;
constexpr int kOwnerVisibility = 4;

constexpr const char* kAdvice = "Derev's Advice";
constexpr const char* kMissileText = "Missiles can only be launched into neutral or enemy territories.";

// Message-box pictures.
constexpr int kArtMissile = 9;
constexpr int kArtColonists = 11;
constexpr int kArtAbandon = 12;
constexpr int kArtShipping = 14;
constexpr int kArtTransfer = 17;

bool Relief() { return worldMapMode == 1; }

// A territory number that names a real territory of this planet, else 0.
int RealTerritory(int t) { return t >= 1 && t <= LastTerritoryNumber() ? t : 0; }

// The territory owning planet tile (tx, ty); 0 off the planet or for a tile of no territory.
int TerritoryAt(int tx, int ty) { return RealTerritory(TileOwner(tx, ty)); }

// The map tile under a point relative to hot spot 0, in the projection in use.
void MapTile(int rx, int ry, int* tx, int* ty) {
  if (Relief()) {
    Get3DWorldTile(rx, ry, tx, ty);
  } else {
    GetWorldTile(rx, ry, tx, ty);
  }
}

// Both results start at -1, so a handler that writes nothing leaves a tile off the planet, which
// TerritoryAt turns into 0.
void SatelliteTileAt(int rx, int ry, int* tx, int* ty) {
  *tx = -1;
  *ty = -1;
  RunHookOr(windowHooks.getSatelliteTile, GetSatelliteTile, rx, ry, tx, ty);
}

// The territory under a drop point on the map (hot spot 0) or the satellite map (hot spot 1);
// *onMaps is false for a point elsewhere.
int DropTerritory(int x, int y, bool* onMaps) {
  int rx = 0, ry = 0;
  const int hs = GetMousePos(x, y, &rx, &ry);
  *onMaps = hs == kMapHotSpot || hs == kSatelliteHotSpot;
  int tx = -1, ty = -1;
  if (hs == kMapHotSpot) {
    MapTile(rx, ry, &tx, &ty);
  } else if (hs == kSatelliteHotSpot) {
    SatelliteTileAt(rx, ry, &tx, &ty);
  } else {
    return 0;
  }
  return TerritoryAt(tx, ty);
}

// The seat test comes first, so a local player number that is no seat cannot match a territory
// whose owner field happens to hold the same value.
bool LocalSeatOwns(const tagTer& t) { return IsSeat(localHumanPlayer) && t.owner == localHumanPlayer; }

int LocalRace() { return IsSeat(localHumanPlayer) ? player[localHumanPlayer].race : 0; }

// A unit's stack kind, or its kind for picking, by the terrain of the territory it is judged in.
int StackKindIn(const tagTer& t, const tagArmy& a) {
  return IsSeaTerritory(t) ? GetSeaUnitStackType(a.unitClass) : GetLandUnitStackType(a.unitClass);
}
int UnitKindIn(const tagTer& t, tagArmy* a) {
  return IsSeaTerritory(t) ? GetSeaUnitType(a) : GetLandUnitType(a);
}

// Gives a unit its standing order to t and its first stage towards it (StageTo sends the move).
void Stage(tagArmy* a, int t) {
  a->dst = TerRefFromNumber(t);
  StageTo(a, &territory[t], 0);
}

void RedrawFigures() {
  RedrawProduction();
  RedrawMorale();
}

// t becomes the active territory; in the editor another seat's territory makes that seat the
// local one, elsewhere a change redraws both territories, the panel's figures and the maps.
void MakeActive(int t) {
  const int old = activeTerritory;
  // The old flag is cleared before the new one is set. In the other order, choosing the active
  // territory again would leave it unselected.
  if (RealTerritory(old) != 0) territory[old].flags &= ~TER_FLAG_SELECTED;
  territory[t].flags |= TER_FLAG_SELECTED;
  activeTerritory = t;
  if (worldGen != 0) {
    const int owner = territory[t].owner;
    // Switching seats replaces the redraw here; only when the local seat stays the same is the map
    // redrawn directly.
    if (IsSeat(owner) && owner != localHumanPlayer) {
      RunHookOr(windowHooks.toggleHumanPlayer, [](int seat) { ToggleHumanPlayer(seat); }, owner);
    } else {
      RedrawWorldMap();
    }
    return;
  }
  // The flag and activeTerritory are already set by now, so a repeated press on the active
  // territory only skips the redrawing.
  if (old == t) return;
  if (RealTerritory(old) != 0) InvalidateWorldTerritory(old);
  InvalidateWorldTerritory(t);
  RedrawFigures();
  RedrawWorldMap();
  RedrawSatellite();
}

// Does not change the territory of an army screen that is already up; the press handlers do that
// beforehand with ChangeDisplayedArmyTerritory.
void OpenArmyScreen(int t) {
  if (curDialog != DLG_ARMY) InitArmy(t);
}

void RedrawArmyScreen() {
  InvalidateInterfaceDialog();
  DrawInterfaceDialog();
}

// The frame of the marker art a dragged own stack shows.
int StackDragFrame(int sprite, bool sea) {
  // Stack kinds and art frames are numbered differently, and the terrain decides two of them: kind
  // 3 is the warship frame at sea but the specialist frame on land, and kind 0 is artillery, which
  // is frame 1.
  switch (sprite) {
    case kSpriteOwnStack + 0: return kMarkerArtillery;
    case kSpriteOwnStack + 1: return sea ? kMarkerTransport : kMarkerTrooper;
    case kSpriteOwnStack + 2: return kMarkerAir;
    case kSpriteOwnStack + 3: return sea ? kMarkerWarship : kMarkerSpecialist;
    case kSpriteOwnStack + 4: return kMarkerMissile;
    default: return kMarkerLoadedTransport;
  }
}

int StackKindOfSprite(int sprite) {
  // Loaded transports have a marker code of their own but belong to stack kind 1, together with
  // the empty ones.
  return sprite == kSpriteLoadedTransports ? 1 : sprite - kSpriteOwnStack;
}

// Relies on the loaded-transport code closing the range that begins at kSpriteOwnStack.
bool IsOwnStackSprite(int m) { return m >= kSpriteOwnStack && m <= kSpriteLoadedTransports; }

bool IsResourceSprite(int m) {
  return m >= kSpriteResourceBase && m <= kSpriteResourceBase + kLastFigureSpot;
}

// Without a picture no drag begins, and the press still goes on to activate the territory.
bool BeginPictureDrag(const objcel* cel, int x, int y, DragDropCallback drop) {
  if (cel == nullptr || cel->pixelData == nullptr) return false;
  return DragDropBegin(hWorldMap, cel->pixelData, x, y, cel->w, cel->h, kDragAnchorCentre, drop) != 0;
}

}  // namespace

// --- finding markers ------------------------------------------------------------------------------

int FindWorldSprite(int x, int y, int mx, int my, int allowEnemy) {
  // The answer packs several cases into one number: -1 for nothing, the territory's own number for
  // its colonists, and otherwise a code from the own-stack, foreign or resource range. Callers
  // tell them apart by range, so these must not overlap. x and y are a map tile, while mx and my
  // are pixels relative to the map's hot spot.
  const int t = TerritoryAt(x, y);
  if (t == 0) return -1;
  tagTer& ter = territory[t];
  // The base tile (none: 255 or an entry past the list) anchors every marker.
  int bx = 0, by = 0;
  // The cast keeps the stored byte within 0 to 255, so that the value for no base tile arrives as
  // 255 and not as -1.
  if (!LayerAnchor(&ter, static_cast<uint8_t>(ter.milBaseTile), 0, 0, &bx, &by)) return -1;
  const int dx = x - bx;
  const int dy = y - by;
  if (dx < 0 || dx >= kSpotColumns || dy < 0 || dy >= kSpotRows) return -1;
  // Spots number a block of four columns by three rows from its top left: dx 3 and dy 1 give 3 + 4
  // * 1 = 7, the missile spot.
  const int spot = dx + kSpotColumns * dy;
  // A side effect of every lookup that lands in the block, even on an empty spot. Looking at the
  // same spot again keeps the index, so stepping through a stack with SelectNextArmy is not
  // interrupted.
  if (spot != stackSpotSelected || t != spotTerritory) {
    stackIndexSelected = 0;
    stackSpotSelected = spot;
    spotTerritory = t;
  }

  // Applies to material figures and colonists only. Units are filtered by CountNumVisibleArmies
  // instead, whatever allowEnemy says.
  const bool mayLook = LocalSeatOwns(ter) || allowEnemy != 0;
  if (resourcesVisible != 0 && spot <= kLastFigureSpot) {
    const int32_t amount = PACKED_GET(ter.materials, respic[spot][2]);
    return amount != 0 && mayLook ? kSpriteResourceBase + spot : -1;
  }
  if (spot == kSpotColonists) return ter.population > 0 && mayLook ? t : -1;
  // While the material figures are shown, the unit spots answer nothing.
  if (resourcesVisible != 0) return -1;

  int sx = 0, sy = 0;
  if (Relief()) {
    Get3DWorldScreenCoord(x, y, &sx, &sy);
    sy -= kReliefRaise;
  } else {
    GetWorldScreenCoord(x, y, &sx, &sy);
  }
  // my counts from the hot spot's top, so that top is added before comparing with sy. With the hot
  // spot at 40, my 100 and sy 130 the point is 10 rows down, in the upper half.
  const bool upper = my + hotSpot[kMapHotSpot].y - sy < kUpperHalf;

  int byRace[kMarkerRaces] = {};
  int byStack[kNumStackKinds] = {};
  int loaded = 0;
  CountNumVisibleArmies(&ter, byRace, byStack, &loaded);
  const auto own = [&](int kind, int answer) { return byStack[kind] > 0 ? answer : -1; };
  switch (spot) {
    case 0:
      if (upper) return own(0, kSpriteOwnStack + 0);
      // One loaded transport is enough to give the whole sea stack the loaded code.
      return own(1, IsSeaTerritory(ter) && loaded != 0 ? kSpriteLoadedTransports : kSpriteOwnStack + 1);
    case 1:
    case 2:
    case 3: {
      // Counts the races present, not their units. With five races (5 - 1) / 2 = 2, so spots 1, 2
      // and 3 answer; with two races only spot 1 does.
      const int races = static_cast<int>(std::count_if(byRace, byRace + kMarkerRaces, [](int n) { return n > 0; }));
      // Two badges to a tile: the k-th race present stands on spot 1 + k / 2.
      if (races == 0 || spot - 1 > (races - 1) / 2) return -1;
      // The code names the tile, not the race: both badges on one tile give the same answer.
      return kSpriteForeignRace + spot - 1;
    }
    case 4: return upper ? own(2, kSpriteOwnStack + 2) : own(3, kSpriteOwnStack + 3);
    case 7: return own(4, kSpriteOwnStack + 4);
    default: return -1;
  }
}

int GetTerr(int x, int y) {
  int rx = 0, ry = 0;
  const int hs = GetMousePos(x, y, &rx, &ry);
  // The unit rows of the army screen stand for the active territory, so a stack can be dropped on
  // them as well as on the maps.
  if (hs >= kArmyRowFirst && hs <= kArmyRowLast) return RealTerritory(activeTerritory);
  bool onMaps = false;
  return DropTerritory(x, y, &onMaps);
}

// --- the mouse -----------------------------------------------------------------------------------

void MouseDownOnWorldMap(int x, int y, int rx, int ry, int keys) {
  int tx = -1, ty = -1;
  MapTile(rx, ry, &tx, &ty);
  const int t = TerritoryAt(tx, ty);
  if (t == 0) return;
  tagTer& ter = territory[t];
  UnFlagAllTerritories(TER_FLAG_SELECTED2);
  // Has to come before MakeActive, which overwrites the activeTerritory compared here.
  if (curDialog == DLG_ARMY && t != activeTerritory) ChangeDisplayedArmyTerritory(t);

  const int m = FindWorldSprite(tx, ty, rx, ry, 0);
  // Pressing ground without a marker drops the selected unit; a press on a marker leaves the
  // selection alone.
  if (m == -1) {
    selectedArmy = nullptr;
  } else if (IsResourceSprite(m) && resourcesVisible != 0 &&
             LocalVisibility(&ter) == kOwnerVisibility) {
    // A figure's spot is also its row in respic, where column 2 holds the material and column 3
    // the picture's frame.
    const int row = m - kSpriteResourceBase;
    resourceDrag = respic[row][2];
    resourceSourceTer = t;
    BeginPictureDrag(CritterFrame(kCritterResleg30, respic[row][3]), x, y, DropResource);
  } else if (IsOwnStackSprite(m)) {
    // Kind and source are stored before the drag begins, because DropWorldMapArmy receives only
    // the drop point.
    armyStackDrag = StackKindOfSprite(m);
    armySourceTer = t;
    DragDropTileBegin(hWorldMap, kMarkerImage, kOwnMarkerSet + LocalRace(),
                      StackDragFrame(m, IsSeaTerritory(ter)), x, y, kMarkerSize, kMarkerSize,
                      kDragAnchorCentre, DropWorldMapArmy);
  } else if (m >= 1 && m == RealTerritory(m)) {
    // The colonists of a territory: the owner's colonist picture.
    movePopSource = m;
    const int race = IsSeat(ter.owner) ? player[ter.owner].race : -1;
    if (race >= 0 && race < kNumRaces) {
      BeginPictureDrag(CritterFrame(kCritterCitiz + race, 0), x, y, DropPopulation);
    }
  }
  // Foreign units start no drag.
  MakeActive(t);
}

void RightMouseDownOnWorldMap(int x, int y, int rx, int ry) {
  int tx = -1, ty = -1;
  MapTile(rx, ry, &tx, &ty);
  const int t = TerritoryAt(tx, ty);
  if (t == 0) return;
  UnFlagAllTerritories(TER_FLAG_SELECTED2);
  // Done before the marker lookup because in the editor MakeActive can change the local seat, and
  // the lookup depends on that seat.
  if (t != activeTerritory) {
    if (curDialog == DLG_ARMY) ChangeDisplayedArmyTerritory(t);
    MakeActive(t);
  }
  const int m = FindWorldSprite(tx, ty, rx, ry, 0);
  if (IsOwnStackSprite(m)) {
    OpenArmyScreen(t);
    // The property dialog works on the current selection, so it is run only when something was
    // selected.
    if (SelectAllUnitsOfType(StackKindOfSprite(m)) > 0) {
      RedrawArmyScreen();
      RunPropDialogOnCurrentSelection();
    }
  } else if (m < kSpriteOwnStack) {
    if (curDialog != DLG_ARMY) TryToZoomIntoTerritory();
  } else if (curDialog != DLG_ARMY) {
    // Foreign units, or a material figure.
    InitArmy(t);
  }
}

void MouseDblClkOnWorldMap(int rx, int ry) {
  int tx = -1, ty = -1;
  MapTile(rx, ry, &tx, &ty);
  const int t = TerritoryAt(tx, ty);
  if (t == 0) return;
  if (t != activeTerritory) ActivateTerritory(t, 0);
  // Only ground without a marker zooms in.
  if (FindWorldSprite(tx, ty, rx, ry, 0) == -1) TryToZoomIntoTerritory();
}

// --- unit drops ----------------------------------------------------------------------------------

void DropWorldMapArmy(int x, int y) {
  const int ter = GetTerr(x, y);
  if (ter == 0) return;
  if (dragLeftTerritory == 0) {
    // A click on the marker: the stack on the army screen.
    OpenArmyScreen(ter);
    SelectAllUnitsOfType(armyStackDrag);
    RedrawArmyScreen();
    return;
  }
  DropArmyStack(ter);
}

void DropArmyStack(int ter) {
  const int src = RealTerritory(armySourceTer);
  // Dropping a stack back on its source gives no order and leaves standing orders untouched.
  if (RealTerritory(ter) == 0 || src == 0 || ter == src) return;
  const tagTer& source = territory[src];
  // Kind 4 is the missile stack. It is refused as a whole before any unit gets an order.
  if (armyStackDrag == 4 && IsSeat(source.owner) && territory[ter].owner == source.owner) {
    UserMessage(kAdvice, kMissileText, MB_STYLE_OK_ONLY, nullptr, kArtMissile);
    return;
  }
  // Gathered first: a move relinks the units it moves.
  const TerRef here = TerRefFromNumber(src);
  std::vector<tagArmy*> stack;
  for (tagArmy& a : armies) {
    if (a.type == NO_UNIT || a.curTerritory != here) continue;
    // In play only the local seat's units move; with worldGen set, units of every owner in the
    // stack do.
    if (worldGen == 0 && a.owner != localHumanPlayer) continue;
    // Judged by the source's terrain, not the destination's, because the same class can fall into
    // different kinds on land and at sea.
    if (StackKindIn(source, a) == armyStackDrag) stack.push_back(&a);
  }
  for (tagArmy* a : stack) {
    // Tested again just before each order, since staging the earlier units may have changed the
    // pool.
    if (LiveUnit(a) != nullptr) Stage(a, ter);
  }
  if (curDialog == DLG_ARMY) ChangeDisplayedArmyTerritory(src);
  RedrawWorldMap();
}

// With isAlt 0 only the selected unit goes. Otherwise all units in its list with the same owner
// and picking kind go along.
void DropArmy(int dst, int isAlt) {
  tagArmy* a = LiveUnit(selectedArmy);
  if (a == nullptr || RealTerritory(dst) == 0) return;
  tagTer& target = territory[dst];
  const TerRef to = TerRefFromNumber(dst);
  const tagTer* cur = ResolveTerritory(a->curTerritory);
  // A missile lands only in neutral or enemy land, or goes back where it started.
  const auto strandedMissile = [&](const tagArmy& u) {
    // A missile that started in territory 5 and stands in 7 may return to 5, though its owner
    // holds it, but may not go on to an owned territory 9.
    return u.unitClass == UC_MISSILE && target.owner == u.owner && u.startTerritory != to;
  };
  // A drop on the territory where the missile already stands is let through, so that it can reach
  // the cancelling branch below.
  if (strandedMissile(*a) && a->curTerritory != to) {
    UserMessage(kAdvice, kMissileText, MB_STYLE_OK_ONLY, nullptr, kArtMissile);
    return;
  }
  // Land troops at sea cannot step onto another sea.
  if (cur != nullptr && IsSeaTerritory(*cur) && GetSeaUnitType(a) == 1 && IsSeaTerritory(target)) return;

  if (a->curTerritory == to) {
    // Dropping a unit where it stands cancels its standing order.
    a->dst = NO_TER_REF;
  } else if (isAlt == 0) {
    Stage(a, dst);
  } else {
    ArmyList list{};
    std::vector<tagArmy*> units;
    if (cur != nullptr && ListOfUnit(a, &list) != 0) {
      const int kind = UnitKindIn(*cur, a);
      for (tagArmy* u = ListHead(list); u != nullptr; u = ResolveArmy(u->nextArmy)) {
        if (units.size() >= ARMY_POOL_SIZE) break;  // a damaged list that loops
        // Missiles are tested one by one here, as each has its own starting territory.
        if (u->owner != a->owner || UnitKindIn(*cur, u) != kind || strandedMissile(*u)) continue;
        units.push_back(u);
      }
    }
    // Orders go out only after the walk has ended, since a move could change the nextArmy links
    // being followed.
    for (tagArmy* u : units) {
      if (LiveUnit(u) != nullptr) Stage(u, dst);
    }
  }
  UnFlagAllTerritories(TER_FLAG_SELECTED2);
  if (curDialog == DLG_ARMY) ChangeDisplayedArmyTerritory(activeTerritory);
  RedrawWorldMap();
}

void SelectNextArmy() {
  const int t = RealTerritory(activeTerritory);
  tagArmy* a = LiveUnit(selectedArmy);
  if (t == 0 || a == nullptr) return;
  tagTer* ter = &territory[t];
  const int kind = UnitKindIn(*ter, a);
  // Steps on and wraps round: with three viewable units, index 2 becomes 3, finds nothing and
  // starts again at 0. If even that finds none, the selection stays as it was.
  ++stackIndexSelected;
  tagArmy* next = GetViewableArmy(ter, kind, stackIndexSelected, 0);
  if (next == nullptr) {
    stackIndexSelected = 0;
    next = GetViewableArmy(ter, kind, 0, 0);
  }
  if (next != nullptr) selectedArmy = next;
}

// --- colonists and materials -----------------------------------------------------------------------

void DropPopulation(int x, int y) {
  const int src = RealTerritory(movePopSource);
  // Cleared before any check, so that every early return leaves no source behind.
  movePopSource = 0;
  bool onMaps = false;
  const int dst = DropTerritory(x, y, &onMaps);
  if (!onMaps || src == 0 || dst == 0 || dst == src) return;
  tagTer& source = territory[src];
  tagTer& target = territory[dst];
  // The owner indexes the player table for the credit check further down.
  if (!IsSeat(source.owner)) return;

  const int population = source.population;
  int colonists = 1;
  if (population >= kAskAbovePopulation) {
    colonists = RunMoveStuffDialog(kDialogPeople, population, kColonistPrice);
    // No more colonists than the territory has.
    colonists = std::min(colonists, population / kPeoplePerColonist);
  }
  if (colonists < 1) {
    RedrawWorldMap();
    return;
  }
  // Fewer than 100 people move together as one colonist: 60 people give 60, while two colonists
  // out of 250 give 200.
  int amount = population >= kPeoplePerColonist ? colonists * kPeoplePerColonist : population;
  // Cut to the room left: a limit of 500 with 430 present allows 70. A full target leaves zero or
  // less, which is reported further down.
  amount = std::min(amount, MaxPop(&target) - target.population);

  // True when nobody would stay behind; answer 2 then calls the move off.
  if (amount >= population) {
    char text[kMessageTextSize];
    std::snprintf(text, sizeof text,
                  "You will abandon this territory if you move everyone out of it.\nAre you sure "
                  "that you want to leave %s?",
                  source.name);
    if (UserMessage("Abandoning Territory", text, 6, nullptr, kArtAbandon) == 2) return;
  }
  if (target.owner != source.owner) {
    UserMessage(kAdvice, "You can only move colonists into territories you own.", MB_STYLE_OK_ONLY,
                nullptr, kArtColonists);
    return;
  }
  if (FindBuilding(&target, CLASS_HOUSING, 0) < 0) {
    UserMessage(kAdvice,
                "You must first send a Colonizer here and give it the Build\nSettlement mission.  "
                "Then you can move colonists into this territory.",
                MB_STYLE_OK_ONLY, nullptr, kArtColonists);
    return;
  }
  const int32_t credits = PACKED_GET(player[source.owner].materials, CREDITS);
  // A quarter credit per person, rounded up: 70 people need (70 + 3) / 4 = 18 credits.
  if (credits < (amount + 3) / 4) {
    UserMessage("Transfer failed", "You need 25 credits to move each colonist.", MB_STYLE_OK_ONLY,
                nullptr, kArtTransfer);
    return;
  }
  if (MaxPop(&target) <= target.population) {
    char text[kMessageTextSize];
    std::snprintf(text, sizeof text,
                  "%s is full of colonists.  There isn't room for more colonists to move in here.  "
                  "Either you need to build more Housing or you have reached the territory's "
                  "population limit.",
                  target.name);
    UserMessage(kAdvice, text, MB_STYLE_OK_ONLY, nullptr, kArtColonists);
    return;
  }
  // The target has room by now, so this stops only a source without people.
  if (amount < 1) return;

  // Both stay -1 unless the building screen is up, whose selection then travels with the order.
  int16_t tile = -1, task = -1;
  if (curDialog == DLG_BUILDING) BuildingsScreenSelection(&tile, &task);
  if (SendMovePopulation(&source, &target, amount, 1, tile, task) == 0) {
    DebugMessage("For some reason your colonists did not move into this territory.  Please try again.");
  }
  RedrawFigures();
  RedrawWorldMap();
}

void DropResource(int x, int y) {
  bool onMaps = false;
  const int dst = DropTerritory(x, y, &onMaps);
  const int src = RealTerritory(resourceSourceTer);
  const int material = resourceDrag;
  if (!onMaps || src == 0 || dst == 0 || dst == src) return;
  // Keeps material a valid index for the amounts array below; 0 is ruled out too.
  if (material < 1 || material >= TOTAL_MATERIALS) return;
  tagTer& source = territory[src];
  tagTer& target = territory[dst];
  const int seat = source.owner;
  // Both ends need a seat as owner, and the source's seat must have some sight of the target.
  if (!IsSeat(seat) || !IsSeat(target.owner) || PACKED_GET(target.whoSees, seat) < 1) {
    UserMessage(kAdvice, "You can only ship resources to territories that another colony owns.",
                MB_STYLE_OK_ONLY, nullptr, kArtShipping);
    return;
  }
  // Between two territories of one seat the goods are simply transferred; with another seat as
  // owner the drop opens a trade.
  if (target.owner == seat) {
    const int32_t stock = PACKED_GET(source.materials, material);
    const int overhead = CalcTransferOverhead(&source, &target);
    // No more than the territory holds.
    const int amount = std::min(RunMoveStuffDialog(material, stock, overhead), stock);
    if (amount >= 1) {
      // The order carries an amount for each material, so all but the dragged one stay zero.
      int32_t amounts[TOTAL_MATERIALS] = {};
      amounts[material] = amount;
      SendTransferMaterials(&source, &target, amounts);
    }
  } else {
    RunTrade(&source, &target, material);
  }
  // Reached after a cancelled dialog as well.
  RedrawFigures();
  RedrawWorldMap();
}
