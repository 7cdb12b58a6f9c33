#include "screens/message_box.h"

#include <cstdio>
#include <cstring>

#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/state/globals.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/screen_dispatch.h"
#include "screens/screens_services.h"

UserMessageObject* pCurMessage = nullptr;

namespace {

constexpr uint32_t kMessageTemplate = 0x33303044;  // "D003"

// Where a hidden button goes: out of sight, its size kept.
constexpr RECT kOutOfSight = {1000, 1000, -1, -1};

// Copies text into a field of `size` characters, cut to fit; null is empty.
void CopyField(char* field, size_t size, const char* text) {
  std::snprintf(field, size, "%s", text != nullptr ? text : "");
}

void HideButton(SMenu* menu, int32_t id) {
  RECT r = kOutOfSight;
  SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SET_RECT, 0, reinterpret_cast<intptr_t>(&r));
  // Its hot key must not answer for it either.
  SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_DISABLE, 1, 0);
}

// The text an item shows now, compared with what it should show.
bool ItemShows(SMenu* menu, int32_t id, const char* text) {
  const SMenuItem* item = FindSMenuItemID(menu, id);
  if (item == nullptr) return true;
  const char* shown = item->itemText != nullptr ? item->itemText : "";
  return std::strcmp(shown, text) == 0;
}

// Whether a box is on the stack; its address is only compared.
bool IsOpenBox(const UserMessageObject* box) {
  for (const UserMessageObject* b = pCurMessage; b != nullptr; b = b->lastUserMessage) {
    if (b == box) return true;
  }
  return false;
}

}  // namespace

UserMessageObject::~UserMessageObject() { delete screen_; }

SMenu* UserMessageObject::menu() const { return screen_ != nullptr ? screen_->menu() : nullptr; }

int UserMessageObject::oldMessageDialog() const {
  return screen_ != nullptr ? screen_->below() : headlessBelow_;
}

int UserMessageObject::InitMessage(int type, const char* title, const char* text, HELP_MENU* help, int art) {
  CopyField(MessTitle, sizeof MessTitle, title);
  CopyField(MessText, sizeof MessText, text);
  MessAdv = help;
  MessPic = art;
  if (gameHooks.checkMessage) {
    // A headless driver answers: the box is only a screen number.
    headless_ = true;
    headlessBelow_ = curDialog;
    curDialog = DLG_MESSAGE;
  } else {
    auto* screen = new InterfaceScreen;
    if (!screen->Open(DLG_MESSAGE, kMessageTemplate, &kWholeScreenRect)) {
      delete screen;
      return 0;
    }
    screen_ = screen;
    SMenu* m = screen->menu();
    SendSMenuItemMessage(m, MBI_BACKGROUND, SM_BY_ID, SMM_SET_PROC, 0,
                         reinterpret_cast<intptr_t>(&GlobalMessageItemProc));
    if (type == MB_TYPE_OK_ONLY) {
      HideButton(m, MBI_CANCEL);
    } else if (type == MB_TYPE_CANCEL_ONLY) {
      HideButton(m, MBI_OK);
    } else if (type == MB_TYPE_NO_BUTTONS) {
      HideButton(m, MBI_OK);
      SendSMenuItemMessage(m, MBI_CANCEL, SM_BY_ID, SMM_DISABLE, 1, 0);
    }
    WriteTitle();
    WriteText();
    DrawArt();
  }
  lastUserMessage = pCurMessage;
  pCurMessage = this;
  return 1;
}

int UserMessageObject::CheckMessage() {
  if (headless_) return gameHooks.checkMessage ? gameHooks.checkMessage() : 0;
  if (screen_ == nullptr || !screen_->IsOpen()) return 0;
  polling_ = true;
  const int item = screen_->Poll();
  polling_ = false;
  if (deleteAfterPoll_) {
    delete this;
    return 0;
  }
  if (item == MBI_OK) return MB_ANSWER_OK;
  if (item == MBI_CANCEL) return MB_ANSWER_CANCEL;
  if (item == MBI_HELP) RunHelpScreenDialog(MessAdv != nullptr ? MessAdv : HelpOverview());
  return 0;
}

void UserMessageObject::CloseMessage() {
  // The box below is current again before the screens below are enabled and redrawn.
  if (pCurMessage == this) pCurMessage = lastUserMessage;
  if (headless_) {
    curDialog = static_cast<DIALOG_TYPE>(headlessBelow_);
    headless_ = false;
    return;
  }
  if (screen_ != nullptr) screen_->Close(InterfaceScreen::Redraw::kIntroFirst);
}

void UserMessageObject::DrawMessage() {
  if (screen_ != nullptr && screen_->IsOpen()) screen_->Draw();
}

