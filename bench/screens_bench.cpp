// The screens around a turn and the end of a game.
//
// LogEvent into a full log: 50 entries of equal weight and a text store over half full, so that
// every new event sorts the log, evicts its oldest entry, closes up the text store, formats the
// new text and chooses its film. Target: kLogEventTargetUs per event.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/state/globals.h"
#include "screens/event_log.h"
// The help browser's benchmark
#include "engine/game/startup.h"
#include "platform/null/null_backend.h"
#include "presentation/screen_dispatch.h"
#include "screens/help_browser.h"
#include "screens/screens_services.h"
#include "support/screen_bench_display.h"
#include "support/screen_pass_times.h"
// The event-log screen's benchmark
#include "engine/military/battle_records.h"
#include "engine/military/combat_phase.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "planet_setup.h"
#include "presentation/game_drawing.h"
#include "screens/event_log_screen.h"

namespace {

constexpr double kLogEventTargetUs = 50.0;

// One local human seat of race 0 with a territory of a long name; the log filled with 50 entries
// of the same sort order as the event logged.
void FillLogForBench(tagTer* ter) {
  std::memset(ter, 0, sizeof *ter);
  std::strncpy(ter->name, "Northern Reach", sizeof ter->name - 1);
  numPlayers = 2;
  localHumanPlayer = 0;
  player[0].controller = 1;
  player[0].race = 0;
  DoClearEventLog();
  for (int i = 0; i < EVENT_LOG_SIZE; ++i) {
    LogEvent(0, E_BUILD_DONE, reinterpret_cast<intptr_t>("Hydroponic Farm"),
             reinterpret_cast<intptr_t>(ter));
  }
}

void BM_LogEventIntoAFullLog(benchmark::State& state) {
  static tagTer ter;
  FillLogForBench(&ter);
  if (numEvents != EVENT_LOG_SIZE || EventTextBytesUsed() < EVENT_BUFFER_SIZE / 2) {
    state.SkipWithError("the log could not be filled");
    return;
  }
  int64_t logged = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const int index = LogEvent(0, E_BUILD_DONE, reinterpret_cast<intptr_t>("Hydroponic Farm"),
                               reinterpret_cast<intptr_t>(&ter));
    if (index != EVENT_LOG_SIZE - 1) {
      state.SkipWithError("the event was not logged at the end of a full log");
      break;
    }
    benchmark::DoNotOptimize(eventLog[index].text);
    ++logged;
  }
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  const double perEvent = logged > 0 ? us / static_cast<double>(logged) : 0.0;
  state.counters["target_us"] = kLogEventTargetUs;
  state.counters["within_target"] = perEvent <= kLogEventTargetUs ? 1 : 0;
  DoClearEventLog();
}
BENCHMARK(BM_LogEventIntoAFullLog)->Unit(benchmark::kMicrosecond);

}  // namespace

// --- the event-log screen -------------------------------------------------------------------------
//
// The event-log screen opened over a generated 40 by 40 planet with 20 entries in the log (battles
// among them, so that it opens on the battle map with the local seat's battle sites marked) and
// drawn to the screen: its template and fonts from the stand-in library the build writes, the
// planet scaled into the map item, the advisor's still, the whole screen redrawn through the
// update rectangles and copied to the display (null backend). Each pass also closes the screen.
// Target: kEventLogTargetMs a pass, at 8 and 16 bits. A planet that cannot be generated, or a
// screen that does not open on its map, fails the run.

