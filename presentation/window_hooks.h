// The handlers that the main window and the play window hand their work to: the map views and
// the main panel's items, the screens' mouse targets, the accelerator actions, the drag record,
// balloon help, the turn clocks and the video player. Each row is empty until the module that
// owns the handler installs it (or a test installs a recorder); the windows call an empty row as
// a handler that does nothing, and an empty query answers 0.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/messages.h"

// What the current map view tells the scroll bars and the map clip.
struct MapScrollState {
  int32_t leftScrollSize = 0;    // pixels of the map area kept for the vertical bar
  int32_t bottomScrollSize = 0;  // and for the horizontal bar
  int32_t scrollPageLR = 0;      // a page left or right, in scroll steps
  int32_t scrollPageTB = 0;      // a page up or down
  int32_t scrollRight = 0;       // to the start or the end, horizontally
  int32_t scrollBottom = 0;      // and vertically
  int32_t minScrollX3D = 0;      // the three-dimensional map's first horizontal position
  int32_t scroll3DLeft = 0;      // the three-dimensional map's position
  int32_t scroll3DTop = 0;
  int32_t settlementLeft = 0;    // the settlement view's position in pixels
  int32_t settlementTop = 0;
};

struct WindowHooks {
  // --- map views ------------------------------------------------------------------------------
  std::function<void()> drawWorld;         // the flat world map
  std::function<void()> draw3DWorld;       // in place of the relief map's Draw3DWorld
  std::function<void()> drawSettlement;    // settlement or combat view
  std::function<void()> birthSettlementSprites;
  std::function<void(int layout)> initWorldView;
  std::function<void()> init3DWorldView;   // in place of Init3DWorldView
  std::function<void(int layout, int x, int y)> initSettlementView;
  std::function<void(int x, int y, int territory, int battle)> initCombatView;
  // Empty: the satellite map's own layout (satellite_map.h).
  std::function<void(int layout)> initSatelliteView;
  std::function<void(int left, int top)> setMapScroll;
  std::function<void(int left, int top)> set3DMapScroll;
  std::function<void(int left, int top)> setSettlementScroll;
  // direction 0 left, 1 right, 2 up, 3 down; returns the new scroll value.
  std::function<int(int direction, int amount)> scrollMap;
  // Empty: the research tree's own scrolling (direction 0 left, 1 right).
  std::function<int(int direction, int steps)> scrollTech;
  std::function<MapScrollState()> mapScrollState;
  // The world tile under a point of the satellite map (relative to hot spot 1); empty: the
  // satellite map's own.
  std::function<void(int px, int py, int* tx, int* ty)> getSatelliteTile;
  std::function<void(int tx, int ty)> centerOnPos;
  std::function<void(int territory, int force)> activateTerritory;
  std::function<void()> tryToZoomIntoTerritory;
  // The active battle, for the combat view: its territory and whether it is fought in a
  // settlement; false when there is none.
  std::function<bool(int* territory, int* battle, int* inSettlement)> activeBattle;

  // --- main panel items -----------------------------------------------------------------------
  std::function<void()> invalidateSatelliteView;
  std::function<void()> invalidateProductionIcons;
  std::function<void()> invalidateResearchBar;
  std::function<void()> invalidateMorale;

  // --- mouse targets (x, y in the play window; rx, ry relative to the hot spot) ----------------
  std::function<void(int x, int y, int rx, int ry, int keys)> mouseDownOnWorldMap;
  std::function<void(int x, int y, int rx, int ry, int keys)> mouseDownOnSettlement;
  std::function<void(int x, int y, int rx, int ry)> rightMouseDownOnWorldMap;
  std::function<void(int rx, int ry)> mouseDblClkOnWorldMap;
  std::function<void(int rx, int ry, int keys)> mouseDblClkOnSettlement;
  std::function<void(int tx, int ty)> taxesSetNewTerritory;
  std::function<void(int x, int y, int rx, int ry, int keys, int hotSpot)> buildingMouseDown;
  std::function<void(int x, int y, int rx, int ry, int keys, int hotSpot)>
      colonyAssistantMouseDown;
  std::function<void(int x, int y, int rx, int ry, int keys, int hotSpot)> armyMouseDown;
  std::function<void(int x, int y)> processArmyDialogRightClick;
  std::function<void(plat::HWND wnd, int topic, int flag)> showHelp;

  // --- accelerator actions --------------------------------------------------------------------
  std::function<void()> newGame;
  std::function<void()> prevResourceView;
  std::function<void(int territory)> initArmy;
  std::function<void()> nextTerritory;
  std::function<void()> previousTerritory;
  std::function<void()> testCheatCodes;
  // Scenario editor.
  std::function<void()> placeUnit;
  std::function<void()> renameTerritory;
  std::function<void()> territoryResourcesDialog;
  std::function<void(int seat)> toggleHumanPlayer;
  std::function<void()> cheatResearch;
  std::function<void()> addRace;
  std::function<void()> deletePlayers;
  std::function<void()> changeRace;
  std::function<void()> campaignNumberDialog;

  // --- the drag record ------------------------------------------------------------------------
  std::function<int()> dragDropActive;
  std::function<void()> dragDropCancel;
  std::function<void(int x, int y)> dragDropEnd;
  // 1 when a drag took the move.
  std::function<int(int x, int y)> dragDropMoveMouse;
  std::function<void()> dragDropEraseSprite;
  std::function<void()> dragDropRefreshSprite;

  // --- balloon help ---------------------------------------------------------------------------
  std::function<void()> incBalloonHelpTime;
  std::function<void()> endBalloonHelp;

  // --- turn clocks and animations -------------------------------------------------------------
  std::function<void()> updateAutoTurns;
  std::function<void()> updateScreenAnimations;
  std::function<void()> updateCombatAnimations;
  std::function<int()> combatPaused;
  std::function<int()> loadingSprites;  // the view is switching

  // --- videos ---------------------------------------------------------------------------------
  std::function<void()> serviceVideo;
  std::function<int()> videoPlaying;
  std::function<void()> redrawVideo;
  std::function<void()> endVideo;
  std::function<void()> endNarrator;
};

extern WindowHooks windowHooks;

// Calls a row of the table; an empty row does nothing.
template <typename Hook, typename... Args>
void RunHook(const Hook& hook, Args... args) {
  if (hook) hook(args...);
}

// Calls a row of the table, or the program's own handler while the row is empty.
template <typename Hook, typename Fallback, typename... Args>
void RunHookOr(const Hook& hook, const Fallback& fallback, Args... args) {
  if (hook) {
    hook(args...);
  } else {
    fallback(args...);
  }
}

// A query row's answer; an empty row answers its type's zero (0, or an empty record).
template <typename Hook, typename... Args>
auto AskHook(const Hook& hook, Args... args) -> decltype(hook(args...)) {
  using Answer = decltype(hook(args...));
  return hook ? hook(args...) : Answer{};
}

// Redraws a running video over what was just drawn (nothing until the video player installs it).
inline void RedrawVideoNow() { RunHook(windowHooks.redrawVideo); }

// Set while the press of a panel button that started a drag is still held: its release must not
// drop the picture.
extern int32_t fDragDropOverride;
