/*
 * Keeps the entries of a list box menu item in a linked list held in its itemData, and edits,
 * selects, scrolls and draws them. Scrolling, drawing and key handling ask for counts and sizes
 * through SendItemMessage instead of calling the defaults here, so the item's procedure can give
 * its own answers. The first entry shown is viewIndex: SMenuListDisplayItem moves it,
 * DrawSMenuListBox starts from it, and DefaultSMenuListUpdateLink passes it to a linked scroll
 * bar. The list is created with the first new entry and freed by SMenuListDisposeAll.
 */
#include "gamelib/ui/list_box.h"

#include <algorithm>
#include <cstring>

#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/gfx/rectangles.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "gamelib/text/text_boxes.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"

namespace {

// The type is checked before the cast because itemData is read as a list only for list boxes. The
// result is also null for a list box that has had no entry yet.
GLListHeader* EntryList(SMenuItem* item) {
  if (item == nullptr || item->type != SM_LISTBOX) return nullptr;
  return static_cast<GLListHeader*>(item->itemData);
}

// The entry must be out of its list already. Its text goes first, as the pointer to it lies in the
// block freed next.
void FreeEntry(SMenuItem_ListItem* entry) {
  DisposeSMenuItemTextBuffer(&entry->pText);
  DeallocMPPtr(entry);
}

// Rounds up, so a partly visible row counts: 100 over 16 gives 7. b must be at least 1, which the
// callers see to.
int32_t CeilDiv(int32_t a, int32_t b) { return a <= 0 ? 0 : (a + b - 1) / b; }

// Rows or columns that a view shows, never dividing by a size below 1.
int32_t EntriesPerView(SMenu* menu, SMenuItem* item) {
  const int32_t rows = SendItemMessage(item, SMM_VIEW_SIZE, 0, 0);
  const int32_t columns = std::max(1, SendItemMessage(item, SMM_SUB_COLUMNS, 0, 0));
  return rows * columns;
}

}  // namespace

SMenuItem_ListItem* SMenuListEntry(SMenuItem* item, int32_t index) {
  GLListHeader* list = EntryList(item);
  if (list == nullptr || index < 0) return nullptr;
  // The cast from node to entry holds only while link is the first member of SMenuItem_ListItem.
  return reinterpret_cast<SMenuItem_ListItem*>(GLList_FindItemIndexed(list, index));
}

namespace {

// A blank entry for the list box, not yet in its list (made on first use); null when the item is
// not a list box or there is no memory.
SMenuItem_ListItem* NewEntry(SMenuItem* item) {
  if (item == nullptr || item->type != SM_LISTBOX) return nullptr;
  if (item->itemData == nullptr) item->itemData = GLList_Alloc(0, 0);
  if (item->itemData == nullptr) return nullptr;
  auto* entry = static_cast<SMenuItem_ListItem*>(AllocMPPtr(sizeof(SMenuItem_ListItem)));
  // Zeroed, an entry has no text, no picture, no user data and no flags set, which the drawing and
  // state routines rely on.
  if (entry != nullptr) std::memset(static_cast<void*>(entry), 0, sizeof(*entry));
  return entry;
}

}  // namespace

SMenuItem_ListItem* SMenuListAppend(SMenuItem* item) {
  SMenuItem_ListItem* entry = NewEntry(item);
  if (entry != nullptr) GLList_Attach(EntryList(item), &entry->link, nullptr);
  return entry;
}

// Returns the new entry's position counted from 1, leaving 0 for failure. Inserting at 2 in a list
// of four returns 3; an index outside the list, such as −1 or 9, appends and returns 5.
int32_t SMenuListInsert(SMenu* menu, SMenuItem* item, int32_t index) {
  SMenuItem_ListItem* entry = NewEntry(item);
  if (entry == nullptr) return 0;
  GLListHeader* list = EntryList(item);
  const int32_t count = GLList_NodeCount(list);
  GLListNode* before = index >= 0 && index < count ? GLList_FindItemIndexed(list, index) : nullptr;
  GLList_Attach(list, &entry->link, before);
  return (before != nullptr ? index : count) + 1;
}

// A missing entry is not an error: the result is 1 either way. viewIndex is left alone, so the
// caller has to bring the view back into range.
int32_t SMenuListRemove(SMenu* menu, SMenuItem* item, int32_t index) {
  SMenuItem_ListItem* entry = SMenuListEntry(item, index);
  if (entry == nullptr) return 1;
  GLList_Remove(EntryList(item), &entry->link);
  FreeEntry(entry);
  return 1;
}

