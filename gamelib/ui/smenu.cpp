/*
 * Builds, changes, searches and disposes of menus, each one memory block with a header and its
 * items in an array at the end. GetSMenu finds a resource, CreateSMenuFromTemplate makes an empty
 * menu and adds the header and items to it, and InitSMenu then settles the sizes and positions
 * left as -1. Items reach their menu by stepping back over their own index, so the array must stay
 * numbered and an item must not be used outside it. The block is reached through a handle and can
 * move when resized, so item pointers, links among them, do not outlive a resize. Art, fonts and
 * palettes are held by reference and given back when replaced or when DisposeSMenu runs.
 */
#include "gamelib/ui/smenu.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gamelib/core/error_log.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/pictures.h"
#include "gamelib/input/keyboard.h"
#include "gamelib/input/mouse.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/res/string_tables.h"
#include "gamelib/sound/sound_driver.h"
#include "gamelib/text/fonts.h"
#include "gamelib/ui/list_box.h"
#include "gamelib/ui/scroll_bar.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_movie_art.h"
#include "gamelib/ui/text_box_control.h"
#include "gamelib/ui/tooltips.h"
#include "gamelib/res/little_endian_fields.h"

namespace {

constexpr uint32_t kPaletteType = 0x544C4150;  // 'PALT'
// Room for the head and the largest colour table at four bytes a colour; it sizes the stack copies
// in SetSMenuColorsFromPalette.
constexpr int32_t kPaletteRecordBytes = KV_PALETTE_HEAD_BYTES + 4 * KV_PALETTE_MAX_COLORS;

// Both 0 and all ones mean that no resource is wanted, which the font and palette loaders report
// as success.
bool NoResource(uint32_t id) { return id == 0 || id == 0xFFFFFFFFu; }

// The menu's own port if it has one, else the active one; the result can still be null.
Offport* MenuPort(const SMenu* menu) { return menu->offport != nullptr ? menu->offport : gpActiveOffport; }

void ReleaseCounted(void* h) {
  if (h != nullptr) DisposeKvLibDataHandleEx(h, 1);
}

// The 'SMNU' resource's bytes handed to fn as a template; 0 when the resource is missing.
template <typename Fn>
int32_t WithSMenuResource(MPHandle lib, uint32_t id, Fn fn) {
  KVLibData h = GetKvLibDataHandleEx(lib, SMNU_TYPE_CODE, static_cast<intptr_t>(id), KVLIB_ID_VALUE, 0);
  if (h == nullptr) return 0;
  MPHandle mh = KvLibMemHandle(h);
  const void* bytes = LockMPHandle(mh, 1);
  const int32_t size = bytes != nullptr ? GetMPHandleSize(mh) : 0;
  // The bytes hold only while the lock does, so fn must not keep the template. It also runs when
  // the lock failed, with null bytes and size 0, so it has to check the template first. Our result
  // tells that the resource was found, not that fn liked it.
  fn(SMenuResourceTemplate(bytes, size));
  LockMPHandle(mh, 0);
  DisposeKvLibDataHandleEx(h, 0);
  return 1;
}

// The art tile of set `part`, frame list `list`, frame `frame` of an item's image; its width and
// height into w and h. False without such a tile.
bool ArtTileSize(SMenuItem* item, int32_t part, int32_t list, int32_t frame, int32_t* w, int32_t* h) {
  // w and h are left alone when the result is false. The image stays locked while the tile is
  // looked up and measured, since def points into it.
  if (item->artKind != SM_ART_IMAG || item->itemArt == nullptr) return false;
  MPHandle img = static_cast<MPHandle>(item->itemArt);
  auto* def = static_cast<ImageDef*>(LockMPHandle(img, 1));
  bool found = false;
  if (def != nullptr) {
    MPHandle tile = ImgGetTileEx(def, static_cast<uint32_t>(part), list, 0, frame, nullptr, nullptr, nullptr);
    if (const auto* t = static_cast<const TileHdr*>(LockMPHandle(tile, 1))) {
      *w = TileWidth(t);
      *h = TileHeight(t);
      found = true;
      LockMPHandle(tile, 0);
    }
    LockMPHandle(img, 0);
  }
  return found;
}

}  // namespace

// --- building and disposal ----------------------------------------------------------------------

MPHandle CreateSMenu(int32_t x, int32_t y, int32_t height, int32_t width, int32_t frameStyle, int32_t info,
                     MPHandle textTbl) {
  MPHandle h = AllocMPHandle(SMenuHandleSize(0));
  auto* menu = static_cast<SMenu*>(LockMPHandle(h, 1));
  if (menu == nullptr) {
    DeallocMPHandle(h);
    return nullptr;
  }
  std::memset(static_cast<void*>(menu), 0, sizeof(SMenu));
  menu->x = x;
  menu->y = y;
  menu->height = height;
  menu->width = width;
  menu->frameStyle = frameStyle;
  menu->info = info;
  menu->textTbl = textTbl;
  // An unused slot holds SM_NO_SOUND, so the slots are set apart from the clearing above.
  for (uint32_t& s : menu->snd) s = SM_NO_SOUND;
  LockMPHandle(h, 0);
  return h;
}

