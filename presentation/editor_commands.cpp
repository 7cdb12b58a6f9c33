/*
 * Turns a typed code into a number, runs the matching action on the local seat, and carries out
 * the world editor's three commands. The text goes from GetCommandDialog to MatchCheatCode, whose
 * number comes back as the dialog's result to TestCheatCodes and passes on to RunCheatCode. A code
 * with an argument leaves it in headCode or whichSegue during matching, and CheatSay or CheatSegue
 * picks it up there later. The actions write straight into the shared player, territory and
 * technology state and then ask for redraws.
 */
#include "presentation/editor_commands.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "ai/feelings.h"
#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/research.h"
#include "engine/game/debug_aids.h"
#include "engine/game/dialog_helpers.h"
#include "engine/game/message_pump.h"
#include "engine/game/session_loop.h"
#include "engine/game/startup.h"
#include "engine/military/missions.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/visibility.h"
#include "platform/state_reset.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"

int32_t worldView = 0;
char headCode[kHeadCodeLetters + 1] = {};
int32_t whichSegue = 0;

// Clears the view mode and both stored arguments, so a film, picture or revealed map chosen
// earlier does not outlast a state reset.
KESTRANE_STATE_RESET(kResetState, [] {
  worldView = 0;
  std::memset(headCode, 0, sizeof headCode);
  whichSegue = 0;
});

namespace {

// The dialog keeps this many characters of a typed code.
constexpr int kTypedCharacters = 63;

constexpr int kResourceBonus = 100;
constexpr int kCreditBonus = 5000;
constexpr int kFirstStock = 1;   // food
constexpr int kLastStock = 10;   // art objects

// The unit list's answers in the editor: unit types, then the two mine types.
constexpr int kFirstUnitType = 1;
// Types 37 and 38, between this bound and the next, are the mines.
constexpr int kLastUnitType = 36;
constexpr int kLastMineType = 38;

// Message-box style and picture of the editor's refusals, and the sock-puppet note's.
constexpr int kErrorStyle = 4;
constexpr int kErrorArt = 9;
constexpr int kNoteStyle = 2;

// Pairs an upper-case text with its answer. The texts take no argument; codes with one are matched
// by their first word instead.
struct FixedCode {
  const char* text;
  int code;
};
// Compared in this order against the whole upper-case text.
constexpr FixedCode kFixedCodes[] = {
    {"TAKE IT UP", CHEAT_RESOURCES},     {"K73", CHEAT_ALL_RESEARCH},
    {"FLONKERS", CHEAT_RESEARCH},        {"DOOR5DOOR", CHEAT_POPULATION},
    {"KIP", CHEAT_SHOW_SATELLITE},       {"MUDPIE", CHEAT_SHOW_SCOUTED},
    {"VELOCITY", CHEAT_AI_FRIENDS},      {"DRBOOT", CHEAT_SOCK_PUPPET},
    {"PLUMBERY", CHEAT_NEXT_SEAT},       {"ZAP", CHEAT_END_ALL_TURNS},
};

// The index and the pointer must name the same seat, because the actions use both: one may read
// human while the next passes localHumanPlayer. The range is tested first, so player is not
// indexed with a bad number.
bool LocalSeatValid() {
  return localHumanPlayer >= 0 && localHumanPlayer < NUM_SEATS && human == &player[localHumanPlayer];
}

bool StartsWith(const char* text, const char* word) {
  return std::strncmp(text, word, std::strlen(word)) == 0;
}

// The film code of "WUB <film>": the second word, when it is 1 to 8 letters or digits.
int MatchFilmCode(const char* text) {
  // The 63 in the format leaves room for the terminator in these 64-byte buffers.
  char word[kTypedCharacters + 1] = {};
  char film[kTypedCharacters + 1] = {};
  // The count is 2 only when both words are there, so "WUB" alone gives 1 and is refused. Text
  // after the second word is ignored.
  if (std::sscanf(text, "%63s %63s", word, film) != 2) return CHEAT_NONE;
  const size_t length = std::strlen(film);
  if (length == 0 || length > static_cast<size_t>(kHeadCodeLetters)) return CHEAT_NONE;
  for (size_t i = 0; i < length; ++i) {
    if (std::isalnum(static_cast<unsigned char>(film[i])) == 0) return CHEAT_NONE;
  }
  // Written only after the checks have passed, so a refused code leaves the earlier film in place.
  // Clearing first ends a shorter code properly: "AB" after "ABCDEFGH" leaves "AB", not "ABCDEFGH"
  // with two letters replaced.
  std::memset(headCode, 0, sizeof headCode);
  std::memcpy(headCode, film, length);
  return CHEAT_SAY;
}

// The picture number of "GLIDE <number>". Without a number the picture asked for last (0 at
// first) is shown again; a number with no picture does nothing.
int MatchSegueCode(const char* text) {
  char word[kTypedCharacters + 1] = {};
  int which = -1;
  // "GLIDE" and "GLIDE X" both convert just the first word and repeat the stored picture. "GLIDE
  // 3" converts two and goes on with 3, while "GLIDE 9" is turned away below with whichSegue
  // unchanged.
  if (std::sscanf(text, "%63s %d", word, &which) != 2) return CHEAT_SEGUE;
  if (which < 0 || which > kLastSegue) return CHEAT_NONE;
  whichSegue = which;
  return CHEAT_SEGUE;
}

// Territories are numbered from 1, so 0 or a number past the last gives null, which callers must
// test for.
tagTer* ActiveTerritoryRecord() {
  if (activeTerritory < 1 || activeTerritory > LastTerritoryNumber()) return nullptr;
  return &territory[activeTerritory];
}

}  // namespace

