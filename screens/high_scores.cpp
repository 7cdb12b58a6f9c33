// The high-score table, the scenario victory screen and the editor's rename screen.
#include "screens/high_scores.h"

#include <cstdio>
#include <cstring>

#include "gamelib/res/resource_library.h"
#include "engine/game/allocation_registry.h"
#include "engine/game/high_scores.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/state_reset.h"
#include "presentation/screen_dispatch.h"
#include "screens/screens_services.h"

namespace {

constexpr uint32_t kHighScoresTemplate = KVLibCode('D', '0', '3', '2');
constexpr uint32_t kScenarioVictoryTemplate = KVLibCode('D', '0', '2', '8');
constexpr uint32_t kRenameTemplate = KVLibCode('D', '0', '3', '1');

// The screens' areas on the 640 by 480 screen.
constexpr RECT kHighScoresArea = {108, 13, 532, 316};
// Each area serves both to open its screen and to invalidate it, so the two cannot drift apart.
constexpr RECT kScenarioVictoryArea = {129, 166, 511, 314};
constexpr RECT kRenameArea = {194, 70, 446, 214};

// One object per screen, shared by its Init, Check, Draw and Close functions; whether it is open
// is the state they go by.
InterfaceScreen highScoresScreen;
InterfaceScreen victoryScreen;
InterfaceScreen renameScreen;

void SetItemText(SMenu* menu, int id, const char* text) {
  SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(text));
}

// The territory the rename screen works on: the active one, when it is a territory of the world.
tagTer* RenamedTerritory() {
  // Number 0 is refused, while the last territory number itself is still valid.
  if (activeTerritory < 1 || activeTerritory > LastTerritoryNumber()) return nullptr;
  return &territory[activeTerritory];
}

}  // namespace

// --- the high-score table ------------------------------------------------------------------------

void UpdateHighScores() {
  // A closed screen has no menu, so a call then changes nothing.
  SMenu* menu = highScoresScreen.menu();
  if (menu == nullptr) return;
  // Blanking comes before the table is fetched, so a missing table or an empty record leaves blank
  // rows instead of the old text. This is what makes the rows vanish after a clear.
  for (int r = 0; r < kHighScoreRows; ++r) {
    for (int first : {kHighScoreFirstName, kHighScoreFirstRace, kHighScoreFirstVictory, kHighScoreFirstScore})
      SetItemText(menu, first + r, " ");
  }
  // The table is this function's to release, which the FreeMem at the end does.
  tagHi* table = GetHighScores();
  if (table == nullptr) return;
  for (int r = 0; r < kHighScoreRows; ++r) {
    const tagHi& rec = table[r];
    // A score of 0 marks an unused record. The loop goes on, so a used record after it would still
    // be shown in its own row.
    if (rec.score == 0) continue;
    SetItemText(menu, kHighScoreFirstName + r, rec.playerName);
    SetItemText(menu, kHighScoreFirstRace + r, HighScoreRaceName(rec));
    SetItemText(menu, kHighScoreFirstVictory + r, rec.victory != 0 ? "Yes" : "No");
    char score[16];
    std::snprintf(score, sizeof score, "%lu", static_cast<unsigned long>(rec.score));
    SetItemText(menu, kHighScoreFirstScore + r, score);
  }
  // Comes after the loop because rec refers into this memory.
  FreeMem(table);
}

// The rows are filled before the first draw, so the screen does not come up without its scores.
int InitHighScores() {
  if (!highScoresScreen.Open(DLG_HIGH_SCORES, kHighScoresTemplate, &kHighScoresArea)) return 0;
  UpdateHighScores();
  return 1;
}

void CloseHighScores() { highScoresScreen.Close(InterfaceScreen::Redraw::kIntroFirst); }

// Closing returns the item number, which is the code RunHighScoresDialog passes on as the one for
// a closed screen. A clear empties the stored table, reads it back into the items and marks the
// area for redrawing, then returns 0 so that the screen stays up.
int CheckHighScores() {
  if (!highScoresScreen.IsOpen()) return 0;
  const int item = highScoresScreen.Poll();
  if (item == kHighScoreClose) {
    CloseHighScores();
    return item;
  }
  if (item == kHighScoreClear) {
    ClearHighScores();
    UpdateHighScores();
    InvalidateHighScores();
  }
  return 0;
}

void DrawHighScores() {
  if (highScoresScreen.IsOpen()) highScoresScreen.Draw();
}

void InvalidateHighScores() {
  if (highScoresScreen.IsOpen()) InvalidateInterfaceRect(&kHighScoresArea);
}

void DisableHighScores(bool flag) { highScoresScreen.Disable(flag); }

void RunHighScoresDialog() {
  RunInterfaceScreen(InitHighScores, DrawHighScores, CheckHighScores, CloseHighScores, kHighScoreClose);
}

// --- the scenario victory screen -----------------------------------------------------------------

