// The game rules screen.
#include "screens/rules_setup.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/game/race_abilities.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/world_initialisation.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/state_reset.h"
#include "presentation/screen_dispatch.h"
#include "screens/screens_services.h"

// Runs the rules screen: opening it copies the rule globals into the iOrig variables and sets the
// items to match. CheckSetup then handles one polled item per call and writes each choice straight
// into the globals, so they change while the screen is still open. Only the two clocks wait for
// OK, which reads them from their text boxes. Cancel copies the iOrig values back. The screen must
// be open before the items are filled in, since they are reached through its menu.
const int cityTable[6] = {2, 3, 5, 7, 10, 50};
const int shrineTable[3] = {2, 3, 5};
const int turnTable[3] = {3, 5, 8};

const char* const SZ_VICTORY_DESCRIPTIONS[3] = {
    "Win either by owning the below number of cities, or totally eliminating your opponents.",
    "Win by totally eliminating your opponents.",
    "Win by finding and holding shrines for long enough to complete your research, as below:",
};

// Entry 1 stands for 3 cities, 3 shrines and 5 turns; these are the choices shown when the current
// rule value is not in its table.
int optionCitiesToWin = 1;
int shrineTableEntry = 1;
int turnTableEntry = 1;

// Filled by GameOptionsInit and read by RestoreRules; fOrigWSR is also compared on OK, so it must
// keep its opening value while the screen is up.
int iOrigNumPlayers = 0;
int8_t chOrigGameVictoryType = 0;
int iOrigNumShrinesToWin = 0;
int iOrigNumTurnsToWin = 0;
int iOrigCitiesToWin = 0;
int iOrigComputerSkill = 0;
int iOrigEventsOn = 0;
int iOrigAllowAlliances = 0;
int iOrigFastProduction = 0;
int iOrigAutoTimer = 0;
int iOrigLastPlayerTimer = 0;
int iOrigLastPlayerClock = 0;
int iOrigAutoTimerClock = 0;
int iOrigAbilityType = 0;
int fOrigWSR = 0;

SetupWorldRoutines setupWorldRoutines{InitAbilities, InitSettlements};

namespace {

constexpr uint32_t kSetupTemplate = 0x34313044;  // "D014"

// The turn timer's clock in a network game.
constexpr int kNetworkTurnClock = 240;

// The function-local static is built on first use, and every function here reaches the same screen
// through it.
InterfaceScreen& Screen() {
  static InterfaceScreen screen;
  return screen;
}

// The index of value in table[0..count-1]: the first match, or the last one; -1 for none.
int FirstIndexOf(const int* table, int count, int value) {
  for (int i = 0; i < count; ++i)
    if (table[i] == value) return i;
  return -1;
}
// The tables hold no duplicates, so this finds the same index as FirstIndexOf; the direction would
// matter only if a value were repeated.
int LastIndexOf(const int* table, int count, int value) {
  for (int i = count - 1; i >= 0; --i)
    if (table[i] == value) return i;
  return -1;
}

// A remembered index kept inside its table, so that a damaged value never reads past it.
int Within(int index, int count) { return index >= 0 && index < count ? index : 0; }

// Any nonzero flag is sent as 1, so rule globals can be passed as they are.
void Check(SMenu* menu, int32_t id, int flag) { SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_CHECK, flag ? 1 : 0, 0); }

void Show(SMenu* menu, int32_t id, bool shown) {
  SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SHOW, shown ? 1 : 0, 1);
}

void Grey(SMenu* menu, int32_t id) { SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_DISABLE, 1, 0); }

// A clock into its text box as a number, the whole text selected.
void ShowClock(SMenu* menu, int32_t id, int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", seconds);
  SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(text));
  SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SUB_SELECT_RANGE, 4, 0);
}

// A clock as its text box holds it, at most 128 characters read.
int ReadClock(SMenu* menu, int32_t id) {
  char text[kSetupClockTextMax + 1] = {};
  const SMenuItem* item = FindSMenuItemID(menu, id);
  // A missing item or one without text leaves the buffer empty, which SetupClockSeconds turns into
  // the minimum of 3 seconds.
  if (item != nullptr && item->itemText != nullptr) std::snprintf(text, sizeof text, "%s", item->itemText);
  return SetupClockSeconds(text);
}

