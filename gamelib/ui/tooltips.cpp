/*
 * Keeps at most one tooltip open, as a small menu built from memory. On each poll CheckTTipAt
 * records the first provider that claims the pointer in the sgHit variables; PollTTip compares
 * them with the sgTTip target, closes a tooltip whose target changed and, once the wait is over,
 * sends the provider TTIP_SHOW. DefaultSMenuTTipProc answers through CreateSimpleTTip, which
 * leaves the menu in sgTTHMenu for DrawTTip. InitTTipManager empties the provider list, so
 * registration has to come after it.
 */
#include "gamelib/ui/tooltips.h"

#include <cstdio>
#include <cstring>

#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/input/mouse.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/text_boxes.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_polling.h"
#include "platform/clock.h"

int32_t sgTTipInited = 0;
int32_t sgTTipsOn = 0;
uint32_t sgStandardTTFontID = 0xFFFFFFFFu;
MPHandle sgStandardTTFont = nullptr;
FFontInfoRec sgTTFontInfo = {};
MPHandle sgTTHMenu = nullptr;
uint32_t sgPopupTime = kTTipPopupTime;
uint32_t sgHoverTimer = 0;
int32_t sgTTMouseX = -1;
int32_t sgTTMouseY = -1;
int32_t sgHitProcIndex = -1;
intptr_t sgHitValue1 = 0;
intptr_t sgHitValue2 = 0;
int32_t sgTTipProcIndex = -1;
intptr_t sgTTipValue1 = 0;
intptr_t sgTTipValue2 = 0;
uint32_t sgTTipID = 1;
TTipProcEntry sgTTipProcList[kTTipProviders] = {};
char sgTTText[kTTipTextSize] = {};
intptr_t sgTTipBuffer[kTTipTemplateWords] = {};

namespace {

// Disposes the open tooltip's menu; the target it showed is still remembered.
void CloseTTipMenu() {
  if (sgTTHMenu == nullptr) return;
  MPHandle h = sgTTHMenu;
  sgTTHMenu = nullptr;
  DisposeSMenu(h);
}

// lParam1 holds the provider's menu handle. An invalid handle gives null and takes no lock; a
// non-null result must be matched by UnlockProviderMenu.
SMenu* LockProviderMenu(const TTipProcEntry* entry) {
  auto h = reinterpret_cast<MPHandle>(entry->lParam1);
  if (!IsMPHandle(h)) return nullptr;
  return static_cast<SMenu*>(LockMPHandle(h, 1));
}

void UnlockProviderMenu(const TTipProcEntry* entry) { LockMPHandle(reinterpret_cast<MPHandle>(entry->lParam1), 0); }

}  // namespace

int32_t InitTTipManager(uint32_t fontID) {
  if (sgTTipInited) return 1;
  sgStandardTTFontID = fontID;
  // The reference added here is given back by FDisposeFontRef in ShutdownTTipManager.
  sgStandardTTFont = KvLibMemHandle(
      GetKvLibDataHandleEx(nullptr, FONT_RESOURCE_TYPE, static_cast<intptr_t>(fontID), KVLIB_ID_VALUE, KVLIB_ADD_REF));
  sgTTFontInfo = FFontInfoRec{};
  if (sgStandardTTFont != nullptr && _FPalette != nullptr) {
    FPushFont(sgStandardTTFont);
    FGetFontInfo(&sgTTFontInfo);
    FPopFont();
  }
  sgTTHMenu = nullptr;
  sgHoverTimer = 0;
  sgTTMouseX = sgTTMouseY = -1;
  sgHitProcIndex = sgTTipProcIndex = -1;
  sgTTipID = 1;
  for (TTipProcEntry& e : sgTTipProcList) e = TTipProcEntry{};
  sgTTipInited = 1;
  sgTTipsOn = 1;
  return 1;
}

void ShutdownTTipManager() {
  if (!sgTTipInited) return;
  CloseTTip();
  if (sgStandardTTFont != nullptr) FDisposeFontRef(sgStandardTTFont);
  sgStandardTTFont = nullptr;
  sgTTipInited = 0;
  sgTTipsOn = 0;
}

uint32_t RegisterTTipProc(TTipProc proc, intptr_t lParam1, intptr_t lParam2) {
  for (TTipProcEntry& e : sgTTipProcList) {
    if (e.id != 0) continue;
    e = TTipProcEntry{sgTTipID, lParam1, lParam2, proc};
    // Id 0 marks a free slot, so the counter steps from 0xFFFFFFFF to 1.
    if (++sgTTipID == 0) sgTTipID = 1;
    return e.id;
  }
  return 0;
}

void UnregisterTTipProc(uint32_t id) {
  if (id == 0) return;
  for (int32_t i = 0; i < kTTipProviders; ++i) {
    if (sgTTipProcList[i].id != id) continue;
    sgTTipProcList[i] = TTipProcEntry{};
    // The open tooltip belonged to this provider: its target is gone with it.
    if (sgTTipProcIndex == i) CloseTTip();
    if (sgHitProcIndex == i) sgHitProcIndex = -1;
  }
}