void SMenuListEmpty(SMenu* menu, SMenuItem* item) {
  if (item == nullptr) return;
  while (SendItemMessage(item, SMM_SUB_COUNT, 0, 0) > 0) {
    if (SMenuListRemove(menu, item, 0) == 0) break;
  }
  item->viewIndex = 0;
}

// Works on the list itself and sends no messages. Clearing itemData at the end lets a later
// NewEntry start a fresh list.
void SMenuListDisposeAll(SMenuItem* item) {
  GLListHeader* list = EntryList(item);
  if (list == nullptr) return;
  while (list->pHead != nullptr) {
    // Taken before the removal, which changes pHead.
    auto* entry = reinterpret_cast<SMenuItem_ListItem*>(list->pHead);
    GLList_Remove(list, list->pHead);
    FreeEntry(entry);
  }
  DeallocMPPtr(list);
  item->itemData = nullptr;
}

int32_t DefaultSMenuSetListEntryValue(SMenu* menu, SMenuItem* item, int32_t index, int32_t part, intptr_t value) {
  SMenuItem_ListItem* entry = SMenuListEntry(item, index);
  if (entry == nullptr) return 0;
  SetSMenuListEntryValue(entry, part, value);
  return 1;
}

// part picks the field: 0 the text, 1 the picture, 2 the user data. value is a pointer for the
// first two and the number itself for the last, cut to 32 bits. Other parts change nothing.
void SetSMenuListEntryValue(SMenuItem_ListItem* entry, int32_t part, intptr_t value) {
  switch (part) {
    case 0: {
      const auto* s = reinterpret_cast<const char*>(value);
      // An empty string is handed on as null, so both mean no text.
      SetSMenuItemString(&entry->pText, s != nullptr && *s != '\0' ? s : nullptr);
      break;
    }
    case 1:
      // The GLArtDef is copied, so the caller's may go away afterwards; null leaves the picture as
      // it was.
      if (value != 0) entry->pic = *reinterpret_cast<const GLArtDef*>(value);
      break;
    case 2: entry->userData = static_cast<uint32_t>(value); break;
    default: break;
  }
}

int32_t DefaultSMenuGetListEntryValue(SMenu* menu, SMenuItem* item, int32_t index, int32_t part, void* out) {
  SMenuItem_ListItem* entry = SMenuListEntry(item, index);
  if (entry == nullptr) return 0;
  const char* text = entry->pText != nullptr ? entry->pText : "";
  switch (part) {
    case 0:
      // A null out asks for the length without the terminating zero, so the buffer for the real
      // call needs one byte more.
      if (out == nullptr) return static_cast<int32_t>(std::strlen(text));
      std::strcpy(static_cast<char*>(out), text);
      break;
    case 1:
      if (out != nullptr) std::memcpy(out, &entry->pic, sizeof(GLArtDef));
      break;
    case 2:
      if (out != nullptr) std::memcpy(out, &entry->userData, sizeof(uint32_t));
      break;
    default: break;
  }
  return 1;
}

// 2 means disabled or missing, 1 selected, 0 neither. Being disabled, as item or entry, outranks
// being selected.
int32_t DefaultSMenuListGetState(SMenu* menu, SMenuItem* item, int32_t index) {
  if (item == nullptr || (item->flags & SM_FLAG_DISABLED)) return 2;
  const SMenuItem_ListItem* entry = SMenuListEntry(item, index);
  if (entry == nullptr || (entry->flags & SM_LIST_DISABLED)) return 2;
  return (entry->flags & SM_LIST_SELECTED) ? 1 : 0;
}

// Finds the first selected entry at or after start. With none it returns the entry count, so a
// result is an entry only when it is below the count; a start at or past the end comes back
// unchanged.
int32_t DefaultSMenuListGetSelected(SMenu* menu, SMenuItem* item, int32_t start) {
  GLListHeader* list = EntryList(item);
  const int32_t n = list != nullptr ? GLList_NodeCount(list) : 0;
  if (n == 0 || start >= n) return start;
  int32_t i = 0;
  for (GLListNode* node = list->pHead; node != nullptr; node = node->pNext, ++i)
    if (i >= start && (reinterpret_cast<SMenuItem_ListItem*>(node)->flags & SM_LIST_SELECTED)) return i;
  return n;
}

// A font 12 high gives 16. Without a set height or a font the result is 0, which callers raise to
// 1 before dividing or stepping by it.
int32_t DefaultSMenuListHeight(SMenu* menu, SMenuItem* item) {
  if (item->subItemHeight != 0) return item->subItemHeight;
  const int32_t h = SMenuItemFontHeight(item);
  return h != 0 ? h + 4 : 0;
}