// Needs the menu already open. Each rule is saved, brought to an offered choice where needed, and
// then shown by checking its item.
void GameOptionsInit(SMenu* menu) {
  // The timers as they were, before a network game forces its own.
  iOrigAutoTimer = autoTimer;
  iOrigLastPlayerTimer = lastPlayerTimer;
  iOrigLastPlayerClock = lastPlayerClock;
  iOrigAutoTimerClock = autoTimerClock;
  if (netType != 0) {
    fastProduction = 1;
    autoTimer = 1;
    autoTimerClock = kNetworkTurnClock;
    // The two timers never run together: the turn timer forced on stops the last-player one.
    lastPlayerTimer = 0;
  }
  // Only the first five entries are searched, so 7 gives index 3, while 50 or 4 gives -1 and the
  // remembered entry is used instead. The rule is then set from the table, so it agrees with the
  // radio item checked below.
  const int city = FirstIndexOf(cityTable, kCityChoices, citiesToWin);
  if (city >= 0) optionCitiesToWin = city;
  optionCitiesToWin = Within(optionCitiesToWin, kCityChoices);
  citiesToWin = cityTable[optionCitiesToWin];

  iOrigNumShrinesToWin = numShrinesToWin;
  iOrigNumTurnsToWin = numTurnsToWin;
  // For example, 5 shrines gives entry 2 and checks item 14. A value outside the table keeps the
  // entry remembered from before.
  const int shrines = LastIndexOf(shrineTable, 3, numShrinesToWin);
  if (shrines >= 0) shrineTableEntry = shrines;
  shrineTableEntry = Within(shrineTableEntry, 3);
  const int turns = LastIndexOf(turnTable, 3, numTurnsToWin);
  if (turns >= 0) turnTableEntry = turns;
  turnTableEntry = Within(turnTableEntry, 3);
  iOrigCitiesToWin = citiesToWin;

  // Outside a network game the last-player timer is switched off and its items are greyed. Its
  // earlier value was saved above, so Cancel still brings it back.
  if (netType == 0) {
    lastPlayerTimer = 0;
    Grey(menu, SETUP_LAST_PLAYER_TIMER);
    Grey(menu, SETUP_LAST_PLAYER_CAPTION);
  }
  iOrigNumPlayers = numPlayers;
  iOrigComputerSkill = computerSkill;

  Check(menu, SETUP_CITIES_FIRST + optionCitiesToWin, 1);
  Check(menu, Skill2Button(computerSkill), 1);
  Check(menu, Player2Button(numPlayers), 1);
  Check(menu, SETUP_SHRINES_FIRST + shrineTableEntry, 1);
  Check(menu, SETUP_TURNS_FIRST + turnTableEntry, 1);

  chOrigGameVictoryType = gameVictoryType;
  // Must follow the menu's opening, because it finds the menu through Screen() and does nothing
  // when that is null.
  SetupVictoryOptionFlags();

  Check(menu, SETUP_ALLIANCES, allowAlliances);
  iOrigEventsOn = eventsOn;
  Check(menu, SETUP_EVENTS, eventsOn);
  Check(menu, SETUP_TURN_TIMER, autoTimer);
  Check(menu, SETUP_LAST_PLAYER_TIMER, lastPlayerTimer);
  iOrigAllowAlliances = allowAlliances;

  Check(menu, Victory2Button(gameVictoryType), 1);

  ShowClock(menu, SETUP_TURN_CLOCK, autoTimerClock);
  ShowClock(menu, SETUP_LAST_PLAYER_CLOCK, lastPlayerClock);

  iOrigAbilityType = abilityType;
  iOrigFastProduction = fastProduction;
  fOrigWSR = fUseWorldSpecificResources;
  Check(menu, Ability2Button(abilityType), 1);
  Check(menu, SETUP_FAST_PRODUCTION, fastProduction);
  Check(menu, SETUP_WORLD_RESOURCES, fUseWorldSpecificResources);

  // With a world in place the seat radio items 3 to 8 give way to item 52, so the number of seats
  // cannot be picked there.
  if (worldGen == 0) {
    Show(menu, SETUP_WORLD_SEATS, false);
  } else {
    for (int32_t id = SETUP_PLAYERS_FIRST; id <= SETUP_PLAYERS_LAST; ++id) Show(menu, id, false);
    Show(menu, SETUP_WORLD_SEATS, true);
  }
}

// Valid only after GameOptionsInit has filled the iOrig variables; called earlier it would write
// their zeros into the rules.
void RestoreRules() {
  numPlayers = iOrigNumPlayers;
  fUseWorldSpecificResources = fOrigWSR;
  gameVictoryType = chOrigGameVictoryType;
  numShrinesToWin = iOrigNumShrinesToWin;
  numTurnsToWin = iOrigNumTurnsToWin;
  citiesToWin = iOrigCitiesToWin;
  computerSkill = iOrigComputerSkill;
  eventsOn = iOrigEventsOn;
  allowAlliances = iOrigAllowAlliances;
  fastProduction = iOrigFastProduction;
  autoTimer = iOrigAutoTimer;
  lastPlayerTimer = iOrigLastPlayerTimer;
  lastPlayerClock = iOrigLastPlayerClock;
  autoTimerClock = iOrigAutoTimerClock;
  abilityType = iOrigAbilityType;
}

