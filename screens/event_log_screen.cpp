#include "screens/event_log_screen.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/game/debug_aids.h"
#include "engine/game/session_loop.h"
#include "engine/military/combat_phase.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/input/event_pump.h"
#include "gamelib/input/mouse.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/tooltips.h"
#include "platform/state_reset.h"
#include "presentation/combat_view.h"
#include "presentation/headfilm/head_presenter.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "presentation/screen_dispatch.h"
#include "presentation/turn_phase.h"
#include "screens/event_log.h"
#include "screens/help_tree.h"
#include "screens/item_satellite_map.h"
#include "screens/screens_services.h"

int32_t currFilter = 0;
int32_t currEvent = 0;
int32_t battleSite = 0;
int32_t oldWorldValue = 0;

namespace {

constexpr uint32_t kEventLogTemplate = 0x35303944;  // "D905"

// Territory flags the battle map uses: 0x2 the site chosen, 0x4 no battle of the local seat.
constexpr int32_t kFlagChosen = 0x2;
constexpr int32_t kFlagNoBattle = 0x4;

constexpr RECT kStillRect = {kEventLogStillLeft, kEventLogStillTop, kEventLogStillLeft + kEventLogStillSide,
                             kEventLogStillTop + kEventLogStillSide};
constexpr RECT kOutOfSight = {10000, 10000, 10000 + kEventLogStillSide, 10000 + kEventLogStillSide};

InterfaceScreen& Screen() {
  static InterfaceScreen screen;
  return screen;
}

struct State {
  std::unique_ptr<HeadPresenter> presenter;
  ItemSatelliteMap map;
  // The list is being changed by the screen itself: its selection messages are not the player's.
  bool listQuiet = false;
  // The log entry whose film or still was shown last, -1 for none.
  int spokenEntry = -1;
};

State& S() {
  static State state;
  return state;
}

SMenu* Menu() { return Screen().menu(); }

int32_t Send(int32_t id, int32_t message, int32_t iParam, intptr_t lParam = 0) {
  return SendSMenuItemMessage(Menu(), id, SM_BY_ID, message, iParam, lParam);
}

int LocalRace() {
  if (localHumanPlayer < 0 || localHumanPlayer >= NUM_SEATS) return 0;
  const int race = player[localHumanPlayer].race;
  return race >= 0 && race < 7 ? race : 0;
}

bool ValidQueue(int q) { return q >= 0 && q < EVENT_QUEUES; }

bool QueueHasEntries(int q) { return ValidQueue(q) && eItemList[q].rowUsed; }

// The log entry of row `row` of queue q, -1 when the queue has no such row.
int QueueEntry(int q, int row) {
  if (!ValidQueue(q) || row < 0) return -1;
  int n = 0;
  for (const eQueItem& item : eItemList[q].itemList) {
    if (!item.itemUsed) break;
    if (n++ == row) return item.itemIndex >= 0 && item.itemIndex < numEvents ? item.itemIndex : -1;
  }
  return -1;
}

void SetRect(int32_t id, const RECT& r) { Send(id, SMM_SET_RECT, 0, reinterpret_cast<intptr_t>(&r)); }

// The local player's advisor in the film's place, every other still out of sight, no subtitle.
void ShowAdvisorStill() {
  for (int32_t id = ELOG_STILL_FIRST; id <= ELOG_STILL_LAST; ++id) SetRect(id, kOutOfSight);
  SetRect(ELOG_STILL_FIRST + LocalRace(), kStillRect);
  Send(ELOG_SUBTITLE, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(" "));
}

// --- the map ------------------------------------------------------------------------------------

int TerritoryAtTile(int tx, int ty) {
  if (OnMap(tx, ty) == 0) return 0;
  const int t = worldMap[ty][tx].tNum;
  return t >= 1 && t <= LastTerritoryNumber() ? t : 0;
}

void DrawMap(SMenuItem* item) { S().map.Draw(item, showingBattles != 0 ? SAT_MODE_BANNERS : SAT_MODE_BATTLES); }

void ClickMap(const SMPressInfo* press) {
  int tx = -1, ty = -1;
  if (!S().map.TileAt(press, &tx, &ty)) return;
  const int t = TerritoryAtTile(tx, ty);
  if (t == 0 || (territory[t].flags & kFlagNoBattle) != 0) return;
  battleSite = t;
  const int last = LastTerritoryNumber();
  for (int i = 1; i <= last; ++i) territory[i].flags &= ~kFlagChosen;
  territory[t].flags |= kFlagChosen;
  ProcessCombat(battleSite);
}

// --- the advisor ----------------------------------------------------------------------------------

// The advisor speaks entry `entry`: its film when it has one that can be made, else the still.
void Speak(int entry) {
  State& s = S();
  if (s.presenter == nullptr || entry < 0) return;
  s.spokenEntry = entry;
  const char* film = GetEventFilm(entry);
  if (film == nullptr || s.presenter->Prepare(film) == 0) {
    s.presenter->Close();
    ShowAdvisorStill();
    InvalidateEventLog();
    DrawEventLog();
    return;
  }
  InvalidateEventLog();
  DrawEventLog();
  // The screen is on the window before the film starts over it.
  RedrawBackWnd();
  {
    DontProcessMessagesGuard guard;
    ProcessSystemEventsEx(0);
  }
  if (S().presenter != nullptr) S().presenter->Play();
}

void PaintEventLog(SMenu* menu) {
  DrawSMenu(menu);
  DrawTTip();
  // A film that has played keeps its last picture in the advisor's place.
  if (S().presenter != nullptr) S().presenter->DrawBackground(menu->offport);
}

void ResetScreenState() {
  currFilter = currEvent = battleSite = oldWorldValue = 0;
  S().presenter.reset();
  S().map.Free();
  S().listQuiet = false;
  S().spokenEntry = -1;
}

}  // namespace