int32_t DefaultSMenuListWidth(SMenu* menu, SMenuItem* item) {
  return item->subItemWidth != 0 ? item->subItemWidth : item->width;
}

int32_t DefaultSMenuListColumnCount(SMenu* menu, SMenuItem* item) { return 1; }

int32_t DefaultSMenuListCount(SMenu* menu, SMenuItem* item) {
  GLListHeader* list = EntryList(item);
  return list != nullptr ? GLList_NodeCount(list) : 0;
}

int32_t SMenuListGetViewSize(SMenu* menu, SMenuItem* item, int32_t what) {
  // Entry sizes below 1 count as 1: an entry of no height or width would divide by zero.
  if (what == 0) return CeilDiv(item->height, std::max(1, SendItemMessage(item, SMM_SUB_HEIGHT, 0, 0)));
  // Multiplied in 64 bits, since a large entry width times the columns could overflow 32 bits
  // before the clamp.
  const int64_t span = static_cast<int64_t>(SendItemMessage(item, SMM_SUB_WIDTH, 0, 0)) *
                       std::max(1, SendItemMessage(item, SMM_SUB_COLUMNS, 0, 0));
  return CeilDiv(item->width, static_cast<int32_t>(std::clamp<int64_t>(span, 1, INT32_MAX)));
}

// what selects the move: 1 puts entry value first, 2 moves by value entries, 3 by value whole
// views, and others, such as 0, scroll only as far as needed to show entry value. Returns the
// resulting viewIndex.
int32_t SMenuListDisplayItem(SMenu* menu, SMenuItem* item, int32_t what, int32_t value) {
  const int64_t perView = EntriesPerView(menu, item);
  const int64_t n = SendItemMessage(item, SMM_SUB_COUNT, 0, 0);
  int64_t target = what == 3 ? item->viewIndex + static_cast<int64_t>(value) * perView
                   : what == 2 ? item->viewIndex + static_cast<int64_t>(value)
                               : value;
  bool moved = false;
  // Holds the view to the last full one: with 50 entries and 10 per view, a target of 45 becomes
  // 40. When all entries fit, the difference is zero or negative and the next test ends at 0.
  if (target + perView > n) {
    target = n - perView;
    moved = true;
  }
  if (target < 0) {
    target = 0;
    moved = true;
  }
  int32_t view = item->viewIndex;
  if (what == 1 || what == 2 || what == 3 || moved) {
    view = static_cast<int32_t>(target);
  } else if (target < view) {
    view = static_cast<int32_t>(target);
  } else if (target >= view + perView) {
    // Makes the target the last entry shown: from view 0 with 10 per view, entry 12 gives 3,
    // showing 3 to 12.
    view = static_cast<int32_t>(target - perView + 1);
  }
  if (view != item->viewIndex) {
    item->viewIndex = view;
    SendItemMessage(item, SMM_INVALIDATE, 0, 0);
    SendItemMessage(item, SMM_UPDATE_LINK, 0, 0);
  }
  return item->viewIndex;
}

// Modes 0 to 2 select, deselect or toggle the entries from start to end, both included; 3 and 4
// clear or select everything; 5 selects the range and clears the rest. Entries change in index
// order, so moving the selection from 5 to 2 with mode 5 turns 2 on before 5 goes off, and a
// procedure told of the first change still sees both selected.
int32_t DefaultSMenuListSelect(SMenu* menu, SMenuItem* item, int32_t start, int32_t end, int32_t mode) {
  if (mode < 0 || mode > 5) return 1;
  // Entries are found by index each time: the procedure answering 58 and 59 may change the list.
  for (int32_t i = 0; i < DefaultSMenuListCount(menu, item); ++i) {
    SMenuItem_ListItem* entry = SMenuListEntry(item, i);
    if (entry == nullptr) break;
    const bool inside = start <= i && i <= end;
    const bool was = (entry->flags & SM_LIST_SELECTED) != 0;
    bool now = was;
    switch (mode) {
      case 0: now = inside ? true : was; break;
      case 1: now = inside ? false : was; break;
      case 2: now = inside ? !was : was; break;
      case 3: now = false; break;
      case 4: now = true; break;
      default: now = inside; break;
    }
    // Entries that already have the wanted state are passed over, so they cause no messages and no
    // redraw.
    if (now == was) continue;
    // An answer of 0 refuses the change and leaves the flag as it is.
    if (SendItemMessage(item, SMM_SUB_MAY_CHANGE, i, 0) != 0) {
      if ((entry = SMenuListEntry(item, i)) != nullptr) {
        if (now) entry->flags |= SM_LIST_SELECTED;
        else entry->flags &= ~SM_LIST_SELECTED;
        SendItemMessage(item, SMM_SUB_CHANGED, i, now ? 1 : 0);
      }
    }
    InvalidateSMenuSubItemDisplayRect(item, i);
  }
  return 1;
}

