/*
 * Takes the main window's messages, works out which part of the screen they concern and hands them
 * to the view that curDialog says is showing. BackWndProc is the entry: mouse messages go through
 * GetMousePos, which turns a window point into a hot spot index and a point within that spot, and
 * the button handlers branch on the index and on curDialog. SetupHotSpots prepares the current
 * view; RedrawBackWnd runs it before drawing, while RedrawWorldMap repaints the map without that
 * set-up. The timer message drives the turn clocks, the animations and the scrolling at the
 * screen's edges. Many calls into the views go through windowHooks, where an installed hook takes
 * the place of the built-in function.
 */
#include "presentation/play_window.h"

#include <cstdio>

#include "engine/economy/labour.h"
#include "engine/military/battle_records.h"
#include "engine/game/profile.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "engine/world/territory_names.h"
#include "engine/world/visibility.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/software_cursor.h"
#include "gamelib/input/event_pump.h"
#include "platform/state_reset.h"
#include "presentation/combat_view_routines.h"
#include "presentation/dialog_drawing.h"
#include "presentation/drag_drop.h"
#include "presentation/game_drawing.h"
#include "presentation/main_panel_routines.h"
#include "presentation/main_window.h"
#include "presentation/map_navigation.h"
#include "presentation/relief_map.h"
#include "presentation/satellite_map.h"
#include "presentation/settlement_mouse.h"
#include "presentation/settlement_view.h"
#include "presentation/turn_phase.h"
#include "presentation/window_hooks.h"
#include "presentation/world_map_mouse.h"
#include "presentation/world_view.h"
#include "screens/screens_services.h"

