/*
 * Routes numbered messages to menu items and gives the default answer to each one. A message goes
 * to the item's own procedure if it has one, otherwise to a large switch that acts on the item's
 * fields or passes the work to the list, text box, scroll bar and drawing code. The state changers
 * below the switch send further messages back through the same route, so a custom procedure also
 * sees the redraws, link updates and checks they cause. Nothing is painted by a state change
 * itself: it queues the item's rectangle by SMM_INVALIDATE. Two items of a menu can be linked as
 * partners, and changes to highlight, disabling or list entries are followed by SMM_UPDATE_LINK.
 */
#include "gamelib/ui/smenu_messages.h"

#include <algorithm>
#include <cstring>

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/rectangles.h"
#include "gamelib/gfx/tiles.h"
#include "gamelib/text/fonts.h"
#include "gamelib/ui/list_box.h"
#include "gamelib/ui/scroll_bar.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_polling.h"
#include "gamelib/ui/text_box_control.h"

namespace {

// Copies text into a buffer of `size` bytes when it fits with its terminator (messages 14, 56).
int32_t CopyTextOut(const char* text, int32_t size, intptr_t buffer) {
  if (text == nullptr || buffer == 0) return 0;
  const size_t len = std::strlen(text);
  // All or nothing: a text that does not fit leaves the buffer untouched. With size 5, "abcd" (4
  // characters plus terminator) is copied and "abcde" gives 0.
  if (size <= 0 || len >= static_cast<size_t>(size)) return 0;
  std::memcpy(reinterpret_cast<char*>(buffer), text, len + 1);
  return 1;
}

// Stores a field through the address carried in lParam. The caller's variable must have the exact
// size of the field's type, since sizeof(T) bytes are written with no other check.
template <typename T>
int32_t WriteOut(intptr_t lParam, T value) {
  if (lParam == 0) return 0;
  std::memcpy(reinterpret_cast<void*>(lParam), &value, sizeof(T));
  return 1;
}

void Unlink(SMenuItem* item) {
  if (item == nullptr || item->pLink == nullptr) return;
  // The partner's pointer is cleared only if it still points back here, so a partner that has
  // since been joined to another item keeps that newer link.
  if (item->pLink->pLink == item) item->pLink->pLink = nullptr;
  item->pLink = nullptr;
}

// Pairs two items both ways. Each is first cut from its earlier partner, otherwise a third item
// would keep pointing at one of them. A missing partner or the item itself is refused before that,
// so a failed request leaves the existing link alone.
int32_t LinkItems(SMenuItem* item, SMenuItem* partner) {
  if (partner == nullptr || partner == item) return 0;
  Unlink(item);
  Unlink(partner);
  item->pLink = partner;
  partner->pLink = item;
  SendItemMessage(item, SMM_UPDATE_LINK, 1, 0);
  return 1;
}

}  // namespace

// Every message should pass through here rather than go straight to the default handler, or an
// item's own procedure is bypassed. That procedure replaces the default completely; it must call
// DefaultSMenuItemMessageHandler itself for messages it does not treat. A null item answers 0, so
// the result of a lookup can be passed on unchecked.
int32_t SendItemMessage(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (item == nullptr) return 0;
  if (item->itemProc != nullptr) return item->itemProc(item, message, iParam, lParam);
  return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
}

int32_t SendSMenuItemMessage(SMenu* menu, intptr_t item, int32_t type, int32_t message, int32_t iParam,
                             intptr_t lParam) {
  return SendItemMessage(FindSMenuItem(menu, item, type), message, iParam, lParam);
}

int32_t SMenuItemHasSubParts(const SMenuItem* item) {
  return item != nullptr && (item->type == SM_POPUP || item->type == SM_LISTBOX) ? 1 : 0;
}