MPHandle CreateSMenuFromTemplate(const SMenuTemplate& t, MPHandle lib, uint32_t id) {
  if (!AcceptSMenuTemplate(CheckSMenuTemplate(t), "menu")) return nullptr;
  MPHandle h = CreateSMenu(0, 0, 0, 0, 0, 0, nullptr);
  if (h == nullptr) return nullptr;
  if (id != SM_NO_STRING_TABLE) {
    auto* menu = static_cast<SMenu*>(LockMPHandle(h, 1));
    menu->textTbl = LoadKVStrTbl(lib, id);
    LockMPHandle(h, 0);
  }
  ParseSMenuListForHeader(h, t);
  // Both calls take the handle with no lock held here, and the menu is locked afresh afterwards
  // because a pointer from before could be stale.
  AddSMenuItem(h, 0, t);
  auto* menu = static_cast<SMenu*>(LockMPHandle(h, 1));
  // A ttipID of 0 means not registered. The procedure is given the handle rather than the menu's
  // address, which may change.
  if ((menu->info & SM_INFO_TOOLTIPS) && menu->ttipID == 0)
    menu->ttipID = RegisterTTipProc(DefaultSMenuTTipProc, reinterpret_cast<intptr_t>(h), 0);
  LockMPHandle(h, 0);
  return h;
}

MPHandle GetSMenu(MPHandle lib, uint32_t id) {
  InitGLPict(0);
  MPHandle menu = nullptr;
  // One id names both the menu and its string table. The result stays null when the resource is
  // missing or its template is refused.
  WithSMenuResource(lib, id, [&](const SMenuTemplate& t) { menu = CreateSMenuFromTemplate(t, lib, id); });
  return menu;
}

void SetSMenuItemDefaults(SMenu* menu, SMenuItem* item) {
  // Pointers are wiped without being released, so this is for a slot that owns nothing yet.
  std::memset(static_cast<void*>(item), 0, sizeof(SMenuItem));
  item->visible = 1;
  const uint32_t black = 0xC0000000u, white = 0xC0FFFFFFu, grey = 0xC03F3F3Fu, light = 0xC07F7F7Fu;
  // Each list has one colour per item state, in the order GetSMenuItemState numbers them: 0
  // normal, 1 highlighted, 2 disabled.
  const uint32_t fore[3] = {black, black, grey}, back[3] = {white, white, light};
  std::copy(fore, fore + 3, item->fontForeColor);
  std::copy(back, back + 3, item->fontBackColor);
  std::copy(fore, fore + 3, item->fontSelForeColor);
  std::copy(back, back + 3, item->fontSelBackColor);
  const uint32_t itemFore[3] = {black, 0xC000FF00u, grey};
  std::copy(itemFore, itemFore + 3, item->itemForeColor);
  std::copy(back, back + 3, item->itemBackColor);
  item->buttonMask = 0x9;
  for (uint32_t& s : item->snd) s = SM_NO_SOUND;
}

// Must follow any shift of the array: GetSMenuItemParent trusts index to find the menu.
void IndexSMenuItems(SMenu* menu) {
  for (int32_t i = 0; i < menu->itemCount; ++i) menu->menuItems[i].index = i;
}

int32_t AddSMenuItemListToMenu(MPHandle lib, MPHandle hMenu, uint32_t id) {
  int32_t added = 0;
  const int32_t found = WithSMenuResource(lib, id, [&](const SMenuTemplate& t) {
    if (!AcceptSMenuTemplate(CheckSMenuTemplate(t), "items")) return;
    AddSMenuItem(hMenu, 0, t);
    added = 1;
  });
  // The two flags differ: found tells that the resource exists, added that its template was
  // accepted.
  if (!found || !added) return 0;
  auto* menu = static_cast<SMenu*>(LockMPHandle(hMenu, 1));
  if (menu == nullptr) return 0;
  // Runs over the whole menu, so items already there get SMM_INIT again. It comes before the
  // rectangle is adjusted because that needs real sizes and positions in place of -1.
  for (int32_t i = 0; i < menu->itemCount; ++i) InitSMenuItem(menu, &menu->menuItems[i]);
  ReadjustSMenuRect(menu);
  LockMPHandle(hMenu, 0);
  return 1;
}

// Shrinks the menu to its items without moving them on the port. For a menu at x 10 with items at
// 5 (20 wide) and 30 (40 wide), the menu goes to 15, the items to 0 and 25, and the width becomes
// 65.
void ReadjustSMenuRect(SMenu* menu) {
  if (menu == nullptr || menu->itemCount == 0) return;
  int32_t minX = menu->menuItems[0].dx, minY = menu->menuItems[0].dy;
  for (int32_t i = 1; i < menu->itemCount; ++i) {
    minX = std::min(minX, menu->menuItems[i].dx);
    minY = std::min(minY, menu->menuItems[i].dy);
  }
  // The menu's origin moves before the items, as MoveSMenuItem places movies from it.
  menu->x += minX;
  menu->y += minY;
  int32_t right = 0, bottom = 0;
  for (int32_t i = 0; i < menu->itemCount; ++i) {
    SMenuItem& item = menu->menuItems[i];
    MoveSMenuItem(&item, -minX, -minY, 0);
    right = std::max(right, item.dx + item.width);
    bottom = std::max(bottom, item.dy + item.height);
  }
  menu->width = right;
  menu->height = bottom;
}