// Clears the alliance entry for each seat in every player's packed array, so both sides of a pact
// are ended together.
void EndAllPacts() {
  for (PLAYER& p : player)
    for (int q = 0; q < NUM_SEATS; ++q) PACKED_SET(p.alliance, q, 0);
}

}  // namespace

// Four players give item 3 + 4 - 2 = 5; CheckSetup reverses this with item - 1.
int Player2Button(int players) {
  return players >= 2 && players <= 7 ? SETUP_PLAYERS_FIRST + players - 2 : SETUP_PLAYERS_FIRST;
}
int Victory2Button(int kind) { return kind >= 0 && kind <= 2 ? SETUP_VICTORY_FIRST + kind : SETUP_VICTORY_FIRST; }
int Shrine2Button(int shrines) {
  const int i = FirstIndexOf(shrineTable, 3, shrines);
  return SETUP_SHRINES_FIRST + (i >= 0 ? i : 0);
}
int Turn2Button(int turns) {
  const int i = FirstIndexOf(turnTable, 3, turns);
  return SETUP_TURNS_FIRST + (i >= 0 ? i : 0);
}
// Seven cities give index 3 and item 21. The unoffered 50 lies past the searched entries and gives
// item 18.
int City2Button(int cities) {
  const int i = FirstIndexOf(cityTable, kCityChoices, cities);
  return SETUP_CITIES_FIRST + (i >= 0 ? i : 0);
}
int Skill2Button(int skill) { return skill >= 0 && skill <= 4 ? SETUP_SKILL_FIRST + skill : SETUP_SKILL_FIRST; }
int Ability2Button(int ability) {
  return ability >= 0 && ability <= 2 ? SETUP_ABILITY_FIRST + ability : SETUP_ABILITY_FIRST;
}

// Skips blanks, takes one optional sign and stops at the first character that is not a digit. Thus
// " 12a" gives 12, "-5" gives 3, and null or empty text also gives 3.
int SetupClockSeconds(const char* text) {
  long long value = 0;
  if (text != nullptr) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    // Digits past the range change nothing: the clamp below gives 960 for any of them.
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      // Growth stops once the value passes 960, so it never exceeds 9609 and cannot overflow
      // however long the text is. "50000" stops at 5000 and is clamped to 960.
      if (value <= kSetupClockMax) value = value * 10 + (*p - '0');
      ++p;
    }
    if (negative) value = -value;
  }
  if (value < kSetupClockMin) return kSetupClockMin;
  if (value > kSetupClockMax) return kSetupClockMax;
  return static_cast<int>(value);
}

SMenu* SetupMenu() { return Screen().menu(); }

void SetupVictoryOptionFlags() {
  SMenu* menu = Screen().menu();
  if (menu == nullptr) return;
  // An out-of-range kind would index past the descriptions, so it shows the first one.
  const int kind = gameVictoryType >= 0 && gameVictoryType <= 2 ? gameVictoryType : 0;
  SendSMenuItemMessage(menu, SETUP_DESCRIPTION, SM_BY_ID, SMM_SET_TEXT, 0,
                       reinterpret_cast<intptr_t>(SZ_VICTORY_DESCRIPTIONS[kind]));
  // Hides items 12 to 22 first, so that thresholds of the previously chosen kind do not stay
  // visible; a kind with no threshold leaves them all hidden.
  for (int32_t id = SETUP_SHRINES_FIRST; id <= SETUP_CITIES_LAST; ++id) Show(menu, id, false);
  if (gameVictoryType == MANIFEST_DESTINY) {
    for (int32_t id = SETUP_CITIES_FIRST; id <= SETUP_CITIES_LAST; ++id) Show(menu, id, true);
  } else if (gameVictoryType == ALTAR_STRIFE) {
    // Stops before item 18, which covers both the shrine and the turn choices, 12 to 17.
    for (int32_t id = SETUP_SHRINES_FIRST; id < SETUP_CITIES_FIRST; ++id) Show(menu, id, true);
  }
}

int InitSetup() {
  // A failed opening returns before GameOptionsInit, so neither the rules nor the saved values are
  // touched.
  if (!Screen().Open(DLG_GAME_SETUP, kSetupTemplate, &kSetupRect)) return 0;
  GameOptionsInit(Screen().menu());
  return 1;
}

void DrawSetup() {
  if (Screen().IsOpen()) Screen().Draw();
}

void InvalidateSetup() {
  if (Screen().IsOpen()) InvalidateInterfaceRect(&kSetupRect);
}

void DisableSetup(bool flag) { Screen().Disable(flag); }

void CloseSetup() { Screen().Close(InterfaceScreen::Redraw::kPlayFirst); }

