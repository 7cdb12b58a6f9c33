/*
 * Runs a modal browser over a tree of help pages. RunHelpScreenDialog leaves the wanted page in
 * pendingPage and hands the open, draw, check and close routines to RunInterfaceScreen.
 * InitHelpScreen saves the play port, opens the menu and shows the first page. After that the
 * buttons read in CheckHelpScreen lead to InitHelpText, which refills the list, text, pictures,
 * buttons and film from one node. curMenu holds the page shown; state1 and state2 hold the frames
 * that BackgroundItemProc draws.
 */
#include "screens/help_browser.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "commands/executor_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/state/globals.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/input/event_pump.h"
#include "gamelib/text/fonts.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/headfilm/head_presenter.h"
#include "presentation/presentation_services.h"
#include "presentation/screen_dispatch.h"
#include "screens/screens_services.h"

HelpBrowserRecord helpBrowserRecord;

namespace {

constexpr uint32_t kHelpTemplate = 0x36323044;  // "D026"
constexpr RECT kOutOfSight = {10000, 10000, 10400, 10400};
constexpr int kStringBytes = 1024;
constexpr const char kRandomNarratorFilm[] = "NNOPENA";

InterfaceScreen helpScreen;
HELP_MENU* curMenu = nullptr;
// The frames of the page's own picture and of the selected child's; -1 draws none.
int state1 = -1;
int state2 = -1;
int32_t iOldTabStop = 0;
std::unique_ptr<HeadPresenter> presenter;
bool filmPrepared = false;
// A leaf's title, second block and body, each up to a whole string, with their separators.
char helpText[3 * kStringBytes + 8];
// The page RunHelpScreenDialog opens next.
HELP_MENU* pendingPage = nullptr;

SMenu* Menu() { return helpScreen.menu(); }

int32_t Send(int32_t id, int32_t message, int32_t iParam, intptr_t lParam) {
  return SendSMenuItemMessage(Menu(), id, SM_BY_ID, message, iParam, lParam);
}

void PlaceItem(int32_t id, const RECT& r) { Send(id, SMM_SET_RECT, 0, reinterpret_cast<intptr_t>(&r)); }

void Enable(int32_t id, bool on) { Send(id, SMM_DISABLE, on ? 0 : 1, 0); }

// The play port's rows as they were when the browser opened; made at the first opening and kept
// (made again only for a play port of another size).
struct SavedPort {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
};
SavedPort pTempOffport;

size_t PortBytes(const Offport* port) {
  return port != nullptr && port->base != nullptr && port->rowBytes > 0 && port->height > 0
             ? static_cast<size_t>(port->rowBytes) * static_cast<size_t>(port->height)
             : 0;
}

bool SavePlayPort() {
  const size_t size = PortBytes(gpPlayOffport);
  if (size == 0) return true;  // nothing to keep
  if (pTempOffport.size != size) {
    // A failed allocation leaves size 0, so a later opening tries again and RestorePlayPort copies
    // nothing.
    pTempOffport.bytes.reset(new (std::nothrow) uint8_t[size]);
    pTempOffport.size = pTempOffport.bytes != nullptr ? size : 0;
    if (pTempOffport.bytes == nullptr) return false;
  }
  LockOffport(gpPlayOffport);
  std::memcpy(pTempOffport.bytes.get(), gpPlayOffport->base, size);
  UnlockOffport(gpPlayOffport);
  return true;
}

void RestorePlayPort() {
  const size_t size = PortBytes(gpPlayOffport);
  // A port whose size has changed since the save is left alone, since the copy would not fit it.
  if (size == 0 || size != pTempOffport.size) return;
  LockOffport(gpPlayOffport);
  std::memcpy(gpPlayOffport->base, pTempOffport.bytes.get(), size);
  UnlockOffport(gpPlayOffport);
}

// A picture of art in a picture item: its image and set; -1 when there is none to show.
int LoadPicture(int32_t id, const HELP_ART& art) {
  if (art.code == nullptr) return -1;
  const auto* c = reinterpret_cast<const uint8_t*>(art.code);
  // Packed with the first character in the low byte: "D026" would give 0x36323044, the form
  // kHelpTemplate has.
  const uint32_t code = static_cast<uint32_t>(c[0]) | static_cast<uint32_t>(c[1]) << 8 |
                        static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[3]) << 24;
  Send(id, SMM_SET_ART, 0, static_cast<intptr_t>(code));
  Send(id, SMM_SET_PART, 0, art.number);
  return art.frame;
}

