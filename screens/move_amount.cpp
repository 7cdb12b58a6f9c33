// The move-amount dialog.
#include "screens/move_amount.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gamelib/res/resource_library.h"
#include "engine/economy/materials.h"
#include "engine/state/globals.h"
#include "gamelib/text/text_boxes.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/text_box_control.h"
#include "platform/state_reset.h"
#include "presentation/screen_dispatch.h"
#include "screens/screens_services.h"

// Runs a modal dialog that asks for a quantity and shows its cost as the player types.
// RunMoveStuffDialog parks its arguments in file-level variables and hands the init, draw, check
// and close routines to RunInterfaceScreen; InitMoveStuff then opens the screen and fills its
// items. CheckMoveStuff refreshes the price on each poll and, on OK or Cancel, stores the result
// in numToMove and closes the screen. One shared screen object and one set of variables serve the
// dialog, so it holds a single request at a time.
MoveStuffAnswer moveStuffAnswer = nullptr;

namespace {

constexpr uint32_t kMoveTemplate = KVLibCode('D', '0', '2', '9');
// The dialog's area on the 640 by 480 screen.
constexpr RECT kMoveArea = {219, 64, 427, 264};

InterfaceScreen moveScreen;
int numToMove = 0;
int moveType = 0;
int transportCost = 0;
// What the price item shows, so that it is written again only when it changes.
long long shownPrice = -1;

// RunInterfaceScreen's opening takes no arguments: the dialog's wait here.
int pendingType = 0;
int pendingAvailable = 0;
int pendingCost = 0;

void SetItemText(int id, const char* text) {
  SendSMenuItemMessage(moveScreen.menu(), id, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(text));
}

const char* EntryText() {
  const SMenuItem* entry = FindSMenuItemID(moveScreen.menu(), kMoveEntry);
  return entry != nullptr && entry->itemText != nullptr ? entry->itemText : "";
}

// The entry's key filter: digits while there is room for one (a selection is replaced by what is
// typed), no other character; editing keys as the text box has them.
int32_t EntryProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_KEY_FILTER) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  const int32_t code = iParam & SM_KEY_CODE_MASK;
  if (code < 32 || code > 255) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  if (code < '0' || code > '9') return 0;
  const int32_t length = item->itemText != nullptr ? static_cast<int32_t>(std::strlen(item->itemText)) : 0;
  int32_t selected = 0;
  if (const GLTextBox* tb = GetSMenuTextBoxData(item)) {
    // The selection's ends may come in either order, and clamping them keeps a range past the text
    // from counting as extra room. With "1234" and two digits selected, 4 - 2 = 2 is below 4, so
    // the digit is accepted; with nothing selected it is refused.
    const int32_t a = std::clamp(tb->selStart, 0, length), b = std::clamp(tb->selEnd, 0, length);
    selected = a > b ? a - b : b - a;
  }
  return length - selected < kMoveEntryDigits ? iParam : 0;
}

void ShowPrice() {
  // Widened before multiplying, since 9999 times a unit cost of 300000 is already past a 32-bit
  // int.
  const long long price = static_cast<long long>(MoveStuffEntryNumber(EntryText())) * transportCost;
  if (price == shownPrice) return;
  shownPrice = price;
  char text[24];
  std::snprintf(text, sizeof text, "%lld", price);
  SetItemText(kMovePrice, text);
}

int InitPending() { return InitMoveStuff(pendingType, pendingAvailable, pendingCost); }

}  // namespace

// Stops at the first non-digit, so "12a5" gives 12; the cap of four digits keeps the result from
// overflowing.
int MoveStuffEntryNumber(const char* text) {
  if (text == nullptr) return 0;
  int n = 0;
  for (int i = 0; i < kMoveEntryDigits && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

int InitMoveStuff(int type, int available, int unitCost) {
  if (!moveScreen.Open(DLG_MOVE_COLONISTS, kMoveTemplate, &kMoveArea)) return 0;
  numToMove = 0;
  moveType = type;
  transportCost = unitCost;
  // Forgets the previous opening's price, so that ShowPrice below writes the item even when the
  // new price is the same or 0.
  shownPrice = -1;
  char text[16];
  std::snprintf(text, sizeof text, "%d", available);
  SetItemText(kMoveAvailable, text);
  SMenu* menu = moveScreen.menu();
  SendSMenuItemMessage(menu, kMoveEntry, SM_BY_ID, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&EntryProc));
  SetItemText(kMoveEntry, "1");
  // The field takes the keys with its text selected, so that the first digit typed replaces it.
  if (SMenuItem* entry = FindSMenuItemID(menu, kMoveEntry)) {
    ActivateSMenuItem(entry);
    SendItemMessage(entry, SMM_SUB_SELECT_RANGE, 4, 0);
  }
  ShowPrice();
  if (type >= 0 && type < kMovePeople) {
    SetItemText(kMoveTitle, SZ_MOVE[0]);
    SetItemText(kMoveWhat, SZ_MATERIALS[type]);
    SetItemText(kMoveQuestion, SZ_MOVE[1]);
  }
  return 1;
}

void CloseMoveStuff() { moveScreen.Close(); }

int CheckMoveStuff() {
  if (!moveScreen.IsOpen()) return 0;
  // Runs before the poll, so a digit typed during this poll reaches the price on the next one.
  ShowPrice();
  const int item = moveScreen.Poll(DrawMoveStuff);
  if (item == kMoveOk) {
    // The entry has to be read before CloseMoveStuff, because the menu that holds its text is gone
    // afterwards.
    numToMove = MoveStuffEntryNumber(EntryText());
  } else if (item == kMoveCancel) {
    numToMove = 0;
  } else {
    return 0;
  }
  CloseMoveStuff();
  return item;
}

void DrawMoveStuff() {
  if (moveScreen.IsOpen()) moveScreen.Draw();
}

void InvalidateMoveStuff() {
  if (moveScreen.IsOpen()) InvalidateInterfaceRect(&kMoveArea);
}

void DisableMoveStuff(bool flag) { moveScreen.Disable(flag); }

int RunMoveStuffDialog(int type, int available, int unitCost) {
  if (moveStuffAnswer != nullptr) return moveStuffAnswer(type, available, unitCost);
  pendingType = type;
  pendingAvailable = available;
  pendingCost = unitCost;
  // Clears the last answer, as InitMoveStuff does so only once the screen has opened.
  numToMove = 0;
  if (RunInterfaceScreen(InitPending, DrawMoveStuff, CheckMoveStuff, CloseMoveStuff, kMoveCancel) != kMoveOk) return 0;
  return numToMove;
}

SMenu* MoveStuffMenu() { return moveScreen.menu(); }
int MoveStuffNumber() { return numToMove; }

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  moveScreen.Close();
  numToMove = 0;
  moveType = 0;
  transportCost = 0;
  moveStuffAnswer = nullptr;
});