// Slots are asked in order, so the lowest one that claims the point wins. When none does, the
// sgHit values keep the previous claim, and callers must go by the return value.
int32_t CheckTTipAt(int32_t x, int32_t y) {
  for (int32_t i = 0; i < kTTipProviders; ++i) {
    TTipProcEntry& e = sgTTipProcList[i];
    if (e.id == 0 || e.proc == nullptr) continue;
    intptr_t v1 = 0, v2 = 0;
    if (e.proc(&e, x, y, TTIP_HIT_TEST, reinterpret_cast<intptr_t>(&v1), reinterpret_cast<intptr_t>(&v2)) == 0) continue;
    sgHitProcIndex = i;
    sgHitValue1 = v1;
    sgHitValue2 = v2;
    return 1;
  }
  return 0;
}

void PollTTip() {
  if (!sgTTipInited) return;
  int32_t x = 0, y = 0;
  MSPos(&x, &y);
  const bool down = MSDown() != 0;
  const uint32_t now = plat::GetTickCount();
  if (down || x != sgTTMouseX || y != sgTTMouseY) sgHoverTimer = now;
  sgTTMouseX = x;
  sgTTMouseY = y;
  if (down || !CheckTTipAt(x, y)) {
    CloseTTip();
    return;
  }
  bool switched = false;
  if (sgHitProcIndex != sgTTipProcIndex || sgHitValue1 != sgTTipValue1 || sgHitValue2 != sgTTipValue2) {
    // Moving from an open tooltip straight to another target shows the new one without the wait.
    switched = sgTTHMenu != nullptr;
    CloseTTip();
  }
  // Unsigned subtraction stays right when the tick count wraps. With the pointer at rest since
  // 5000 and a wait of 1000, 5999 is too early and 6000 shows. A tooltip already open for this
  // target is left alone.
  if (!switched && (now - sgHoverTimer < sgPopupTime || sgTTHMenu != nullptr)) return;
  sgTTipProcIndex = sgHitProcIndex;
  sgTTipValue1 = sgHitValue1;
  sgTTipValue2 = sgHitValue2;
  TTipProcEntry& e = sgTTipProcList[sgTTipProcIndex];
  if (e.proc != nullptr) e.proc(&e, x, y, TTIP_SHOW, sgTTipValue1, sgTTipValue2);
}

void CreateTTipTemplate(const char* text) {
  std::strncpy(sgTTText, text != nullptr ? text : "", kTTipTextSize - 1);
  sgTTText[kTTipTextSize - 1] = '\0';
  int32_t lines = 1, widest = 0;
  if (sgStandardTTFont != nullptr && _FPalette != nullptr) {
    FPushFont(sgStandardTTFont);
    lines = CalcTextBoxHeight(sgTTText, 256, &widest, 0);
    FPopFont();
  }
  const intptr_t lineHeight = sgTTFontInfo.ascent + sgTTFontInfo.descent;
  // The words fill kTTipTemplateWords exactly, the count handed on with the buffer. The box sits 4
  // in from the menu's corner and the menu is 8 larger each way: text 100 wide in two lines of 12
  // gives a box of 100 by 24 in a menu of 108 by 32.
  const intptr_t words[kTTipTemplateWords] = {
      SM_HEADER_RECORD,
      2, 0, 0, widest + 8, lineHeight * lines + 8,
      18, static_cast<int32_t>(sgStandardTTFontID),
      11, static_cast<int32_t>(TTIP_PALETTE_ID),
      -1,
      SM_TEXTBOX,
      10, SM_ART_TEXT_ONLY,
      3, SM_FLAG_NO_POINTER,
      1, reinterpret_cast<intptr_t>(sgTTText),
      2, 4, 4, widest, lineHeight * lines,
      -1,
      -1};
  std::memcpy(sgTTipBuffer, words, sizeof(words));
}

MPHandle CreateSimpleTTip(const char* text, int32_t x, int32_t y, Offport* port, SMenuURProc urProc,
                          int32_t posFlags) {
  // CloseTTip would also forget the target PollTTip has just recorded, and the next poll would
  // take the same target for a new one.
  CloseTTipMenu();
  if (!sgTTipsOn || text == nullptr) return nullptr;
  CreateTTipTemplate(text);
  MPHandle h = CreateSMenuFromTemplate(SMenuMemoryTemplate(sgTTipBuffer, kTTipTemplateWords), nullptr,
                                       SM_NO_STRING_TABLE);
  auto* menu = static_cast<SMenu*>(LockMPHandle(h, 1));
  if (menu == nullptr) return nullptr;
  // By default the point is the tooltip's lower left corner: y 50 and a height of 32 give a top of
  // 18. Bit 0x2 makes y the top, and bit 0x4 makes x the right edge.
  if ((posFlags & 0x2) == 0) y -= menu->height;
  if (posFlags & 0x4) x -= menu->width;
  if (port != nullptr) {
    if (x < 0) x = 0;
    else if (x + menu->width > port->width) x = port->width - menu->width;
    if (y < 0) y = 0;
    else if (y + menu->height > port->height) y = port->height - menu->height;
  }
  menu->x = x;
  menu->y = y;
  menu->urProc = urProc;
  if (urProc == nullptr) menu->info |= SM_INFO_OWN_PORT_COPY;
  menu->framep = TTipFrameProc;
  menu->offport = port;
  InitSMenu(menu);
  LockMPHandle(h, 0);
  sgTTHMenu = h;
  return h;
}