namespace {

// The labels of the hot spots, by index.
constexpr const char* kHotSpotLabels[kNumHotSpots] = {
    "World Map",   "Satellite Map", "Task1",       "Task2",       "Task3",
    "Task4",       "Task5",         "Housing",     "People Avaiable Row 1",
    "People Avaiable Row 2",        "People Avaiable Row 3",      "People Avaiable Row 4",
    "People Avaiable Row 5",        "Unit Row 1 ", "Unit Row 2 ", "Unit Row 3 ",
    "CA Task1",    "CA Task2",      "CA Task3",    "CA Task4",    "CA Task5",
    "CA Task6",    "CA Task7",      "CA Task8",    "CA Task9",    "CA Task10",
    "CA Task11",   "CA Task12",     "CA Task13",   "CA Task14",   "CA Task15",
    "CA Task16",   "CA Task17",     "CA Task18",   "CA Task19",   "CA Task20",
    "CA Task21",   "CA Task22",     "CA Task23",   "CA Task24",
};

// Rewrites each row whole, so rectangles stored by the views are lost and have to be set up again.
// Labels pair with rows by index, so the order of kHotSpotLabels must agree with the index ranges
// the mouse handlers test.
void ResetHotSpots() {
  for (int i = 0; i < kNumHotSpots; ++i) hotSpot[i] = HOTSPOT{0, 1, 0, 0, 0, 0, kHotSpotLabels[i]};
}

// Scroll-bar messages and their codes.
constexpr uint32_t kHScroll = 0x0114;
constexpr uint32_t kVScroll = 0x0115;
constexpr int kScrollLineBack = 0;
constexpr int kScrollLineOn = 1;
constexpr int kScrollPageBack = 2;
constexpr int kScrollPageOn = 3;
constexpr int kScrollThumbPosition = 4;
constexpr int kScrollThumbTrack = 5;
constexpr int kScrollToStart = 6;
constexpr int kScrollToEnd = 7;
// Code 8 is the platform's end-of-scroll notice, which carries no movement, so codes from here on
// are dropped.
constexpr int kScrollCodes = 8;

// ScrollMap's directions.
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kUp = 2;
constexpr int kDown = 3;

// The access level at which a seat may look into a settlement.
constexpr int kSettlementAccess = 3;
// The help topic a right click off the map views opens.
constexpr int kPlayAreaHelpTopic = 9;

// An installed hook answers instead of the drag state itself, even when it answers 0.
bool DragActive() {
  return windowHooks.dragDropActive ? windowHooks.dragDropActive() != 0 : DragDropActive() != 0;
}

// The port of the play surface, which the map views draw into, or the active port while the
// play surface is not built.
Offport* PlaySurfacePort() {
  Offport* port = dib[kPlaySurface].pOffport;
  return port != nullptr ? port : gpActiveOffport;
}

int ScrollMapBy(int direction, int amount) {
  return windowHooks.scrollMap ? windowHooks.scrollMap(direction, amount) : ScrollMap(direction, amount);
}

// An installed mapScrollState hook answers for every screen, because each built-in branch requires
// it to be absent. Otherwise the state belongs to the view now showing, so it has to be read again
// after curDialog or worldMapMode changes.
MapScrollState ScrollState() {
  // The flat map's own state while no other view answers for it.
  if (!windowHooks.mapScrollState && worldMapMode != 1 && (curDialog == DLG_WORLD || curDialog == DLG_ARMY)) {
    return WorldViewScrollState();
  }
  // And the relief's.
  if (!windowHooks.mapScrollState && worldMapMode == 1 && (curDialog == DLG_WORLD || curDialog == DLG_ARMY)) {
    return ReliefScrollState();
  }
  // And the settlement view's.
  if (!windowHooks.mapScrollState && curDialog == DLG_SETTLEMENT) return SettlementScrollState();
  return AskHook(windowHooks.mapScrollState);
}

// The combat view is not among these: RedrawBackWnd and RedrawWorldMap draw its map but skip the
// side panels and the map invalidation they do for these three.
bool IsMapScreen(int dialog) {
  return dialog == DLG_WORLD || dialog == DLG_SETTLEMENT || dialog == DLG_ARMY;
}

bool IsKeyMessage(uint32_t message) {
  return message == plat::WM_KEYDOWN || message == plat::WM_KEYUP || message == plat::WM_CHAR ||
         message == plat::WM_SYSKEYDOWN || message == plat::WM_SYSKEYUP;
}

// The world tile under a point of the satellite map; false when the satellite map names no tile
// of the planet.
bool SatelliteTile(int rx, int ry, int* tx, int* ty) {
  *tx = -1;
  *ty = -1;
  // The -1 written beforehand keeps both coordinates defined, and off the planet, if the lookup
  // stores nothing.
  RunHookOr(windowHooks.getSatelliteTile, GetSatelliteTile, rx, ry, tx, ty);
  return OnMap(*tx, *ty) != 0;
}

// The territory owning a satellite tile, or -1 for none.
int SatelliteTerritory(int rx, int ry) {
  int tx = 0, ty = 0;
  if (!SatelliteTile(rx, ry, &tx, &ty)) return -1;
  const int t = TileOwner(tx, ty);
  // Owner 0 counts as no territory too: an owner of 0 gives -1, an owner of 5 gives 5.
  return t >= 1 ? t : -1;
}

// Makes the territory under a satellite point active and opens its settlement.
void ZoomIntoSatelliteTerritory(int rx, int ry) {
  const int t = SatelliteTerritory(rx, ry);
  if (t < 0) return;
  // TryToZoomIntoTerritory is not told which territory to open, so the one under the pointer has
  // to be made active first.
  RunHookOr(windowHooks.activateTerritory, ActivateTerritory, t, 0);
  RunHookOr(windowHooks.tryToZoomIntoTerritory, TryToZoomIntoTerritory);
}

void CenterOnSatelliteTile(int rx, int ry) {
  int tx = 0, ty = 0;
  if (!SatelliteTile(rx, ry, &tx, &ty)) return;
  RunHookOr(windowHooks.centerOnPos, [](int x, int y) { CenterOnPos(x, y); }, tx, ty);
}

// The flat or three-dimensional world map, or the settlement and combat view.
void DrawMapOfScreen() {
  if (curDialog == DLG_WORLD || curDialog == DLG_ARMY) {
    if (worldMapMode == 1) {
      RunHookOr(windowHooks.draw3DWorld, Draw3DWorld);
    } else {
      RunHookOr(windowHooks.drawWorld, [] { DrawWorld(); });
    }
  } else if (curDialog == DLG_SETTLEMENT || curDialog == DLG_COMBAT) {
    // The combat view shares the settlement's drawing routine; what differs was set up by
    // InitCombatView.
    RunHookOr(windowHooks.drawSettlement, DrawSettlement);
  }
}

// The battle the combat view shows: its territory, record and whether it is fought in the
// settlement; false when none is replayed.
bool ActiveBattleOf(int* t, int* battle, int* inSettlement) {
  if (windowHooks.activeBattle) return windowHooks.activeBattle(t, battle, inSettlement);
  // The outputs are left untouched on false. The record's number is its distance from the start of
  // g_aBattles, so activeBattle must point into that array: a pointer to g_aBattles[3] gives 3.
  if (activeBattle == nullptr || activeBattle->pTerr == nullptr) return false;
  *t = activeBattle->pTerr->tNum;
  *battle = static_cast<int>(activeBattle - g_aBattles);
  *inSettlement = activeBattle->isSettBattle;
  return true;
}

// The settlement view of the settlement at map tile (x, y).
void OpenSettlementView(int layout, int x, int y) {
  RunHookOr(windowHooks.initSettlementView, InitSettlementView, layout, x, y);
}

// The combat view of territory t's battle at map tile (x, y).
void OpenCombatView(int x, int y, int t, int battle) {
  // A number outside 0..MAX_BATTLES-1 is passed on as a null record rather than as an address
  // outside the array. t is not checked here; SetupHotSpots calls this after SettlementTileOf has
  // accepted it.
  BATTLE* b = battle >= 0 && battle < MAX_BATTLES ? &g_aBattles[battle] : nullptr;
  InitCombatView(x, y, &territory[t], b);
}

// The map tile of a territory's settlement, or false when it has none.
bool SettlementTileOf(int t, int* x, int* y) {
  // Territories are numbered from 1 to LastTerritoryNumber() inclusive. The range is tested before
  // territory[] is indexed, so callers may pass any number, and x and y are written only on
  // success.
  if (t < 1 || t > LastTerritoryNumber()) return false;
  const TILE* tile = SettlementMapTile(territory[t]);
  if (tile == nullptr) return false;
  *x = TileColumn(tile);
  *y = TileRow(tile);
  return true;
}

// A thumb position: the map jumps there, the other coordinate kept.
void ThumbTo(bool horizontal, int position) {
  // Setters take both coordinates at once, so the one the bar does not move is read back from the
  // current state.
  const MapScrollState s = ScrollState();
  if (curDialog == DLG_WORLD || (horizontal && curDialog == DLG_ARMY)) {
    if (worldMapMode == 1) {
      if (horizontal) {
        // The relief's horizontal thumb counts from 0 while its scroll position starts at
        // minScrollX3D: with a minimum of -20, thumb position 50 scrolls to 30. The vertical
        // position is used as it comes.
        RunHookOr(windowHooks.set3DMapScroll, Set3DMapScroll, position + s.minScrollX3D, s.scroll3DTop);
      } else {
        RunHookOr(windowHooks.set3DMapScroll, Set3DMapScroll, s.scroll3DLeft, position);
      }
    } else if (horizontal) {
      RunHookOr(windowHooks.setMapScroll, SetMapScroll, position, static_cast<int>(scrollTop));
    } else {
      RunHookOr(windowHooks.setMapScroll, SetMapScroll, static_cast<int>(scrollLeft), position);
    }
  } else if (curDialog == DLG_SETTLEMENT) {
    if (horizontal) {
      RunHookOr(windowHooks.setSettlementScroll, SetSettlementScroll, position, s.settlementTop);
    } else {
      RunHookOr(windowHooks.setSettlementScroll, SetSettlementScroll, s.settlementLeft, position);
    }
  }
  if (curDialog == DLG_WORLD || curDialog == DLG_SETTLEMENT || curDialog == DLG_ARMY) {
    // The new position becomes visible through these redraws; the satellite map is redrawn with
    // the map on each thumb message.
    RedrawWorldMap();
    RedrawSatellite();
  }
}

void BackWndScroll(plat::WPARAM wParam, bool horizontal) {
  // A nonzero answer means an interface dialog has the input, so the map must not move beneath it.
  // The mouse handlers use the same test.
  if (CheckInterfaceDialog() != 0) return;
  const int code = plat::LOWORD(wParam);
  if (code >= kScrollCodes) return;
  const MapScrollState s = ScrollState();
  const int back = horizontal ? kLeft : kUp;
  const int on = horizontal ? kRight : kDown;
  switch (code) {
    case kScrollLineBack: ScrollMapBy(back, 1); break;
    case kScrollLineOn: ScrollMapBy(on, 1); break;
    // A page is as long as the view reports for that axis, so horizontal and vertical bars take
    // different fields of the same state.
    case kScrollPageBack: ScrollMapBy(back, horizontal ? s.scrollPageLR : s.scrollPageTB); break;
    case kScrollPageOn: ScrollMapBy(on, horizontal ? s.scrollPageLR : s.scrollPageTB); break;
    // The jump to either end is an ordinary scroll with the right or bottom limit as its amount.
    // Nothing here cuts it off at the edge; that is left to ScrollMap.
    case kScrollToStart: ScrollMapBy(back, horizontal ? s.scrollRight : s.scrollBottom); break;
    case kScrollToEnd: ScrollMapBy(on, horizontal ? s.scrollRight : s.scrollBottom); break;
    case kScrollThumbPosition:
    case kScrollThumbTrack:
      // The position is the high word read as a signed 16-bit number, so 0xFFFF means -1 and 32767
      // is the largest position a thumb message can carry.
      ThumbTo(horizontal, static_cast<int16_t>(plat::HIWORD(wParam)));
      break;
    default: break;
  }
}

}  // namespace

