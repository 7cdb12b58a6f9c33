/*
 * Runs a menu from input: a poll advances animations, finds the item under the pointer, takes
 * mouse and key events, and turns them into highlight, sound, press and click calls. State between
 * polls lives in menu->poll, where items are numbered from 1 and 0 means none. A press makes an
 * item active; a later poll completes the click when the release comes over that item, or straight
 * away in the next poll for a hot key. GetSMenuItem repeats input, PollSMenu and UpdateSMenu until
 * a click is reported. The hit tests and key routing further down serve the poll.
 */
#include "gamelib/ui/smenu_polling.h"

#include <algorithm>

#include "gamelib/core/error_log.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/gfx/rectangles.h"
#include "gamelib/gfx/software_cursor.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/input/event_pump.h"
#include "gamelib/input/keyboard.h"
#include "gamelib/input/mouse.h"
#include "gamelib/sound/sound_manager.h"
#include "gamelib/ui/list_box.h"
#include "gamelib/ui/scroll_bar.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_movie_art.h"
#include "gamelib/ui/text_box_control.h"
#include "gamelib/ui/tooltips.h"
#include "platform/clock.h"

namespace {

// The low two bits of a button code are the mouse buttons and these bits lie above them, so they
// combine: button 1 held after a double click is 0x01 | 0x10 | 0x20 = 0x31. A hot key's 8 & 0x3 is
// 0, so it does not read as a mouse button.
constexpr int32_t kHotKeyButton = 8;
constexpr int32_t kHeld = 0x20;
constexpr int32_t kDoubleClick = 0x10;

SMenuItem* ItemNumber(SMenu* menu, int32_t number) { return FindSMenuItemIndexed(menu, number - 1); }

bool InMenu(const SMenu* menu, int32_t x, int32_t y) {
  return x >= menu->x && x <= menu->x + menu->width - 1 && y >= menu->y && y <= menu->y + menu->height - 1;
}

// The sub-item under the pointer offered to the item; nothing when no entry lies there.
void OfferSubItemUnder(SMenu* menu, SMenuItem* item, int32_t x, int32_t y) {
  if (!SMenuItemHasSubParts(item)) return;
  const int32_t sub = GetSMenuSubItemPos(menu, item->index, x, y, nullptr, nullptr);
  if (sub >= 0) HighlightSMenuSubItem(menu, item, sub);
}

// The animation frame count of the item's frame list; 0 without such a list.
int32_t FrameCount(SMenuItem* item) {
  if (item->artKind != SM_ART_IMAG || item->itemArt == nullptr) return 0;
  MPHandle h = static_cast<MPHandle>(item->itemArt);
  auto* img = static_cast<ImageDef*>(LockMPHandle(h, 1));
  if (img == nullptr) return 0;
  ImageFrameListHeader* list = ImgGetFrameList(img, static_cast<uint32_t>(item->part), GetSMenuItemState(item));
  const int32_t n = list != nullptr ? ImgFrameListFrames(list) : 0;
  LockMPHandle(h, 0);
  return n;
}

// item->data is the current frame. The item is invalidated once with the old frame and once with
// the new, in case their areas differ. With 4 frames, 3 is followed by 0; without a frame list the
// frame stays 0.
void StepAnimation(SMenuItem* item) {
  SendItemMessage(item, SMM_INVALIDATE, 0, 0);
  int32_t frame = static_cast<int32_t>(item->data) + 1;
  if (frame >= FrameCount(item)) frame = 0;
  item->data = frame;
  SendItemMessage(item, SMM_INVALIDATE, 0, 0);
}

}  // namespace

// --- one poll -------------------------------------------------------------------------------------