// Returns 1 for a key it handles, even when the selection is already at the end and nothing moves.
// Keys with bits outside SM_KEY_CODE_MASK are left to others.
int32_t DefaultSMenuListKeyHandler(SMenu* menu, SMenuItem* item, int32_t key) {
  if (item == nullptr || (key & ~SM_KEY_CODE_MASK) != 0) return 0;
  const int32_t n = SendItemMessage(item, SMM_SUB_COUNT, 0, 0);
  const int32_t selected = SendItemMessage(item, SMM_FIND_SELECTED, 0, 0);
  switch (key) {
    case SM_KEY_PAGE_UP: SendItemMessage(item, SMM_SCROLL_VIEW, 3, -1); return 1;
    case SM_KEY_PAGE_DOWN: SendItemMessage(item, SMM_SCROLL_VIEW, 3, 1); return 1;
    case SM_KEY_DOWN:
      if (selected < n - 1) {
        SendItemMessage(item, SMM_SUB_SELECT, selected + 1, 0);
        SendItemMessage(item, SMM_SCROLL_VIEW, 0, selected + 1);
      }
      return 1;
    case SM_KEY_UP:
      // With nothing selected, DefaultSMenuListGetSelected answers n, so Up selects the last entry
      // while Down does nothing. In an empty list both do nothing.
      if (selected >= 1) {
        SendItemMessage(item, SMM_SUB_SELECT, selected - 1, 0);
        SendItemMessage(item, SMM_SCROLL_VIEW, 0, selected - 1);
      }
      return 1;
    // For lists shorter than this, SMenuListDisplayItem holds 32767 to the last full view. End and
    // Home move the view but not the selection.
    case SM_KEY_END: SendItemMessage(item, SMM_SCROLL_VIEW, 0, 32767); return 1;
    case SM_KEY_HOME: SendItemMessage(item, SMM_SCROLL_VIEW, 0, 0); return 1;
    default: return 0;
  }
}

int32_t DefaultSMenuDrawList(SMenu* menu, SMenuItem* item, int32_t index, const RECT* r) {
  SMenuItem_ListItem* entry = SMenuListEntry(item, index);
  if (entry == nullptr || r == nullptr) return 1;
  const bool selected = (entry->flags & SM_LIST_SELECTED) != 0;
  const int32_t state = (item->flags & SM_FLAG_DISABLED) ? 2 : selected ? 1 : 0;
  if (selected) DRect(r->left, r->top, r->right, r->bottom, SMenuItemColor(item, 1, 1));
  const int32_t iconWidth = item->subItemIconAreaWidth;
  if (entry->pic.id != 0 && iconWidth > 0) {
    // Takes a reference that the dispose below gives back. The image stays locked while its tile
    // is in use, and the tile is unlocked before it.
    void* image = GetKvLibDataHandleEx(nullptr, IMAG_TYPE_CODE, static_cast<intptr_t>(entry->pic.id), KVLIB_ID_VALUE,
                                       KVLIB_ADD_REF);
    MPHandle h = KvLibMemHandle(image);
    if (auto* def = static_cast<ImageDef*>(LockMPHandle(h, 1))) {
      uint32_t word = 0;
      MPHandle tile = ImgGetTileEx(def, entry->pic.set, entry->pic.dir, 0, entry->pic.frame, nullptr, nullptr, &word);
      if (tile != nullptr && (word & IMG_FRAME_EMPTY) == 0) {
        if (auto* t = static_cast<TileHdr*>(LockMPHandle(tile, 1))) {
          RECT column{r->left, r->top, r->left + iconWidth, r->bottom};
          if (ClipGLRect(&column, r)) DrawSMenuTileCentred(t, &column, &column, false);
          LockMPHandle(tile, 0);
        }
      }
      LockMPHandle(h, 0);
    }
    if (image != nullptr) DisposeKvLibDataHandleEx(image, 1);
  }
  if (entry->pText != nullptr && SetupSMenuItemFont(item, nullptr)) {
    // In a row from 0 to 200 the text runs from 20 to 196 beside a 20-pixel icon column, and from
    // 4 to 196 without one. The column's space is kept even for entries that have no picture.
    RECT text{r->left + (iconWidth != 0 ? iconWidth : 4), r->top, r->right - 4, r->bottom};
    FSetBackColor(SMenuItemColor(item, 3, state));
    FSetForeColor(SMenuItemColor(item, 2, state));
    if (!EmptyGLRect(&text)) DrawTextBox(entry->pText, &text, static_cast<uint32_t>(item->options) | GLTB_CENTER_VERTICAL, 0);
  }
  return 1;
}