// Interface invalidations go to the intro window while this is 0.
plat::HWND hWorldMap = 0;
// Rectangles are in window coordinates, and a row takes part in hit tests only while its active
// field is nonzero.
HOTSPOT hotSpot[kNumHotSpots] = {};

// --- hot spots ---------------------------------------------------------------------------------

int GetMousePos(int x, int y, int* rx, int* ry) {
  *rx = x;
  *ry = y;
  // Screens not listed have no hot spots: the combat view, for one, gives -1 for every point, so
  // clicks there reach no map handler. On -1 rx and ry hold the unchanged window coordinates.
  switch (curDialog) {
    case DLG_WORLD:
    case DLG_SETTLEMENT:
    case DLG_BUILDING:
    case DLG_COLONY_ASSISTANT:
    case DLG_TAXES:
    case DLG_ARMY: break;
    default: return -1;
  }
  // The first active row containing the point wins, so where two overlap the lower index gets the
  // click. The right and bottom edges are outside: x = 100 with w = 50 covers 100 to 149, and a
  // point at 120 gives rx = 20.
  for (int i = 0; i < kNumHotSpots; ++i) {
    const HOTSPOT& h = hotSpot[i];
    if (h.active == 0) continue;
    if (x >= h.x && x < h.x + h.w && y >= h.y && y < h.y + h.h) {
      *rx = x - h.x;
      *ry = y - h.y;
      return i;
    }
  }
  return -1;
}