int32_t PollSMenu(SMenu* menu, int32_t* result) {
  GLSndDeallocFreeStopped();
  GLCursorUpdate();
  if (menu == nullptr || (menu->info & SM_INFO_DISABLED)) return 0;
  // The only way out from here is at the bottom, where the pop matches this push. An early return
  // in between would leave the menu's port active.
  if (menu->offport != nullptr) PushActiveOffport(menu->offport);
  SMenuPollingData& poll = menu->poll;
  // A reported click sets init back to 0, so the next poll clears what that click left behind and
  // returnID is not reported twice. GetSMenuItem also reads init == 0 as the sign of a completed
  // report.
  if (poll.init == 0) {
    poll.buttonPressed = poll.activeItem = poll.keyDownItem = poll.keyReleaseItem = 0;
    poll.mouseDownItem = poll.mouseReleaseItem = poll.mouseOverItem = poll.returnID = 0;
    poll.init = 1;
  }
  UpdateSMenuAnimations(menu);

  int32_t x = 0, y = 0;
  MSPos(&x, &y);
  // While an item is active, a drag across its neighbours gives 0 and not their numbers. The test
  // uses the part and offsets of the original press, so a dragged scroll bar thumb is judged by
  // where it was grabbed.
  if (poll.activeItem != 0) {
    SMenuItem* active = ItemNumber(menu, poll.activeItem);
    poll.mouseOverItem =
        active != nullptr && IsXYOverSMenuItemPart(active, x, y, poll.partCode, poll.xOffset, poll.yOffset)
            ? poll.activeItem
            : 0;
  } else {
    poll.mouseOverItem = GetSMenuItemPos(menu, x, y, &poll.overPartCode, nullptr, nullptr);
  }
  if (result != nullptr) {
    const SMenuItem* over = ItemNumber(menu, poll.mouseOverItem);
    *result = over != nullptr ? over->id : 0;
  }

  // The mouse: the release of a tracked press, or a new press.
  bool newPress = false;
  // Only a release over the pressed item counts as a click, but the release message goes out
  // wherever the pointer is. mouseDownItem is cleared here while activeItem stays set, because the
  // last branch of this same poll needs it to remove the highlight and run the click.
  if (poll.mouseDownItem != 0) {
    int32_t rx = 0, ry = 0, flags = 0;
    if (MSRelease(poll.buttonPressed & 0x3, &rx, &ry, &flags)) {
      SMenuItem* pressed = ItemNumber(menu, poll.mouseDownItem);
      if (poll.mouseOverItem == poll.mouseDownItem) {
        poll.mouseReleaseItem = poll.mouseDownItem;
        if (pressed != nullptr && (pressed->flags & SM_FLAG_REPORT)) poll.returnID = pressed->id;
      }
      if (pressed != nullptr)
        SendSMenuItemReleaseMessage(pressed, rx, ry, poll.partCode, poll.xOffset, poll.yOffset, poll.buttonPressed);
      poll.mouseDownItem = 0;
    }
  } else {
    // Presses are peeked at first and taken only when they lie in the menu, so one outside it
    // stays queued for other code.
    int32_t px = 0, py = 0, flags = 0;
    int32_t button = MSPeekPress(0x3, &px, &py, &flags);
    if (button == 0) {
      button = MSPeekDblPress(0x3, &px, &py, &flags);
      if (button != 0) button |= kDoubleClick;
    }
    if (button != 0 && InMenu(menu, px, py)) {
      if (button & kDoubleClick) MSDblPress(button & 0x3, &px, &py, &flags);
      else MSPress(button & 0x3, &px, &py, &flags);
      int32_t part = 0, xo = 0, yo = 0;
      int32_t hit = GetSMenuItemPos(menu, px, py, &part, &xo, &yo);
      SMenuItem* item = ItemNumber(menu, hit);
      // The double-click bit takes part in this test: button 1 twice is 0x11, which a mask of 0x01
      // or 0x10 accepts. A refused press is treated as one on no item, though it has already been
      // taken.
      if (item != nullptr && (item->buttonMask & button) == 0) {
        hit = 0;
        item = nullptr;
      }
      poll.mouseDownItem = hit;
      poll.buttonPressed = button;
      poll.partCode = item != nullptr ? part : 0;
      poll.xOffset = xo;
      poll.yOffset = yo;
      if (item != nullptr) {
        // Saved before the hit message, which may already change the value.
        poll.restoreValue = item->value;
        SMPressInfo press{px, py, part, xo, yo, button};
        SendSMenuItemHitMessage(item, &press);
      }
      newPress = true;
    }
  }

  // Keys: a hot key pressed in the previous poll completes; else the next key is offered.
  bool newKey = false;
  // This poll stands in for the key's release, so the item stays highlighted between the two
  // polls. No new key is peeked at here.
  if (poll.keyDownItem != 0) {
    poll.keyReleaseItem = poll.keyDownItem;
    const SMenuItem* item = ItemNumber(menu, poll.keyDownItem);
    if (item != nullptr && (item->flags & SM_FLAG_REPORT)) poll.returnID = item->id;
    poll.keyDownItem = 0;
  } else if (const int32_t key = SendSMenuKeyMessage(menu, nullptr, SM_KEY_PEEK, 0, 0)) {
    // The order decides who gets a key: the PROCESS message (Tab by default), then hot keys, then
    // the focused item. A letter that matches a hot key therefore does not reach a focused text
    // box.
    if (!SendSMenuKeyMessage(menu, nullptr, SM_KEY_PROCESS, key, 0)) {
      poll.keyDownItem = GetSMenuKeyItem(menu, nullptr, key);
      if (poll.keyDownItem != 0) {
        SendSMenuKeyMessage(menu, nullptr, SM_KEY_REMOVE, 0, 0);
        if (!newPress) poll.buttonPressed = kHotKeyButton;  // the hot key stands for a button
        newKey = true;
      } else {
        const int32_t used = ActiveSMenuItemKeyHandler(menu, key);
        if (used || (menu->info & SM_INFO_KEEP_KEYS) == 0) SendSMenuKeyMessage(menu, nullptr, SM_KEY_DISCARD, 0, 0);
      }
    }
  }

  if (newPress || newKey) {
    // The pressed item, else the hot key's: a press on no item does not swallow a hot key read
    // in the same poll.
    const int32_t next = poll.mouseDownItem != 0 ? poll.mouseDownItem : poll.keyDownItem;
    if (poll.mouseDownItem == 0) poll.partCode = 0;
    // The old active item is let go before the new one lights up. Pressing the same item again
    // skips this, and a press on no item makes next 0, which leaves nothing active.
    if (next != poll.activeItem) {
      if (SMenuItem* old = ItemNumber(menu, poll.activeItem)) {
        SendItemMessage(old, SMM_HIGHLIGHT, 0, poll.partCode);
        SendItemMessage(old, SMM_SOUND, SM_SOUND_RELEASE, poll.partCode);
      }
    }
    poll.activeItem = next;
    if (SMenuItem* item = ItemNumber(menu, next)) {
      SendItemMessage(item, SMM_HIGHLIGHT, 1, poll.partCode);
      OfferSubItemUnder(menu, item, x, y);
      SendItemMessage(item, SMM_SOUND, SM_SOUND_PRESS, poll.partCode);
    }
  } else if (SMenuItem* item = ItemNumber(menu, poll.activeItem)) {
    if (poll.mouseDownItem != 0) {
      // A pop-up counts as under the pointer for the whole press, so it keeps the highlight
      // without which GetSMenuSubItemPos finds none of its entries.
      const bool over = poll.mouseOverItem == poll.activeItem || item->type == SM_POPUP;
      // Has to come before the highlight message: it compares the old highlight flag with the new
      // pointer position, and once the flag is updated the two agree and no sound is played.
      DoTrackingSound(menu, item);
      SendItemMessage(item, SMM_HIGHLIGHT, over ? 1 : 0, poll.overPartCode);
      if (!over) {
        SendSMenuItemTrackMessage(item, x, y, poll.partCode, poll.xOffset, poll.yOffset);
      } else {
        OfferSubItemUnder(menu, item, x, y);
        SMPressInfo press{x, y, poll.partCode, poll.xOffset, poll.yOffset, poll.buttonPressed | kHeld};
        SendSMenuItemHitMessage(item, &press);
      }
    } else {
      // Traced for a reporting item 3: the press poll sets mouseDownItem and activeItem to 3 and
      // returns 3. The release poll, with the pointer still over it, sets mouseReleaseItem to 3,
      // clears mouseDownItem and arrives here: highlight off, click run, id put in *result, init
      // set to 0, and 0 returned.
      if (poll.mouseReleaseItem != 0 || poll.keyReleaseItem != 0) {
        SendItemMessage(item, SMM_HIGHLIGHT, 0, poll.partCode);
        SendItemMessage(item, SMM_SOUND, SM_SOUND_RELEASE, poll.partCode);
        const int32_t released = poll.mouseReleaseItem != 0 ? poll.mouseReleaseItem : poll.keyReleaseItem;
        if (released == poll.activeItem) {
          ClickOnSMenuItem(menu, item, 0);
          // Tested after the click, so an id set through SetSMenuReturnID during it is reported
          // too. An id of 0 reports nothing.
          if (poll.returnID != 0) {
            if (result != nullptr) *result = poll.returnID;
            poll.init = 0;
          }
        }
        poll.mouseReleaseItem = poll.keyReleaseItem = 0;
      } else if (item->flags & SM_FLAG_HIGHLIGHTED) {
        // Let go off the item in the very poll the pointer left it: no click, but the press is
        // over, so the item (a pop-up: its list) is not left drawn pressed.
        SendItemMessage(item, SMM_HIGHLIGHT, 0, poll.partCode);
        SendItemMessage(item, SMM_SOUND, SM_SOUND_RELEASE, poll.partCode);
      }
      poll.activeItem = 0;
    }
  }

  const int32_t answer = poll.mouseDownItem;
  if (menu->offport != nullptr) PopActiveOffport();
  return answer;
}