// The meaning of iParam and lParam depends on the message; lParam often carries an address, either
// to read from or to fill. Unknown messages answer 0, which is also a valid answer to several
// known ones.
int32_t DefaultSMenuItemMessageHandler(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (item == nullptr) return 0;
  SMenu* menu = GetSMenuItemParent(item);
  const bool list = item->type == SM_LISTBOX;
  switch (message) {
    case SMM_GET_RECT: {
      if (lParam == 0) return 0;
      const RECT r{item->dx, item->dy, item->dx + item->width, item->dy + item->height};
      return WriteOut(lParam, r);
    }
    case SMM_DISPOSE: return DefaultSMenuItemDispose(menu, item);
    case SMM_DRAW:
      DefaultSMenuItemDraw(menu, item);
      return 1;
    case SMM_SET_PROC:
      // A null procedure puts the item back on the default handler.
      item->itemProc = reinterpret_cast<SMenuItemProc>(lParam);
      return 1;
    case SMM_INVALIDATE:
      InvalidateSMenuItemDisplayRect(item);
      return 1;
    case SMM_HIGHLIGHT:
      // The on/off flag travels in iParam and the part code in lParam, the reverse of the
      // parameter order of the function called.
      HighlightSMenuItem(menu, item, static_cast<int32_t>(lParam), iParam);
      return 1;
    case SMM_DISABLE:
      DisableSMenuItem(menu, item, iParam);
      return 1;
    case SMM_CHECK:
      SetSMenuItemCheck(item, iParam);
      return 1;
    case SMM_IS_CHECKED: return (item->flags & SM_FLAG_CHECKED) ? 1 : 0;
    case SMM_SET_RECT: return SetSMenuItemRect(menu, item, reinterpret_cast<const RECT*>(lParam));
    case SMM_GET_TEXT: return CopyTextOut(item->itemText, iParam, lParam);
    case SMM_SET_TEXT:
      SetSMenuItemString(&item->itemText, reinterpret_cast<const char*>(lParam));
      // Selection positions belong to the previous text, so a range of 0 to 0 is sent with mode 3.
      // Item types without a selection answer 0 and ignore it.
      SendItemMessage(item, SMM_SUB_SELECT_RANGE, 3, 0);
      SendItemMessage(item, SMM_INVALIDATE, 0, 0);
      return 1;
    case SMM_GET_FONT: return WriteOut(lParam, item->itemFont);
    case SMM_LOAD_FONT: return LoadSMenuItemFont(item, static_cast<uint32_t>(iParam));
    case SMM_GET_COLORS: return GetSMenuColorList(item, iParam, reinterpret_cast<GLColorList*>(lParam));
    case SMM_SET_COLORS: return SetSMenuColorList(item, iParam, reinterpret_cast<const GLColorList*>(lParam));
    case SMM_GET_OPTIONS: return item->options;
    case SMM_SET_OPTIONS:
      item->options = iParam;
      return 1;
    case SMM_SUB_HEIGHT: return list ? DefaultSMenuListHeight(menu, item) : 0;
    case SMM_SUB_COUNT: return DefaultSMenuListCount(menu, item);
    case SMM_SUB_DRAW: return list ? DefaultSMenuDrawList(menu, item, iParam, reinterpret_cast<const RECT*>(lParam)) : 0;
    case SMM_SUB_WIDTH: return list ? DefaultSMenuListWidth(menu, item) : 0;
    case SMM_SUB_SELECT:
    case SMM_SUB_SELECT_RANGE: return DefaultSMenuSubItemSelect(item, message, iParam, lParam);
    case SMM_SUB_RECT: return DefaultGetSMenuSubItemRect(item, iParam, reinterpret_cast<RECT*>(lParam));
    case SMM_SUB_COLUMNS: return 1;
    case SMM_SUB_STATE: return DefaultSMenuGetSubItemState(item, iParam);
    case SMM_SCROLL_VIEW: return list ? SMenuListDisplayItem(menu, item, iParam, static_cast<int32_t>(lParam)) : 0;
    case SMM_FIND_SELECTED: return list ? DefaultSMenuListGetSelected(menu, item, iParam) : 0;
    case SMM_SUB_SET_TEXT:
    case SMM_SUB_SET_ICON:
    case SMM_SUB_SET_DATA: return DefaultSMenuSetSubItemValue(item, message, iParam, lParam);
    case SMM_SUB_INSERT: return SMenuSubItemInsert(item, iParam, reinterpret_cast<const char*>(lParam));
    case SMM_SUB_REMOVE: return SMenuSubItemRemove(item, iParam);
    case SMM_SB_GET_INFO: return GetSMenuScrollbarInfo(menu, item, reinterpret_cast<SMScrollBarInfo*>(lParam));
    case SMM_SB_SET_INFO: return SetSMenuScrollbarInfo(menu, item, reinterpret_cast<const SMScrollBarInfo*>(lParam));
    case SMM_SB_LINE_UP:
    case SMM_SB_LINE_DOWN:
    case SMM_SB_PAGE_UP:
    case SMM_SB_PAGE_DOWN:
    case SMM_SB_THUMB_MOVED: return DefaultScrollBarEventProc(item, message, iParam, lParam);
    case SMM_KEY_FILTER: return DefaultSMenuKeyAccept(item, iParam);
    // The partner is looked up in the same menu, by iParam and the item type in lParam, so a link
    // never crosses menus. If nothing is found, LinkItems gets null and answers 0.
    case SMM_LINK: return LinkItems(item, FindSMenuItem(menu, iParam, static_cast<int32_t>(lParam)));
    case SMM_UPDATE_LINK: return SMenuUpdateLinks(item, iParam);
    case SMM_VIEW_SIZE: return list ? SMenuListGetViewSize(menu, item, iParam) : 0;
    case SMM_ACTIVATE:
      SendItemMessage(item, SMM_INVALIDATE, 0, 0);
      if (iParam) item->flags |= SM_FLAG_ACTIVATED;
      else item->flags &= ~SM_FLAG_ACTIVATED;
      // The flag is already updated when the text cursor is switched, and the rectangle is queued
      // on both sides of the change.
      if (item->type == SM_TEXTBOX) SMenuSetTextCursor(item, iParam ? 1 : 0);
      SendItemMessage(item, SMM_INVALIDATE, 0, 0);
      return 0;
    case SMM_SUB_GET_TEXT:
    case SMM_SUB_GET_ICON:
    case SMM_SUB_GET_DATA: return DefaultSMenuGetSubItemValue(item, message, iParam, lParam);
    case SMM_GET_HELP: return CopyTextOut(item->pHelpText, iParam, lParam);
    case SMM_SET_HELP:
      SetSMenuItemString(&item->pHelpText, reinterpret_cast<const char*>(lParam));
      SendItemMessage(item, SMM_INVALIDATE, 0, 0);
      return 1;
    case SMM_SUB_MAY_CHANGE: return 1;
    case SMM_SUB_CHANGED: return 1;
    case SMM_SHOW: return SetSMenuItemVisibility(item, iParam, lParam);
    case SMM_SOUND: return DefaultSMenuPlaySound(menu, item, iParam, lParam);
    case SMM_SET_SOUND:
      // Only slots 0 to 2 exist; another index is ignored. The answer is 0 in either case, so it
      // does not tell whether the sound was stored.
      if (iParam >= 0 && iParam < 3) item->snd[iParam] = static_cast<uint32_t>(lParam);
      return 0;
    case SMM_GET_ART_ID: return WriteOut(lParam, item->artID);
    case SMM_SET_ART: return DefaultSMenuItemSetArt(menu, item, static_cast<uint32_t>(lParam));
    case SMM_GET_PART: return WriteOut(lParam, item->part);
    case SMM_SET_PART:
      // Invalidated before and after because the display rectangle is widened to the art tile: the
      // old part and the new one may cover different areas, and both need redrawing.
      SendItemMessage(item, SMM_INVALIDATE, 0, 0);
      item->part = static_cast<int32_t>(lParam);
      SendItemMessage(item, SMM_INVALIDATE, 0, 0);
      return 1;
    case SMM_GET_STYLE: return WriteOut(lParam, item->style);
    case SMM_SET_ART_KIND:
      if ((item->style & SM_ART_MASK) != (iParam & SM_ART_MASK)) {
        SendItemMessage(item, SMM_INVALIDATE, 0, 0);
        // The old art goes while style still holds the old kind; only then are the SM_ART_MASK
        // bits replaced, with the other style bits kept. Asking for the current kind changes
        // nothing and keeps the art.
        DefaultSMenuItemDisposeArt(menu, item);
        item->style = (item->style & ~SM_ART_MASK) | (iParam & SM_ART_MASK);
      }
      return 1;
    default: return 0;
  }
}