// Takes out all items with the id, or the single one found by index or pointer, closes the gaps
// and shrinks the block. The work is planned in index tables first, because pointers into the
// array go stale twice: when items slide down and when the block is resized.
int32_t RemoveSMenuItem(MPHandle hMenu, intptr_t item, int32_t type) {
  auto* menu = static_cast<SMenu*>(LockMPHandle(hMenu, 1));
  if (menu == nullptr) return 0;
  const int32_t n = menu->itemCount;
  std::vector<bool> gone(static_cast<size_t>(n), false);
  int32_t removed = 0;
  if (type == SM_BY_ID) {
    for (int32_t i = 0; i < n; ++i)
      if (menu->menuItems[i].id == static_cast<int32_t>(item)) gone[static_cast<size_t>(i)] = true;
  } else if (SMenuItem* found = FindSMenuItem(menu, item, type)) {
    const intptr_t at = found - menu->menuItems;
    // A lookup by pointer hands back whatever it was given, so the place is checked against the
    // array.
    if (at >= 0 && at < n) gone[static_cast<size_t>(at)] = true;
  }
  // Where each kept item goes, so that links follow their partners.
  std::vector<int32_t> to(static_cast<size_t>(n), -1);
  // Taking item 1 out of four gives 0, -1, 1, 2.
  for (int32_t i = 0, k = 0; i < n; ++i)
    if (!gone[static_cast<size_t>(i)]) to[static_cast<size_t>(i)] = k++;
    else ++removed;
  if (removed == 0) {
    LockMPHandle(hMenu, 0);
    return 0;
  }
  // Links are noted as old indexes while the pointers still match the array.
  std::vector<int32_t> links(static_cast<size_t>(n), -1);
  for (int32_t i = 0; i < n; ++i)
    if (menu->menuItems[i].pLink != nullptr)
      links[static_cast<size_t>(i)] = static_cast<int32_t>(menu->menuItems[i].pLink - menu->menuItems);
  // Going upwards is what makes this work: an item never moves to a higher slot, so each slot is
  // overwritten only after its own item has moved on or was removed.
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k = to[static_cast<size_t>(i)];
    if (k >= 0 && k != i) std::memmove(&menu->menuItems[k], &menu->menuItems[i], sizeof(SMenuItem));
  }
  menu->itemCount = n - removed;
  IndexSMenuItems(menu);
  // Item numbers of a press in progress no longer hold.
  menu->poll.init = 0;
  LockMPHandle(hMenu, 0);
  // The resize comes after the unlock, and after the kept items have slid into the part that
  // remains.
  ResizeMPHandle(hMenu, SMenuHandleSize(n - removed));
  // The block may have moved: links are put back by index.
  menu = static_cast<SMenu*>(LockMPHandle(hMenu, 1));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k = to[static_cast<size_t>(i)];
    if (k < 0) continue;
    const int32_t partner = links[static_cast<size_t>(i)];
    // A link whose partner was removed becomes null rather than pointing at the item now in that
    // slot.
    const int32_t at = partner >= 0 && partner < n ? to[static_cast<size_t>(partner)] : -1;
    menu->menuItems[k].pLink = at >= 0 ? &menu->menuItems[at] : nullptr;
  }
  LockMPHandle(hMenu, 0);
  return 1;
}

void InitSMenu(SMenu* menu) {
  if (menu == nullptr) return;
  // The menu is centred before its items are set up, because movies are placed from the menu's
  // origin. A menu 200 wide in a 640 wide port goes to x 220.
  if (const Offport* port = MenuPort(menu)) {
    if (menu->x == -1) menu->x = (port->width - menu->width) / 2;
    if (menu->y == -1) menu->y = (port->height - menu->height) / 2;
  }
  for (int32_t i = 0; i < menu->itemCount; ++i) InitSMenuItem(menu, &menu->menuItems[i]);
  InvalidateSMenu(menu);
  SetSMenuColorsFromPalette(menu, menu->hPalette);
}

void InitSMenuItem(SMenu* menu, SMenuItem* item) {
  if (menu == nullptr || item == nullptr) return;
  // A width or height of -1 means to take it from the art, each on its own. Without art that can
  // be measured it stays -1.
  if (item->height == -1 || item->width == -1) {
    int32_t w = 0, h = 0;
    bool sized = false;
    if (item->artKind == SM_ART_IMAG) {
      sized = ArtTileSize(item, item->part, 0, 0, &w, &h);
    } else if (item->artKind == SM_ART_PICT && item->itemArt != nullptr) {
      const auto* port = static_cast<const Offport*>(item->itemArt);
      w = port->width;
      h = port->height;
      sized = true;
    }
    if (sized) {
      if (item->width == -1) item->width = w;
      if (item->height == -1) item->height = h;
    }
  }
  int32_t dx = item->dx, dy = item->dy;
  // Centring needs the final size, hence the order: an item 50 wide in a menu 200 wide goes to 75.
  if (dx == -1) dx = (menu->width - item->width) / 2;
  if (dy == -1) dy = (menu->height - item->height) / 2;
  // Called even when nothing changed, so that a movie learns its place on the port.
  MoveSMenuItem(item, dx, dy, 1);
  // A bar built with a value shows its thumb there from the start.
  if (item->type == SM_SCROLLBAR) SBValueToThumbRect(menu, item, 0);
  if (item->itemProc != nullptr) item->itemProc(item, SMM_INIT, 0, 0);
}

void DisposeSMenu(MPHandle hMenu) {
  auto* menu = static_cast<SMenu*>(LockMPHandle(hMenu, 1));
  if (menu == nullptr) return;
  InvalidateSMenu(menu);
  for (int32_t i = 0; i < menu->itemCount; ++i) {
    SMenuItem* item = &menu->menuItems[i];
    const int32_t handled = item->itemProc != nullptr ? item->itemProc(item, SMM_DISPOSE, 0, 0) : 0;
    // A non-zero answer to SMM_DISPOSE means the item's procedure released everything itself, so
    // the default must not do it again.
    if (handled == 0) DefaultSMenuItemDispose(menu, item);
  }
  UnloadKVStrTbl(menu->textTbl);
  menu->textTbl = nullptr;
  // A null item stands for the menu's own palette.
  DisposeSMenuItemPalette(menu, nullptr);
  UnregisterTTipProc(menu->ttipID);
  menu->ttipID = 0;
  DisposeSMenuFont(menu);
  LockMPHandle(hMenu, 0);
  DeallocMPHandle(hMenu);
}