void ClearList() {
  const int32_t n = Send(HSI_LIST, SMM_SUB_COUNT, 0, 0);
  // Rows go from the last to the first, so that a removal does not shift the indexes still to
  // come.
  for (int32_t i = n - 1; i >= 0; --i) Send(HSI_LIST, SMM_SUB_REMOVE, i, 0);
}

// The leaf's texts: "title\n\nlisting\n\ndescription", each part only when it has an id.
void ComposeLeaf(const HELP_MENU* node) {
  char part[kStringBytes];
  helpText[0] = 0;
  size_t used = 0;
  // Appends s with its terminator, or drops it whole when it does not fit; the >= keeps a byte for
  // the zero.
  auto add = [&used](const char* s) {
    const size_t n = std::strlen(s);
    if (used + n >= sizeof helpText) return;
    std::memcpy(helpText + used, s, n + 1);
    used += n;
  };
  if (node->menuText != 0) {
    LoadHelpString(node->menuText, part, sizeof part);
    add(part);
    add("\n\n");
  }
  if (node->listing != 0) {
    LoadHelpString(node->listing, part, sizeof part);
    add(part);
    add("\n\n");
  }
  LoadHelpString(node->description, part, sizeof part);
  add(part);
}

// The film of a page: none without a video id; a narrator film at random for "NNOPENA".
void StartFilm(const HELP_MENU* node) {
  filmPrepared = false;
  // Done before the early returns below, so that a page without a film does not keep the last
  // page's film area.
  PlaceItem(HSI_FILM, kOutOfSight);
  if (presenter == nullptr) return;
  presenter->Close();
  if (node->video == 0) return;
  char name[kStringBytes];
  if (!LoadHelpString(node->video, name, sizeof name)) return;
  const char* film = name;
  if (std::strcmp(name, kRandomNarratorFilm) == 0) film = PickVideo(8, 0, -1);
  if (film == nullptr || presenter->Prepare(film) == 0) return;
  filmPrepared = true;
  // The new page is drawn and the window events run once before Play, so that the film does not
  // start over the previous page.
  helpScreen.Draw();
  RedrawBackWnd();
  {
    DontProcessMessagesGuard guard;
    ProcessSystemEventsEx(0);
  }
  presenter->Play();
}

HELP_MENU* ChildAt(HELP_MENU* node, int index) {
  if (node == nullptr || node->child == nullptr || index < 0 || index >= node->numChildren) return nullptr;
  return &node->child[index];
}

// The runner is given an opener without arguments, so the page travels through pendingPage.
int InitPendingPage() { return InitHelpScreen(pendingPage); }

int CheckAndClose() {
  const int answer = CheckHelpScreen();
  if (answer != 0) CloseHelpScreen();
  return answer;
}

}  // namespace

void InitHelp() { NumberHelpTree(); }

HELP_MENU* HelpOverview() { return &helpOverview; }

// A valid category with a negative detail opens that category's page; a detail the category does
// not have falls back to the overview.
void ShowHelp(void* /*parent*/, int category, int detail) {
  HELP_MENU* page = &helpOverview;
  if (category >= 0 && category < helpOverview.numChildren) {
    HELP_MENU* c = &helpOverview.child[category];
    if (detail < 0) {
      page = c;
    } else if (HELP_MENU* topic = ChildAt(c, detail)) {
      page = topic;
    }
  }
  RunHelpScreenDialog(page);
}

void RunHelpScreenDialog(HELP_MENU* node) {
  ++helpBrowserRecord.opened;
  helpBrowserRecord.lastNode = node;
  pendingPage = node != nullptr ? node : &helpOverview;
  RunInterfaceScreen(InitPendingPage, DrawHelpScreen, CheckAndClose, CloseHelpScreen, 0);
}

int InitHelpScreen(HELP_MENU* node) {
  // Refusing a second opening also keeps the saved play port from being overwritten with the
  // browser's own picture.
  if (helpScreen.IsOpen()) return 0;
  if (node == nullptr) node = &helpOverview;
  // The play port is kept before anything of the browser reaches it; without room for the copy
  // the browser does not open and nothing below it changes.
  if (!SavePlayPort()) return 0;
  if (!helpScreen.Open(DLG_HELP, kHelpTemplate, nullptr)) return 0;
  // Changed only once the screen is open, because CloseHelpScreen, which puts the width back, does
  // nothing for a closed one.
  iOldTabStop = gTabStopWidth;
  gTabStopWidth = kHelpTabStop;
  InvalidateInterfaceRect(&kWholeScreenRect);
  PlaceItem(HSI_PICTURE, kOutOfSight);
  PlaceItem(HSI_CHILD_PICTURE, kOutOfSight);
  Send(HSI_BACKGROUND, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&BackgroundItemProc));
  Send(HSI_LIST, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&ListMessageHandler));
  // The presenter must exist and know the menu before InitHelpText, which ends by starting the
  // page's film.
  presenter = std::make_unique<HeadPresenter>(HeadPresenterConfigFor(HeadScreen::kHelp));
  presenter->SetMenu(Menu());
  InitHelpText(node, 0);
  return 1;
}