// The frame is drawn one pixel inside the filled area, so a thin border of the fill colour stays
// around it.
int32_t TTipFrameProc(SMenu* menu, SMenuItem*, int32_t msg, intptr_t) {
  if (msg != SMM_DRAW) return 0;
  DRect(menu->x, menu->y, menu->x + menu->width, menu->y + menu->height, 0);
  DFrameRect(menu->x + 1, menu->y + 1, menu->x + menu->width - 1, menu->y + menu->height - 1, 0xFFFFFFFFu);
  return 1;
}

void DrawTTip() {
  if (sgTTHMenu == nullptr) return;
  auto* menu = static_cast<SMenu*>(LockMPHandle(sgTTHMenu, 1));
  DrawSMenu(menu);
  LockMPHandle(sgTTHMenu, 0);
}

// Unlike CloseTTipMenu this forgets the target too, so the next claim counts as new and, with no
// menu open, has to meet the hover time.
void CloseTTip() {
  CloseTTipMenu();
  sgTTipProcIndex = -1;
  sgTTipValue1 = sgTTipValue2 = 0;
}

// Turning tooltips off closes the open one. Polling goes on, but CreateSimpleTTip then makes
// nothing.
void SetTTipState(int32_t on) {
  if ((on != 0) != (sgTTipsOn != 0) && !on) CloseTTip();
  sgTTipsOn = on != 0 ? 1 : 0;
}

int32_t GetTTipState() { return sgTTipsOn; }

// A hit is reported as the menu pointer and the item's index + 1. TTIP_SHOW looks the item up
// again by that index and answers 0 if it is not found.
int32_t DefaultSMenuTTipProc(TTipProcEntry* entry, int32_t x, int32_t y, int32_t msg, intptr_t p1, intptr_t p2) {
  SMenu* menu = LockProviderMenu(entry);
  if (menu == nullptr) return 0;
  int32_t answer = 0;
  if ((menu->info & SM_INFO_DISABLED) == 0) {
    if (msg == TTIP_HIT_TEST) {
      // The topmost item at the point that has a tooltip; items without one are looked through.
      int32_t index = menu->itemCount - 1;
      for (SMenuItem* item = GetSMenuItemPosIndexed(menu, x, y, &index); item != nullptr;
           --index, item = GetSMenuItemPosIndexed(menu, x, y, &index)) {
        if ((item->flags & SM_FLAG_TOOLTIP) || SMenuLayoutAidOn()) {
          *reinterpret_cast<intptr_t*>(p1) = reinterpret_cast<intptr_t>(menu);
          *reinterpret_cast<intptr_t*>(p2) = index + 1;
          answer = 1;
          break;
        }
        if (index == 0) break;
      }
    } else if (msg == TTIP_SHOW) {
      if (SMenuItem* item = FindSMenuItemIndexed(menu, static_cast<int32_t>(p2) - 1)) {
        const int32_t left = menu->x + item->dx, top = menu->y + item->dy;
        // A side flag replaces the pointer's coordinate with that edge of the item; without one
        // the pointer's place is kept.
        if (item->flags & SM_FLAG_TIP_TOP) y = top;
        else if (item->flags & SM_FLAG_TIP_BOTTOM) y = top + item->height;
        if (item->flags & SM_FLAG_TIP_LEFT) x = left;
        else if (item->flags & SM_FLAG_TIP_RIGHT) x = left + item->width;
        const char* text = item->pHelpText != nullptr ? item->pHelpText : item->itemText;
        char aid[kTTipTextSize];
        if (SMenuLayoutAidOn()) {
          const size_t len = text != nullptr ? std::strlen(text) : 0;
          // Formatted within the tooltip's 256 characters, whatever the numbers.
          const int head = len >= 1 && len <= 127 ? std::snprintf(aid, sizeof(aid), "%s\r\n", text) : 0;
          // head is the length already written: "Save" and its line break take 6, leaving 250 of
          // the 256 bytes.
          std::snprintf(aid + head, sizeof(aid) - static_cast<size_t>(head), "ID:%d\r\nX:%d y:%d\r\nW:%d H:%d",
                        item->id, item->dx, item->dy, item->width, item->height);
          text = aid;
        }
        // Flag bits 11 to 14 become posFlags bits 0 to 3, so 0x1000 arrives as 0x2 and 0x2000 as
        // 0x4.
        MPHandle tip = CreateSimpleTTip(text, x, y, menu->offport, menu->urProc, (item->flags & 0x7800) >> 11);
        if (auto* tipMenu = static_cast<SMenu*>(LockMPHandle(tip, 1))) {
          tipMenu->userData = menu->userData;
          InvalidateSMenu(tipMenu);
          LockMPHandle(tip, 0);
        }
        answer = 1;
      }
    }
  }
  UnlockProviderMenu(entry);
  return answer;
}