// --- the command dialog -------------------------------------------------------------------------

int MatchCheatCode(const char* typed) {
  if (typed == nullptr) return CHEAT_NONE;
  char text[kTypedCharacters + 1] = {};
  for (int i = 0; i < kTypedCharacters && typed[i] != '\0'; ++i) {
    // The cast matters because toupper is undefined for negative char values. As the copy is what
    // gets parsed, a film code typed in small letters is stored in capitals.
    text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(typed[i])));
  }
  for (const FixedCode& c : kFixedCodes) {
    if (std::strcmp(text, c.text) == 0) return c.code;
  }
  if (StartsWith(text, "WUB")) return MatchFilmCode(text);
  if (StartsWith(text, "GLIDE")) return MatchSegueCode(text);
  return CHEAT_NONE;
}

plat::INT_PTR GetCommandDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam,
                               plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_INITDIALOG: {
      const plat::HWND edit = plat::GetDlgItem(dialog, kCommandEdit);
      plat::SetFocus(edit);
      // Selects the whole text, so typing replaces it.
      plat::SendMessageA(edit, plat::EM_SETSEL, 0, -1);
      ShowCenteredDialog(dialog);
      return 0;  // the focus is set
    }
    case plat::WM_COMMAND:
      if (plat::LOWORD(wParam) == plat::IDOK) {
        char typed[kTypedCharacters + 1] = {};
        plat::GetDlgItemTextA(dialog, kCommandEdit, typed, sizeof typed);
        // The second argument becomes the return value of DialogBoxParamA in TestCheatCodes.
        plat::EndDialog(dialog, MatchCheatCode(typed));
        return 1;
      }
      if (plat::LOWORD(wParam) == plat::IDCANCEL) {
        plat::EndDialog(dialog, CHEAT_NONE);
        return 1;
      }
      return 0;
    default:
      return PaperDialogPaint(dialog, message, wParam, lParam);
  }
}

void TestCheatCodes() {
  if (netType != 0 || !LocalSeatValid()) return;
  const plat::INT_PTR answer = plat::DialogBoxParamA(
      thisInstance, plat::MAKEINTRESOURCEA(kCommandDialog), hMainWnd, GetCommandDialog, 0);
  // DialogBoxParamA returns 0 or -1 when it cannot open the dialog. Neither is an action's number,
  // so failure ends like Cancel, with nothing run and no mark.
  RunCheatCode(static_cast<int>(answer));
}

