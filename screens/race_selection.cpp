// The race selection screen and its command's executor.
#include "screens/race_selection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands/command_layer.h"
#include "commands/player_commands.h"
#include "engine/game/computer_seats.h"
#include "engine/game/game_setup.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/game/turn_barriers.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_polling.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/state_reset.h"
#include "presentation/screen_dispatch.h"
#include "screens/race_land_background.h"
#include "screens/help_tree.h"
#include "screens/screens_services.h"

int raceSelectOrder[NUM_SEATS] = {};
int numRacesSelected = 0;
int optionRace = 0;
int startPlayer = 0;
int curPlayer = 0;
int endNow = 0;
RaceSelection selections[NUM_SEATS] = {};
int numSelections = 0;

namespace {

constexpr uint32_t kRaceSelectTemplate = KVLibCode('D', '0', '1', '1');
// After a computer seat's turn, and before the first one after a human's, the ring waits.
constexpr uint32_t kComputerTurnPauseMs = 1000;

constexpr const char* kRaceDescriptions[NUM_PLAYABLE_RACES] = {
    "The insectoid ChCh't grow into a horde quickly and they manufacture all military units at a "
    "very fast rate.  Their Scouts can also steal resources.",
    "The morose Cyth rarely have morale problems.  Their Command Corps units use a mind blast that "
    "kills enemies.  Cyth Scouts also destroy food by poisoning land.",
    "Humans make more money from trade and taxes; their transport costs are also reduced.  Human "
    "infantry units have a berserk order that gives them a massive combat bonus.",
    "The Maug are adept at researching technologies.  Their Scouts easily steal technology and "
    "sabotage enemy artillery, airplanes, missiles, and buildings.",
    "The Re'Lu can see everything on the world and settlement maps.  Their Command Corps mind "
    "control enemy units, forcing them to join the Re'Lu.  Their Scouts can subvert morale.",
    "Military behemoths, the Tarth have tough artillery, infantry, and defense posts. Tarth farms "
    "produce more food than any other race, allowing them to feed their massive armies.",
    "The Uva Mosk produce more energy, iron, endurium, and wood than any other race.  Their food "
    "production is second only to the Tarth.  Their infantry units can also spy.",
};

InterfaceScreen screen;
// The ring of choosers: none (no screen), starting (RaceInit waits at the barrier; the start seat
// is not known yet) or running (from the first chooser until the screen closes).
enum class Ring { kNone, kStarting, kRunning };
Ring ring = Ring::kNone;
// The skill level that came with the race command being executed, for its seat (-1: none).
int commandSkillSeat = -1;
int commandSkill = -1;
// The seat whose race is taken while the ring waits for the screen to be current again (-1: none).
int takingSeat = -1;

bool IsRace(int race) { return race >= 0 && race < NUM_PLAYABLE_RACES; }
int Seats() { return std::clamp(static_cast<int>(numPlayers), 0, NUM_SEATS); }
bool IsSeatNumber(int seat) { return seat >= 0 && seat < NUM_SEATS; }
int8_t Controller(int seat) { return IsSeatNumber(seat) ? player[seat].controller : CONTROLLER_EMPTY; }
bool ChooserIsLocalHuman() { return IsLocalHuman(curPlayer) != 0; }

SMenu* Menu() { return screen.IsOpen() ? screen.menu() : nullptr; }

void SendItem(int32_t id, int32_t message, int32_t iParam, intptr_t lParam = 0) {
  if (SMenu* m = Menu()) SendSMenuItemMessage(m, id, SM_BY_ID, message, iParam, lParam);
}

// Sets an item's text only when it shows something else, so that an unchanged screen adds
// nothing to the update rectangles.
void SetItemText(int32_t id, const char* text) {
  SMenu* m = Menu();
  if (m == nullptr) return;
  const SMenuItem* item = FindSMenuItemID(m, id);
  if (item == nullptr) return;
  if (item->itemText != nullptr && std::strcmp(item->itemText, text) == 0) return;
  SendSMenuItemMessage(m, id, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(text));
}

void CheckSkillItem(int seat) {
  if (!IsSeatNumber(seat)) return;
  const int level = std::clamp(static_cast<int>(chSkillLevel[seat]), 0, RSI_LAST_SKILL - RSI_FIRST_SKILL);
  SendItem(RSI_FIRST_SKILL + level, SMM_CHECK, 1);
}

void CheckRaceButton(int race) {
  if (IsRace(race)) SendItem(Race2Button(race), SMM_CHECK, 1);
}

void SetCaption() {
  char text[64];
  if (ChooserIsLocalHuman()) {
    std::snprintf(text, sizeof text, "%s", kCaptionLocalHuman);
  } else {
    std::snprintf(text, sizeof text, kCaptionOtherSeat, curPlayer + 1);
  }
  SetItemText(RSI_CAPTION, text);
}

void RedrawNow() {
  if (!screen.IsOpen()) return;
  InvalidateRaceSelect();
  DrawRaceSelect();
}

// Waits ms on the clock, pumping messages and keeping the screen alive.
void Pause(uint32_t ms) {
  PumpMessagesFor(ms, [] {
    if (gpRaceLandBG != nullptr) UpdateSMenuAnimations(gpRaceLandBG);
    DrawRaceSelect();
  });
}

// The seat chooser takes race (and the skill level that came with it, if any) now: its race is
// set and the ring moves on. The screen may be under another (a box, the help browser): the ring
// waits until it is current again, while it is open and the game goes on.
void TakeRace(int seat, int race, int skill) {
  player[seat].race = static_cast<int8_t>(race);
  if (skill >= 0) chSkillLevel[seat] = static_cast<int8_t>(skill);
  takingSeat = seat;
  while (screen.IsOpen() && curDialog != DLG_RACESELECT && gameOver == 0 && sessionDone == 0) {
    if (plat::QueuedMessageCount() == 0) plat::SleepMs(5);
    CheckMessages();
  }
  takingSeat = -1;
  IncRace();
}

// The early selection of seat, or -1.
int EarlySelectionOf(int seat) {
  for (int i = 0; i < numSelections; ++i) {
    if (selections[i].player == seat) return i;
  }
  return -1;
}

void RemoveEarlySelection(int index) {
  for (int i = index; i + 1 < numSelections; ++i) selections[i] = selections[i + 1];
  --numSelections;
}

// The background item: the race and landing background first, then the item.
int32_t BackgroundItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_DRAW) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  PushDClip();
  RECT frame{};
  GetSMenuFrameRect(GetSMenuItemParent(item), &frame);
  if (SetSubDClip(&frame)) {
    if (gpRaceLandBG != nullptr) DrawSMenu(gpRaceLandBG);
    DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  }
  PopDClip();
  return 1;
}

}  // namespace

