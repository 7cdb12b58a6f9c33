/*
 * Moves the player's view over the planet and keeps the active territory in step with it. Key
 * commands end in ScrollMap, NextTerritory, PreviousTerritory or TryToZoomIntoTerritory; stepping
 * goes on through GoToTerritory, which centres the map or changes the settlement shown. Scroll
 * values pass through the Set functions, which hold them to the limits of their view.
 * ActivateTerritory moves the selection mark and asks for the redraws. curDialog decides which
 * view is meant, and worldMapMode which projection the world map uses.
 */
#include "presentation/map_navigation.h"

#include <algorithm>

#include "engine/game/profile.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/drag_drop.h"
#include "presentation/editor_commands.h"
#include "presentation/main_panel.h"
#include "presentation/play_window.h"
#include "presentation/relief_map.h"
#include "presentation/window_hooks.h"
#include "presentation/world_view.h"
#include "screens/message_box.h"

int32_t loadingSprites = 0;

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kUp = 2;
constexpr int kDown = 3;

// The visibility from which a seat may look into a settlement.
constexpr int kSettlementVisibility = 3;
// The advice box: an OK box with the adviser's picture.
constexpr int kAdviceStyle = 4;
constexpr int kAdviceArt = 9;

bool OnWorldOrSettlement() { return curDialog == DLG_WORLD || curDialog == DLG_SETTLEMENT; }

// Territory 0 is not a real one here, so a tile owner of 0 is refused like a number past the last.
bool ValidTerritory(int t) { return t >= 1 && t <= LastTerritoryNumber(); }

// The map tile of entry 0 of t's tile list, or false when t has no tile on the planet.
bool FirstTile(int t, int* x, int* y) {
  if (!ValidTerritory(t)) return false;
  const TILE* tile = ListedTile(territory[t], 0);
  if (tile == nullptr) return false;
  *x = TileColumn(tile);
  *y = TileRow(tile);
  return OnMap(*x, *y) != 0;
}

bool OwnedByLocalSeat(int t) {
  // An unowned territory has owner -1, so without the first test a missing local seat of -1 would
  // seem to own all of them.
  return localHumanPlayer >= 0 && territory[t].owner == localHumanPlayer;
}

// Steps from the active territory by step (1 or -1), wrapping, to the next one the local seat
// owns; 0 when there is none besides the active one.
int StepOwnTerritory(int step) {
  const int last = LastTerritoryNumber();
  if (last < 1) return 0;
  // The active number may be 0 or out of range; clamping gives the walk a valid start.
  int t = std::clamp(activeTerritory, 1, last);
  // With last 5 and territory 4 active, a step of 1 looks at 5, 1, 2, 3 and stops on reaching 4.
  // If the active number was out of range that stop never comes, and the count of rounds ends the
  // walk.
  for (int i = 0; i < last; ++i) {
    t += step;
    if (t > last) t = 1;
    if (t < 1) t = last;
    if (t == activeTerritory) return 0;
    if (OwnedByLocalSeat(t)) return t;
  }
  return 0;
}

void GoToTerritory(int t) {
  int x = 0, y = 0;
  if (!FirstTile(t, &x, &y)) return;
  if (curDialog == DLG_WORLD) {
    CenterOnPos(x, y);
  } else if (curDialog == DLG_SETTLEMENT) {
    // The world branch needs no such call, because CenterOnPos activates the territory itself.
    ActivateTerritory(t, 1);
    ChangeSettlementTerritory(x, y);
  }
}

void CheckZoomButton(int checked) {
  if (gpMainInterface != nullptr) {
    SendSMenuItemMessage(gpMainInterface, MI_ZOOM, SM_BY_ID, SMM_CHECK, checked, 0);
  }
}

void MakeLocalSeat(int seat) {
  RunHookOr(windowHooks.toggleHumanPlayer, [](int s) { ToggleHumanPlayer(s); }, seat);
}

}  // namespace

// --- scroll positions --------------------------------------------------------------------------