int RunCheatCode(int code) {
  if (!LocalSeatValid()) return 0;
  switch (code) {
    case CHEAT_RESOURCES: CheatResources(); break;
    case CHEAT_ALL_RESEARCH: CheatAllResearch(); break;
    case CHEAT_RESEARCH: CheatResearch(); break;
    case CHEAT_POPULATION: CheatPopulation(); break;
    case CHEAT_SHOW_SATELLITE: CheatShowWorld(1); break;
    case CHEAT_SHOW_SCOUTED: CheatShowWorld(2); break;
    case CHEAT_AI_FRIENDS: AIFriends(); break;
    case CHEAT_SOCK_PUPPET:
      UserMessage("DRBOOT", "This cheat will toggle the sock puppet replacing the talking heads.",
                  kNoteStyle, nullptr, 0);
      break;
    case CHEAT_NEXT_SEAT: ToggleHumanPlayer(-1); break;
    case CHEAT_END_ALL_TURNS: EndAllTurns(); break;
    case CHEAT_SAY: CheatSay(); break;
    case CHEAT_SEGUE: CheatSegue(); break;
    // Returns before the mark below, so a cancelled or unknown code does not count as cheating.
    default: return 0;
  }
  // The seat that is local once the action ran.
  if (LocalSeatValid()) human->fHasCheated = 1;
  return 1;
}

// --- the actions --------------------------------------------------------------------------------

void CheatResources() {
  if (!LocalSeatValid()) return;
  const int home = human->homeTerritory;
  // Without a valid home territory nothing is given, not even the credits, which belong to the
  // seat and not to the territory.
  if (home < 1 || home > LastTerritoryNumber()) return;
  tagTer& t = territory[home];
  for (int m = kFirstStock; m <= kLastStock; ++m) {
    PACKED_SET(t.materials, m, PACKED_GET(t.materials, m) + kResourceBonus);
  }
  PACKED_SET(human->materials, CREDITS, PACKED_GET(human->materials, CREDITS) + kCreditBonus);
  UpdateGlobalStats(human);
  RedrawProduction();
}

void CheatAllResearch() {
  if (!LocalSeatValid()) return;
  // Stops one short, leaving out the last technology; the list in CheatTechDialog does offer it.
  for (int tech = 0; tech < TECHNOLOGY_COUNT - 1; ++tech) {
    DiscoverTech(localHumanPlayer, &technology[tech]);
  }
}

plat::INT_PTR CheatTechDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam,
                              plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_INITDIALOG:
      for (int tech = 0; tech < TECHNOLOGY_COUNT; ++tech) {
        const char* name = technology[tech].name != nullptr ? technology[tech].name : "";
        const plat::LRESULT row = plat::SendDlgItemMessageA(
            dialog, kCheatTechList, plat::LB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(name));
        // A negative row means the list box could not add the string. The technology's index is
        // stored with the row because a sorting list box can place it elsewhere, so row and index
        // need not agree.
        if (row >= 0) {
          plat::SendDlgItemMessageA(dialog, kCheatTechList, plat::LB_SETITEMDATA,
                                    static_cast<plat::WPARAM>(row), tech);
        }
      }
      ShowCenteredDialog(dialog);
      return 1;
    case plat::WM_COMMAND:
      switch (plat::LOWORD(wParam)) {
        case kCheatTechDiscover: {
          const plat::LRESULT row =
              plat::SendDlgItemMessageA(dialog, kCheatTechList, plat::LB_GETCURSEL, 0, 0);
          // The row is negative while nothing is selected; the click is then taken without effect.
          if (row < 0 || !LocalSeatValid()) return 1;
          const plat::LRESULT tech = plat::SendDlgItemMessageA(
              dialog, kCheatTechList, plat::LB_GETITEMDATA, static_cast<plat::WPARAM>(row), 0);
          if (tech < 0 || tech >= TECHNOLOGY_COUNT) return 1;
          DiscoverTech(localHumanPlayer, &technology[tech]);
          // Chosen after DiscoverTech, so that the choice takes the new knowledge into account.
          human->curTechProject = static_cast<int8_t>(NextAvailTech(human, 0));
          RedrawResearch();
          return 1;
        }
        // This value, 2, is also Windows' IDCANCEL, so Escape closes the dialog by the same path.
        case kCheatTechDone:
          plat::EndDialog(dialog, kCheatTechDone);
          return 1;
        default:
          return 0;
      }
    default:
      return PaperDialogPaint(dialog, message, wParam, lParam);
  }
}

void CheatResearch() {
  plat::DialogBoxParamA(thisInstance, plat::MAKEINTRESOURCEA(kCheatTechDialog), hMainWnd,
                        CheatTechDialog, 0);
}