const char* RaceDescription(int race) { return IsRace(race) ? kRaceDescriptions[race] : ""; }

bool RaceAllowed(int race) {
  return IsRace(race) && (!loadNetGame || (loadMultiRaces & (1 << race)) != 0);
}

bool RaceHeld(int race) {
  for (int s = 0; s < Seats(); ++s) {
    if (player[s].race == race) return true;
  }
  return false;
}

// Whether seat's turn in the running ring is over: the ring has ended, or passed the seat, or the
// seat has its race and the ring only waits to move on.
static bool TurnIsOver(int seat) {
  if (ring != Ring::kRunning) return false;
  if (endNow != 0 || seat == takingSeat) return true;
  for (int i = 0; i < numRacesSelected; ++i) {
    if (raceSelectOrder[i] == seat) return seat != curPlayer;
  }
  return false;
}

// Whether the human (or unclaimed) seat whose turn it is may take race now.
static bool ChooserMayTake(int seat, int race) {
  return ring == Ring::kRunning && endNow == 0 && seat == curPlayer &&
         Controller(seat) < CONTROLLER_FIRST_COMPUTER && RaceAllowed(race) && !RaceHeld(race);
}

// The chooser's command that came before its turn, if any, does now what it would have done had
// it come now: a race nobody holds is taken (true); one held by now is dropped, and the seat
// chooses again.
static bool TakeEarlySelection(int seat) {
  const int early = EarlySelectionOf(seat);
  if (early < 0) return false;
  const RaceSelection kept = selections[early];
  RemoveEarlySelection(early);
  if (!ChooserMayTake(seat, kept.race)) return false;
  TakeRace(seat, kept.race, kept.skill);
  return true;
}

// --- the screen's steps -------------------------------------------------------------------------------

void SetRaceDesc() { SetItemText(RSI_DESCRIPTION, RaceDescription(optionRace)); }

void ShowActiveRace() {
  bool listed = false;
  for (int i = 0; i < numRacesSelected; ++i) listed = listed || raceSelectOrder[i] == curPlayer;
  if (!listed && numRacesSelected < NUM_SEATS) raceSelectOrder[numRacesSelected++] = curPlayer;
  const bool choosing = ChooserIsLocalHuman() && endNow == 0;
  for (int id = RSI_FIRST_RACE; id <= RSI_LAST_RACE; ++id) SendItem(id, SMM_DISABLE, choosing ? 0 : 1);
  for (int id = RSI_FIRST_SKILL; id <= RSI_LAST_SKILL; ++id) SendItem(id, SMM_DISABLE, choosing ? 0 : 1);
  SendItem(RSI_OK, SMM_DISABLE, choosing ? 0 : 1);
  if (choosing) {
    chSkillLevel[localHumanPlayer] = 2;
    CheckSkillItem(curPlayer);
  }
  InvalidateRaceSelect();
}