// Releases what an item owns and clears each pointer it frees here, so a second call finds nothing
// left to free. The type is tested first because only a pop-up's data word holds a handle.
int32_t DefaultSMenuItemDispose(SMenu* menu, SMenuItem* item) {
  if (item == nullptr) return 1;
  if (item->type == SM_POPUP && item->data != 0) {
    DeallocMPHandle(reinterpret_cast<MPHandle>(item->data));
    item->data = 0;
  }
  if (item->type == SM_TEXTBOX) DisposeSMenuTBData(item);
  if (item->type == SM_LISTBOX) SMenuListDisposeAll(item);
  DefaultSMenuItemDisposeArt(menu, item);
  DisposeSMenuItemFont(item);
  DisposeSMenuItemTextBuffer(&item->itemText);
  DisposeSMenuItemTextBuffer(&item->pHelpText);
  DisposeSMenuItemPalette(menu, item);
  SendItemMessage(item, SMM_SOUND, SM_SOUND_LET_GO, 0);
  if (item->backSave != nullptr) {
    DeallocMPPtr(item->backSave);
    item->backSave = nullptr;
  }
  return 1;
}

// Only the menu's own bit changes; the items keep their flags and so come back as they were.
void DisableSMenu(SMenu* menu, int32_t disable) {
  if (menu == nullptr) return;
  if (disable) menu->info |= SM_INFO_DISABLED;
  else menu->info &= ~SM_INFO_DISABLED;
}

int32_t InitSMenuManager(int32_t) { return 1; }
void ShutDownSMenuManager() {}

void FlushMenuStroke() {
  KFlush();
  MSFlush();
}

void SMenuSoundPurge(SMenu* menu) {
  if (menu == nullptr || (menu->info & SM_INFO_SOUND_PURGE) == 0) return;
  for (int32_t i = 0; i < menu->itemCount; ++i) {
    SMenuItem* item = &menu->menuItems[i];
    // A sound still playing is kept and can be let go on a later call, so this is meant to be
    // called repeatedly.
    if (item->pSnd != nullptr && (GLSnd_DSGetStatus(item->pSnd) & plat::DSBSTATUS_PLAYING) == 0)
      SendItemMessage(item, SMM_SOUND, SM_SOUND_LET_GO, 0);
  }
}

// --- lookups and states ---------------------------------------------------------------------------

SMenuItem* FindSMenuItemIndexed(SMenu* menu, int32_t index) {
  if (menu == nullptr || index < 0 || index >= menu->itemCount) return nullptr;
  return &menu->menuItems[index];
}

// With duplicate ids the first item wins, whereas RemoveSMenuItem takes them all.
SMenuItem* FindSMenuItemID(SMenu* menu, int32_t id) {
  if (menu == nullptr) return nullptr;
  for (int32_t i = 0; i < menu->itemCount; ++i)
    if (menu->menuItems[i].id == id) return &menu->menuItems[i];
  return nullptr;
}

SMenuItem* FindSMenuItem(SMenu* menu, intptr_t item, int32_t type) {
  if (menu == nullptr) return nullptr;
  switch (type) {
    case SM_BY_INDEX: return FindSMenuItemIndexed(menu, static_cast<int32_t>(item));
    case SM_BY_ID: return FindSMenuItemID(menu, static_cast<int32_t>(item));
    // The pointer is returned unchecked; it need not belong to this menu.
    case SM_BY_POINTER: return reinterpret_cast<SMenuItem*>(item);
    default: return nullptr;
  }
}

SMenu* GetSMenuItemParent(SMenuItem* item) {
  if (item == nullptr) return nullptr;
  // Item 3 steps back three items to the first, then over the header to the start of the menu. A
  // copy of an item held elsewhere would yield a meaningless address.
  SMenuItem* first = item - item->index;
  return reinterpret_cast<SMenu*>(reinterpret_cast<uint8_t*>(first) - offsetof(SMenu, menuItems));
}

int32_t GetSMenuItemState(const SMenuItem* item) {
  // Disabled wins when both flags are set.
  if (item->flags & SM_FLAG_DISABLED) return 2;
  if (item->flags & SM_FLAG_HIGHLIGHTED) return 1;
  return 0;
}

int32_t GetSMenuItemArtState(const SMenuItem* item) {
  const int32_t state = GetSMenuItemState(item);
  const bool marked = (item->type == SM_CHECKBOX || item->type == SM_RADIO) && (item->flags & SM_FLAG_CHECKED);
  // Checked boxes and radios use a second run of three states: a checked, disabled box gives 2 + 3
  // = 5.
  return marked ? state + 3 : state;
}

// These give the flag's bit, not 1, so test the result for non-zero.
int32_t IsSMenuItemChecked(const SMenuItem* item) { return item != nullptr ? item->flags & SM_FLAG_CHECKED : 0; }
int32_t IsSMenuItemActivated(const SMenuItem* item) { return item != nullptr ? item->flags & SM_FLAG_ACTIVATED : 0; }
int32_t IsSMenuItemVisible(const SMenuItem* item) { return item != nullptr ? item->visible : 0; }

int32_t SetSMenuItemState(SMenuItem* item, int32_t state) {
  if (item == nullptr || state < 0 || state > 2) return 0;
  // Both flags go first, which keeps the states exclusive; the other flags are untouched.
  item->flags &= ~(SM_FLAG_DISABLED | SM_FLAG_HIGHLIGHTED);
  if (state == 1) item->flags |= SM_FLAG_HIGHLIGHTED;
  if (state == 2) item->flags |= SM_FLAG_DISABLED;
  return 1;
}