// --- states ------------------------------------------------------------------------------------

void HighlightSMenuItem(SMenu* menu, SMenuItem* item, int32_t partCode, int32_t highlight) {
  if (item == nullptr) return;
  // Both sides are reduced to true or false, so any nonzero highlight counts as on. An unchanged
  // state returns here without storing partCode: an item highlighted with part 1 keeps 1 when
  // asked to highlight part 2, until it has been unhighlighted.
  if (((item->flags & SM_FLAG_HIGHLIGHTED) != 0) == (highlight != 0)) return;
  SendItemMessage(item, SMM_INVALIDATE, 0, 0);
  SetSMenuItemState(item, highlight ? 1 : 0);
  item->partCode = partCode;
  SendItemMessage(item, SMM_INVALIDATE, 0, 0);
  SendItemMessage(item, SMM_UPDATE_LINK, 0, 0);
}

void DisableSMenuItem(SMenu* menu, SMenuItem* item, int32_t disable) {
  if (item == nullptr) return;
  if (((item->flags & SM_FLAG_DISABLED) != 0) == (disable != 0)) return;
  SendItemMessage(item, SMM_INVALIDATE, 0, 0);
  // State 2 stands for disabled, as 1 stands for highlighted in HighlightSMenuItem; 0 is the state
  // that both return to.
  SetSMenuItemState(item, disable ? 2 : 0);
  SendItemMessage(item, SMM_INVALIDATE, 0, 0);
  SendItemMessage(item, SMM_UPDATE_LINK, 0, 0);
}