SMenu* EventLogMenu() { return Screen().menu(); }

HeadPresenter* EventLogPresenter() { return S().presenter.get(); }

SatelliteScale EventLogMapScale() { return S().map.scale; }

int EventLogMapPictureBytes() { return static_cast<int>(S().map.picture.size()); }

// --- opening and closing ------------------------------------------------------------------------

int InitEventLog() {
  InterfaceScreen& screen = Screen();
  if (screen.IsOpen()) {
    InvalidateEventLog();
    DrawEventLog();
    return 1;
  }
  if (!screen.Open(DLG_EVENT_LOG, kEventLogTemplate, &kWholeScreenRect)) return 0;
  inEventLog = 1;
  showingBattles = 0;
  State& s = S();
  s.spokenEntry = -1;
  s.presenter = std::make_unique<HeadPresenter>(HeadPresenterConfigFor(HeadScreen::kEventLog));
  s.presenter->SetMenu(Menu());
  s.presenter->SetLocalRace(LocalRace());

  ClearEventQueues();
  FillEventQueues();
  Send(ELOG_MAP, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&EventLogMapItemProc));
  Send(ELOG_MAP, SMM_INIT, 0);

  displayBattleMap = QueueHasEntries(0) ? 1 : 0;
  Send(ELOG_MAP_BUTTON, SMM_CHECK, displayBattleMap);

  currFilter = 0;
  currEvent = 0;
  SetFilterButtons();
  char turn[32];
  std::snprintf(turn, sizeof turn, "TURN:  %d", static_cast<int>(gameTurn));
  Send(ELOG_TURN, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(turn));
  Send(ELOG_LIST, SMM_LINK, ELOG_SCROLL, SM_BY_ID);
  SetFilter(currFilter);

  ShowAdvisorStill();
  Send(ELOG_LIST, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&EventLogListItemProc));

  // The world map under the screen takes no clicks while it is up.
  oldWorldValue = hotSpot[kMapHotSpot].active;
  hotSpot[kMapHotSpot].active = 0;
  InvalidateEventLog();
  DrawEventLog();
  // The first row speaks over the screen drawn.
  if (Send(ELOG_LIST, SMM_SUB_COUNT, 0) > 0) Send(ELOG_LIST, SMM_SUB_SELECT, 0);
  return 1;
}

void ShowEventLog() { InitEventLog(); }