// The first checked radio of the family, as an index for type 0 and as an id otherwise; -1 when
// none is checked.
int32_t GetSMenuSelectedRadio(SMenu* menu, int32_t family, int32_t type) {
  if (menu == nullptr) return -1;
  for (int32_t i = 0; i < menu->itemCount; ++i) {
    const SMenuItem& item = menu->menuItems[i];
    if (item.type == SM_RADIO && item.subType == family && (item.flags & SM_FLAG_CHECKED))
      return type == 0 ? i : item.id;
  }
  return -1;
}

// --- parts --------------------------------------------------------------------------------------

int32_t SetSMenuItemPart(SMenu* menu, intptr_t item, int32_t type, int32_t partCode, intptr_t value) {
  SMenuItem* it = FindSMenuItem(menu, item, type);
  if (it == nullptr) return 0;
  // Taken from the item itself, since one found by pointer may belong to another menu.
  SMenu* owner = GetSMenuItemParent(it);
  // Number codes keep the low 32 bits; pointer codes use value whole.
  const auto v = static_cast<int32_t>(value);
  switch (partCode) {
    case 1:
      SetSMenuItemString(&it->itemText, reinterpret_cast<const char*>(value));
      SendItemMessage(it, SMM_SUB_SELECT_RANGE, 3, 0);
      return 1;
    case 2: SetSMenuItemRect(owner, it, reinterpret_cast<const RECT*>(value)); return 1;
    case 3: it->flags = v; return 1;
    case 4: it->subType = v; return 1;
    case 5: it->hotKey = v; return 1;
    case 6: it->id = v; return 1;
    case 10: it->style = v; return 1;
    case 11: LoadSMenuItemPalette(owner, it, static_cast<uint32_t>(value)); return 1;
    // The art's resource type comes from style, so code 10 has to be set before this one.
    case 12: DefaultSMenuItemSetArt(owner, it, static_cast<uint32_t>(value)); return 1;
    case 13:
      InvalidateSMenuItemDisplayRect(it);
      it->part = v;
      InvalidateSMenuItemDisplayRect(it);
      return 1;
    case 14: it->delay = v; return 1;
    case 15: SetSMenuItemAnimation(it, v); return 1;
    case 16: it->itemProc = reinterpret_cast<SMenuItemProc>(value); return 1;
    case 17: it->userData = v; return 1;
    case 18: LoadSMenuItemFont(it, static_cast<uint32_t>(value)); return 1;
    // Stored as given: unlike SetSMenuScrollbarInfo, codes 19, 31 and 32 neither hold the value to
    // the range nor move a bar's thumb.
    case 19: InvalidateSMenuItemDisplayRect(it); it->value = v; return 1;
    case 20: it->options = v; return 1;
    case 21: it->fontForeColor[0] = static_cast<uint32_t>(value); return 1;
    case 22: it->fontBackColor[0] = static_cast<uint32_t>(value); return 1;
    case 27: it->subItemWidth = v; return 1;
    case 28: it->subItemHeight = v; return 1;
    case 29: it->subItemIconAreaWidth = v; return 1;
    case 30: it->subItemIconAreaHeight = v; return 1;
    case 31: InvalidateSMenuItemDisplayRect(it); it->rangeLow = v; return 1;
    case 32: InvalidateSMenuItemDisplayRect(it); it->rangeHigh = v; return 1;
    case 33: SetSMenuItemString(&it->pHelpText, reinterpret_cast<const char*>(value)); return 1;
    case 38: it->buttonMask = v; return 1;
    case 39: it->snd[0] = static_cast<uint32_t>(value); return 1;
    case 40: it->snd[1] = static_cast<uint32_t>(value); return 1;
    case 42:
      if (value != 0) it->textRect = *reinterpret_cast<const WHRect*>(value);
      return 1;
    default: return 0;
  }
}

// value must have room for what the code yields: an int32_t, a pointer, a RECT, a WHRect or, for
// code 1, the whole text with its terminator. Handles come back without an added reference, so
// they still belong to the item.
int32_t GetSMenuItemPart(SMenu* menu, intptr_t item, int32_t type, int32_t partCode, void* value) {
  SMenuItem* it = FindSMenuItem(menu, item, type);
  if (it == nullptr || value == nullptr) return 0;
  auto put = [&](int32_t v) { std::memcpy(value, &v, sizeof(v)); };
  auto putPointer = [&](const void* p) { std::memcpy(value, &p, sizeof(p)); };
  switch (partCode) {
    case 1: std::strcpy(static_cast<char*>(value), it->itemText != nullptr ? it->itemText : ""); return 1;
    case 2: {
      // The same form SetSMenuItemRect takes, relative to the menu, so it can be passed back
      // unchanged.
      const RECT r{it->dx, it->dy, it->dx + it->width, it->dy + it->height};
      std::memcpy(value, &r, sizeof(r));
      return 1;
    }
    case 3: put(it->flags); return 1;
    case 4: put(it->subType); return 1;
    case 5: put(it->hotKey); return 1;
    case 6: put(it->id); return 1;
    case 10: put(it->style); return 1;
    case 11: putPointer(it->hPalette); return 1;
    case 12: putPointer(it->itemArt); return 1;
    case 13: put(it->part); return 1;
    case 14: put(it->delay); return 1;
    case 15: put(it->animate); return 1;
    case 16: {
      SMenuItemProc p = it->itemProc;
      std::memcpy(value, &p, sizeof(p));
      return 1;
    }
    case 17: put(it->userData); return 1;
    case 18: putPointer(it->itemFont); return 1;
    case 19: put(it->value); return 1;
    case 20: put(it->options); return 1;
    case 21: put(static_cast<int32_t>(it->fontForeColor[0])); return 1;
    case 22: put(static_cast<int32_t>(it->fontBackColor[0])); return 1;
    case 27: put(it->subItemWidth); return 1;
    case 28: put(it->subItemHeight); return 1;
    case 29: put(it->subItemIconAreaWidth); return 1;
    case 30: put(it->subItemIconAreaHeight); return 1;
    case 31: put(it->rangeLow); return 1;
    case 32: put(it->rangeHigh); return 1;
    case 38: put(it->buttonMask); return 1;
    case 39: put(static_cast<int32_t>(it->snd[0])); return 1;
    case 40: put(static_cast<int32_t>(it->snd[1])); return 1;
    case 42: std::memcpy(value, &it->textRect, sizeof(WHRect)); return 1;
    default: return 0;
  }
}