void SetSMenuReturnID(SMenu* menu, int32_t id) {
  if (menu != nullptr) menu->poll.returnID = id;
}

// Blocks until a click is reported. Meanwhile the default key procedure reads menu->lastKey,
// refilled once per round, instead of the keyboard queue.
int32_t GetSMenuItem(SMenu* menu) {
  if (menu == nullptr) return 0;
  const int32_t saved = menu->info & SM_INFO_LAST_KEY;
  menu->info |= SM_INFO_LAST_KEY;
  int32_t result = 0;
  for (;;) {
    ProcessSystemEventsEx(0);
    menu->lastKey = KRemoveEx();
    const int32_t held = PollSMenu(menu, &result);
    UpdateSMenu(menu);
    // A non-zero result is not enough, since a poll also stores the id of an item the pointer
    // merely rests on. init == 0 marks the completed click, and held == 0 means no item is still
    // pressed.
    if (held == 0 && result != 0 && menu->poll.init == 0) break;
  }
  menu->info = (menu->info & ~SM_INFO_LAST_KEY) | saved;
  return result;
}

int32_t DoSMenu(SMenu* menu) {
  InitSMenu(menu);
  DrawSMenu(menu);
  return GetSMenuItem(menu);
}

void UpdateSMenu(SMenu* menu) {
  PollTTip();
  for (int n = URCount(0) - 1; n >= 0; --n) {
    RECT r;
    URGetRect(n, 0, &r);
    PushDClip();
    SetDClip(&r);
    DrawSMenu(menu);
    DrawTTip();
    if (menu != nullptr && menu->offport != nullptr && (menu->info & SM_INFO_OWN_PORT_COPY))
      OffportToOffportEx(menu->offport, &GamelibOffport, &r, &r, nullptr, &GLDClipRect, 0);
    PopDClip();
  }
  URClear(0);
}