namespace {

constexpr double kEventLogTargetMs = 20.0;
constexpr int kEventLogEntries = 20;

// The planet, two seats, and the log: every fourth entry a battle of the local seat, kept in a
// land territory.
bool MakeEventLogTurn() {
  if (!GenerateTwoSeatPlanet() || world.w != 40 || world.h != 40) return false;
  gameTurn = 12;
  ClearBattlePools();
  DoClearEventLog();
  static const EVENT_LIST kCodes[4] = {E_WE_FIGHT, E_NEED_FOOD, E_BUILD_DONE, E_PLAGUE};
  static const char* const kTexts[4] = {
      "Our troops met the invaders at the river and held the line until nightfall.",
      "The colony is running short of food; farms must be built before the winter.",
      "A hydroponic farm has been completed and its workers have taken their places.",
      "A plague has broken out among the colonists; the hospitals are full."};
  int battles = 0;
  for (int i = 0, t = 1; i < kEventLogEntries; ++i) {
    const int k = i % 4;
    if (SaveEventText(kTexts[k], kCodes[k], static_cast<int>(std::strlen(kTexts[k]))) < 0) return false;
    if (kCodes[k] != E_WE_FIGHT) continue;
    t = FirstLandTerritory(t);
    if (t == 0) return false;
    g_aBattles[battles].pTerr = &territory[t];
    g_aBattles[battles].idDef = 0;
    g_aBattles[battles].idInv = 1;
    g_aBattles[battles].participants = 0x3;
    g_battleKept[battles] = 1;
    ++battles;
    t += 5;
  }
  return numEvents == kEventLogEntries;
}

void BM_EventLogOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  if (!MakeEventLogTurn()) {
    state.SkipWithError("the 40 by 40 planet and its log were not made");
    return;
  }
  ScreenBenchDisplay display;
  if (const char* failure = display.Open(depth, "BenchEventLog")) {
    state.SkipWithError(failure);
    return;
  }
  if (BuildWinGSurface(kPlaySurface, 0, 0, gpPlayOffport) != 1) {
    state.SkipWithError("the play surface could not be made");
    return;
  }
  hWorldMap = display.window();
  curDialog = DLG_NONE;
  ScreenPassTimes times;
  for (auto _ : state) {
    times.Start();
    if (InitEventLog() != 1) {
      state.SkipWithError("the event log did not open");
      break;
    }
    if (currFilter != 0 || EventLogMapScale().size <= 0) {
      state.SkipWithError("the event log did not open on the battle map");
      CloseEventLog();
      break;
    }
    DrawEventLog();
    benchmark::DoNotOptimize(gpPlayOffport->base);
    CloseEventLog();
    times.Stop();
  }
  times.Report(state, kEventLogTargetMs);
  hWorldMap = 0;
  DestroyWinGSurface(kPlaySurface);
  DoClearEventLog();
  ClearBattlePools();
  display.Close();
}
BENCHMARK(BM_EventLogOpenedAndDrawn)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace


// --- the help browser ---------------------------------------------------------------------------
//
// The help browser opened over the play port at the overview (its twelve categories listed, the
// narrator's picture) and drawn to the screen (null backend), as the game shows it, with its
// template, fonts and pictures from the stand-in library the build writes. Target: opened and
// drawn within kHelpTargetMs, at 8 and at 16 bits. Each pass also closes it.

namespace {

constexpr double kHelpTargetMs = 20.0;

bool OpenAndDrawHelp() {
  if (InitHelpScreen(HelpOverview()) != 1) return false;
  DrawInterfaceDialog();
  return true;
}

void BM_HelpBrowserOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  ScreenBenchDisplay display;
  const char* failure = display.Open(depth, "BenchHelp");
  hWorldMap = display.window();
  curDialog = DLG_SETTLEMENT;
  InitHelp();
  CheckAndTimeScreenOpenings(state, failure, OpenAndDrawHelp, CloseHelpScreen,
                             {"the help browser did not open", "the help browser drew nothing",
                              "the help browser did not open again", kHelpTargetMs});
  hWorldMap = 0;
  curDialog = DLG_NONE;
  display.Close();
}
BENCHMARK(BM_HelpBrowserOpenedAndDrawn)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

// ==== The load screen (save and load screens) ===================================================
//
// The load screen over a folder of 500 saved games, opened (the folder searched, the list filled
// and linked to its scroll bar) and drawn over the start background, as the game shows it (null
// backend, stand-in library). Target: load_target_ms per opening and drawing, at 8 and at 16
// bits; within_target is 1 when the mean pass stays within it. A screen that does not open, lists
// fewer than the 500 files or draws nothing is an error.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/game/startup.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/null/null_backend.h"
#include "presentation/screen_dispatch.h"
#include "screens/save_load.h"
#include "screens/screens_services.h"
#include "support/screen_bench_display.h"
#include "support/screen_pass_times.h"

namespace load_screen_bench {

constexpr double kLoadTargetMs = 20.0;
constexpr int kSavedGames = 500;

// A fresh folder made current, holding saves\ with the saved games; removed at the end.
class SavedGamesFolder {
 public:
  SavedGamesFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    old_ = fs::current_path(ec);
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = fs::temp_directory_path(ec) / ("kestrane-load-bench-" + std::to_string(stamp));
    fs::create_directories(folder_ / "saves", ec);
    for (int i = 0; i < kSavedGames; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Game%03d.SAV", i);
      std::ofstream(folder_ / "saves" / name) << "x";
    }
    fs::current_path(folder_, ec);
    ok_ = !ec;
  }
  ~SavedGamesFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(folder_, ec);
  }
  bool ok() const { return ok_; }

 private:
  std::filesystem::path old_, folder_;
  bool ok_ = false;
};

bool OpenAndDrawLoad() {
  if (InitLoadGame() != 1) return false;
  DrawInterfaceDialog();
  return true;
}

