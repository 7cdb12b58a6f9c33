// The event-log screen (screen 9, template "D905"): the turn's events for the player at this
// machine, sorted into the six queues of the log (screens/event_log.h) with one button each. A
// list shows the texts of the queue chosen, and the advisor speaks the selected event through
// the screen's head presenter (its film at (16, 83), else the advisor's still there). For the
// battle queue a small map of the planet can stand in the list's place: the local player's
// battle sites are marked on it, and a click on one replays that battle in the combat view over
// the log, which comes back when the view closes.
//
// The screen is modeless: it opens over the main panel (from the panel's button, or at the
// start of the turn phase) and the play window polls it through the screen table while it is
// up. ShowEventLog (screens/screens_services.h) opens it; the dispatch routines are declared
// there too.
#pragma once

#include <cstdint>

#include "presentation/satellite_map.h"

struct BATTLE;
struct SMenu;
struct SMenuItem;
class HeadPresenter;

// Items of "D905".
enum EventLogItem : int32_t {
  ELOG_TITLE = 1,
  ELOG_SUBTITLE = 2,
  ELOG_MAP = 3,
  ELOG_MAP_BUTTON = 4,      // checked while queue 0 shows the map
  ELOG_STILL_FIRST = 5,     // 5-11 the advisors of races 0-6, 12 the narrator, 13 the dealers
  ELOG_STILL_LAST = 13,
  ELOG_LIST = 14,
  ELOG_SCROLL = 15,
  ELOG_TURN = 16,
  ELOG_FILTER_FIRST = 17,   // 17-22: queues 0-5
  ELOG_FILTER_LAST = 22,
  ELOG_HELP = 23,
  ELOG_CLOSE = 24,
};

// Where the advisor's still and film stand.
inline constexpr int kEventLogStillLeft = 16;
inline constexpr int kEventLogStillTop = 83;
inline constexpr int kEventLogStillSide = 200;

// The screen's state. inEventLog (set while the screen is open) is the turn phase's
// (presentation/turn_phase.h); showingBattles and displayBattleMap are the session's
// (engine/game/session_loop.h); the research tree's flag for the turn is the log's
// (techTreeOpenedThisTurn, screens/event_log.h).
extern int32_t currFilter;     // the queue shown, 0-5
extern int32_t currEvent;      // the selected row of the list
extern int32_t battleSite;     // the territory of the battle last chosen on the map, 0 none
extern int32_t oldWorldValue;  // hot spot 0's active flag while the screen is up

// 1 when the screen opened (or already was), 0 when "D905" cannot be loaded.
int InitEventLog();
void CloseEventLog();
// The open menu, null when closed.
SMenu* EventLogMenu();
// The screen's head presenter, null when closed.
HeadPresenter* EventLogPresenter();

// Disables the six queue buttons, then enables those of the queues that have entries and presses
// the first of them (it becomes currFilter); the number of buttons enabled. At the end of the
// game only queue 1 (pressed) and queue 0, when it has entries, are enabled.
int SetFilterButtons();
// Shows queue q (0-5; another value changes nothing): the map for queue 0 while displayBattleMap
// is set, else the list of the queue's texts.
void SetFilter(int q);
// The list: every row removed, then the text of each entry of queue currFilter, in log order.
void FillEventList();
void DeleteEventList();
// Selects row `row` of the list and scrolls it into view.
void SetToItem(int row);
// Item procedures of the list (a selected row speaks its entry) and of the map.
int32_t EventLogListItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
int32_t EventLogMapItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);

// The battle map: DrawBattleMap clears territory flags 0x2 and 0x4 everywhere and marks the
// battle sites (MarkBattleSites: every territory gets 0x4 but those where the local seat fought;
// with the reveal-all switch, those where any seat fought).
void DrawBattleMap();
void MarkBattleSites();
// The local seat's battle in territory t replayed (CombatReport); nothing without one.
void ProcessCombat(int t);
// Replays the battle in the combat view over the log, unless the view is already the current
// screen.
void CombatReport(BATTLE* battle);

// The map's scale while the screen is open: pixels per tile and leftover pixels of the map item
// over the world, as the satellite map lays them out (SatelliteScaleFor). A size of 0 (a world
// larger in tiles than the item in pixels) means no map: nothing is drawn or clicked there.
SatelliteScale EventLogMapScale();
// The bytes of the map's terrain picture (item width x height), 0 when there is none.
int EventLogMapPictureBytes();