// Does more than place rectangles: it also initialises the view of the current screen, and for the
// world map and army screens runs InitPhase first. It is therefore costly, and is called for a
// full redraw rather than for each repaint.
void SetupHotSpots(int layout) {
  if (curDialog != DLG_EVENT_LOG && curDialog != DLG_SELECT_PORT) {
    HOTSPOT& s = hotSpot[kSatelliteHotSpot];
    s.x = kSatelliteX;
    s.y = kSatelliteY;
    s.w = kSatelliteSize;
    s.h = kSatelliteSize;
    s.active = 1;
  }
  int x = 0, y = 0;
  switch (curDialog) {
    case DLG_SETTLEMENT:
      // When the active territory has no settlement the view is not opened and keeps whatever it
      // was showing before.
      if (SettlementTileOf(activeTerritory, &x, &y)) {
        OpenSettlementView(layout, x, y);
      }
      break;
    case DLG_COMBAT: {
      int t = 0, battle = 0, inSettlement = 0;
      // ActiveBattleOf has to come first, since it supplies the t that SettlementTileOf looks up;
      // if either fails the combat view is not initialised.
      if (ActiveBattleOf(&t, &battle, &inSettlement) && SettlementTileOf(t, &x, &y)) {
        // A battle in the field is shown one tile beside the settlement.
        RunHookOr(windowHooks.initCombatView, OpenCombatView, inSettlement == 0 ? x + 1 : x, y, t, battle);
      }
      break;
    }
    case DLG_WORLD:
    case DLG_ARMY:
      // The sprite types of the phase are collected before either world view is initialised.
      InitPhase(1);
      if (worldMapMode == 1) {
        RunHookOr(windowHooks.init3DWorldView, Init3DWorldView);
      } else {
        RunHookOr(windowHooks.initWorldView, [](int l) { InitWorldView(l); }, layout);
      }
      break;
    default: break;
  }
  if (curDialog == DLG_WORLD || curDialog == DLG_SETTLEMENT || curDialog == DLG_TECH_TREE ||
      curDialog == DLG_ARMY) {
    // Hands the current scroll position back to SetMapScroll once the view has been initialised,
    // so that the position is applied to the new view. The settlement and tech tree screens do
    // this as well, although neither set up the world view above.
    RunHookOr(windowHooks.setMapScroll, SetMapScroll, static_cast<int>(scrollLeft), static_cast<int>(scrollTop));
    RunHookOr(windowHooks.initSatelliteView, InitSatelliteView, layout);
  }
}

void SetWorldMapClip() {
  // The surface is chosen before the clip because the rectangle is meant for that surface. The
  // strips taken by the scroll bars are left out: a map 640 wide with a leftScrollSize of 16 is
  // clipped to 624.
  SetActiveSurface(1);
  const MapScrollState s = ScrollState();
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  SetClipRect(m.x, m.y, m.w - s.leftScrollSize, m.h - s.bottomScrollSize);
}

// --- redraws -----------------------------------------------------------------------------------

void RedrawBackWnd() {
  // A drag is given up before the views are set up anew, as its source and targets may no longer
  // be on the screen.
  RunHookOr(windowHooks.dragDropCancel, DragDropCancel);
  SetActiveSurface(1);
  SetupHotSpots(screenLayout);
  // Chosen again because SetupHotSpots ran view and sprite set-up in between, and drawing should
  // not depend on which surface that left active.
  SetActiveSurface(1);
  // Text drawn with the view (the settlement's name) goes through the library into its active
  // port: the play surface's, as RedrawWorldMap has it.
  PushActiveOffport(PlaySurfacePort());
  DrawMapOfScreen();
  PopActiveOffport();
  if (IsMapScreen(curDialog)) {
    RedrawSatellite();
    RedrawProduction();
    RedrawMorale();
    RedrawResearch();
    DrawWhosDone();
  }
  // In Win32 a null window passed to InvalidateRect means all windows, hence the test for a window
  // that does not exist yet or is gone.
  if (hWorldMap != 0) plat::InvalidateRect(hWorldMap, nullptr, false);
  RedrawVideoNow();
  InvalidateInterfaceDialog();
  // The interface dialog is drawn last, so that it lies over the map and panels just painted.
  DrawInterfaceDialog();
}

void RedrawWorldMap() {
  // The dragged sprite is taken off the picture before the map changes beneath it and put back by
  // DragDropRefreshSprite afterwards. Keep the two on either side of the drawing.
  RunHookOr(windowHooks.dragDropEraseSprite, DragDropEraseSprite);
  // The map views draw through the library as well as into the surface: the library draws into
  // the play surface's port (the surface the map clip makes active) until the port that was
  // active comes back.
  PushActiveOffport(PlaySurfacePort());
  if (curDialog == DLG_SETTLEMENT) {
    SetWorldMapClip();
    // The settlement's sprites are created ahead of DrawMapOfScreen, so that the drawing below
    // already includes them.
    RunHookOr(windowHooks.birthSettlementSprites, BirthSettlementSprites);
  }
  if (curDialog == DLG_WORLD || curDialog == DLG_ARMY || curDialog == DLG_SETTLEMENT ||
      curDialog == DLG_COMBAT) {
    // Set afresh even for the settlement, so the drawing does not depend on the clip
    // BirthSettlementSprites left.
    SetWorldMapClip();
    DrawMapOfScreen();
  }
  // A drag over the map, or from the buildings screen or the colony assistant, is drawn again.
  if (IsMapScreen(curDialog) || curDialog == DLG_BUILDING || curDialog == DLG_COLONY_ASSISTANT) {
    RunHookOr(windowHooks.dragDropRefreshSprite, DragDropRefreshSprite);
  }
  if (IsMapScreen(curDialog)) {
    SetWorldMapClip();
    const MapScrollState s = ScrollState();
    const HOTSPOT& m = hotSpot[kMapHotSpot];
    // The same area as the clip, but as edges instead of sizes: x = 10, w = 640 and a
    // leftScrollSize of 16 give a right edge of 634.
    const RECT area{m.x, m.y, m.x + m.w - s.leftScrollSize, m.y + m.h - s.bottomScrollSize};
    if (hWorldMap != 0) plat::InvalidateRect(hWorldMap, &area, false);
    RedrawVideoNow();
  }
  // Balances the push above; a return added in between would leave the play surface's port active
  // for later drawing.
  PopActiveOffport();
}