void SetSMenuItemCheckFlag(SMenuItem* item, int32_t flag) {
  if (item == nullptr) return;
  // Invalidating only queues the rectangle for a later redraw, so sending it before the flag
  // changes still shows the new mark.
  SendItemMessage(item, SMM_INVALIDATE, 0, 0);
  if (flag) item->flags |= SM_FLAG_CHECKED;
  else item->flags &= ~SM_FLAG_CHECKED;
}

// Keeps at most one checked button per family, where a family is the radio items sharing a
// subType. The checked ones are cleared first and the chosen one is set last, so choosing the
// button that is already checked leaves it checked. A null item clears the whole family.
void SetSMenuRadio(SMenu* menu, int32_t family, SMenuItem* item) {
  if (menu == nullptr) return;
  for (int32_t i = 0; i < menu->itemCount; ++i) {
    SMenuItem* other = &menu->menuItems[i];
    if (other->type == SM_RADIO && other->subType == family && (other->flags & SM_FLAG_CHECKED))
      SetSMenuItemCheckFlag(other, 0);
  }
  if (item != nullptr) SetSMenuItemCheckFlag(item, 1);
}

void SetSMenuItemCheck(SMenuItem* item, int32_t flag) {
  if (item == nullptr) return;
  // For a radio button the flag is ignored: it can be checked here but not unchecked, so clicking
  // a checked one leaves it on. To clear a family, call SetSMenuRadio with a null item.
  if (item->type == SM_RADIO) SetSMenuRadio(GetSMenuItemParent(item), item->subType, item);
  else SetSMenuItemCheckFlag(item, flag);
}