void UserMessageObject::InvalidateMessage() {
  if (screen_ != nullptr && screen_->IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

void UserMessageObject::DisableMessage(bool flag) {
  if (screen_ != nullptr) screen_->Disable(flag);
}

void UserMessageObject::ChangeMessageText(const char* text) {
  CopyField(MessText, sizeof MessText, text);
  if (screen_ == nullptr || !screen_->IsOpen()) return;
  WriteText();
  InvalidateMessage();
  DrawMessage();
  const plat::HWND shown = IntroWindow() != 0 ? IntroWindow() : hMainWnd;
  if (shown != 0) plat::UpdateWindow(shown);
}

int32_t UserMessageObject::MessageItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_DRAW) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  SMenu* m = menu();
  PushDClip();
  RECT frame{};
  GetSMenuFrameRect(m, &frame);
  if (SetSubDClip(&frame)) {
    DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
    WriteTitle();
    WriteText();
    DrawArt();
  }
  PopDClip();
  return 1;
}

// The three writers change an item only when it shows something else, so that drawing an
// unchanged box adds nothing to the update rectangles.
void UserMessageObject::WriteTitle() {
  SMenu* m = menu();
  if (m != nullptr && !ItemShows(m, MBI_TITLE, MessTitle)) {
    SendSMenuItemMessage(m, MBI_TITLE, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(MessTitle));
  }
}

void UserMessageObject::WriteText() {
  SMenu* m = menu();
  if (m != nullptr && !ItemShows(m, MBI_TEXT, MessText)) {
    SendSMenuItemMessage(m, MBI_TEXT, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(MessText));
  }
}

void UserMessageObject::DrawArt() {
  SMenu* m = menu();
  if (m == nullptr) return;
  const int32_t part = kMessagePictureBase + MessPic;
  const SMenuItem* picture = FindSMenuItemID(m, MBI_PICTURE);
  if (picture != nullptr && picture->part != part) {
    SendSMenuItemMessage(m, MBI_PICTURE, SM_BY_ID, SMM_SET_PART, 0, part);
  }
}

// --- the current box -----------------------------------------------------------------------------

int InitMessage(int type, const char* title, const char* text, HELP_MENU* help, int art) {
  auto* box = new UserMessageObject;
  if (!box->InitMessage(type, title, text, help, art)) {
    delete box;
    return 0;
  }
  return 1;
}

void DrawMessage() {
  if (pCurMessage != nullptr) pCurMessage->DrawMessage();
}

int CheckMessage() { return pCurMessage != nullptr ? pCurMessage->CheckMessage() : 0; }

void CloseMessage() {
  UserMessageObject* box = pCurMessage;
  if (box == nullptr) return;
  box->CloseMessage();
  if (box->polling_) {
    box->deleteAfterPoll_ = true;
  } else {
    delete box;
  }
}

void InvalidateMessage() {
  if (pCurMessage != nullptr) pCurMessage->InvalidateMessage();
}

void DisableMessage(bool flag) {
  if (pCurMessage != nullptr) pCurMessage->DisableMessage(flag);
}

void ChangeMessageText(const char* text) {
  if (pCurMessage != nullptr) pCurMessage->ChangeMessageText(text);
}

int32_t GlobalMessageItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  // The box whose menu holds the item: the current one, unless a box above it is being torn
  // down.
  SMenu* owner = item != nullptr ? GetSMenuItemParent(item) : nullptr;
  for (UserMessageObject* box = pCurMessage; box != nullptr; box = box->lastUserMessage) {
    if (box->menu() == owner) return box->MessageItemProc(item, message, iParam, lParam);
  }
  return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
}

int UserMessage(const char* title, const char* text, int style, HELP_MENU* help, int art) {
  if (gameHooks.userMessage) return gameHooks.userMessage(title, text, style, art);
  const int type = style == MB_STYLE_OK_ONLY              ? MB_TYPE_OK_ONLY
                   : (style == 6 || style == 24)          ? MB_TYPE_OK_CANCEL_ASK
                                                          : MB_TYPE_OK_CANCEL;
  if (!InitMessage(type, title, text, help, art)) return 2;
  const UserMessageObject* mine = pCurMessage;
  DrawMessage();
  int answer = 0;
  while (answer != MB_ANSWER_OK && answer != MB_ANSWER_CANCEL) {
    // A session that ends under the box (the window closed) takes it as cancelled, and so does
    // a box that something the pump ran has closed.
    if (sessionDone != 0 || !IsOpenBox(mine)) break;
    answer = CheckMessage();
    if (answer == 0) IdleWait();
  }
  if (IsOpenBox(mine) && pCurMessage == mine) CloseMessage();
  return answer == MB_ANSWER_OK ? 1 : 2;
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  while (pCurMessage != nullptr) CloseMessage();
});