void CloseEventLog() {
  InterfaceScreen& screen = Screen();
  if (!screen.IsOpen()) return;
  State& s = S();
  if (s.presenter != nullptr) s.presenter->Close();
  inEventLog = 0;
  hotSpot[kMapHotSpot].active = oldWorldValue;
  // The battle map's marks are this machine's display, but they live in the territory records
  // that saved games and the other machines' checks hold: none outlives the screen.
  UnFlagAllTerritories(kFlagChosen | kFlagNoBattle);
  // Disposing of the menu frees the map through its item procedure.
  screen.Close();
  s.presenter.reset();
  S().map.Free();
  if (NeedNewTech() != 0 && techTreeOpenedThisTurn == 0) {
    techTreeOpenedThisTurn = 1;
    InitTechTree();
  }
}

// --- the dispatch routines ----------------------------------------------------------------------

void DrawEventLog() {
  if (!Screen().IsOpen()) return;
  DrawInterfaceDialogWith(Menu(), PaintEventLog);
}

void InvalidateEventLog() {
  if (Screen().IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

void DisableEventLog(bool flag) { Screen().Disable(flag); }

int CheckEventLog() {
  InterfaceScreen& screen = Screen();
  if (!screen.IsOpen()) return 0;
  if (S().presenter != nullptr) S().presenter->Poll();
  int item = screen.PollClick(DrawEventLog);
  if (item == 0 || !screen.IsOpen()) return 0;
  switch (item) {
    case ELOG_MAP_BUTTON:
      if (showingBattles == 0) {
        showingBattles = 1;
        SetFilterButtons();
      }
      displayBattleMap = displayBattleMap != 0 ? 0 : 1;
      SetFilter(0);
      break;
    case ELOG_HELP: ShowHelp(nullptr, kHelpEventLog, -1); break;
    case ELOG_CLOSE: CloseEventLog(); break;
    default:
      if (item >= ELOG_FILTER_FIRST && item <= ELOG_FILTER_LAST) SetFilter(item - ELOG_FILTER_FIRST);
      break;
  }
  return 1;
}

// --- queues and the list ------------------------------------------------------------------------

int SetFilterButtons() {
  if (Menu() == nullptr) return 0;
  for (int q = 0; q < EVENT_QUEUES; ++q) Send(ELOG_FILTER_FIRST + q, SMM_DISABLE, 1);
  auto enable = [](int q, bool press) {
    Send(ELOG_FILTER_FIRST + q, SMM_DISABLE, 0);
    if (press) {
      Send(ELOG_FILTER_FIRST + q, SMM_CHECK, 1);
      currFilter = q;
    }
  };
  if (IsEndGame() != 0) {
    enable(1, true);
    if (!QueueHasEntries(0)) return 1;
    enable(0, false);
    return 2;
  }
  int enabled = 0;
  for (int q = 0; q < EVENT_QUEUES; ++q) {
    if (!QueueHasEntries(q)) continue;
    enable(q, enabled == 0);
    ++enabled;
  }
  return enabled;
}

void SetFilter(int q) {
  if (Menu() == nullptr || !ValidQueue(q)) return;
  currFilter = q;
  // The buttons (one radio family) show the queue chosen, however it was chosen; a greyed one (an
  // empty log) stays unpressed.
  const SMenuItem* button = FindSMenuItemID(Menu(), ELOG_FILTER_FIRST + q);
  if (button != nullptr && (button->flags & SM_FLAG_DISABLED) == 0) Send(ELOG_FILTER_FIRST + q, SMM_CHECK, 1);
  // The map button serves the battle queue only.
  Send(ELOG_MAP_BUTTON, SMM_DISABLE, q == 0 ? 0 : 1);
  Send(ELOG_MAP_BUTTON, SMM_CHECK, displayBattleMap != 0 ? 1 : 0);
  if (q == 0 && displayBattleMap != 0) {
    Send(ELOG_MAP, SMM_SHOW, 1, 1);
    Send(ELOG_LIST, SMM_SHOW, 0, 1);
    Send(ELOG_SCROLL, SMM_SHOW, 0, 1);
    DrawBattleMap();
  } else {
    Send(ELOG_MAP, SMM_SHOW, 0, 1);
    Send(ELOG_LIST, SMM_SHOW, 1, 1);
    Send(ELOG_SCROLL, SMM_SHOW, 1, 1);
    FillEventList();
  }
  InvalidateEventLog();
  DrawEventLog();
}

void DeleteEventList() {
  if (Menu() == nullptr) return;
  State& s = S();
  const bool quiet = s.listQuiet;
  s.listQuiet = true;
  for (int32_t n = Send(ELOG_LIST, SMM_SUB_COUNT, 0); n > 0; --n) Send(ELOG_LIST, SMM_SUB_REMOVE, n - 1);
  s.listQuiet = quiet;
}

void FillEventList() {
  if (Menu() == nullptr) return;
  DeleteEventList();
  State& s = S();
  const bool quiet = s.listQuiet;
  s.listQuiet = true;
  for (int row = 0;; ++row) {
    const int entry = QueueEntry(currFilter, row);
    if (entry < 0) break;
    Send(ELOG_LIST, SMM_SUB_INSERT, -1, reinterpret_cast<intptr_t>(GetEventText(entry)));
  }
  Send(ELOG_LIST, SMM_SCROLL_VIEW, 1, 0);
  Send(ELOG_LIST, SMM_LINK, ELOG_SCROLL, SM_BY_ID);
  s.listQuiet = quiet;
}

void SetToItem(int row) {
  if (Menu() == nullptr || row < 0 || row >= Send(ELOG_LIST, SMM_SUB_COUNT, 0)) return;
  currEvent = row;
  State& s = S();
  const bool quiet = s.listQuiet;
  s.listQuiet = true;
  Send(ELOG_LIST, SMM_SUB_SELECT, row);
  Send(ELOG_LIST, SMM_SCROLL_VIEW, 0, row);
  s.listQuiet = quiet;
}

int32_t EventLogListItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  const int32_t answer = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  if (message != SMM_SUB_SELECT || S().listQuiet || !Screen().IsOpen()) return answer;
  const int entry = QueueEntry(currFilter, iParam);
  if (entry < 0) return answer;
  SetToItem(iParam);
  // A row held under the pointer is offered again at every poll: it speaks once, and again only
  // once its film has played out.
  const HeadPresenter* p = S().presenter.get();
  const bool played = p != nullptr && p->film() != nullptr && !p->IsPlaying();
  if (entry == S().spokenEntry && !played) return answer;
  Speak(entry);
  return answer;
}

// --- the battle map -----------------------------------------------------------------------------

int32_t EventLogMapItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  switch (message) {
    case SMM_INIT:
      S().map.Make(item);
      return 1;
    case SMM_DRAW:
      if (item->visible >= 1) DrawMap(item);
      return 1;
    case SMM_PRESS:
      ClickMap(reinterpret_cast<const SMPressInfo*>(lParam));
      return 1;
    case SMM_DISPOSE:
      S().map.Free();
      return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
    default: return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  }
}

void MarkBattleSites() {
  const int last = LastTerritoryNumber();
  const int me = localHumanPlayer;
  for (int t = 0; t <= last; ++t) {
    territory[t].flags |= kFlagNoBattle;
    bool fought = me >= 0 && me < NUM_SEATS && IsBattleHere(t, me) != nullptr;
    for (int p = 1; debugVar2 != 0 && !fought && p < NUM_SEATS; ++p) fought = IsBattleHere(t, p) != nullptr;
    if (fought) territory[t].flags &= ~kFlagNoBattle;
  }
}

void DrawBattleMap() {
  UnFlagAllTerritories(kFlagChosen | kFlagNoBattle);
  MarkBattleSites();
}

void ProcessCombat(int t) {
  if (t < 1 || t > LastTerritoryNumber()) return;
  if (BATTLE* battle = IsBattleHere(t, localHumanPlayer)) CombatReport(battle);
}

void CombatReport(BATTLE* battle) {
  if (battle == nullptr || curDialog == DLG_COMBAT) return;
  showingBattles = 1;
  if (InitViewCombat(battle) == 0) return;
  StartReplayBattle(battle);
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  Screen().Close();
  ResetScreenState();
});