void ActivateSMenuItem(SMenuItem* item) {
  if (item == nullptr) return;
  SMenu* menu = GetSMenuItemParent(item);
  for (int32_t i = 0; i < menu->itemCount; ++i) {
    SMenuItem* other = &menu->menuItems[i];
    // The others are switched off before this item is switched on, so two items are not active
    // together. It is done by message rather than by clearing the flag, because the SMM_ACTIVATE
    // handler also switches a text box's cursor.
    if (other != item && (other->flags & SM_FLAG_ACTIVATED)) SendItemMessage(other, SMM_ACTIVATE, 0, 0);
  }
  if ((item->flags & SM_FLAG_ACTIVATED) == 0) SendItemMessage(item, SMM_ACTIVATE, 1, 0);
}

SMenuItem* GetSMenuActivatedItem(SMenu* menu) {
  if (menu == nullptr) return nullptr;
  for (int32_t i = 0; i < menu->itemCount; ++i)
    if (menu->menuItems[i].flags & SM_FLAG_ACTIVATED) return &menu->menuItems[i];
  return nullptr;
}

// Applies a finished click and answers 1 when the owner should be told of it. Disabled items do
// nothing. The check is sent as a message with the opposite of the current flag, so a custom
// procedure can step in.
int32_t ClickOnSMenuItem(SMenu* menu, SMenuItem* item, int32_t keyFlags) {
  if (item == nullptr || (item->flags & SM_FLAG_DISABLED)) return 0;
  if (item->type == SM_CHECKBOX || item->type == SM_RADIO) {
    SendItemMessage(item, SMM_CHECK, (item->flags & SM_FLAG_CHECKED) ? 0 : 1, 0);
  } else if (item->type == SM_POPUP) {
    const bool chosen = item->ahighlight != 0;
    // ahighlight counts from 1, with 0 for no entry, while subType holds the chosen index from 0:
    // ahighlight 3 selects entry 2. With 0 the earlier choice stays.
    if (chosen) item->subType = item->ahighlight - 1;
    // Labelled pop-ups report whether an entry was chosen, whatever SM_FLAG_REPORT says.
    if ((item->style & SM_ART_MASK) == SM_ART_LABELLED) return chosen ? 1 : 0;
  }
  return (item->flags & SM_FLAG_REPORT) ? 1 : 0;
}

int32_t SetSMenuItemVisibility(SMenuItem* item, int32_t show, int32_t absolute) {
  if (item == nullptr) return 0;
  if (!absolute) {
    // visible is a counter, so relative hides and shows nest. Starting at 1, two hides give 0 and
    // then -1; the first show brings it back to 0, still hidden, and the second to 1.
    item->visible += show ? 1 : -1;
  } else if (show) {
    if (item->visible == 0) item->visible = 1;
  } else if (item->visible > 0) {
    --item->visible;
  }
  // Only counts 0 and 1 touch the item, disabling it at 0 and enabling it at 1. Deeper nesting,
  // such as -1 or 2, sends nothing.
  if (item->visible == 0 || item->visible == 1) {
    SendItemMessage(item, SMM_DISABLE, item->visible == 0 ? 1 : 0, 0);
    SendItemMessage(item, SMM_INVALIDATE, 0, 0);
  }
  return item->visible;
}

// --- sub-items ----------------------------------------------------------------------------------

int32_t DefaultSMenuSubItemSelect(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  SMenu* menu = GetSMenuItemParent(item);
  // A range is packed into lParam with the start in the low 16 bits and the end in the high 16, so
  // 0x00050002 means 2 to 5 and no position can exceed 65535. In a range message iParam is the
  // selection mode; in SMM_SUB_SELECT it is the entry index.
  const auto start = static_cast<int32_t>(lParam & 0xFFFF);
  const auto end = static_cast<int32_t>((lParam >> 16) & 0xFFFF);
  if (item->type == SM_LISTBOX) {
    if (message == SMM_SUB_SELECT) return DefaultSMenuListSelect(menu, item, iParam, iParam, 5);
    return DefaultSMenuListSelect(menu, item, start, end, iParam);
  }
  if (item->type == SM_TEXTBOX && message == SMM_SUB_SELECT_RANGE)
    return DefaultSMenuTextboxSelect(menu, item, start, end, iParam);
  return 0;
}

