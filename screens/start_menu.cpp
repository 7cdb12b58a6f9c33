// The start background, the start menu and the start sub-menu.
#include "screens/start_menu.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/game/profile.h"
#include "engine/state/globals.h"
#include "gamelib/text/fonts.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/state_reset.h"
#include "presentation/screen_dispatch.h"
#include "screens/screens_services.h"

// Opens, draws, polls and closes three menu screens, each kept in one InterfaceScreen that its
// routines share. The two Run routines hand an Init, Draw, Check and Close function to
// RunInterfaceScreen; those Checks give 0 until an accepted item is picked, then close the screen
// and return the item's number. The start menu also carries the player's name, out of playerName
// at opening and back into it when an item is accepted. The sub-menu uses one template for its
// modes, moving into view only the variants the mode offers. Their labels are found in this table
// by position, so its order must be kept.
const char* const SZ_GAMESTART[kGameStartTextCount] = {
    "New Single Player Game",
    "New Multi-player Game",
    "New Altar Strife Campaign",
    "New Custom Campaign",
    "Single Player Quickstart",
    "Tutorial",
    "High Scores",
    "Editor",
    "Load Single Player Game",
    "Load Multi-player Game",
    "Halvoren Matching Network",
    "Quit",
    "Player Name",
    // the sub-menu's variants, items 2 to 16
    "Map Editor",
    "Scenario Editor",
    "Campaign Editor",
    "Altar Strife Campaign",
    "Custom Scenario",
    "Custom Campaign",
    "Random Scenario",
    "Custom Map",
    "Random Map",
    "Load Campaign Game",
    "Load Other Single Player Game",
    "Create New Scenario",
    "Load Existing Scenario",
    "Create New Map",
    "Load Existing Map",
    "Load Game",
    "Territory '%s'",
};

namespace {

// Packs four characters into a number with the first in the lowest byte, so "D007" becomes
// 0x37303044. The array size of 5 counts the terminator, and a literal of another length does not
// compile. Going through uint8_t keeps a negative char from spreading its sign into the higher
// bytes.
constexpr uint32_t TemplateId(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

constexpr uint32_t kGameStartTemplate = TemplateId("D007");
constexpr uint32_t kGameStartSubTemplate = TemplateId("D008");
constexpr uint32_t kGameStartBGTemplate = TemplateId("D009");

// The labels the start menu writes itself.
constexpr const char* kSingleDemoLabel = "Single Player Game";
constexpr const char* kMultiDemoLabel = "Multi-player Game";
constexpr const char* kWebSiteLabel = "Visit Halvoren Web Site";

// The sub-menu labels' colours: the menu's text colour (entry 48 of its palette, which
// DrawSMenuString selects) over background 255, which leaves the button showing between letters.
constexpr uint32_t kSubLabelBack = 255;

// The buttons of each mode, relative to the sub-menu.
constexpr GameStartSubPlace kNewPlaces[] = {
    {5, {6, 5, 138, 34}}, {6, {152, 3, 284, 32}}, {7, {295, 5, 427, 34}}, {8, {152, 36, 284, 65}}};
// Loading and the scenario choice use the same two places, one above the other in the middle
// column, for different items. With the sub-menu's corner at 102, 345, the upper button starts at
// 254, 348 on the screen.
constexpr GameStartSubPlace kLoadPlaces[] = {{11, {152, 3, 284, 32}}, {12, {152, 36, 284, 65}}};
constexpr GameStartSubPlace kScenarioPlaces[] = {{13, {152, 3, 284, 32}}, {14, {152, 36, 284, 65}}};

// Each screen's menu and the number below it.
InterfaceScreen& BGScreen() {
  // Built on the first call and the same object on each later one, so the routines for this screen
  // all see one open or closed state.
  static InterfaceScreen screen;
  return screen;
}
InterfaceScreen& MainScreen() {
  static InterfaceScreen screen;
  return screen;
}
InterfaceScreen& SubScreen() {
  static InterfaceScreen screen;
  return screen;
}

void SetItemText(SMenu* menu, int32_t id, const char* text) {
  SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(text));
}

void PlaceItem(SMenu* menu, int32_t id, const RECT& r) {
  SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SET_RECT, 0, reinterpret_cast<intptr_t>(&r));
}

}  // namespace

// Item 2 maps to entry 13 and item 16 to entry 27. The range test keeps other ids, such as the
// leaving item 17, from reading a neighbouring text.
const char* GameStartSubLabel(int32_t id) {
  if (id < kGameStartSubFirst || id > kGameStartSubLast) return " ";
  return SZ_GAMESTART[13 + id - kGameStartSubFirst];
}