void SetMapScroll(int left, int top) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  // The upper limit is applied after the lower one and so wins. A planet 64 tiles wide with 20
  // visible allows 0 to 44.
  left = std::min(left, PlanetWidth() - static_cast<int>(visTilesW));
  top = std::min(top, PlanetHeight() - static_cast<int>(visTilesH));
  scrollLeft = left;
  scrollTop = top;
}

void Set3DMapScroll(int left, int top) {
  left = std::min(std::max(left, static_cast<int>(_3DMinScrollX)), static_cast<int>(_3DMaxScrollX));
  top = std::min(std::max(top, static_cast<int>(_3DMinScrollY)), static_cast<int>(_3DMaxScrollY));
  _3DScrollLeft = left;
  _3DScrollTop = top;
}

void SetSettlementScroll(int left, int top) {
  // A back buffer smaller than the view would leave a negative limit: the 0 bound comes last.
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  // The scroll bars cover part of the map area and are taken off first. A buffer 1000 wide with an
  // area of 600 and a bar of 16 shows 584, so the greatest position is 416.
  left = std::min(left, static_cast<int>(backBufW - (m.w - leftScrollSize)));
  top = std::min(top, static_cast<int>(backBufH - (m.h - bottomScrollSize)));
  setScrollLeft = std::max(left, 0);
  setScrollTop = std::max(top, 0);
}

int ScrollMap(int direction, int amount) {
  // The arrow keys are also accepted in the settlement view, where this returns 0 and moves
  // nothing.
  if (curDialog != DLG_WORLD && curDialog != DLG_ARMY) return 0;
  const bool relief = worldMapMode == 1;
  int left = relief ? _3DScrollLeft : scrollLeft;
  int top = relief ? _3DScrollTop : scrollTop;
  switch (direction) {
    case kLeft: left -= amount; break;
    case kRight: left += amount; break;
    case kUp: top -= amount; break;
    case kDown: top += amount; break;
    default: return 0;
  }
  if (relief) {
    Set3DMapScroll(left, top);
  } else {
    SetMapScroll(left, top);
  }
  RedrawWorldMap();
  RedrawSatellite();
  const bool across = direction == kLeft || direction == kRight;
  // Reports the value after clamping, so at the planet's edge the caller gets the position really
  // reached, not the one asked for.
  if (relief) return across ? _3DScrollLeft : _3DScrollTop;
  return across ? scrollLeft : scrollTop;
}

// --- the active territory ----------------------------------------------------------------------

void CenterOnPos(int tx, int ty) {
  if (curDialog != DLG_WORLD && curDialog != DLG_TAXES) return;
  // A point off the planet, or on a tile no territory has, changes nothing.
  const int t = TileOwner(tx, ty);
  if (!ValidTerritory(t)) return;
  if (worldMapMode == 1) {
    // The relief map is turned: columns run with tx - ty and rows with half of tx + ty. Half the
    // view, in units of 32 pixels, is taken off to centre the point. For tile 40, 10 in a view of
    // 640 by 448 this gives 30 - 10 = 20 and 25 - 7 = 18, before clamping.
    Set3DMapScroll(tx - ty - (_3DMapW / 2) / 32, (tx + ty) / 2 - (_3DMapH / 2) / 32);
  } else {
    int x = 0, y = 0;
    // The flat map centres on the first listed tile of the territory, not on the point given.
    if (!FirstTile(t, &x, &y)) return;
    SetMapScroll(x - visTilesW / 2, y - visTilesH / 2);
  }
  // Forced, because the scroll position has changed even where the territory was active already.
  ActivateTerritory(t, 1);
}

void ActivateTerritory(int t, int force) {
  // Unlike ValidTerritory this lets 0 through, so that a caller can select no real territory.
  if (t < 0 || t >= NUM_TERRITORY_RECORDS) return;
  const bool changed = t != activeTerritory;
  if (changed) {
    UnhighlightAllTerritories();
    // The old number is checked before it is used as an index, since nothing here ensures that it
    // was in range.
    if (activeTerritory >= 0 && activeTerritory < NUM_TERRITORY_RECORDS) {
      territory[activeTerritory].flags &= ~TER_FLAG_SELECTED;
    }
    activeTerritory = t;
    territory[t].flags |= TER_FLAG_SELECTED;
    const int owner = territory[t].owner;
    // Runs after the new territory is active and marked, so the seat change already finds the new
    // selection.
    if (worldGen != 0 && owner != -1 && owner != localHumanPlayer) MakeLocalSeat(owner);
  }
  if (changed || force != 0) {
    RedrawProduction();
    RedrawMorale();
    RedrawWorldMap();
    RedrawSatellite();
  }
}