// --- keys ---------------------------------------------------------------------------------------

int32_t SendSMenuKeyMessage(SMenu* menu, SMenuItem* item, int32_t msg, int32_t iParam, intptr_t lParam) {
  if (menu == nullptr) return 0;
  // A menu's keyProc replaces the default entirely. It has to call DefaultSMenuKeyProc for
  // messages it leaves alone, or Tab and even the reading of keys stop working.
  if (menu->keyProc != nullptr) return menu->keyProc(menu, item, msg, iParam, lParam);
  return DefaultSMenuKeyProc(menu, item, msg, iParam, lParam);
}

int32_t DefaultSMenuKeyProc(SMenu* menu, SMenuItem*, int32_t msg, int32_t iParam, intptr_t) {
  const bool fromLastKey = (menu->info & SM_INFO_LAST_KEY) != 0;
  switch (msg) {
    case SM_KEY_PEEK: return fromLastKey ? menu->lastKey : KPeekEx();
    // The poll sends REMOVE for a hot key and DISCARD for a key offered to the focused item. Both
    // do the same here, but a keyProc can tell them apart.
    case SM_KEY_REMOVE:
    case SM_KEY_DISCARD:
      if (fromLastKey) menu->lastKey = 0;
      else KRemoveEx();
      return 0;
    case SM_KEY_PROCESS: {
      if ((iParam & SM_KEY_CODE_MASK) != SM_KEY_TAB) return 0;
      SMenuItem* next = GetNextSMenuTabStop(menu, GetSMenuActivatedItem(menu), (iParam & SM_KEY_SHIFT) != 0);
      if (next != nullptr) {
        ActivateSMenuItem(next);
        if (next->type == SM_TEXTBOX) SendItemMessage(next, SMM_SUB_SELECT_RANGE, 4, 0);
      }
      SendSMenuKeyMessage(menu, nullptr, SM_KEY_REMOVE, 0, 0);
      return 1;
    }
    default: return 0;
  }
}