void RedrawSettlement() { RedrawWorldMap(); }

void RedrawSatellite() {
  // SetupHotSpots likewise leaves the satellite hot spot alone on this screen.
  if (curDialog == DLG_EVENT_LOG) return;
  RunHookOr(windowHooks.invalidateSatelliteView, [] { InvalidateSatelliteView(); });
  RedrawVideoNow();
}

void RedrawProduction() {
  // Layout 0 alone gets its production icons and research bar invalidated; morale is invalidated
  // in every layout.
  if (screenLayout == 0) RunHookOr(windowHooks.invalidateProductionIcons, [] { InvalidateProductionIcons(); });
}

void RedrawResearch() {
  if (screenLayout == 0) RunHookOr(windowHooks.invalidateResearchBar, [] { InvalidateResearchBar(); });
}

void RedrawMorale() { RunHookOr(windowHooks.invalidateMorale, [] { InvalidateMorale(); }); }

// --- the tick ----------------------------------------------------------------------------------

void AutoScroll() {
  // The cursor is read in screen coordinates and compared with the whole screen, not the window.
  // The edge is one pixel deep: on a screen 1024 wide, x = 0 scrolls left and x = 1023 scrolls
  // right. The axes are tested separately, so a corner scrolls both ways in one tick.
  plat::POINT pt{};
  plat::GetCursorPos(&pt);
  const int width = plat::GetSystemMetrics(plat::SM_CXSCREEN);
  const int height = plat::GetSystemMetrics(plat::SM_CYSCREEN);
  if (pt.x < 1) ScrollMapBy(kLeft, 1);
  if (pt.x >= width - 1) ScrollMapBy(kRight, 1);
  if (pt.y < 1) ScrollMapBy(kUp, 1);
  if (pt.y >= height - 1) ScrollMapBy(kDown, 1);
}

// The tech tree scrolls sideways only; direction 0 is back and 1 is on, one step per tick.
void AutoScrollTech() {
  plat::POINT pt{};
  plat::GetCursorPos(&pt);
  const int width = plat::GetSystemMetrics(plat::SM_CXSCREEN);
  if (pt.x < 1) RunHookOr(windowHooks.scrollTech, ScrollTech, 0, 1);
  if (pt.x >= width - 1) RunHookOr(windowHooks.scrollTech, ScrollTech, 1, 1);
}

namespace {

// The turn clocks and the map view's animations: the turn phase's own handlers unless a test
// installed rows of its own.
void TickTurnClocks() { RunHookOr(windowHooks.updateAutoTurns, [] { UpdateAutoTurns(); }); }

void TickScreenAnimations() {
  RunHookOr(windowHooks.updateScreenAnimations, [] { UpdateScreenAnimations(); });
}

}  // namespace

void BackWndTimer() {
  // Runs on every tick, before the test below, which holds back clocks, animations and scrolling
  // while sprites load or a video plays.
  MainWndTimer();
  if (loadingSprites != 0 || AskHook(windowHooks.loadingSprites) != 0 || AskHook(windowHooks.videoPlaying) != 0) {
    return;
  }
  switch (curDialog) {
    case DLG_WORLD:
      // While the turn phase runs the clock counts down on every screen, so a clock that has run
      // out ends the turns wherever the player is.
      if (updateAnims != 0) TickTurnClocks();
      AutoScroll();
      break;
    case DLG_SETTLEMENT:
      if (updateAnims != 0) {
        TickTurnClocks();
        // Animations stand still during a drag, while the turn clocks above go on counting.
        if (!DragActive()) TickScreenAnimations();
      }
      AutoScroll();
      break;
    case DLG_COMBAT:
      // Pausing stops the battle's animation but not the turn clocks, which on this screen run
      // whatever updateAnims says.
      if ((windowHooks.combatPaused ? windowHooks.combatPaused() : combatPaused) == 0) {
        RunHookOr(windowHooks.updateCombatAnimations, UpdateCombatAnimations);
      }
      TickTurnClocks();
      break;
    case DLG_TECH_TREE:
      if (updateAnims != 0) TickTurnClocks();
      AutoScrollTech();
      break;
    case DLG_ARMY:
      if (updateAnims != 0) TickTurnClocks();
      AutoScroll();
      break;
    default:
      if (updateAnims != 0) TickTurnClocks();
      break;
  }
}

// --- scroll bars and the mouse -----------------------------------------------------------------