// --- item resources -------------------------------------------------------------------------------

char* CreateSMenuItemTextBuffer(const char* src, int32_t size) {
  // A size of 0 or less means to fit the text: "abc" gets 4 bytes. With size 3, "abcd" is kept as
  // "ab", and null text with a positive size gives an empty buffer to fill later.
  if (src == nullptr && size <= 0) return nullptr;
  if (size <= 0) {
    const size_t len = std::strlen(src);
    // The length plus its terminator must still fit an int32_t.
    if (len >= static_cast<size_t>(INT32_MAX)) return nullptr;
    size = static_cast<int32_t>(len) + 1;
  }
  auto* p = static_cast<char*>(AllocMPPtr(size));
  if (p == nullptr) return nullptr;
  // At most size - 1 bytes are copied over this, so the last zero remains as the terminator.
  std::memset(p, 0, static_cast<size_t>(size));
  // A buffer smaller than the text keeps what fits, still terminated.
  if (src != nullptr) std::memcpy(p, src, std::min(std::strlen(src), static_cast<size_t>(size) - 1));
  return p;
}

// Takes the address of the pointer so that it can be cleared, which makes a repeated call do
// nothing.
void DisposeSMenuItemTextBuffer(char** p) {
  if (p == nullptr || *p == nullptr) return;
  DeallocMPPtr(*p);
  *p = nullptr;
}

void SetSMenuItemString(char** dst, const char* src) {
  // The copy is made first: src may be the text being replaced.
  char* copy = src != nullptr ? CreateSMenuItemTextBuffer(src, 0) : nullptr;
  DisposeSMenuItemTextBuffer(dst);
  *dst = copy;
}

void AddSMenuListItem(SMenuItem* item, const char* str) {
  // Only a pop-up keeps an entry table in its data word; other items keep a frame there.
  if (item == nullptr || str == nullptr || item->type != SM_POPUP) return;
  // The table is made with the first entry and released by DefaultSMenuItemDispose.
  if (item->data == 0) item->data = reinterpret_cast<intptr_t>(CreateKVStrTbl());
  AddKVStrTblStr(reinterpret_cast<MPHandle>(item->data), -1, str);
}

int32_t GetSMenuListItemCount(const SMenuItem* item) {
  if (item == nullptr || item->type != SM_POPUP || item->data == 0) return 0;
  auto h = reinterpret_cast<MPHandle>(item->data);
  const auto* p = static_cast<const uint8_t*>(LockMPHandle(h, 1));
  // The count is the table's first two bytes, low byte first; a block too short for its head
  // counts as empty.
  const int32_t n = p != nullptr && GetMPHandleSize(h) >= KVSTR_HEAD_SIZE ? ReadLE16(p) : 0;
  LockMPHandle(h, 0);
  return n;
}

const char* GetSMenuListItem(const SMenuItem* item, int32_t i) {
  if (item == nullptr || item->type != SM_POPUP || item->data == 0) return nullptr;
  return GetKVStrPtr(reinterpret_cast<MPHandle>(item->data), 0, i);
}

// Overwrites itemArt without releasing it, so old art must be disposed of first, as
// DefaultSMenuItemSetArt does. An id of 0 is a success that changes nothing, and a failure leaves
// the fields as they were.
int32_t LoadSMenuItemArt(SMenu* menu, SMenuItem* item, uint32_t id) {
  if (item == nullptr) return 0;
  if (id == 0) return 1;
  const int32_t kind = item->style & SM_ART_MASK;
  uint32_t type = 0;
  if (kind == SM_ART_PICT) type = PICT_TYPE_CODE;
  if (kind == SM_ART_IMAG) type = IMAG_TYPE_CODE;
  if (type == 0) return 0;
  void* art = GetKvLibDataHandleEx(nullptr, type, static_cast<intptr_t>(id), KVLIB_ID_VALUE, KVLIB_ADD_REF);
  if (art == nullptr) return 0;
  item->itemArt = art;
  item->artKind = kind;
  item->artID = id;
  if (KVPict* movie = GetSMenuItemMovie(item)) {
    // The movie runs only if animate is already 1; otherwise SetSMenuItemAnimation has to start it
    // later.
    SMenuMoviePlay(movie, item->animate == 1);
    SMenuMovieUseOwnPort(movie);
    // The item stays where it is; the call is there to pass its place on to the movie.
    MoveSMenuItem(item, item->dx, item->dy, 1);
    SMenuMovieDrawFrame(movie);
  }
  return 1;
}

// The old art goes before the new is sought, so a failed load leaves the item bare. The item is
// marked for redrawing on both sides of the change.
int32_t DefaultSMenuItemSetArt(SMenu* menu, SMenuItem* item, uint32_t id) {
  if (item == nullptr) return 0;
  InvalidateSMenuItemDisplayRect(item);
  DefaultSMenuItemDisposeArt(menu, item);
  const int32_t loaded = LoadSMenuItemArt(menu, item, id);
  InvalidateSMenuItemDisplayRect(item);
  return loaded;
}