// Answers the item's index plus 1. When several items share a hot key, the first visible and
// enabled one wins.
int32_t GetSMenuKeyItem(SMenu* menu, SMenuItem*, int32_t key) {
  if (menu == nullptr || key == 0) return 0;
  for (int32_t i = 0; i < menu->itemCount; ++i) {
    const SMenuItem& item = menu->menuItems[i];
    if (item.visible < 1 || (item.flags & SM_FLAG_DISABLED) || item.hotKey == 0) continue;
    const int32_t code = item.hotKey & SM_KEY_CODE_MASK;
    // A printable hot key typed with Shift still matches, unless the hot key names Shift itself.
    const bool dropShift = code >= 33 && code <= 255 && (item.hotKey & SM_KEY_SHIFT) == 0;
    // Only Shift is dropped; other modifier bits must match. Hot key 65 accepts 65 and 65 |
    // SM_KEY_SHIFT, while a code such as 300 needs its Shift state to match as well.
    const int32_t mask = dropShift ? ~SM_KEY_SHIFT : ~0;
    if ((key & mask) == item.hotKey) return i + 1;
  }
  return 0;
}

int32_t ActiveSMenuItemKeyHandler(SMenu* menu, int32_t key) {
  SMenuItem* focused = GetSMenuActivatedItem(menu);
  if (focused == nullptr) return 0;
  // The layout aid comes first, so an arrow key that moved the item does not also reach the
  // control.
  if (SMenuLayoutAidOn() && AdjustSMenuItemPos(focused, key)) return 0;
  if (focused->type == SM_TEXTBOX) return DefaultSMenuTextboxKeyHandler(menu, focused, key);
  if (focused->type == SM_LISTBOX) return DefaultSMenuListKeyHandler(menu, focused, key);
  return 0;
}

SMenuItem* GetNextSMenuTabStop(SMenu* menu, SMenuItem* from, int32_t backward) {
  if (menu == nullptr || menu->itemCount == 0) return nullptr;
  const int32_t n = menu->itemCount;
  int32_t i = 0;
  // Adding n - 1 steps back without a negative remainder: with 5 items, backward from 0 gives 4.
  // The search starts past `from` and makes n tries, so `from` is looked at last and a lone tab
  // stop finds itself. Without `from` it starts at item 0 in either direction.
  if (from != nullptr) i = (from->index + (backward ? n - 1 : 1)) % n;
  for (int32_t tries = 0; tries < n; ++tries) {
    if (menu->menuItems[i].flags & SM_FLAG_TAB_STOP) return &menu->menuItems[i];
    i = (i + (backward ? n - 1 : 1)) % n;
  }
  return nullptr;
}

// --- hit testing ---------------------------------------------------------------------------------

int32_t GetSMenuItemPos(SMenu* menu, int32_t x, int32_t y, int32_t* partCode, int32_t* xOffset, int32_t* yOffset) {
  if (menu == nullptr) return 0;
  // Runs from last to first, so of overlapping items the later one wins. On a miss the output
  // values are left as they were.
  for (int32_t i = menu->itemCount - 1; i >= 0; --i) {
    SMenuItem* item = &menu->menuItems[i];
    if ((item->flags & (SM_FLAG_DISABLED | SM_FLAG_NO_POINTER)) || item->visible < 1) continue;
    RECT r;
    GetSMenuItemGlobalRect(item, &r);
    if (!PtInGLRect(&r, x, y)) continue;
    int32_t part = 0, xo = 0, yo = 0;
    if (!SMenuItemHasSubParts(item)) {
      part = GetSMenuItemPartCode(menu, item, x, y);
      RECT pr;
      // Offsets are measured from the part that was hit, or from the item's corner when the part
      // has no rectangle. A thumb whose left edge is 40, hit at x = 46, gives 6.
      if (!GetSMenuItemPartRect(menu, item, part, &pr)) GetSMenuItemGlobalRect(item, &pr);
      xo = x - pr.left;
      yo = y - pr.top;
    } else {
      const int32_t sub = GetSMenuSubItemPos(menu, i, x, y, &xo, &yo);
      // A point on no entry, or on an entry in state 2, passes through to the items below.
      if (sub < 0 || SendItemMessage(item, SMM_SUB_STATE, sub, 0) == 2) continue;
    }
    if (partCode != nullptr) *partCode = part;
    if (xOffset != nullptr) *xOffset = xo;
    if (yOffset != nullptr) *yOffset = yo;
    return i + 1;
  }
  return 0;
}