void BackWndHScroll(plat::WPARAM wParam) { BackWndScroll(wParam, true); }

void BackWndVScroll(plat::WPARAM wParam) { BackWndScroll(wParam, false); }

void BackWndLButtonDown(plat::LPARAM lParam, plat::WPARAM keys) {
  const int x = plat::GET_X_LPARAM(lParam);
  const int y = plat::GET_Y_LPARAM(lParam);
  // A press during a drag drops what is carried, so a drag may also be carried from click to
  // click. This is tested before the interface dialog, so a dialog does not keep the drag from
  // ending.
  if (DragActive()) {
    RunHookOr(windowHooks.dragDropEnd, DragDropEnd, x, y);
    return;
  }
  if (CheckInterfaceDialog() != 0) return;
  int rx = 0, ry = 0;
  const int hs = GetMousePos(x, y, &rx, &ry);
  const int k = static_cast<int>(keys);
  if (hs == kMapHotSpot) {
    if (curDialog == DLG_SETTLEMENT) {
      RunHookOr(windowHooks.mouseDownOnSettlement, MouseDownOnSettlement, x, y, rx, ry, k);
    } else if (curDialog == DLG_WORLD || curDialog == DLG_ARMY) {
      RunHookOr(windowHooks.mouseDownOnWorldMap, MouseDownOnWorldMap, x, y, rx, ry, k);
    }
  } else if (hs == kSatelliteHotSpot) {
    int tx = 0, ty = 0;
    if (curDialog == DLG_SETTLEMENT) {
      // A click on the satellite map means something different on each screen: here it switches to
      // another settlement, on the tax screen it picks the territory, and on the map screens it
      // centres the view.
      if (SatelliteTile(rx, ry, &tx, &ty)) ChangeSettlementTerritory(tx, ty);
    } else if (curDialog == DLG_TAXES) {
      if (SatelliteTile(rx, ry, &tx, &ty)) RunHookOr(windowHooks.taxesSetNewTerritory, TaxesSetNewTerritory, tx, ty);
    } else if (curDialog == DLG_WORLD || curDialog == DLG_ARMY) {
      CenterOnSatelliteTile(rx, ry);
    }
  } else if (hs >= 2 && hs <= 7) {
    // Indices 2 to 7 are the five task rows and the housing row. The index is passed along so that
    // the screen can tell which row was hit.
    if (curDialog == DLG_BUILDING) RunHookOr(windowHooks.buildingMouseDown, BuildingMouseDown, x, y, rx, ry, k, hs);
  } else if (hs >= 8 && hs <= 11) {
    if (curDialog == DLG_BUILDING) {
      RunHookOr(windowHooks.buildingMouseDown, BuildingMouseDown, x, y, rx, ry, k, hs);
    } else if (curDialog == DLG_COLONY_ASSISTANT) {
      // The people rows serve two screens, so curDialog decides who gets the press.
      RunHookOr(windowHooks.colonyAssistantMouseDown, ColonyAssistantMouseDown, x, y, rx, ry, k, hs);
    }
  } else if (hs >= 13 && hs <= 15) {
    if (curDialog == DLG_ARMY) RunHookOr(windowHooks.armyMouseDown, ArmyMouseDown, x, y, rx, ry, k, hs);
  } else if (hs >= 16 && hs < kNumHotSpots) {
    if (curDialog == DLG_COLONY_ASSISTANT) {
      // The colony assistant's tasks start at index 16, so its task number is the index less 15:
      // index 18 is CA Task3.
      RunHookOr(windowHooks.colonyAssistantMouseDown, ColonyAssistantMouseDown, x, y, rx, ry, k, hs);
    }
  }
}

void BackWndMouseMove(plat::LPARAM lParam, plat::WPARAM keys) {
  const int x = plat::GET_X_LPARAM(lParam);
  const int y = plat::GET_Y_LPARAM(lParam);
  GLCursorUpdate();
  SetActiveSurface(1);
  const int moved = windowHooks.dragDropMoveMouse ? windowHooks.dragDropMoveMouse(x, y) : DragDropMoveMouse(x, y);
  // A nonzero result means the drag has used the movement. Leaving here also keeps the repeated
  // press below away from BackWndLButtonDown, which would drop an active drag.
  if (moved != 0) return;
  if (CheckInterfaceDialog() != 0) return;
  // Holding the button and moving repeats the press, unless shift is held.
  if ((keys & plat::MK_LBUTTON) != 0 && (keys & plat::MK_SHIFT) == 0) {
    BackWndLButtonDown(lParam, keys);
  }
}

void BackWndLButtonUp(plat::LPARAM lParam, plat::WPARAM) {
  if (CheckInterfaceDialog() != 0) return;
  // The flag works once: it swallows one release and is cleared, so the next release ends the drag
  // as usual.
  if (fDragDropOverride != 0) {
    // The release of the panel button that started the drag does not drop it.
    fDragDropOverride = 0;
    return;
  }
  // DragActive is not asked first, so DragDropEnd is also called for releases with no drag under
  // way.
  RunHookOr(windowHooks.dragDropEnd, DragDropEnd, static_cast<int>(plat::GET_X_LPARAM(lParam)),
            static_cast<int>(plat::GET_Y_LPARAM(lParam)));
}