int32_t DefaultSMenuItemDisposeArt(SMenu* menu, SMenuItem* item) {
  if (item == nullptr) return 1;
  ReleaseCounted(item->itemArt);
  item->itemArt = nullptr;
  // With the kind cleared, size and movie lookups treat the item as having no art.
  item->artKind = 0;
  item->artID = 0;
  return 1;
}

KVPict* GetSMenuItemMovie(SMenuItem* item) {
  if (item == nullptr || item->artKind != SM_ART_PICT) return nullptr;
  return SMenuArtMovie(item->itemArt);
}

void SetSMenuItemAnimation(SMenuItem* item, int32_t animate) {
  if (item == nullptr) return;
  item->animate = animate;
  // Any value but 1 stops the movie.
  if (KVPict* movie = GetSMenuItemMovie(item)) SMenuMoviePlay(movie, animate == 1);
}

int32_t MoveSMenuItem(SMenuItem* item, int32_t dx, int32_t dy, int32_t absolute) {
  if (item == nullptr) return 1;
  if (absolute) {
    item->dx = dx;
    item->dy = dy;
  } else {
    item->dx += dx;
    item->dy += dy;
  }
  if (KVPict* movie = GetSMenuItemMovie(item)) {
    const SMenu* menu = GetSMenuItemParent(item);
    // Item positions are relative to the menu, movie positions to the port, so the menu's origin
    // is added.
    SMenuMoviePosition(movie, menu->x + item->dx, menu->y + item->dy);
  }
  return 1;
}

int32_t SetSMenuItemRect(SMenu* menu, SMenuItem* item, const RECT* rect) {
  if (rect == nullptr || item == nullptr) return 0;
  InvalidateSMenuItemDisplayRect(item);
  // An extent of 0 or less leaves that size alone: the rectangle 30, 40, 30, 40 moves the item to
  // (30, 40) and keeps its size.
  if (rect->bottom - rect->top > 0) item->height = rect->bottom - rect->top;
  if (rect->right - rect->left > 0) item->width = rect->right - rect->left;
  MoveSMenuItem(item, rect->left, rect->top, 1);
  InvalidateSMenuItemDisplayRect(item);
  return 1;
}

namespace {

// Takes a reference, which ReleaseFont gives back.
MPHandle FontResource(uint32_t id) {
  return KvLibMemHandle(
      GetKvLibDataHandleEx(nullptr, FONT_RESOURCE_TYPE, static_cast<intptr_t>(id), KVLIB_ID_VALUE, KVLIB_ADD_REF));
}

void ReleaseFont(MPHandle& font) {
  if (font == nullptr) return;
  FDisposeFontRef(font);
  font = nullptr;
}

}  // namespace

int32_t LoadSMenuItemFont(SMenuItem* item, uint32_t id) {
  if (item == nullptr) return 0;
  // The old font is dropped even when the new one is missing; the item then falls back to the
  // menu's font.
  DisposeSMenuItemFont(item);
  if (NoResource(id)) return 1;
  item->itemFont = FontResource(id);
  if (item->itemFont != nullptr) return 1;
  // The id is logged as four characters, low byte first.
  WriteErrLog("Unable to SMenu item font, %c%c%c%c\r\n", static_cast<char>(id), static_cast<char>(id >> 8),
              static_cast<char>(id >> 16), static_cast<char>(id >> 24));
  return 0;
}

void DisposeSMenuItemFont(SMenuItem* item) {
  if (item != nullptr) ReleaseFont(item->itemFont);
}

int32_t LoadSMenuFont(SMenu* menu, uint32_t id) {
  if (menu == nullptr) return 0;
  DisposeSMenuFont(menu);
  if (NoResource(id)) return 1;
  menu->menuFont = FontResource(id);
  return menu->menuFont != nullptr ? 1 : 0;
}

void DisposeSMenuFont(SMenu* menu) {
  if (menu != nullptr) ReleaseFont(menu->menuFont);
}

int32_t SMenuItemFontHeight(SMenuItem* item) {
  MPHandle font = GetSMenuItemFont(item);
  if (font == nullptr || _FPalette == nullptr) return 0;
  FPushFont(font);
  // The metrics are globals of the current font, so they count only if the push really made this
  // font current; otherwise the height is 0.
  const int32_t h = _FFontHandle == font ? _FFontAscent + _FFontDescent : 0;
  FPopFont();
  return h;
}

// The item's own font, else the menu's, which may be null. The caller gets no reference of its
// own.
MPHandle GetSMenuItemFont(SMenuItem* item) {
  if (item == nullptr) return nullptr;
  if (item->itemFont != nullptr) return item->itemFont;
  return GetSMenuItemParent(item)->menuFont;
}

int32_t SetupSMenuItemFont(SMenuItem* item, MPHandle hFont) {
  MPHandle f = GetSMenuItemFont(item);
  // hFont is the last resort, and the only choice for a null item.
  if (f == nullptr) f = hFont;
  if (f == nullptr) {
    WriteErrLog("Could not set font for item, %d\r\n", item != nullptr ? item->index : -1);
    return 0;
  }
  FSetFont(f);
  return 1;
}