void CheatPopulation() {
  if (!LocalSeatValid()) return;
  for (int n = 1; n <= LastTerritoryNumber(); ++n) {
    tagTer& t = territory[n];
    if (t.owner != localHumanPlayer) continue;
    t.population = static_cast<int16_t>(MaxPop(&t));
    // Follows the population change, so the labour check works with the new number of people.
    VerifyLaborUnits(&t);
  }
  RedrawMorale();
  RedrawWorldMap();
}

void CheatShowWorld(int mode) {
  // Must be set before CalcWhoSeesWhat, as the visibility rules read it; the redraws then show the
  // result.
  worldView = mode;
  CalcWhoSeesWhat();
  RedrawWorldMap();
  RedrawSatellite();
}

void CheatSay() {
  RedrawBackWnd();
  RunHeadScreenDialog(headCode, nullptr);
}

void CheatSegue() { RunSegueScreenDialog(whichSegue); }

void ToggleHumanPlayer(int seat) {
  if (seat != -1 && (seat < 0 || seat >= numPlayers || seat >= NUM_SEATS)) return;
  // Runs over the whole player array, not just the first numPlayers, and leaves empty seats empty.
  for (PLAYER& p : player) {
    if (p.controller != CONTROLLER_EMPTY) p.controller = CONTROLLER_LOCAL_HUMAN;
  }
  const int seats = numPlayers < NUM_SEATS ? numPlayers : NUM_SEATS;
  if (seat == -1) {
    // Without seats (the editor removed them all) there is nowhere to go: seat 0 stays.
    if (seats <= 0) {
      localHumanPlayer = 0;
    } else {
      // An out-of-range seat counts as -1, so the step below lands on seat 0. With 7 seats, seat 6
      // goes to (6 + 1) % 7 = 0.
      const int from = localHumanPlayer >= 0 && localHumanPlayer < seats ? localHumanPlayer : -1;
      localHumanPlayer = (from + 1) % seats;
    }
  } else {
    localHumanPlayer = seat;
  }
  // Has to follow each change of localHumanPlayer, or LocalSeatValid fails and the other actions
  // refuse to run.
  human = &player[localHumanPlayer];
  UpdateGlobalStats(human);
  RedrawProduction();
  RedrawMorale();
  RedrawWorldMap();
}

void EndAllTurns() {
  const int seats = numPlayers < NUM_SEATS ? numPlayers : NUM_SEATS;
  for (int s = 0; s < seats; ++s) player[s].turnFinished = 1;
}

void NotImplemented() { DebugMessage("Not Implemented Yet"); }

// --- editor commands ----------------------------------------------------------------------------

void EditorPlaceUnit() {
  if (worldGen == 0 || !LocalSeatValid()) return;
  const int type = RunUnitListDialog(nullptr);
  // Looked up after the list has closed, so the unit goes to the territory that is active at that
  // moment.
  tagTer* t = ActiveTerritoryRecord();
  if (t == nullptr) return;
  if (type >= kFirstUnitType && type <= kLastUnitType) {
    SyncCreateUnit(t, localHumanPlayer, type);
  } else if (type > kLastUnitType && type <= kLastMineType) {
    // Both mine types make the same call; which of the two was picked is not passed on.
    LayMines(localHumanPlayer, t);
  } else {
    return;
  }
  RedrawWorldMap();
}

void EditorAddRace() {
  if (worldGen == 0) return;
  tagTer* t = ActiveTerritoryRecord();
  const char* why = nullptr;
  // With no active territory AddRace is not called, and the unsuitable-site message is shown
  // instead. An answer without a case here leaves why null, so no box appears.
  switch (t != nullptr ? AddRace(t) : kRaceTerritoryUnbuildable) {
    case kRaceTerritoryOccupied: why = "You cannot create a landing site on another race's territory."; break;
    case kRaceTerritoryUnbuildable: why = "That territory is not suitable as a landing site."; break;
    case kRaceMaxPlayers: why = "There are already 7 races in this scenario."; break;
    default: break;
  }
  if (why != nullptr) UserMessage("Add Race Error", why, kErrorStyle, nullptr, kErrorArt);
}

void EditorRotateRace() {
  if (worldGen == 0) return;
  // Just this one answer brings up a box; other results pass silently.
  if (RotateRace(localHumanPlayer) == kRaceAllRacesUsed) {
    UserMessage("Rotate Race Error", "Can't change player's race because all are in use.",
                kErrorStyle, nullptr, kErrorArt);
  }
}