void BackWndLButtonDblClk(plat::LPARAM lParam, plat::WPARAM keys) {
  if (CheckInterfaceDialog() != 0) return;
  int rx = 0, ry = 0;
  const int hs = GetMousePos(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam), &rx, &ry);
  if (hs == kMapHotSpot) {
    if (curDialog == DLG_WORLD) {
      RunHookOr(windowHooks.mouseDblClkOnWorldMap, MouseDblClkOnWorldMap, rx, ry);
    } else if (curDialog == DLG_SETTLEMENT) {
      RunHookOr(windowHooks.mouseDblClkOnSettlement, MouseDblClkOnSettlement, rx, ry, static_cast<int>(keys));
    }
  } else if (hs == kSatelliteHotSpot && curDialog == DLG_WORLD) {
    ZoomIntoSatelliteTerritory(rx, ry);
  }
}

void BackWndRButtonDown(plat::LPARAM lParam, plat::WPARAM) {
  const int x = plat::GET_X_LPARAM(lParam);
  const int y = plat::GET_Y_LPARAM(lParam);
  int rx = 0, ry = 0;
  const int hs = GetMousePos(x, y, &rx, &ry);
  // A point on no hot spot leaves before CheckInterfaceDialog is called.
  if (hs < 0 || CheckInterfaceDialog() != 0) return;
  if (hs == kMapHotSpot) {
    if (curDialog == DLG_WORLD || curDialog == DLG_ARMY) {
      RunHookOr(windowHooks.rightMouseDownOnWorldMap, RightMouseDownOnWorldMap, x, y, rx, ry);
    } else if (curDialog == DLG_SETTLEMENT) {
      // In the settlement a right click does what a double click does, with no key flags passed.
      RunHookOr(windowHooks.mouseDblClkOnSettlement, MouseDblClkOnSettlement, rx, ry, 0);
    } else {
      // The lambda gives ShowHelp the hook's parameter list; the built-in call gets a null window
      // in place of hWorldMap.
      RunHookOr(windowHooks.showHelp, [](plat::HWND, int topic, int detail) { ShowHelp(nullptr, topic, detail); },
                hWorldMap, kPlayAreaHelpTopic, 1);
    }
  } else if (hs == kSatelliteHotSpot) {
    if (curDialog == DLG_WORLD) {
      ZoomIntoSatelliteTerritory(rx, ry);
    } else if (curDialog == DLG_SETTLEMENT) {
      int tx = 0, ty = 0;
      if (SatelliteTile(rx, ry, &tx, &ty)) ChangeSettlementTerritory(tx, ty);
    }
  } else if (hs >= 13 && hs <= 15) {
    RunHookOr(windowHooks.processArmyDialogRightClick, ProcessArmyDialogRightClick, x, y);
  }
}

// --- territories -------------------------------------------------------------------------------

void ChangeSettlementTerritory(int tx, int ty) {
  const int t = TileOwner(tx, ty);
  // All tests come before any change, so a refused click leaves view and active territory as they
  // were. The seat is checked before PACKED_GET uses it as an index into whoSees.
  if (t < 1 || t > LastTerritoryNumber()) return;
  if (localHumanPlayer < 0 || localHumanPlayer >= NUM_SEATS) return;
  if (PACKED_GET(territory[t].whoSees, localHumanPlayer) < kSettlementAccess) return;
  int x = 0, y = 0;
  if (!SettlementTileOf(t, &x, &y)) return;
  OpenSettlementView(static_cast<int>(screenLayout), x, y);
  RunHookOr(windowHooks.activateTerritory, ActivateTerritory, t, 1);
  RedrawMorale();
  RedrawProduction();
}

std::string BackWndMouseOnWhat(plat::POINT pt) {
  // An empty string means there is nothing to say about the point: another screen, a point off the
  // satellite map, or a tile without a territory.
  if (curDialog != DLG_WORLD && curDialog != DLG_SETTLEMENT) return {};
  int rx = 0, ry = 0;
  if (GetMousePos(pt.x, pt.y, &rx, &ry) != kSatelliteHotSpot) return {};
  const int t = SatelliteTerritory(rx, ry);
  if (t < 0) return {};
  const tagTer& ter = territory[t];
  const int base = ter.baseTerrain;
  // The terrain is named even when the seat has no access to the territory; just the owner is
  // withheld.
  const char* terrain = base >= 0 && base < NUM_BASE_TERRAINS ? terrainTypes[base] : "";
  const char* owner = "Nobody";
  const bool seen = localHumanPlayer >= 0 && localHumanPlayer < NUM_SEATS &&
                    PACKED_GET(ter.whoSees, localHumanPlayer) != ACCESS_NONE;
  // "Unknown" covers both a territory the seat cannot see and an owner without a playable race,
  // while "Nobody" is a visible territory whose owner is not a seat number.
  if (!seen) {
    owner = "Unknown";
  } else if (ter.owner >= 0 && ter.owner < NUM_SEATS) {
    const int race = player[ter.owner].race;
    owner = race >= 0 && race < NUM_PLAYABLE_RACES ? raceNames[race] : "Unknown";
  }
  char text[128];
  // snprintf cuts the text at 127 characters, so long names cannot run past the buffer.
  std::snprintf(text, sizeof(text), "%s\nOwned by: %s", terrain, owner);
  return text;
}