void UnhighlightAllTerritories() {
  const int last = LastTerritoryNumber();
  for (int t = 0; t <= last; ++t) territory[t].flags &= ~TER_FLAG_SELECTED2;
}

void UnFlagAllTerritories(int32_t mask) {
  // Covers every record of the array, also those past the last territory in use.
  for (tagTer& t : territory) t.flags &= ~mask;
}

void NextTerritory() {
  if (!OnWorldOrSettlement()) return;
  const int t = StepOwnTerritory(1);
  if (t != 0) GoToTerritory(t);
}

void PreviousTerritory() {
  if (!OnWorldOrSettlement()) return;
  const int t = StepOwnTerritory(-1);
  if (t != 0) GoToTerritory(t);
}

// --- the two views -----------------------------------------------------------------------------

void TryToZoomIntoTerritory() {
  const int t = activeTerritory;
  // The number is checked first, so the record is not read for an invalid one. Going back from a
  // settlement passes the same test.
  if (!ValidTerritory(t) || LocalVisibility(&territory[t]) < kSettlementVisibility) {
    UserMessage("Derev's Advice",
                "You may only view settlements if they are next to your colony, you have a unit "
                "spying in them, or you have bought information from the Skirineen.",
                kAdviceStyle, nullptr, kAdviceArt);
    return;
  }
  ToggleSettlementView();
}

void ToggleSettlementView() {
  if (!OnWorldOrSettlement()) return;
  loadingSprites = 1;
  // However the switch ends, the tick runs again afterwards.
  struct Done {
    // A destructor clears the flag, so no way out of the switch can leave the play window's tick
    // stopped.
    ~Done() { loadingSprites = 0; }
  } done;
  // A drag belongs to the view it began in and is cancelled while curDialog still names that view.
  RunHookOr(windowHooks.dragDropCancel, DragDropCancel);
  if (curDialog == DLG_SETTLEMENT) {
    curDialog = DLG_WORLD;
    CheckZoomButton(0);
    SwitchToUnitResources();
  } else {
    curDialog = DLG_SETTLEMENT;
    CheckZoomButton(1);
    SwitchToResourceView();
  }
  RedrawBackWnd();
}

// --- invalidation ------------------------------------------------------------------------------

void InvalidateWorldTile(int tx, int ty) {
  // Win32 takes a null handle in InvalidateRect as a request to repaint all windows, so a missing
  // play window must return here.
  if (hWorldMap == 0) return;
  int sx = 0, sy = 0;
  RECT r{};
  if (worldMapMode == 1) {
    Get3DWorldScreenCoord(tx, ty, &sx, &sy);
    // The point is the middle of the tile's lower edge: 100, 80 gives 84 to 116 across and 64 to
    // 80 down. In the flat map below it is the upper left corner.
    r = RECT{sx - 16, sy - 16, sx + 16, sy};
  } else {
    GetWorldScreenCoord(tx, ty, &sx, &sy);
    r = RECT{sx, sy, sx + kWorldTilePixels, sy + kWorldTilePixels};
  }
  plat::InvalidateRect(hWorldMap, &r, false);
}

void InvalidateWorldTerritory(int t) {
  if (!ValidTerritory(t)) return;
  const int w = PlanetWidth();
  const int h = PlanetHeight();
  // Walks the whole planet and invalidates tile by tile, so the cost grows with the map's size and
  // not with the territory's.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (worldMap[y][x].tNum == t) InvalidateWorldTile(x, y);
    }
  }
}

KESTRANE_STATE_RESET(kResetState, [] {
  loadingSprites = 0;
});