SMenuItem* GetSMenuItemPosIndexed(SMenu* menu, int32_t x, int32_t y, int32_t* index) {
  if (menu == nullptr || index == nullptr) return nullptr;
  // Compares rectangles only, so hidden and disabled items are found too. *index is the highest
  // item to try; calling again with the found index less 1 continues below it.
  for (int32_t i = std::min(*index, menu->itemCount - 1); i >= 0; --i) {
    RECT r;
    GetSMenuItemGlobalRect(&menu->menuItems[i], &r);
    if (PtInGLRect(&r, x, y)) {
      *index = i;
      return &menu->menuItems[i];
    }
  }
  *index = -1;
  return nullptr;
}

// Indexes count from 0 here, both the item's and the answer, unlike the poll's item numbers; -1
// means no entry.
int32_t GetSMenuSubItemPos(SMenu* menu, int32_t index, int32_t x, int32_t y, int32_t* xOffset, int32_t* yOffset) {
  SMenuItem* item = FindSMenuItemIndexed(menu, index);
  if (item == nullptr) return -1;
  auto found = [&](int32_t sub, const RECT& r) {
    if (xOffset != nullptr) *xOffset = x - r.left;
    if (yOffset != nullptr) *yOffset = y - r.top;
    return sub;
  };
  if (item->type == SM_POPUP) {
    if ((item->flags & SM_FLAG_HIGHLIGHTED) == 0) return -1;
    RECT list;
    GetSMenuItemGlobalRect(item, &list);
    for (int32_t i = 0; i < item->acount; ++i) {
      RECT e;
      if (!SendItemMessage(item, SMM_SUB_RECT, i, reinterpret_cast<intptr_t>(&e))) continue;
      OffsetGLRect(&e, list.left, list.top);
      if (PtInGLRect(&e, x, y)) return found(i, e);
    }
    return -1;
  }
  if (item->type != SM_LISTBOX) return -1;
  const int32_t h = SendItemMessage(item, SMM_SUB_HEIGHT, 0, 0);
  const int32_t w = SendItemMessage(item, SMM_SUB_WIDTH, 0, 0);
  const int32_t columns = std::max(1, SendItemMessage(item, SMM_SUB_COLUMNS, 0, 0));
  const int32_t n = SendItemMessage(item, SMM_SUB_COUNT, 0, 0);
  if (h < 1 || w < 1) return -1;
  RECT box;
  GetSMenuItemGlobalRect(item, &box);
  // k is the entry's cell in the visible grid. With 2 columns and viewIndex 4, entry 7 has k = 3:
  // column 1, row 1. A negative viewIndex leaves empty cells first: with -2, entry 0 has k = 2 and
  // starts the second row.
  for (int32_t i = std::max(0, item->viewIndex); i < n; ++i) {
    const int32_t k = i - item->viewIndex;
    RECT e;
    e.left = box.left + (k % columns) * w;
    e.top = box.top + (k / columns) * h;
    if (e.top >= box.bottom) break;
    e.right = e.left + w;
    e.bottom = e.top + h;
    // The last row can stick out of the box, so the point must lie in both rectangles.
    if (PtInGLRect(&e, x, y) && PtInGLRect(&box, x, y)) return found(i, e);
  }
  return -1;
}

int32_t IsXYOverSMenuItemPart(SMenuItem* item, int32_t x, int32_t y, int32_t partCode, int32_t xOffset,
                              int32_t yOffset) {
  if (item == nullptr) return 0;
  SMenu* menu = GetSMenuItemParent(item);
  if (item->type == SM_SCROLLBAR) {
    // Subtracting the grab offset gives the thumb's corner: grabbed 6 pixels in, with the pointer
    // at 106, it is 100 that gets tested. These scroll bar cases return before the disabled and
    // visibility tests below.
    if (partCode == SB_PART_THUMB) return IsXYInSBRect(menu, item, x - xOffset, y - yOffset);
    if ((item->style & SM_STYLE_SLIDER) && (partCode == SB_PART_BEFORE_THUMB || partCode == SB_PART_AFTER_THUMB))
      return IsXYInSBRect(menu, item, x, y);
  }
  if ((item->flags & (SM_FLAG_DISABLED | SM_FLAG_NO_POINTER)) || item->visible < 1) return 0;
  RECT r;
  GetSMenuItemGlobalRect(item, &r);
  return PtInGLRect(&r, x, y);
}