int32_t DrawSMenuListBox(SMenu* menu, SMenuItem* item) {
  const int32_t kind = item->style & SM_ART_MASK;
  if (kind != SM_ART_PLAIN && kind != SM_ART_TEXT_ONLY) return 0;
  RECT box;
  GetSMenuItemGlobalRect(item, &box);
  const int32_t s = (item->flags & SM_FLAG_DISABLED) ? 2 : 0;
  if (kind == SM_ART_PLAIN) {
    // The fill stays one pixel inside the frame. The light edges are drawn after the dark ones, so
    // they win the two corners they share, bottom left and top right.
    DRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, SMenuItemColor(item, 1, s));
    DRect(box.left, box.top, box.right, box.top + 1, menu->buttonDarkEdgeColor[s]);
    DRect(box.left, box.top, box.left + 1, box.bottom, menu->buttonDarkEdgeColor[s]);
    DRect(box.left, box.bottom - 1, box.right, box.bottom, menu->buttonLightEdgeColor[s]);
    DRect(box.right - 1, box.top, box.right, box.bottom, menu->buttonLightEdgeColor[s]);
  }
  PushDClip();
  if (SetSubDClip(&box)) {
    // At least 1, or top would never advance in the loop below.
    const int32_t h = std::max(1, SendItemMessage(item, SMM_SUB_HEIGHT, 0, 0));
    const int32_t w = SendItemMessage(item, SMM_SUB_WIDTH, 0, 0);
    const int32_t columns = std::max(1, SendItemMessage(item, SMM_SUB_COLUMNS, 0, 0));
    const int32_t n = SendItemMessage(item, SMM_SUB_COUNT, 0, 0);
    int32_t i = std::max(0, item->viewIndex);
    for (int32_t top = box.top; i < n && top < box.bottom; top += h) {
      int32_t left = box.left;
      // Fills row by row: with three columns, the first row takes entries viewIndex to viewIndex +
      // 2. The last row may start above the bottom and run past it, where the clip cuts it off.
      for (int32_t c = 0; c < columns && i < n; ++c, ++i, left += w) {
        const RECT e{left, top, left + (box.right - box.left), top + h};
        SendItemMessage(item, SMM_SUB_DRAW, i, reinterpret_cast<intptr_t>(&e));
      }
    }
  }
  // Matches PushDClip even when the box lay wholly outside the clip and nothing was drawn.
  PopDClip();
  return 1;
}

int32_t DefaultSMenuListUpdateLink(SMenuItem* item, int32_t init) {
  if (item == nullptr) return 0;
  SMenuItem* bar = item->pLink;
  if (bar == nullptr || bar->type != SM_SCROLLBAR) return 0;
  bar->pLink = nullptr;  // the bar must not echo what it is told back to the list
  const int32_t n = SendItemMessage(item, SMM_SUB_COUNT, 0, 0);
  const int32_t rows = SendItemMessage(item, SMM_VIEW_SIZE, 0, 0);
  // The highest position equals the highest viewIndex of a one-column list: 50 entries with 10
  // rows give 40. A list that fits gives 0.
  const int32_t max = std::max(0, n - rows);
  SMScrollBarInfo info{SB_INFO_ALL, 0, 0, max, 2};
  if (!init) {
    // Read first so that the bar keeps its own page value; the position and range are then
    // replaced. With init set, the position starts at 0 and the page at 2.
    SendItemMessage(bar, SMM_SB_GET_INFO, 0, reinterpret_cast<intptr_t>(&info));
    info = SMScrollBarInfo{SB_INFO_ALL, item->viewIndex, 0, max, info.page};
  }
  SendItemMessage(bar, SMM_SB_SET_INFO, 0, reinterpret_cast<intptr_t>(&info));
  // Joins the two again only after the bar has been updated, so that later moves of the bar reach
  // the list.
  bar->pLink = item;
  return 1;
}