// Adds 6 to the font height for each entry; 0 means there is no font, and callers must treat it as
// no entry height.
int32_t SMenuPopUpEntryHeight(SMenuItem* item) {
  const int32_t h = SMenuItemFontHeight(item);
  return h != 0 ? h + 6 : 0;
}

// Finds the rectangle of one entry. For a pop-up it is relative to the top left of its list, for a
// list box it is in the same coordinates as dx and dy. On failure the answer is 0 and r receives
// an empty rectangle; r may be null when only the answer matters.
int32_t DefaultGetSMenuSubItemRect(SMenuItem* item, int32_t index, RECT* r) {
  RECT out{0, 0, 0, 0};
  int32_t answer = 0;
  if (item != nullptr && item->type == SM_POPUP) {
    // Without a font of its own or of the menu there is no fallback font: no rectangle. Nor is
    // there one for an entry the pop-up does not have.
    const int32_t h = SMenuPopUpEntryHeight(item);
    const int32_t entries = std::max(item->acount, GetSMenuListItemCount(item));
    if (h != 0 && index >= 0 && index < entries) {
      // awidth caches the widest entry text plus 8 and is measured only while below 1, so after
      // entries change it must be reset to be measured again. The font is pushed for the measuring
      // and popped right after, leaving the caller's font current.
      if (item->awidth < 1) {
        FPushFont(GetSMenuItemFont(item));
        int32_t widest = 0;
        const int32_t n = GetSMenuListItemCount(item);
        for (int32_t i = 0; i < n; ++i)
          if (const char* s = GetSMenuListItem(item, i)) widest = std::max<int32_t>(widest, FCStringWidth(s));
        item->awidth = widest + 8;
        FPopFont();
      }
      // With a font height of 12 an entry is 18 high, so index 2 spans 36 to 54.
      out = RECT{0, index * h, item->awidth, (index + 1) * h};
      answer = 1;
    }
  } else if (item != nullptr && item->type == SM_LISTBOX) {
    const int32_t count = SendItemMessage(item, SMM_SUB_COUNT, 0, 0);
    // Entries scrolled off above viewIndex have no rectangle. The sizes are asked for by message,
    // so an item's own procedure can supply its own entry height, width and columns.
    if (index >= item->viewIndex && index < count) {
      const int32_t h = SendItemMessage(item, SMM_SUB_HEIGHT, 0, 0);
      const int32_t w = SendItemMessage(item, SMM_SUB_WIDTH, 0, 0);
      // At least one column, since the count is a divisor below.
      const int32_t columns = std::max(1, SendItemMessage(item, SMM_SUB_COLUMNS, 0, 0));
      const int32_t k = index - item->viewIndex;
      // Entries fill a row from left to right. With viewIndex 4 and 3 columns, index 9 gives k =
      // 5, hence row 1, column 2.
      const int32_t row = k / columns, column = k % columns;
      out.left = item->dx + column * w;
      out.top = item->dy + row * h;
      out.right = out.left + w;
      out.bottom = out.top + h;
      const RECT box{item->dx, item->dy, item->dx + item->width, item->dy + item->height};
      // An entry partly outside the box is cut to its visible part; one with nothing left counts
      // as having no rectangle.
      answer = ClipGLRect(&out, &box);
      if (!answer) out = RECT{0, 0, 0, 0};
    }
  }
  if (r != nullptr) *r = out;
  return answer;
}

int32_t DefaultSMenuGetSubItemState(SMenuItem* item, int32_t index) {
  if (item != nullptr && item->type == SM_LISTBOX)
    return DefaultSMenuListGetState(GetSMenuItemParent(item), item, index);
  return 2;
}