int32_t GetSMenuItemPartCode(SMenu* menu, SMenuItem* item, int32_t x, int32_t y) {
  if (item != nullptr && item->type == SM_SCROLLBAR) return GetSMenuScrollbarPart(menu, item, x, y);
  return 0;
}

int32_t GetSMenuItemPartRect(SMenu* menu, SMenuItem* item, int32_t partCode, RECT* r) {
  if (item == nullptr || r == nullptr) return 0;
  if (item->type == SM_SCROLLBAR) return GetSMenuScrollbarPartRect(menu, item, partCode, r);
  GetSMenuItemGlobalRect(item, r);
  return 1;
}

// --- presses ----------------------------------------------------------------------------------------

void SendSMenuItemHitMessage(SMenuItem* item, SMPressInfo* pressInfo) {
  // Called for a new press and again in each poll that finds the button held over the item. Text
  // boxes and scroll bars act on the repeated calls too; other items get SMM_PRESS and the
  // activation only for the first.
  if (item == nullptr || pressInfo == nullptr) return;
  const bool held = (pressInfo->button & kHeld) != 0;
  if (item->type == SM_TEXTBOX) {
    TrackTBSelection(item, pressInfo);
    if (!held) ActivateSMenuItem(item);
  } else if (item->type == SM_SCROLLBAR) {
    if (!held) ActivateSMenuItem(item);
    SMenuScrollbarHit(GetSMenuItemParent(item), item, pressInfo);
  } else if (!held) {
    SendItemMessage(item, SMM_PRESS, 0, reinterpret_cast<intptr_t>(pressInfo));
    ActivateSMenuItem(item);
  }
}

void SendSMenuItemReleaseMessage(SMenuItem* item, int32_t x, int32_t y, int32_t partCode, int32_t xOffset,
                                 int32_t yOffset, int32_t button) {
  if (item == nullptr) return;
  // Scroll bars are handled directly, so an item procedure on one gets no SMM_RELEASE from here.
  if (item->type == SM_SCROLLBAR) SMenuScrollbarRelease(GetSMenuItemParent(item), item, partCode);
  else SendItemMessage(item, SMM_RELEASE, partCode, button);
}

void SendSMenuItemTrackMessage(SMenuItem* item, int32_t x, int32_t y, int32_t partCode, int32_t xOffset,
                               int32_t yOffset) {
  if (item != nullptr && item->type == SM_SCROLLBAR)
    SMenuScrollbarTrack(GetSMenuItemParent(item), item, x, y, partCode, xOffset, yOffset);
}

void HighlightSMenuSubItem(SMenu* menu, SMenuItem* item, int32_t sub) {
  if (item == nullptr) return;
  if (item->style & SM_STYLE_ADD_SELECTION) {
    // The first and last entry of the range share one word, 16 bits each, and are the same entry
    // here: 5 gives 0x00050005. An index above 0xFFFF would lose its upper bits.
    const intptr_t range = (static_cast<intptr_t>(sub) & 0xFFFF) | ((static_cast<intptr_t>(sub) & 0xFFFF) << 16);
    SendItemMessage(item, SMM_SUB_SELECT_RANGE, 0, range);
  } else {
    SendItemMessage(item, SMM_SUB_SELECT, sub, 0);
  }
  // Sent after the selection, so that links are updated from the new choice.
  SendItemMessage(item, SMM_UPDATE_LINK, 0, 0);
}

// --- sounds and animation ------------------------------------------------------------------------

void DoTrackingSound(SMenu* menu, SMenuItem* item) {
  if (menu == nullptr || item == nullptr || item->type == SM_SCROLLBAR) return;
  const bool over = menu->poll.mouseOverItem == item->index + 1 || item->type == SM_POPUP;
  const bool lit = (item->flags & SM_FLAG_HIGHLIGHTED) != 0;
  if (over && !lit) SendItemMessage(item, SMM_SOUND, SM_SOUND_PRESS, menu->poll.partCode);
  if (!over && lit) SendItemMessage(item, SMM_SOUND, SM_SOUND_RELEASE, menu->poll.partCode);
}