void InitHelpText(HELP_MENU* node, int sel) {
  if (node == nullptr || !helpScreen.IsOpen()) return;
  // Set before the list is filled, so that a selection change reported meanwhile is checked
  // against the new page and not the old one.
  curMenu = node;
  ClearList();
  Send(HSI_TEXT, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(" "));
  if (node->child != nullptr && node->numChildren > 0) {
    char title[kStringBytes];
    for (int i = 0; i < node->numChildren; ++i) {
      LoadHelpString(node->child[i].menuText, title, sizeof title);
      const int32_t row = Send(HSI_LIST, SMM_SUB_INSERT, -1, reinterpret_cast<intptr_t>(title));
      // A positive answer is the new row's number counted from 1, hence row - 1; the child's index
      // is stored as the row's data.
      if (row > 0) Send(HSI_LIST, SMM_SUB_SET_DATA, row - 1, i);
    }
    Send(HSI_LIST, SMM_LINK, HSI_SCROLL_BAR, SM_BY_ID);
    // CheckHelpScreen's Up passes the index of the page just left, so that its row is selected
    // again; an index out of range selects the first row.
    if (sel < 0 || sel >= node->numChildren) sel = 0;
    Send(HSI_LIST, SMM_SUB_SELECT, sel, 0);
    Send(HSI_LIST, SMM_SCROLL_VIEW, 0, sel);
    LoadHelpString(node->description, helpText, sizeof helpText);
  } else {
    ComposeLeaf(node);
  }
  ShowHelpPicture(node, sel);
  Send(HSI_TEXT, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(helpText));
  Enable(HSI_PREVIOUS, (node->buttons & kHelpPreviousBit) != 0);
  Enable(HSI_NEXT, (node->buttons & kHelpNextBit) != 0);
  Enable(HSI_OPEN, (node->buttons & kHelpOpenBit) != 0);
  Enable(HSI_UP, (node->buttons & kHelpUpBit) != 0);
  // Comes last because StartFilm draws the screen, which needs the text, pictures and buttons of
  // this page in place.
  StartFilm(node);
}

// Sets only the art and the frames; BackgroundItemProc paints them at the next draw. For a leaf
// ChildAt gives null, so state2 becomes -1.
void ShowHelpPicture(HELP_MENU* node, int sel) {
  if (node == nullptr || !helpScreen.IsOpen()) return;
  state1 = LoadPicture(HSI_PICTURE, node->art);
  const HELP_MENU* child = ChildAt(node, sel);
  state2 = child != nullptr ? LoadPicture(HSI_CHILD_PICTURE, child->art) : -1;
  InvalidateInterfaceRect(&kHelpPictureRect);
}

int32_t ListMessageHandler(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  const int32_t answer = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  // The row number serves directly as the child's index, as it does for Open in CheckHelpScreen.
  if (message == SMM_SUB_CHANGED && lParam != 0 && curMenu != nullptr && iParam >= 0 &&
      iParam < curMenu->numChildren && helpScreen.IsOpen()) {
    ShowHelpPicture(curMenu, iParam);
    DrawHelpScreen();
  }
  return answer;
}

int32_t BackgroundItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  const int32_t answer = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  if (message != SMM_DRAW || item == nullptr) return answer;
  SMenu* menu = GetSMenuItemParent(item);
  // Only a film that has stopped is painted here, so that a redraw keeps its picture; a playing
  // film and a still are left out.
  if (presenter != nullptr && presenter->film() != nullptr && !presenter->IsPlaying() && !presenter->isStill()) {
    presenter->DrawBackground(menu != nullptr ? menu->offport : nullptr);
  }
  RECT clip{};
  GetSMenuFrameRect(menu, &clip);
  // Both pictures share one rectangle, so the child's, drawn second, lies over the page's own.
  if (state1 != -1) {
    if (SMenuItem* p = FindSMenuItemID(menu, HSI_PICTURE)) DrawSMenuItemArtCentred(p, p->part, 0, state1, &kHelpPictureRect, &clip);
  }
  if (state2 != -1) {
    if (SMenuItem* p = FindSMenuItemID(menu, HSI_CHILD_PICTURE)) {
      DrawSMenuItemArtCentred(p, p->part, 0, state2, &kHelpPictureRect, &clip);
    }
  }
  return answer;
}