int32_t DefaultSMenuSetSubItemValue(SMenuItem* item, int32_t message, int32_t index, intptr_t value) {
  if (item == nullptr || item->type != SM_LISTBOX) return 0;
  // The distance from SMM_SUB_SET_TEXT selects the field, text being 0, so the numbering of these
  // messages must not be changed on its own. The matching get function counts from
  // SMM_SUB_GET_TEXT in the same way.
  const int32_t r = DefaultSMenuSetListEntryValue(GetSMenuItemParent(item), item, index, message - SMM_SUB_SET_TEXT, value);
  SendItemMessage(item, SMM_UPDATE_LINK, 0, 0);
  return r;
}

int32_t SMenuSubItemInsert(SMenuItem* item, int32_t index, const char* text) {
  if (item == nullptr || item->type != SM_LISTBOX) return 0;
  SMenu* menu = GetSMenuItemParent(item);
  // The insert answers with a number counted from 1, leaving 0 free for failure. A 5 means the new
  // entry is at index 4, where its text is then stored; the caller also receives the number
  // counted from 1.
  const int32_t number = SMenuListInsert(menu, item, index);
  if (number == 0) return 0;
  DefaultSMenuSetListEntryValue(menu, item, number - 1, 0, reinterpret_cast<intptr_t>(text));
  SendItemMessage(item, SMM_INVALIDATE, 0, 0);
  SendItemMessage(item, SMM_UPDATE_LINK, 0, 0);
  return number;
}

int32_t SMenuSubItemRemove(SMenuItem* item, int32_t index) {
  if (item == nullptr || item->type != SM_LISTBOX) return 0;
  SMenuListRemove(GetSMenuItemParent(item), item, index);
  SendItemMessage(item, SMM_INVALIDATE, 0, 0);
  SendItemMessage(item, SMM_UPDATE_LINK, 0, 0);
  // The answer 1 says only that the item is a list box, not that an entry with this index existed.
  return 1;
}

int32_t DefaultSMenuGetSubItemValue(SMenuItem* item, int32_t message, int32_t index, intptr_t out) {
  if (item == nullptr || item->type != SM_LISTBOX) return 0;
  return DefaultSMenuGetListEntryValue(GetSMenuItemParent(item), item, index, message - SMM_SUB_GET_TEXT,
                                       reinterpret_cast<void*>(out));
}

// Gives the key to be used: a text box may filter it, and other items get it back unchanged.
int32_t DefaultSMenuKeyAccept(SMenuItem* item, int32_t key) {
  if (item != nullptr && item->type == SM_TEXTBOX) return DefaultSMenuTextboxKeyFilter(GetSMenuItemParent(item), item, key);
  return key;
}

// init is 1 when LinkItems has just made the link and 0 for later changes. Only list boxes and
// scroll bars react.
int32_t SMenuUpdateLinks(SMenuItem* item, int32_t init) {
  if (item == nullptr) return 0;
  if (item->type == SM_LISTBOX) return DefaultSMenuListUpdateLink(item, init);
  if (item->type == SM_SCROLLBAR) return DefaultSMenuScrollbarUpdateLink(item, init);
  return 0;
}

void SetSMenuItemTextColour(SMenu* menu, int32_t id, uint32_t colour) {
  SMenuItem* item = FindSMenuItemID(menu, id);
  if (item == nullptr) return;
  GLColorList* list = AllocGLColorList(3);
  if (list == nullptr) return;
  // The same colour goes into all three states, so the text looks alike whether the item is
  // normal, highlighted or disabled.
  for (int s = 0; s < 3; ++s) list->colors[s] = colour;
  SendItemMessage(item, SMM_SET_COLORS, 2, reinterpret_cast<intptr_t>(list));
  // The list is released as soon as the message returns, so a procedure handling SMM_SET_COLORS
  // must copy the colours and not keep the pointer.
  DeallocMPPtr(list);
}