// An unlisted mode gives a count of 0 and a null list, and DLG_GAMESTART_MAP is among those, so a
// caller cannot tell it from an unknown number by the count alone. The places pointer may be null
// when only the count is wanted.
int GameStartSubPlaces(int mode, const GameStartSubPlace** places) {
  const GameStartSubPlace* chosen = nullptr;
  int count = 0;
  switch (mode) {
    case DLG_GAMESTART_NEW:
      chosen = kNewPlaces;
      count = static_cast<int>(std::size(kNewPlaces));
      break;
    case DLG_GAMESTART_LOAD:
      chosen = kLoadPlaces;
      count = static_cast<int>(std::size(kLoadPlaces));
      break;
    case DLG_GAMESTART_SCENARIOTYPE:
      chosen = kScenarioPlaces;
      count = static_cast<int>(std::size(kScenarioPlaces));
      break;
    default: break;
  }
  if (places != nullptr) *places = chosen;
  return count;
}

SMenu* GameStartBGMenu() { return BGScreen().menu(); }
SMenu* GameStartMenu() { return MainScreen().menu(); }
SMenu* GameStartSubMenu() { return SubScreen().menu(); }

// --- the start background ------------------------------------------------------------------------

int InitGameStartBG() { return BGScreen().Open(DLG_GAMESTART_BG, kGameStartBGTemplate, &kGameStartBGRect); }

void DrawGameStartBG() {
  if (BGScreen().IsOpen()) BGScreen().Draw();
}

void InvalidateGameStartBG() {
  if (BGScreen().IsOpen()) InvalidateInterfaceRect(&kGameStartBGRect);
}

void DisableGameStartBG(bool flag) { BGScreen().Disable(flag); }

int CheckGameStartBG() { return 0; }

void CloseGameStartBG() { BGScreen().Close(InterfaceScreen::Redraw::kIntroFirst); }

// --- the start menu --------------------------------------------------------------------------------

int InitGameStart() {
  InterfaceScreen& screen = MainScreen();
  if (!screen.Open(DLG_GAMESTART, kGameStartTemplate, &kGameStartRect)) return 0;
  SMenu* menu = screen.menu();
  // The name with its whole text selected and the focus, so that typing replaces it.
  // The name as the profile left it, read no further than its array.
  char shown[sizeof playerName + 1] = {};
  // The buffer is zeroed and one byte longer than playerName, so the copy ends in a terminator
  // even when the name fills its whole array.
  std::memcpy(shown, playerName, strnlen(playerName, sizeof playerName));
  SetItemText(menu, GSI_NAME, shown);
  if (SMenuItem* name = FindSMenuItemID(menu, GSI_NAME)) {
    ActivateSMenuItem(name);
    SendItemMessage(name, SMM_SUB_SELECT_RANGE, 4, 0);
  }
  SetItemText(menu, GSI_SINGLE_DEMO, kSingleDemoLabel);
  SetItemText(menu, GSI_MULTI_DEMO, kMultiDemoLabel);
  SetItemText(menu, GSI_WEB_SITE, kWebSiteLabel);
  return 1;
}

void DrawGameStart() {
  if (MainScreen().IsOpen()) MainScreen().Draw();
}

void InvalidateGameStart() {
  if (MainScreen().IsOpen()) InvalidateInterfaceRect(&kGameStartRect);
}

void DisableGameStart(bool flag) { MainScreen().Disable(flag); }

void CloseGameStart() { MainScreen().Close(InterfaceScreen::Redraw::kIntroFirst); }

int CheckGameStart() {
  InterfaceScreen& screen = MainScreen();
  const int item = screen.Poll(DrawGameStart);
  // The name item is 3, just below this range, so using it does not end the menu. If the screen is
  // no longer open after the poll, playerName is left as it was.
  if (item < GSI_SINGLE_DEMO || item > GSI_QUIT || !screen.IsOpen()) return 0;
  // The name as typed, cut to what playerName holds with its terminator.
  const SMenuItem* name = FindSMenuItemID(screen.menu(), GSI_NAME);
  const char* typed = name != nullptr && name->itemText != nullptr ? name->itemText : "";
  // The name goes through "%s" so that a percent sign typed in it is kept as text.
  std::snprintf(playerName, sizeof playerName, "%s", typed);
  // Closing comes after the copy because typed points at text belonging to an item of this menu.
  CloseGameStart();
  return item;
}

int RunGameStartDialog() {
  return RunInterfaceScreen(InitGameStart, DrawGameStart, CheckGameStart, CloseGameStart, GSI_QUIT);
}

// --- the start sub-menu ----------------------------------------------------------------------------