void MarkAvailableRaces() {
  if (curDialog != DLG_RACESELECT) return;
  for (int race = 0; race < NUM_PLAYABLE_RACES; ++race) {
    if (!RaceAllowed(race) || RaceHeld(race)) SendItem(Race2Button(race), SMM_DISABLE, 1);
  }
}

void RaceInit() {
  endNow = 0;
  // Commands that come while the machines meet below belong to this ring: it starts with no early
  // selections (none of an earlier game).
  std::fill(std::begin(selections), std::end(selections), RaceSelection{});
  numSelections = 0;
  ring = Ring::kStarting;
  // The barrier with its clock started and its "Re-synching Machines" box closed afterwards, so
  // that no box is left standing over the screen.
  GeneralWaitSync("RaceInit");
  std::fill(std::begin(raceSelectOrder), std::end(raceSelectOrder), 0);
  numRacesSelected = 0;
  if (netType == 0 && !loadNetGame) {
    startPlayer = localHumanPlayer;
  } else if (loadNetGame || netGameStarted) {
    startPlayer = 0;
  } else {
    startPlayer = MyRandom(Seats(), "RaceInit");
  }
  curPlayer = startPlayer;
  ring = Ring::kRunning;
  ShowActiveRace();
  MarkAvailableRaces();
  optionRace = MyRandom(NUM_PLAYABLE_RACES, "RaceInit");
  // The first suggestion is a race that can be taken: one of the load's, held by nobody. When
  // none is, the draw stands.
  for (int tried = 0; tried < NUM_PLAYABLE_RACES; ++tried) {
    const int race = (optionRace + tried) % NUM_PLAYABLE_RACES;
    if (RaceAllowed(race) && !RaceHeld(race)) {
      optionRace = race;
      break;
    }
  }
  ShowRace(optionRace);
  CheckRaceButton(optionRace);
  if (IsSeatNumber(localHumanPlayer)) chSkillLevel[localHumanPlayer] = 2;
  CheckSkillItem(curPlayer);
  SetCaption();
  SetRaceDesc();
}

void IncRace() {
  const int8_t previous = Controller(curPlayer);
  const int seats = Seats();
  // The next seat someone plays; an empty ring ends at once.
  for (int step = 0; step < seats; ++step) {
    curPlayer = seats > 0 ? (curPlayer + 1) % seats : startPlayer;
    if (curPlayer == startPlayer || Controller(curPlayer) != CONTROLLER_EMPTY) break;
  }
  if (seats == 0 || Controller(curPlayer) == CONTROLLER_EMPTY) curPlayer = startPlayer;
  if (curPlayer == startPlayer) endNow = 1;
  ShowActiveRace();
  MarkAvailableRaces();
  if (ChooserIsLocalHuman() && curPlayer != startPlayer) {
    const int suggested = AutoSelectRace(curPlayer);
    if (IsRace(suggested)) {
      optionRace = suggested;
      CheckRaceButton(optionRace);
    }
  }
  ShowRace(optionRace);
  SetCaption();
  SetRaceDesc();
  RedrawNow();
  if (previous < CONTROLLER_FIRST_COMPUTER && Controller(curPlayer) >= CONTROLLER_FIRST_COMPUTER) {
    Pause(kComputerTurnPauseMs);
  }
}

void RaceTimer() {
  if (endNow) return;
  if (gpRaceLandBG != nullptr) UpdateSMenuAnimations(gpRaceLandBG);
  const int8_t controller = Controller(curPlayer);
  if (controller != CONTROLLER_EMPTY && controller < CONTROLLER_FIRST_COMPUTER) {
    // A human seat (or one still unclaimed) chooses for itself, unless its command came early.
    TakeEarlySelection(curPlayer);
    return;
  }
  // An empty, computer or unassigned seat takes a free race drawn alike on every machine.
  const int race = AutoSelectRace(curPlayer);
  if (IsRace(race) && IsSeatNumber(curPlayer)) {
    optionRace = race;
    player[curPlayer].race = static_cast<int8_t>(race);
  }
  IncRace();
  Pause(kComputerTurnPauseMs);
}

// --- the screen -----------------------------------------------------------------------------------------