int CheckHelpScreen() {
  if (!helpScreen.IsOpen()) return 0;
  if (presenter != nullptr) presenter->Poll();
  const int item = helpScreen.Poll(DrawHelpScreen);
  // The poll can run code that closes the browser, so this is checked again before curMenu is
  // used.
  if (!helpScreen.IsOpen() || curMenu == nullptr) return 0;
  DontProcessMessagesGuard guard;
  HELP_MENU* node = curMenu;
  HELP_MENU* parent = node->parent;
  switch (item) {
    case HSI_CLOSE: return HSI_CLOSE;
    case HSI_UP:
      if (parent != nullptr) InitHelpText(parent, node->myIndex);
      break;
    case HSI_OPEN: {
      const int32_t row = Send(HSI_LIST, SMM_FIND_SELECTED, 0, 0);
      // A leaf, or a row outside the children, gives null here and Open does nothing.
      if (HELP_MENU* child = ChildAt(node, row)) InitHelpText(child, 0);
      break;
    }
    case HSI_PREVIOUS:
      // The overview has no siblings to walk.
      if (parent != nullptr && parent->numChildren > 0) {
        // The siblings form a ring: with 5 of them, Previous goes from 0 to 4 and Next from 4 to
        // 0.
        const int i = node->myIndex > 0 ? node->myIndex - 1 : parent->numChildren - 1;
        InitHelpText(&parent->child[i], 0);
      }
      break;
    case HSI_NEXT:
      if (parent != nullptr && parent->numChildren > 0) {
        const int i = node->myIndex + 1 < parent->numChildren ? node->myIndex + 1 : 0;
        InitHelpText(&parent->child[i], 0);
      }
      break;
    default: break;
  }
  return 0;
}

void CloseHelpScreen() {
  if (!helpScreen.IsOpen()) return;
  gTabStopWidth = iOldTabStop;
  // The presenter goes before helpScreen.Close, since it was given the menu that belongs to that
  // screen.
  if (presenter != nullptr) presenter->Close();
  presenter.reset();
  filmPrepared = false;
  curMenu = nullptr;
  state1 = state2 = -1;
  // The play port gets its old rows back before Close, so that the redraw asked for there does not
  // start from the browser's picture.
  RestorePlayPort();
  helpScreen.Close(InterfaceScreen::Redraw::kIntroFirst);
}

void DrawHelpScreen() {
  if (helpScreen.IsOpen()) helpScreen.Draw();
}

void InvalidateHelpScreen() {
  if (helpScreen.IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

void DisableHelpScreen(bool flag) { helpScreen.Disable(flag); }

plat::HWND CreatePictureWindow(plat::HWND dialog) {
  const plat::HWND frame = plat::GetDlgItem(dialog, 43);
  if (frame == 0) return 0;
  RECT r{};
  plat::GetWindowRect(frame, &r);
  // The point is found in screen coordinates and then converted, because a child window is placed
  // in its parent's client coordinates.
  plat::POINT at{r.left + 8, r.top + 8};
  plat::ScreenToClient(dialog, &at);
  return plat::CreateWindowExA(0, "QuonWinG", nullptr, plat::WS_CHILD | plat::WS_VISIBLE, at.x, at.y, 148, 148,
                               dialog, 0, 0, nullptr);
}

void ShowData(objcel* /*cel*/) {}

SMenu* HelpScreenMenu() { return helpScreen.IsOpen() ? Menu() : nullptr; }
HELP_MENU* HelpScreenPage() { return helpScreen.IsOpen() ? curMenu : nullptr; }
int HelpPictureFrame(int which) { return which == 0 ? state1 : state2; }
const char* HelpScreenText() {
  const SMenuItem* item = helpScreen.IsOpen() ? FindSMenuItemID(Menu(), HSI_TEXT) : nullptr;
  return item != nullptr && item->itemText != nullptr ? item->itemText : "";
}
bool HelpScreenHasFilm() { return filmPrepared; }
const uint8_t* HelpSavedScreen() { return pTempOffport.bytes.get(); }

// Closing comes first, as it still needs the saved port and the old tab-stop width; the rest
// clears what closing leaves, such as the saved copy and the record.
KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  CloseHelpScreen();
  presenter.reset();
  pTempOffport = SavedPort{};
  curMenu = pendingPage = nullptr;
  state1 = state2 = -1;
  filmPrepared = false;
  helpBrowserRecord = HelpBrowserRecord{};
});