int32_t GameStartSubItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_DRAW) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  // The button is drawn first, since the label goes on top of it.
  DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  SMenu* menu = GetSMenuItemParent(item);
  if (menu == nullptr || !SetupSMenuItemFont(item, nullptr)) return 1;
  RECT r{};
  GetSMenuItemGlobalRect(item, &r);
  const std::string label = GameStartSubLabel(item->id);
  // A label wider than its button goes on two lines, broken at the space that keeps the longer
  // line shortest.
  std::vector<std::string> lines = {label};
  // Four pixels of the width are kept free: a button from 6 to 138 is 132 wide and leaves 128 for
  // the label.
  const int32_t room = r.right - r.left - 4;
  if (GetSMenuStringWidth(label.c_str()) > room) {
    int32_t best = INT32_MAX;
    // Tries each space in turn and drops the one it breaks at. If all letters were equally wide,
    // "Altar Strife Campaign" would break after "Strife", as 12 letters against 8 beat 5 against
    // 15. A label without a space stays on one line, however wide.
    for (size_t at = label.find(' '); at != std::string::npos; at = label.find(' ', at + 1)) {
      const std::string first = label.substr(0, at), second = label.substr(at + 1);
      const int32_t wider = std::max(GetSMenuStringWidth(first.c_str()), GetSMenuStringWidth(second.c_str()));
      if (wider < best) {
        best = wider;
        lines = {first, second};
      }
    }
  }
  FSetBackColor(kSubLabelBack);
  const int32_t lineHeight = _FFontAscent + _FFontDescent;
  // Centres the block of lines as a whole: two lines of 12 in a button 29 high leave 5, so the
  // block starts 2 below the top edge.
  const int32_t top = r.top + (r.bottom - r.top - lineHeight * static_cast<int32_t>(lines.size())) / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t width = GetSMenuStringWidth(lines[i].c_str());
    // A line wider than the button starts at its left edge instead of before it. The pen stands on
    // the baseline, hence the added ascent.
    FSetPen(r.left + std::max<int32_t>(0, (r.right - r.left - width) / 2),
            top + lineHeight * static_cast<int32_t>(i) + _FFontAscent);
    DrawSMenuString(menu, lines[i].c_str(), 0);
  }
  return 1;
}

int InitGameStartSub(int whichDialog) {
  const GameStartSubPlace* places = nullptr;
  const int count = GameStartSubPlaces(whichDialog, &places);
  // Only the four modes have a row in the screen table; any other number would open a screen
  // that nothing draws.
  if (whichDialog != DLG_GAMESTART_MAP && count == 0) return 0;
  InterfaceScreen& screen = SubScreen();
  if (!screen.Open(static_cast<DIALOG_TYPE>(whichDialog), kGameStartSubTemplate, &kGameStartSubRect)) return 0;
  SMenu* menu = screen.menu();
  // Every variant is first moved out of view, so those the mode does not list stay hidden. Item 17
  // is outside the loop and keeps the template's place.
  for (int32_t id = kGameStartSubFirst; id <= kGameStartSubLast; ++id) {
    SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&GameStartSubItemProc));
    PlaceItem(menu, id, kGameStartSubHidden);
  }
  // In the map mode places is null, but the count of 0 means it is not read.
  for (int i = 0; i < count; ++i) PlaceItem(menu, places[i].id, places[i].rect);
  InvalidateGameStartSub();
  return 1;
}

void DrawGameStartSub() {
  if (SubScreen().IsOpen()) SubScreen().Draw();
}

void InvalidateGameStartSub() {
  if (SubScreen().IsOpen()) InvalidateInterfaceRect(&kGameStartSubRect);
}

void DisableGameStartSub(bool flag) { SubScreen().Disable(flag); }

void CloseGameStartSub() { SubScreen().Close(InterfaceScreen::Redraw::kIntroFirst); }

int CheckGameStartSub() {
  InterfaceScreen& screen = SubScreen();
  const int item = screen.Poll(DrawGameStartSub);
  if (item < kGameStartSubFirst || item > kGameStartSubLeave || !screen.IsOpen()) return 0;
  CloseGameStartSub();
  return item;
}

namespace {
// Carries the mode to InitSubForRun, which is passed on as a function without arguments.
int subMode = 0;
int InitSubForRun() { return InitGameStartSub(subMode); }
}  // namespace

int RunGameStartSubDialog(int whichDialog) {
  // Must be set before the run starts, because the screen is opened from inside it.
  subMode = whichDialog;
  return RunInterfaceScreen(InitSubForRun, DrawGameStartSub, CheckGameStartSub, CloseGameStartSub,
                            kGameStartSubLeave);
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  SubScreen().Close();
  MainScreen().Close();
  BGScreen().Close();
  subMode = 0;
});