int InitRaceSelect() {
  if (!screen.Open(DLG_RACESELECT, kRaceSelectTemplate)) return 0;
  SendItem(RSI_BACKGROUND, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&BackgroundItemProc));
  SendItem(RSI_QUIT, SMM_DISABLE, 0);
  RaceInit();
  return 1;
}

SMenu* RaceSelectMenu() { return Menu(); }

void CloseRaceSelect() {
  ring = Ring::kNone;
  if (screen.IsOpen()) screen.Close(InterfaceScreen::Redraw::kIntroFirst);
}

void DrawRaceSelect() {
  if (screen.IsOpen()) screen.Draw();
}

void InvalidateRaceSelect() {
  if (screen.IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

void DisableRaceSelect(bool flag) { screen.Disable(flag); }

int CheckRaceSelect() {
  RaceTimer();
  // Commands that arrived (the main window's tick takes them too; a run without one relies on
  // this).
  while (NetworkGameStarted() && screen.IsOpen() && endNow == 0 && RetrieveNetCapsule() != 0) {
  }
  if (!screen.IsOpen()) return 0;
  const int item = screen.Poll(DrawRaceSelect);
  if (item >= RSI_FIRST_RACE && item <= RSI_LAST_RACE) {
    const int race = Button2Race(item);
    if (race != optionRace) {
      optionRace = race;
      SetRaceDesc();
      ShowRace(optionRace);
      InvalidateRaceSelect();
    }
  } else if (item >= RSI_FIRST_SKILL && item <= RSI_LAST_SKILL) {
    if (IsSeatNumber(localHumanPlayer)) chSkillLevel[localHumanPlayer] = static_cast<int8_t>(item - RSI_FIRST_SKILL);
  } else if (item == RSI_HELP) {
    // The shown race's page.
    HELP_MENU* page = RaceHelpPage(optionRace);
    RunHelpScreenDialog(page != nullptr ? page : HelpOverview());
  } else if (item == RSI_OK) {
    if (curPlayer == localHumanPlayer && ChooserIsLocalHuman()) {
      SendSelectRace(curPlayer, optionRace);
      RedrawNow();
    }
  } else if (item == RSI_QUIT) {
    gameOver = 1;
    endNow = 1;
  }
  return 0;
}

void SelectRaces() {
  if (gameHooks.selectRaces) {
    gameHooks.selectRaces();
    return;
  }
  // Seats without races cannot play: a game whose race screen does not open ends as a quit.
  if (!InitRaceSelect()) {
    gameOver = 1;
    return;
  }
  DrawRaceSelect();
  while (endNow == 0) {
    if (sessionDone != 0) {
      gameOver = 1;
      break;
    }
    CheckRaceSelect();
    IdleWait();
  }
  CloseRaceSelect();
}

void NoteRaceCommandSkill(int pNum, int skill) {
  commandSkillSeat = skill >= 0 ? pNum : -1;
  commandSkill = skill >= 0 ? skill : -1;
}

void SelectRace(int pNum, int race) {
  const int skill = pNum == commandSkillSeat ? commandSkill : -1;
  NoteRaceCommandSkill(-1, -1);
  if (!IsSeatNumber(pNum) || !IsRace(race)) return;
  // Every machine runs the same ring, but not at the same moment: one may still wait after a
  // computer's turn when a human's race arrives. What a command does depends only on where it
  // falls in the ring, never on when it arrives: a seat whose turn is over keeps its race; the
  // chooser takes a race nobody holds; a seat whose turn is still to come (or a computer's) keeps
  // the command until its turn.
  if (ring == Ring::kNone || TurnIsOver(pNum)) return;
  if (ring == Ring::kRunning && pNum == curPlayer && Controller(pNum) < CONTROLLER_FIRST_COMPUTER) {
    // The ring may have reached the seat while a command of its waits to be taken: the older
    // goes first, as it did where it came at the seat's turn.
    if (TakeEarlySelection(pNum)) return;
    if (ChooserMayTake(pNum, race)) TakeRace(pNum, race, skill);
    return;
  }
  const int early = EarlySelectionOf(pNum);
  if (early >= 0) {
    selections[early] = RaceSelection{pNum, race, skill};
  } else if (numSelections < NUM_SEATS) {
    selections[numSelections++] = RaceSelection{pNum, race, skill};
  }
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  CloseRaceSelect();
  std::fill(std::begin(raceSelectOrder), std::end(raceSelectOrder), 0);
  numRacesSelected = 0;
  optionRace = 0;
  startPlayer = 0;
  curPlayer = 0;
  endNow = 0;
  std::fill(std::begin(selections), std::end(selections), RaceSelection{});
  numSelections = 0;
  ring = Ring::kNone;
  commandSkillSeat = -1;
  commandSkill = -1;
  takingSeat = -1;
});