int ShowFrame(int x, int y, int w, int h, const objcel* frame, uint8_t* buffer,
              int32_t bufferSize) {
  // Returns 0 without drawing whenever the frame cannot be shown; otherwise the result is
  // ClipBlit's.
  if (frame == nullptr || buffer == nullptr || frame->w <= 0 || frame->h <= 0) return 0;
  if (frame->offset < 0) return 0;
  // The frame is stored as one byte per pixel without padding: 64 by 48 takes 3072 bytes. A frame
  // larger than the caller's buffer is refused before the file is opened.
  const int32_t bytes = static_cast<int32_t>(frame->w) * frame->h;
  if (bytes > bufferSize) return 0;
  const int32_t fd = POpenData(kSpriteFileName);
  if (fd < 0) return 0;
  const bool whole =
      PLSeek(fd, frame->offset, 0) == frame->offset && PRead(fd, buffer, bytes) == bytes;
  // Closed before the result is tested, so a failed seek or short read does not leave the file
  // open. The buffer may then hold part of a frame, which is not drawn.
  PClose(fd);
  if (!whole) return 0;
  // Centres the frame in the box: 64 wide in a box of 100 starts 18 from the left. A frame wider
  // than the box starts outside it, so 64 in 40 starts at -12 and overhangs both sides alike.
  return ClipBlit(buffer, x + (w - frame->w) / 2, y + (h - frame->h) / 2, frame->w, frame->h,
                  frame->w, 1);
}

void CountPeople(int seat, int* happy, int* sad) {
  *happy = 0;
  *sad = 0;
  // Sums are built up from the zeros set above, so a seat that owns nothing gets 0 and 0.
  for (int t = 0; t <= LastTerritoryNumber(); ++t) {
    if (territory[t].owner != seat) continue;
    int h = 0, s = 0;
    GetHappySadPeople(&territory[t], &h, &s);
    *happy += h;
    *sad += s;
  }
}

// --- the window procedure ----------------------------------------------------------------------

plat::LRESULT BackWndProc(plat::HWND wnd, uint32_t message, plat::WPARAM wParam,
                          plat::LPARAM lParam) {
  // While dontProcessMessages is set, keys and clicks skip this block and end in DefWindowProcA.
  // Otherwise key messages stop here, system keys included, and get no default handling.
  if (dontProcessMessages == 0) {
    // Keys and clicks are buffered for the screens' polls, whoever pumped the message.
    GLProcessWindowEvent(wnd, message, wParam, lParam);
    if (IsKeyMessage(message)) {
      // Called for its effect once the key is in the buffer; the answer does not matter, as the
      // key goes no further either way.
      CheckInterfaceDialog();
      return 0;
    }
    switch (message) {
      case plat::WM_LBUTTONDOWN: BackWndLButtonDown(lParam, wParam); return 0;
      case plat::WM_MOUSEMOVE: BackWndMouseMove(lParam, wParam); return 0;
      case plat::WM_LBUTTONUP: BackWndLButtonUp(lParam, wParam); return 0;
      case plat::WM_LBUTTONDBLCLK: BackWndLButtonDblClk(lParam, wParam); return 0;
      case plat::WM_RBUTTONDOWN: BackWndRButtonDown(lParam, wParam); return 0;
      default: break;
    }
  }
  // A modal screen polls its own input; the tick and the scroll bars go on.
  switch (message) {
    case kHScroll: BackWndHScroll(wParam); return 0;
    case kVScroll: BackWndVScroll(wParam); return 0;
    case plat::WM_TIMER: BackWndTimer(); return 0;
    case plat::WM_PAINT:
      // Drawn first, so that the dialog is already in place when WinGWndPaint runs.
      DrawInterfaceDialog();
      WinGWndPaint(wnd);
      return 0;
    case plat::WM_CREATE:
      // With no callback given, the ticks arrive here as WM_TIMER. The timer lives as long as the
      // window and is stopped in WM_DESTROY.
      plat::SetTimer(wnd, kWindowTimerId, kWindowTickMs, nullptr);
      return 0;
    case plat::WM_DESTROY:
      plat::KillTimer(wnd, kWindowTimerId);
      WinGWndDestroy(wnd);
      // Interface invalidations go to the intro window again rather than to a window gone.
      if (hWorldMap == wnd) hWorldMap = 0;
      return 0;
    case plat::WM_SIZE:
      // The window becomes hWorldMap here, not at creation: a size message for which WinGWndSize
      // returns 0 changes nothing, and any other stores the handle before the full redraw that
      // invalidates it.
      if (WinGWndSize(wnd, lParam, gpPlayOffport) != 0) {
        hWorldMap = wnd;
        RedrawBackWnd();
      }
      return 0;
    default: break;
  }
  return plat::DefWindowProcA(wnd, message, wParam, lParam);
}

// Covers both globals defined in this file; state added here later needs its start value restored
// in this block too.
KESTRANE_STATE_RESET(kResetState, [] {
  hWorldMap = 0;
  ResetHotSpots();
});

namespace {
// Labels are in place before anything reads the table.
const bool kHotSpotsLabelled = (ResetHotSpots(), true);
}  // namespace