// The range tests run in ascending item order and each relies on the earlier ones having taken the
// lower numbers. Renumbering the items means checking the whole chain.
int CheckSetup() {
  InterfaceScreen& screen = Screen();
  const int item = screen.Poll(DrawSetup);
  // Anything outside items 3 to 45 is no choice, and the menu is used only while the screen is
  // open.
  if (item < SETUP_PLAYERS_FIRST || item > SETUP_CANCEL || !screen.IsOpen()) return 0;
  SMenu* menu = screen.menu();
  if (item <= SETUP_PLAYERS_LAST) {
    numPlayers = item - 1;
  } else if (item < SETUP_SHRINES_FIRST) {
    gameVictoryType = static_cast<int8_t>(item - SETUP_VICTORY_FIRST);
    SetupVictoryOptionFlags();
    // Changing the kind hides and shows other items, so the whole screen area is marked for
    // redrawing.
    InvalidateSetup();
  } else if (item < SETUP_TURNS_FIRST) {
    shrineTableEntry = item - SETUP_SHRINES_FIRST;
    numShrinesToWin = shrineTable[shrineTableEntry];
  } else if (item < SETUP_CITIES_FIRST) {
    turnTableEntry = item - SETUP_TURNS_FIRST;
    numTurnsToWin = turnTable[turnTableEntry];
  } else if (item <= SETUP_CITIES_LAST) {
    optionCitiesToWin = item - SETUP_CITIES_FIRST;
    citiesToWin = cityTable[optionCitiesToWin];
  } else if (item < SETUP_EVENTS) {
    computerSkill = item - SETUP_SKILL_FIRST;
  } else if (item >= SETUP_ABILITY_FIRST && item < SETUP_HELP) {
    abilityType = item - SETUP_ABILITY_FIRST;
  } else {
    switch (item) {
      case SETUP_EVENTS: eventsOn = !eventsOn; break;
      case SETUP_FAST_PRODUCTION: fastProduction = !fastProduction; break;
      case SETUP_WORLD_RESOURCES: fUseWorldSpecificResources = !fUseWorldSpecificResources; break;
      case SETUP_ALLIANCES:
        allowAlliances = !allowAlliances;
        if (allowAlliances == 0 && worldGen != 0) EndAllPacts();
        break;
      case SETUP_LAST_PLAYER_TIMER:
        lastPlayerTimer = !lastPlayerTimer;
        // Turning one timer on clears the other's global and its check mark together, so the rules
        // and the screen agree. Turning a timer off leaves the other one off.
        if (lastPlayerTimer) {
          autoTimer = 0;
          Check(menu, SETUP_TURN_TIMER, 0);
        }
        break;
      case SETUP_TURN_TIMER:
        autoTimer = !autoTimer;
        if (autoTimer) {
          lastPlayerTimer = 0;
          Check(menu, SETUP_LAST_PLAYER_TIMER, 0);
        }
        break;
      case SETUP_HELP: RunHelpScreenDialog(HelpOverview()); break;
      case SETUP_OK:
        if (worldGen != 0) {
          if (setupWorldRoutines.initAbilities) setupWorldRoutines.initAbilities();
          // Compares with the value at opening, not with the last click: switching from 0 to 1 and
          // back to 0 computes nothing again. Either routine may be null and is then skipped.
          if (fUseWorldSpecificResources != fOrigWSR && setupWorldRoutines.initSettlements)
            setupWorldRoutines.initSettlements(0);
        }
        // The clocks must be read before CloseSetup, while the menu holding their text still
        // exists.
        lastPlayerClock = ReadClock(menu, SETUP_LAST_PLAYER_CLOCK);
        autoTimerClock = ReadClock(menu, SETUP_TURN_CLOCK);
        CloseSetup();
        return SETUP_OK;
      case SETUP_CANCEL:
        // The rules were changed click by click, so they are put back before Cancel is reported.
        RestoreRules();
        CloseSetup();
        return SETUP_CANCEL;
      default: break;
    }
  }
  return 0;
}

int RunSetupDialog() { return RunInterfaceScreen(InitSetup, DrawSetup, CheckSetup, CloseSetup, SETUP_CANCEL); }

// Closes the screen, then returns this file's variables to their starting values, including any
// replaced world routines. A new variable that outlives the screen needs its own line here.
KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  Screen().Close();
  optionCitiesToWin = shrineTableEntry = turnTableEntry = 1;
  iOrigNumPlayers = iOrigNumShrinesToWin = iOrigNumTurnsToWin = iOrigCitiesToWin = 0;
  chOrigGameVictoryType = 0;
  iOrigComputerSkill = iOrigEventsOn = iOrigAllowAlliances = iOrigFastProduction = 0;
  iOrigAutoTimer = iOrigLastPlayerTimer = iOrigLastPlayerClock = iOrigAutoTimerClock = 0;
  iOrigAbilityType = fOrigWSR = 0;
  setupWorldRoutines = SetupWorldRoutines{InitAbilities, InitSettlements};
});