int InitScenarioVictory() {
  // There are no items to fill, so the result of Open is passed straight on.
  return victoryScreen.Open(DLG_SCENARIO_VICTORY, kScenarioVictoryTemplate, &kScenarioVictoryArea);
}

void CloseScenarioVictory() { victoryScreen.Close(); }

int CheckScenarioVictory() {
  if (!victoryScreen.IsOpen()) return 0;
  const int item = victoryScreen.Poll();
  // Other items, and a poll that brought none, keep the screen open.
  if (item != kScenarioVictoryOk && item != kScenarioVictoryClose) return 0;
  CloseScenarioVictory();
  return item;
}

void DrawScenarioVictory() {
  if (victoryScreen.IsOpen()) victoryScreen.Draw();
}

void InvalidateScenarioVictory() {
  if (victoryScreen.IsOpen()) InvalidateInterfaceRect(&kScenarioVictoryArea);
}

void DisableScenarioVictory(bool flag) { victoryScreen.Disable(flag); }

int RunScenarioVictoryDialog() {
  return RunInterfaceScreen(InitScenarioVictory, DrawScenarioVictory, CheckScenarioVictory, CloseScenarioVictory,
                            kScenarioVictoryClose);
}

// --- the rename screen ---------------------------------------------------------------------------

int InitRenameTerritory() {
  const tagTer* t = RenamedTerritory();
  // Both conditions are tested before Open, so a refusal leaves no screen behind to close.
  if (worldGen == 0 || t == nullptr) return 0;
  if (!renameScreen.Open(DLG_RENAME_TERRITORY, kRenameTemplate, &kRenameArea)) return 0;
  // The buffer is one byte longer than the stored name and zeroed, so a name that fills all its
  // bytes still ends in a terminator.
  char name[TERRITORY_NAME_SIZE + 1] = {};
  std::memcpy(name, t->name, TERRITORY_NAME_SIZE);
  SetItemText(renameScreen.menu(), kRenameTextBox, name);
  // The field takes the keys, its whole text selected, so that typing replaces the old name.
  if (SMenuItem* box = FindSMenuItemID(renameScreen.menu(), kRenameTextBox)) {
    ActivateSMenuItem(box);
    SendItemMessage(box, SMM_SUB_SELECT_RANGE, 4, 0);
  }
  return 1;
}

void CloseRenameTerritory() { renameScreen.Close(); }

// On OK the text is read before the screen closes, because the box belongs to the menu. Cancel
// skips the storing and just closes.
int CheckRenameTerritory() {
  if (!renameScreen.IsOpen()) return 0;
  const int item = renameScreen.Poll();
  if (item != kRenameOk && item != kRenameCancel) return 0;
  if (item == kRenameOk) {
    // What was typed, cut to 99 characters, of which the name keeps the first 24.
    char typed[kRenameMaxTyped + 1] = {};
    // Without a box or text, typed stays empty, and OK then stores an empty name.
    const SMenuItem* box = FindSMenuItemID(renameScreen.menu(), kRenameTextBox);
    if (box != nullptr && box->itemText != nullptr) std::snprintf(typed, sizeof typed, "%s", box->itemText);
    // The active territory is looked up again, not kept from the opening; if there is none by now,
    // the typed text is dropped.
    if (tagTer* t = RenamedTerritory()) {
      static_assert(kRenameStoredChars < TERRITORY_NAME_SIZE);
      // Clearing the whole field removes the tail of a longer old name and supplies the
      // terminator, which strncpy leaves out when the text has 24 characters or more. Of 30 typed
      // characters the first 24 are kept and byte 24 stays 0.
      std::memset(t->name, 0, sizeof t->name);
      std::strncpy(t->name, typed, kRenameStoredChars);
    }
  }
  CloseRenameTerritory();
  return item;
}

void DrawRenameTerritory() {
  if (renameScreen.IsOpen()) renameScreen.Draw();
}

void InvalidateRenameTerritory() {
  if (renameScreen.IsOpen()) InvalidateInterfaceRect(&kRenameArea);
}

void DisableRenameTerritory(bool flag) { renameScreen.Disable(flag); }

// Gives kRenameCancel when nothing opened, so a caller sees the same result as for a player who
// changed nothing.
int RunRenameTerritoryDialog() {
  return RunInterfaceScreen(InitRenameTerritory, DrawRenameTerritory, CheckRenameTerritory, CloseRenameTerritory,
                            kRenameCancel);
}

SMenu* HighScoresMenu() { return highScoresScreen.menu(); }
SMenu* ScenarioVictoryMenu() { return victoryScreen.menu(); }
SMenu* RenameTerritoryMenu() { return renameScreen.menu(); }

// Runs one step ahead of kResetDevices, so the screens close while the devices they draw on are
// still there.
KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  renameScreen.Close();
  victoryScreen.Close();
  highScoresScreen.Close(InterfaceScreen::Redraw::kIntroFirst);
});