int32_t DefaultSMenuPlaySound(SMenu* menu, SMenuItem* item, int32_t iParam, intptr_t) {
  if (item == nullptr) return iParam;
  // A buffer freed behind the item's back (every sound stopped and given back) is no longer held.
  if (item->pSnd != nullptr && !GLSndBufferIsLive(item->pSnd)) item->pSnd = nullptr;
  if (iParam >= 0 && iParam <= 2) {
    uint32_t id = item->snd[iParam];
    if (id == SM_NO_SOUND && menu != nullptr) id = menu->snd[iParam];
    if (id == SM_NO_SOUND) return iParam;
    // The previous sound is not cut off: LET_GO marks its buffer to be freed once it stops and
    // clears pSnd, which makes room for the new one. If loading then fails, the item holds no
    // sound.
    if (item->pSnd != nullptr) SendItemMessage(item, SMM_SOUND, SM_SOUND_LET_GO, 0);
    GLSndBuffer* sound = GLSndGetKvLibWAVE(nullptr, id);
    if (sound == nullptr) return 0;
    item->pSnd = sound;
    return GLSnd_DSPlay(sound, 0);
  }
  if (item->pSnd == nullptr) return iParam;
  if (iParam == SM_SOUND_STOP) return GLSnd_DSStop(item->pSnd);
  if (iParam == SM_SOUND_LET_GO) {
    item->pSnd->info |= GLSND_INFO_FREE_WHEN_STOPPED;
    item->pSnd = nullptr;
    return 1;
  }
  return iParam;
}

void UpdateSMenuAnimations(SMenu* menu) {
  if (menu == nullptr) return;
  if (menu->offport != nullptr) PushActiveOffport(menu->offport);
  const uint32_t now = plat::GetTickCount();
  for (int32_t i = 0; i < menu->itemCount; ++i) {
    SMenuItem* item = &menu->menuItems[i];
    if (item->flags & SM_FLAG_ANIMATED) {
      if (now > item->timer) {
        // The next step is timed from now, so a slow poll loses steps instead of running several
        // at once. A step at 1000 with delay 100 is followed by one at 1101 or later.
        item->timer = now + static_cast<uint32_t>(item->delay);
        // Called directly and not through SendItemMessage, so the default handler does not run. A
        // non-zero answer means the procedure did the step itself.
        const bool replaced = item->itemProc != nullptr && item->itemProc(item, SMM_ANIMATE, 0, 0) != 0;
        // A pop-up's data word is its entry table, never a frame.
        if (!replaced && item->artKind == SM_ART_IMAG && item->type != SM_POPUP) StepAnimation(item);
      }
    } else if (item->type == SM_TEXTBOX && (item->style & SM_STYLE_EDITABLE)) {
      SMenuSetTextCursor(item, 2);
    }
    // Movies are polled on every pass, whatever the item's timer says.
    if (KVPict* movie = GetSMenuItemMovie(item)) SMenuMoviePoll(movie);
  }
  if (menu->offport != nullptr) PopActiveOffport();
}

// --- the layout aid -----------------------------------------------------------------------------------

int32_t SMenuLayoutAidOn() { return (glGameDebugFlags & kSMenuLayoutAidFlag) != 0 ? 1 : 0; }

int32_t AdjustSMenuItemPos(SMenuItem* item, int32_t key) {
  // With Ctrl held, an arrow moves the item one pixel, and with Shift it moves only the right or
  // bottom edge: 10 to 50 becomes 11 to 51, or 10 to 51. Width and height do not shrink below 0.
  // An arrow answers 1 even when that limit left the rectangle unchanged.
  if (item == nullptr || !KCtl()) return 0;
  RECT r;
  if (!SendItemMessage(item, SMM_GET_RECT, 0, reinterpret_cast<intptr_t>(&r))) return 0;
  const bool shift = (key & SM_KEY_SHIFT) != 0;
  switch (key & SM_KEY_CODE_MASK) {
    case SM_KEY_RIGHT:
      if (shift) ++r.right;
      else OffsetGLRect(&r, 1, 0);
      break;
    case SM_KEY_DOWN:
      if (shift) ++r.bottom;
      else OffsetGLRect(&r, 0, 1);
      break;
    case SM_KEY_LEFT:
      if (!shift) OffsetGLRect(&r, -1, 0);
      else if (r.right - r.left > 0) --r.right;
      break;
    case SM_KEY_UP:
      if (!shift) OffsetGLRect(&r, 0, -1);
      else if (r.bottom - r.top > 0) --r.bottom;
      break;
    default: return 0;
  }
  SendItemMessage(item, SMM_SET_RECT, 0, reinterpret_cast<intptr_t>(&r));
  return 1;
}