void BM_LoadScreenOver500SavedGames(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  SavedGamesFolder folder;
  ScreenBenchDisplay display;
  const char* failure = folder.ok() ? display.Open(depth, "BenchLoadScreen") : "the saved games could not be written";
  hIntroWnd = display.window();
  // The start background stays up, as it is before a game: the screen opens over it.
  curDialog = DLG_NONE;
  if (failure == nullptr && InitGameStartBG() != 1) failure = "the background did not open";
  if (failure == nullptr) DrawGameStartBG();
  CheckAndTimeScreenOpenings(
      state, failure, OpenAndDrawLoad, CloseLoadGame,
      {"the load screen did not open", "the load screen drew nothing", "the load screen did not open again",
       kLoadTargetMs, "load_target_ms"},
      [] {
        return SendSMenuItemMessage(LoadGameMenu(), LOAD_LIST, SM_BY_ID, SMM_SUB_COUNT, 0, 0) != kSavedGames
                   ? "the load screen did not list every saved game"
                   : nullptr;
      });
  CloseGameStartBG();
  hIntroWnd = 0;
  curDialog = DLG_NONE;
  display.Close();
}
BENCHMARK(BM_LoadScreenOver500SavedGames)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace load_screen_bench

// ==== The army screen ===========================================================================
//
// The army screen over the play port on the tests' army territory (eight rows of units, cargo and
// missiles behind their carriers, a foreign unit), with its template and fonts from the stand-in
// library the build writes and its pictures where the library has them:
//   - opened and drawn to the screen (null backend), each pass also closing it: kArmyOpenTargetMs;
//   - the open screen drawn again with three full rows in view (thirty troopers): kArmyRedrawTargetMs.
// At 8 and 16 bits. A screen that does not open, or rows that do not fill, fail the run.

#include "gamelib/ui/smenu_messages.h"
#include "screens/army_screen.h"
#include "support/army_territory.h"
#include "support/unit_fixture.h"

namespace {

constexpr double kArmyOpenTargetMs = 20.0;
constexpr double kArmyRedrawTargetMs = 4.0;

// A chain of three territories of seats 0 and 1 and the army territory in the first; with
// `troopers`, that many more troopers of seat 0 there. The rows it fills.
int MakeArmyTerritory(int troopers) {
  BuildUnitChain({{.terrain = 1, .owner = 0}, {.terrain = 1, .owner = 0}, {.terrain = 1, .owner = 1}});
  localHumanPlayer = 0;
  const ArmyTerritory army = PlaceArmyTerritory(1, 2, 3);
  if (army.movedIn == nullptr) return 0;
  for (int i = 0; i < troopers; ++i) {
    if (PlaceUnitRecord(1, 0, INFANTRY1) == nullptr) return 0;
  }
  armyScreen.curTerritory = 1;
  return FillRows();
}

// The display and the play surface for the screen; null, or why they could not be made.
const char* OpenArmyDisplay(ScreenBenchDisplay& display, int depth) {
  if (const char* failure = display.Open(depth, "BenchArmy")) return failure;
  if (BuildWinGSurface(kPlaySurface, 0, 0, gpPlayOffport) != 1) return "the play surface could not be made";
  hWorldMap = display.window();
  curDialog = DLG_WORLD;
  return nullptr;
}

void CloseArmyDisplay(ScreenBenchDisplay& display) {
  CloseArmy();
  hWorldMap = 0;
  curDialog = DLG_NONE;
  DestroyWinGSurface(kPlaySurface);
  display.Close();
}

bool OpenAndDrawArmy() {
  if (InitArmy(1) != 1) return false;
  DrawInterfaceDialog();
  return true;
}

void BM_ArmyScreenOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  if (MakeArmyTerritory(0) != 8) {
    state.SkipWithError("the army territory did not fill eight rows");
    return;
  }
  ScreenBenchDisplay display;
  if (const char* failure = OpenArmyDisplay(display, depth)) {
    state.SkipWithError(failure);
    return;
  }
  TimeScreenOpenings(state, OpenAndDrawArmy, CloseArmy, "the army screen did not open", kArmyOpenTargetMs);
  CloseArmyDisplay(display);
}
BENCHMARK(BM_ArmyScreenOpenedAndDrawn)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_ArmyRedrawThreeFullRows(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  // Eighteen troopers more: thirty fill rows 2, 3 and 4.
  if (MakeArmyTerritory(18) < 5) {
    state.SkipWithError("the army territory did not fill its rows");
    return;
  }
  ScreenBenchDisplay display;
  if (const char* failure = OpenArmyDisplay(display, depth)) {
    state.SkipWithError(failure);
    return;
  }
  if (InitArmy(1) != 1) {
    state.SkipWithError("the army screen did not open");
    CloseArmyDisplay(display);
    return;
  }
  SendSMenuItemMessage(ArmyMenu(), ARMY_SCROLL, SM_BY_ID, SMM_SB_LINE_DOWN, 0, 0);
  SendSMenuItemMessage(ArmyMenu(), ARMY_SCROLL, SM_BY_ID, SMM_SB_LINE_DOWN, 0, 0);
  bool full = armyScreen.curRow == 2;
  for (int r = 2; r < 5 && full; ++r)
    for (const UNIT_DISPLAY& cell : rowArry[r].units) full = full && cell.status != kCellEmpty;
  if (!full) {
    state.SkipWithError("the rows in view are not full");
    CloseArmyDisplay(display);
    return;
  }
  ScreenPassTimes times;
  for (auto _ : state) {
    times.Start();
    InvalidateArmy();
    DrawArmy();
    benchmark::DoNotOptimize(gpPlayOffport->base);
    times.Stop();
  }
  times.Report(state, kArmyRedrawTargetMs);
  CloseArmyDisplay(display);
}
BENCHMARK(BM_ArmyRedrawThreeFullRows)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