int32_t LoadSMenuItemPalette(SMenu* menu, SMenuItem* item, uint32_t id) {
  // Happens even when id names no resource, so such a call just removes the palette. A null item
  // means the menu's palette, and menu must then be given.
  DisposeSMenuItemPalette(menu, item);
  if (NoResource(id)) return 1;
  MPRefHandle& slot = item != nullptr ? item->hPalette : menu->hPalette;
  slot = KvLibMemHandle(
      GetKvLibDataHandleEx(nullptr, kPaletteType, static_cast<intptr_t>(id), KVLIB_ID_VALUE, KVLIB_ADD_REF));
  return slot != nullptr ? 1 : 0;
}

void DisposeSMenuItemPalette(SMenu* menu, SMenuItem* item) {
  if (item == nullptr && menu == nullptr) return;
  MPRefHandle& slot = item != nullptr ? item->hPalette : menu->hPalette;
  ReleaseCounted(slot);
  slot = nullptr;
}

// Fills the menu's colours from palette entries, three in a row for the three states: the button
// fill takes 16, 17 and 18. On an 8-bit port every colour becomes the index of a match in the
// port's palette; otherwise plain colours become pixel words.
void SetSMenuColorsFromPalette(SMenu* menu, MPRefHandle hPalette) {
  if (menu == nullptr || hPalette == nullptr) return;
  Offport* port = MenuPort(menu);
  if (port == nullptr) return;
  // Both palettes are read through bounded copies: a damaged record never reads past its block.
  alignas(KVPalette) uint8_t sourceBytes[kPaletteRecordBytes];
  auto* source = reinterpret_cast<KVPalette*>(sourceBytes);
  CopyKVPaletteRecord(hPalette, source);
  if ((source->info & 0xF) != 0) return;  // already pixel words: no colours to read
  struct Pairing {
    uint32_t* colours;
    int32_t entry;
  };
  const Pairing plain[] = {
      {menu->buttonFillColor, 16},     {menu->buttonLightEdgeColor, 19}, {menu->buttonDarkEdgeColor, 22},
      {menu->frameFillColor, 32},      {menu->frameLightEdgeColor, 35},  {menu->frameDarkEdgeColor, 38},
      {menu->checkFillColor, 64},
  };
  const Pairing text[] = {
      {menu->fontForeColor, 48}, {menu->fontForeColorHighlight, 51}, {menu->fontBackColorHighlight, 54}};

  if (port->depth == 8) {
    if (port->palette == nullptr) return;
    if (KVPaletteUsableCount(port->palette) > 255) {
      auto* pp = static_cast<KVPalette*>(LockMPHandle(port->palette, 1));
      // Marks the last entry in the port's own palette, and has to come before the copy below,
      // which is what the matching reads.
      KVPaletteEntries(pp)[255].flags |= KVRGB_NO_MATCH;
      LockMPHandle(port->palette, 0);
    }
    alignas(KVPalette) uint8_t targetBytes[kPaletteRecordBytes];
    auto* target = reinterpret_cast<KVPalette*>(targetBytes);
    const int32_t targetCount = CopyKVPaletteRecord(port->palette, target);
    auto match = [&](int32_t entry) -> uint32_t {
      const KVRGB c = KVPaletteEntries(source)[entry];
      return FindColorMatchIn(c.red, c.green, c.blue, KVPaletteEntries(target), targetCount);
    };
    for (int32_t s = 0; s < 3; ++s) {
      for (const Pairing& p : plain) p.colours[s] = match(p.entry + s);
      for (const Pairing& p : text) p.colours[s] = match(p.entry + s);
      menu->fontButtonFillColor[s] = menu->buttonFillColor[s];
    }
    return;
  }
  // Any format but 555 is treated as 565.
  const int32_t type = port->pixFormat == PIXFORMAT_555 ? KV_COLLAPSE_555 : KV_COLLAPSE_565;
  for (int32_t s = 0; s < 3; ++s) {
    for (const Pairing& p : plain) p.colours[s] = CollapseKVColor(source, type, p.entry + s);
    // While the menu draws, its palette is the text palette: text colours stay entry numbers.
    for (const Pairing& p : text) p.colours[s] = static_cast<uint32_t>(p.entry + s);
    // The button fill as text sees it, so it is an entry number like the other text colours here,
    // whereas an 8-bit port shares the matched index.
    menu->fontButtonFillColor[s] = static_cast<uint32_t>(16 + s);
  }
}

namespace {

uint32_t* ColorArray(SMenuItem* item, int32_t what) {
  switch (what) {
    case 0: return item->itemForeColor;
    case 1: return item->itemBackColor;
    case 2: return item->fontForeColor;
    case 3: return item->fontBackColor;
    default: return nullptr;
  }
}

}  // namespace

int32_t GetSMenuColorList(SMenuItem* item, int32_t what, GLColorList* list) {
  if (item == nullptr || list == nullptr) return 0;
  const uint32_t* colours = ColorArray(item, what);
  if (colours == nullptr) return 0;
  // An item has three colours to give; further places in the list get SM_COLOR_KEEP. The caller
  // sets count and supplies the room.
  for (int32_t i = 0; i < list->count; ++i) list->colors[i] = i < 3 ? colours[i] : SM_COLOR_KEEP;
  return 1;
}

int32_t SetSMenuColorList(SMenuItem* item, int32_t what, const GLColorList* list) {
  if (item == nullptr || list == nullptr) return 0;
  uint32_t* colours = ColorArray(item, what);
  if (colours == nullptr) return 0;
  for (int32_t s = 0; s < 3; ++s) {
    // States beyond a short list are offered SM_COLOR_DEFER: with one colour, that goes for states
    // 1 and 2. An entry with the SM_COLOR_KEEP bit leaves its state as it was.
    const uint32_t c = s < list->count ? list->colors[s] : SM_COLOR_DEFER;
    if ((c & SM_COLOR_KEEP) == 0) colours[s] = c;
  }
  return 1;
}