// ==== The unit properties dialog ================================================================
//
// The unit properties dialog opened over a generated planet for the local seat's units selected
// in a row table (one unit, or a group of a trooper, a colonizer and a cannon), its figures and
// both lists filled, and drawn to the screen (null backend, stand-in library). Each pass also
// closes it, sending nothing. Target: kUnitPropTargetMs per opening and drawing, at 8 and 16 bits.
// Units that cannot be made, a dialog that does not open or draws nothing is an error.
#include "engine/military/missions.h"
#include "engine/military/units.h"
#include "screens/army_rows.h"
#include "screens/unit_properties.h"

namespace unit_properties_bench {

constexpr double kUnitPropTargetMs = 20.0;

ROW benchRows[kArmyRows];

// A 40 by 40 planet with seat 0 (race 2) playing here against seat 1, and the units shown in row
// 0 of the table, the first `selected` of them selected.
bool MakeUnitsInATerritory(int selected) {
  if (!GenerateTwoSeatPlanet()) return false;
  const int t = FirstLandTerritory();
  if (t == 0) return false;
  territory[t].owner = 0;
  InitArmyArray();
  for (ROW& r : benchRows) {
    r = ROW{};
    r.isEmpty = true;
  }
  const int types[] = {INFANTRY1, COLONIZER, ARTILLERY2};
  for (int i = 0; i < 3; ++i) {
    tagArmy* a = CreateUnit(&territory[t], 0, types[i], static_cast<int16_t>(0x700 + i));
    if (a == nullptr) return false;
    a->mission = MISSION_PATROL;
    a->damage = 3;
    benchRows[0].isEmpty = false;
    benchRows[0].units[i].armyPtr = a;
    benchRows[0].units[i].status = i < selected ? kCellSelected : kCellShown;
  }
  return true;
}

bool OpenAndDrawUnitProp() {
  if (InitUnitProp(benchRows) != 1) return false;
  DrawUnitProp();
  return true;
}

void BM_UnitPropertiesOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const bool group = state.range(1) != 0;
  if (!MakeUnitsInATerritory(group ? 3 : 1)) {
    state.SkipWithError("the planet and its units were not made");
    return;
  }
  ScreenBenchDisplay display;
  const char* failure = display.Open(depth, "BenchUnitProp");
  hWorldMap = display.window();
  curDialog = DLG_ARMY;
  CheckAndTimeScreenOpenings(state, failure, OpenAndDrawUnitProp, CloseUnitProp,
                             {"the unit properties did not open", "the unit properties drew nothing",
                              "the unit properties did not open again", kUnitPropTargetMs});
  hWorldMap = 0;
  curDialog = DLG_NONE;
  display.Close();
}
BENCHMARK(BM_UnitPropertiesOpenedAndDrawn)
    ->ArgNames({"depth", "group"})
    ->ArgsProduct({{8, 16}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace unit_properties_bench

// ==== The move-amount dialog and the scenario defeat screen =====================================
//
// Each opened over the play port and drawn to the screen (null backend) as the game shows it:
// the move amount for 250 tons of food at 3 credits a ton, the defeat screen with its three
// buttons, with their templates and fonts from the stand-in library the build writes. Target:
// opened and drawn within kSmallDialogTargetMs, at 8 and at 16 bits. Each pass also closes it. A
// screen that does not open or draws nothing is an error.
#include "engine/economy/materials.h"
#include "screens/move_amount.h"
#include "screens/scenario_defeat.h"

namespace small_dialogs_bench {

constexpr double kSmallDialogTargetMs = 20.0;

bool OpenAndDrawMoveAmount() {
  if (InitMoveStuff(FOOD, 250, 3) != 1) return false;
  DrawInterfaceDialog();
  return true;
}

bool OpenAndDrawDefeat() {
  if (InitScenarioDefeat() != 1) return false;
  DrawInterfaceDialog();
  return true;
}

void TimeDialog(benchmark::State& state, bool (*openAndDraw)(), void (*close)(), const char* window,
                const char* notOpened) {
  const int depth = static_cast<int>(state.range(0));
  ScreenBenchDisplay display;
  const char* failure = display.Open(depth, window);
  hWorldMap = display.window();
  curDialog = DLG_SETTLEMENT;
  CheckAndTimeScreenOpenings(state, failure, openAndDraw, close,
                             {notOpened, "the dialog drew nothing", notOpened, kSmallDialogTargetMs});
  hWorldMap = 0;
  curDialog = DLG_NONE;
  display.Close();
}

void BM_MoveAmountOpenedAndDrawn(benchmark::State& state) {
  TimeDialog(state, OpenAndDrawMoveAmount, CloseMoveStuff, "BenchMoveAmount", "the move amount did not open");
}
BENCHMARK(BM_MoveAmountOpenedAndDrawn)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_DefeatOpenedAndDrawn(benchmark::State& state) {
  TimeDialog(state, OpenAndDrawDefeat, CloseScenarioDefeat, "BenchDefeat", "the defeat screen did not open");
}
BENCHMARK(BM_DefeatOpenedAndDrawn)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace small_dialogs_bench

// ==== The unit list =============================================================================
//
// The unit list of a factory opened over the play port (the factory's types weighed against the
// settlement's stocks and the seat's other territories, the first one's figures and price
// written, the list and its lines drawn) and shown (null backend, stand-in library), as the game
// shows it. Target: unit_list_target_ms per opening and drawing, at 8 and at 16 bits. A list that
// does not open, offers nothing or draws nothing is an error.
#include "engine/game/session_loop.h"
#include "engine/state/building_record.h"
#include "screens/unit_list.h"

namespace unit_list_bench {

constexpr double kUnitListTargetMs = 20.0;

// The generated planet, seat 0 holding its first land territory (made the active one) with
// credits and stocks of every material, and a factory there.
bool MakeFactory(tagBuilding* factory) {
  if (!GenerateTwoSeatPlanet()) return false;
  player[0].materials[CREDITS] = 5000;
  const int t = FirstLandTerritory();
  if (t == 0) return false;
  territory[t].owner = 0;
  for (int m = 1; m < TOTAL_MATERIALS; ++m) territory[t].materials[m] = 100;
  activeTerritory = t;
  *factory = tagBuilding{};
  factory->type = FACTORY1;
  factory->tNum = static_cast<int16_t>(t);
  return true;
}

tagBuilding benchFactory;

bool OpenAndDrawUnitList() {
  if (InitUnitList(&benchFactory) != 1) return false;
  DrawUnitList();
  return true;
}

void BM_UnitListOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const char* failure = MakeFactory(&benchFactory) ? nullptr : "the planet and its factory were not made";
  ScreenBenchDisplay display;
  if (failure == nullptr) failure = display.Open(depth, "BenchUnitList");
  hWorldMap = display.window();
  curDialog = DLG_SETTLEMENT;
  CheckAndTimeScreenOpenings(state, failure, OpenAndDrawUnitList, CloseUnitList,
                             {"the unit list did not open", "the unit list drew nothing",
                              "the unit list did not open again", kUnitListTargetMs, "unit_list_target_ms"},
                             [] {
                               int types[8] = {};
                               return UnitListEntries(types, 8) == 0 ? "the unit list offered nothing" : nullptr;
                             });
  hWorldMap = 0;
  curDialog = DLG_NONE;
  display.Close();
}
BENCHMARK(BM_UnitListOpenedAndDrawn)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace unit_list_bench

// ==== The colony statistics ========================================================================
//
// The statistics list filled over the largest game the tables hold (bench/largest_game.h): every
// race and kind shown, every territory seen in full by the local seat and every technology known
// by every seat, so that each territory, building, unit, technology and pact gives its line.
// Target: filled within kStatsTargetMs.

#include "engine/game/message_pump.h"
#include "engine/game/startup.h"
#include "largest_game.h"
#include "screens/colony_stats.h"

namespace colony_stats_bench {

constexpr double kStatsTargetMs = 20.0;

plat::DialogTemplate StatsListTemplate() {
  plat::DialogTemplate t;
  t.style = plat::WS_POPUP | plat::DS_MODALFRAME;
  t.cx = 400;
  t.cy = 420;
  t.caption = "Statistics";
  t.items.push_back(plat::DialogControl(plat::kListBoxClass, kStatsList, 8, 8, 384, 402, "",
                                        plat::WS_VSCROLL | plat::LBS_NOTIFY | plat::LBS_OWNERDRAWFIXED |
                                            plat::LBS_NOINTEGRALHEIGHT));
  return t;
}

void BM_ColonyStatisticsOfTheLargestGameFilled(benchmark::State& state) {
  ScreenBenchDisplay display;
  const char* failure = display.Open(8, "BenchColonyStats");
  hMainWnd = display.window();
  BuildLargestPlanet();
  SeatLargestGame();
  PlaceLargestGameBuildings();
  PlaceLargestGameArmies();
  for (int t = 1; t <= kLargestTerritories; ++t) territory[t].whoSees[0] = 4;
  for (int tech = 1; tech < TECHNOLOGY_COUNT; ++tech) technology[tech].whoKnows = (1 << NUM_SEATS) - 1;
  statsInitialized = 1;
  viewWho = 0x7F;
  viewWhat = kViewAllKinds | kViewPacts;
  plat::HWND dialog = 0;
  if (failure == nullptr) {
    dialog = plat::CreateDialogIndirectParamA(thisInstance, StatsListTemplate(), hMainWnd, ColonyStatsDialog, 0);
    if (dialog == 0 || listBox == 0) failure = "the statistics dialog was not made";
  }
  int lines = 0;
  if (failure == nullptr) {
    lines = static_cast<int>(plat::SendMessageA(listBox, plat::LB_GETCOUNT, 0, 0));
    if (lines < BUILDING_POOL_SIZE) failure = "the statistics list misses lines";
  }
  if (failure != nullptr) {
    state.SkipWithError(failure);
  } else {
    ScreenPassTimes times;
    for (auto _ : state) {
      times.Start();
      FillListBox();
      times.Stop();
    }
    times.Report(state, kStatsTargetMs);
    state.counters["lines"] = lines;
  }
  if (dialog != 0) plat::DestroyWindow(dialog);
  listBox = 0;
  hMainWnd = 0;
  display.Close();
}
BENCHMARK(BM_ColonyStatisticsOfTheLargestGameFilled)->Unit(benchmark::kMillisecond);

}  // namespace colony_stats_bench

// ==== The colony assistant ======================================================================
//
// The colony assistant on the settlement screens' fixture settlement (a farm, a land factory with
// two queued units, a university, a building site and 60 housing places), opened over the play
// port (the task table worked out, the 24 buttons laid out and labelled, the pool set up) and
// drawn to the screen (null backend, stand-in library). Target: colony_assistant_target_ms per
// opening and drawing, at 8 and at 16 bits. A screen that does not open, offers no task or draws
// nothing is an error.
#include "screens/colony_assistant.h"
#include "support/settlement_screens.h"

namespace colony_assistant_bench {

constexpr double kColonyAssistantTargetMs = 20.0;

ScreenSettlement settlement;

bool OpenAndDrawColonyAssistant() {
  if (InitColonyAssistant(settlement.ter) != 1) return false;
  DrawInterfaceDialog();
  return true;
}

void BM_ColonyAssistantOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  settlement = BuildScreenSettlement();
  const char* failure = settlement.ter != nullptr ? nullptr : "the settlement was not made";
  ScreenBenchDisplay display;
  if (failure == nullptr) failure = display.Open(depth, "BenchColonyAssistant");
  hWorldMap = display.window();
  curDialog = DLG_SETTLEMENT;
  CheckAndTimeScreenOpenings(state, failure, OpenAndDrawColonyAssistant, CloseColonyAssistant,
                             {"the colony assistant did not open", "the colony assistant drew nothing",
                              "the colony assistant did not open again", kColonyAssistantTargetMs,
                              "colony_assistant_target_ms"},
                             [] {
                               return colonyAssistant.selectedTask == 0 ? "the colony assistant offered no task"
                                                                        : nullptr;
                             });
  hWorldMap = 0;
  curDialog = DLG_NONE;
  display.Close();
}
BENCHMARK(BM_ColonyAssistantOpenedAndDrawn)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace colony_assistant_bench

// ==== The taxes screen ==========================================================================
//
// The taxes screen over the play port, seat 0 holding four peopled territories of a chain of six
// (seat 1 the rest), with its template and fonts from the stand-in library the build writes:
// opened and drawn to the screen (null backend), its figures computed for the colony and the
// active territory, each pass also closing it: kTaxesOpenTargetMs. At 8 and 16 bits. A screen
// that does not open fails the run.

#include "engine/game/session_loop.h"
#include "screens/taxes.h"

namespace taxes_screen_bench {

constexpr double kTaxesOpenTargetMs = 20.0;

void MakeTaxesColony() {
  BuildUnitChain({{.terrain = 1, .owner = 0, .population = 1200},
                  {.terrain = 2, .owner = 0, .population = 800},
                  {.terrain = 1, .owner = 0, .population = 300},
                  {.terrain = 3, .owner = 0, .population = 50},
                  {.terrain = 1, .owner = 1, .population = 900},
                  {.terrain = 1, .owner = 1, .population = 400}});
  localHumanPlayer = 0;
  player[0].taxRate = 3;
  activeTerritory = 1;
}

bool OpenAndDrawTaxes() {
  if (InitTaxes() != 1) return false;
  DrawInterfaceDialog();
  return true;
}

void BM_TaxesScreenOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  MakeTaxesColony();
  ScreenBenchDisplay display;
  if (const char* failure = display.Open(depth, "BenchTaxes")) {
    state.SkipWithError(failure);
    return;
  }
  hWorldMap = display.window();
  curDialog = DLG_WORLD;
  TimeScreenOpenings(state, OpenAndDrawTaxes, CloseTaxes, "the taxes screen did not open", kTaxesOpenTargetMs);
  CloseTaxes();
  hWorldMap = 0;
  curDialog = DLG_NONE;
  display.Close();
}
BENCHMARK(BM_TaxesScreenOpenedAndDrawn)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace taxes_screen_bench

// ==== The buildings screen =======================================================================
//
// The buildings screen over the play port on the fixture settlement's factory (its queue of two
// units shown, a pool of workers), with its template and fonts from the stand-in library the build
// writes and its pictures where the library has them: opened on the unit slot and drawn to the
// screen (null backend), each pass also closing it: kBuildingOpenTargetMs. At 8 and 16 bits. A
// screen that does not open fails the run.

#include "screens/buildings_screen.h"
#include "support/settlement_screens.h"

namespace buildings_screen_bench {

constexpr double kBuildingOpenTargetMs = 20.0;

tagBuilding* shownFactory = nullptr;

bool OpenAndDrawFactory() {
  if (InitBuildingScreen(shownFactory) != 1) return false;
  buildings_screen::BuildingSetFocus(kUnitSlot);
  DrawInterfaceDialog();
  return true;
}

void CloseFactory() {
  CloseBuilding();
  curDialog = DLG_SETTLEMENT;
}

void BM_BuildingsScreenOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const ScreenSettlement s = BuildScreenSettlement();
  shownFactory = s.factory;
  localHumanPlayer = 0;
  ScreenBenchDisplay display;
  if (const char* failure = display.Open(depth, "BenchBuildings")) {
    state.SkipWithError(failure);
    return;
  }
  if (BuildWinGSurface(kPlaySurface, 0, 0, gpPlayOffport) != 1) {
    state.SkipWithError("the play surface could not be made");
    display.Close();
    return;
  }
  hWorldMap = display.window();
  curDialog = DLG_SETTLEMENT;
  TimeScreenOpenings(state, OpenAndDrawFactory, CloseFactory, "the buildings screen did not open",
                     kBuildingOpenTargetMs);
  CloseFactory();
  hWorldMap = 0;
  curDialog = DLG_NONE;
  DestroyWinGSurface(kPlaySurface);
  display.Close();
}
BENCHMARK(BM_BuildingsScreenOpenedAndDrawn)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace buildings_screen_bench

// ==== The research tree ===========================================================================
//
// The research tree of a seat that knows the first two levels and queues eight technologies,
// opened over the world map and drawn (null backend, stand-in library), at 8 and 16 bits: target
// kTreeTargetMs per opening and drawing. Then one scroll step at a time, right and back, each
// with the redraw it brings: target kScrollTargetMs a step.
#include "engine/economy/research.h"
#include "engine/state/globals.h"
#include "platform/null/null_backend.h"
#include "presentation/screen_dispatch.h"
#include "screens/research_tree.h"
#include "screens/screens_services.h"
#include "support/screen_bench_display.h"
#include "support/screen_pass_times.h"

namespace research_tree_bench {

constexpr double kTreeTargetMs = 20.0;
constexpr double kScrollTargetMs = 4.0;

void SeatResearcher() {
  numPlayers = 2;
  localHumanPlayer = 0;
  player[0].controller = 1;
  player[0].race = 0;
  InitTech();
  for (int t = 1; t < TOTAL_TECHNOLOGIES; ++t) {
    if (technology[t].level <= 2) technology[t].whoKnows |= 1;
  }
  TechNodeRef head = player[0].headTech;
  ClearTechQueue(&head);
  for (int t : {ZERO_FRICTION_HULLS, UNDERWATER_TRACKING, ADVANCED_STRUCTURES, ENDURIUM_TECH, IONIC_WEAPONS,
                POWER_CELLS, NATIVE_LANGUAGES, VORTEX_EMITTERS}) {
    AddQueueTech(&head, t);
  }
  player[0].headTech = head;
}

bool OpenAndDrawTree() {
  if (InitTechTree() != 1) return false;
  DrawInterfaceDialog();
  return true;
}

void BM_ResearchTreeOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  ScreenBenchDisplay display;
  const char* failure = display.Open(depth, "BenchTechTree");
  hWorldMap = display.window();
  curDialog = DLG_WORLD;
  SeatResearcher();
  CheckAndTimeScreenOpenings(state, failure, OpenAndDrawTree, CloseTechTree,
                             {"the research tree did not open", "the research tree drew nothing",
                              "the research tree did not open again", kTreeTargetMs});
  ReleaseTechTreeArt();
  hWorldMap = 0;
  curDialog = DLG_NONE;
  display.Close();
}
BENCHMARK(BM_ResearchTreeOpenedAndDrawn)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_ResearchTreeScrollStepWithRedraw(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  ScreenBenchDisplay display;
  const char* failure = display.Open(depth, "BenchTechScroll");
  hWorldMap = display.window();
  curDialog = DLG_WORLD;
  SeatResearcher();
  if (failure == nullptr && InitTechTree() != 1) failure = "the research tree did not open";
  if (failure != nullptr) {
    state.SkipWithError(failure);
  } else {
    SetTechScroll(1000);
    ScreenPassTimes times;
    int dir = 1;
    for (auto _ : state) {
      times.Start();
      const int moved = ScrollTech(dir, 1);
      times.Stop();
      if (moved == 0) {
        state.SkipWithError("the tree did not scroll");
        break;
      }
      dir = 1 - dir;
      benchmark::DoNotOptimize(gpPlayOffport->base);
    }
    times.Report(state, kScrollTargetMs);
    CloseTechTree();
  }
  ReleaseTechTreeArt();
  hWorldMap = 0;
  curDialog = DLG_NONE;
  display.Close();
}
BENCHMARK(BM_ResearchTreeScrollStepWithRedraw)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace research_tree_bench

// ==== The building list and the ship launch site picker =========================================
//
// The building list of a land territory opened over the play port (every type weighed against
// the territory's stock and the seat's other territories, the first one's price written, the
// list and its pictures drawn) and shown; the launch site picker opened over it for a land
// territory beside the sea (the planet scaled into the picker's map, the reachable seas marked,
// the map and its overlay drawn) and shown (null backend, stand-in library). Target:
// building_list_target_ms and port_selection_target_ms per opening and drawing, at 8 and at 16
// bits. A screen that does not open, lists nothing, marks nothing or draws nothing is an error.
#include "engine/state/territory_record.h"
#include "presentation/presentation_services.h"
#include "screens/building_list.h"
#include "screens/port_selection.h"

namespace settlement_lists_bench {

constexpr double kBuildingListTargetMs = 20.0;
constexpr double kPortSelectionTargetMs = 20.0;

// The generated planet, seat 0 holding a land territory beside the sea (made the active one and
// the active settlement) with credits and stocks of every material. 0 when there is none.
int MakeCoastalSettlement() {
  if (!GenerateTwoSeatPlanet()) return 0;
  player[0].materials[CREDITS] = 5000;
  for (int t = 1; t <= LastTerritoryNumber(); ++t) {
    if (territory[t].baseTerrain == 0 || !IsRealTerritory(territory[t])) continue;
    const bool coastal = AnyNeighbour(&territory[t], [](const tagTer* n) { return n->baseTerrain == 0 && IsRealTerritory(*n); });
    if (!coastal) continue;
    territory[t].owner = 0;
    for (int m = 1; m < TOTAL_MATERIALS; ++m) territory[t].materials[m] = 100;
    activeTerritory = t;
    activeSettlement = &territory[t];
    return t;
  }
  return 0;
}

bool OpenAndDrawBuildingList() {
  if (InitBuildingList(activeSettlement) != 1) return false;
  DrawBuildingList();
  return true;
}

bool OpenAndDrawPortSelection() {
  if (InitSelectPort() != 1) return false;
  DrawSelectPort();
  return true;
}

void BM_BuildingListOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const char* failure = MakeCoastalSettlement() != 0 ? nullptr : "the planet and its coastal settlement were not made";
  ScreenBenchDisplay display;
  if (failure == nullptr) failure = display.Open(depth, "BenchBuildingList");
  hWorldMap = display.window();
  curDialog = DLG_SETTLEMENT;
  CheckAndTimeScreenOpenings(state, failure, OpenAndDrawBuildingList, CloseBuildingList,
                             {"the building list did not open", "the building list drew nothing",
                              "the building list did not open again", kBuildingListTargetMs,
                              "building_list_target_ms"},
                             [] {
                               int types[8] = {};
                               return BuildingListEntries(types, 8) == 0 ? "the building list offered nothing" : nullptr;
                             });
  hWorldMap = 0;
  curDialog = DLG_NONE;
  display.Close();
}
BENCHMARK(BM_BuildingListOpenedAndDrawn)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_PortSelectionOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const char* failure = MakeCoastalSettlement() != 0 ? nullptr : "the planet and its coastal settlement were not made";
  ScreenBenchDisplay display;
  if (failure == nullptr) failure = display.Open(depth, "BenchPortSelection");
  hWorldMap = display.window();
  curDialog = DLG_SETTLEMENT;
  portNum = 0;
  CheckAndTimeScreenOpenings(state, failure, OpenAndDrawPortSelection, CloseSelectPort,
                             {"the launch site picker did not open", "the launch site picker drew nothing",
                              "the launch site picker did not open again", kPortSelectionTargetMs,
                              "port_selection_target_ms"},
                             [] { return SelectDefaultPortTerritory() < 0 ? "no launch site could be picked" : nullptr; });
  hWorldMap = 0;
  curDialog = DLG_NONE;
  activeSettlement = nullptr;
  display.Close();
}
BENCHMARK(BM_PortSelectionOpenedAndDrawn)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace settlement_lists_bench
