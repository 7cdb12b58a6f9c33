/*
 * Draws a menu and its items into the active port and works out the screen rectangles they cover.
 * DrawSMenu clips to the frame, puts back the backgrounds of closed items, draws the frame and
 * then the items; each visible item goes first to its own procedure and, if that declines, to the
 * default drawing for its type. The geometry functions serve both drawing and invalidation, so the
 * area marked for update follows the same item state as the pixels. Nearly everything here works
 * through shared globals: the active port, the draw clip, the blitter setting and the current font
 * with its pen and colours. Code that changes the clip, port or blitter puts it back, while pen
 * and text colours are set anew before text is drawn.
 */
#include "gamelib/ui/smenu_drawing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/gfx/pictures.h"
#include "gamelib/gfx/tiles.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/text/fonts.h"
#include "gamelib/text/text_boxes.h"
#include "gamelib/ui/list_box.h"
#include "gamelib/ui/scroll_bar.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/text_box_control.h"

namespace {

// Room for the palette head and the largest number of 4-byte colours, so that DrawSMenu can keep
// palette records in fixed buffers on the stack.
constexpr int32_t kPaletteRecordBytes = KV_PALETTE_HEAD_BYTES + 4 * KV_PALETTE_MAX_COLORS;

// The head of a saved background; the rows follow it.
struct SavedBackground {
  // Position in the port after clipping to it, so it can differ from the corner of the list that
  // was to be saved.
  int32_t left;
  int32_t top;
  int32_t height;
  int32_t rowBytes;  // bytes of each saved row
  int32_t depth;     // of the port the rows came from
};

// Item positions are relative to the menu, and the result is in port coordinates: a menu at x 100
// with an item at dx 10 and width 50 gives left 110 and right 160.
RECT ItemRect(const SMenu* menu, const SMenuItem* item) {
  return RECT{menu->x + item->dx, menu->y + item->dy, menu->x + item->dx + item->width,
              menu->y + item->dy + item->height};
}

// Falls back to 8 without an active port, so that DrawSMenuString still has a depth to set the
// blitter with.
int32_t ActiveDepth() { return gpActiveOffport != nullptr ? gpActiveOffport->depth : 8; }

// The frame an item's art shows: a pop-up's data is its entry table, never a frame.
int32_t ItemFrame(const SMenuItem* item) {
  // Items that are not animated stay on frame 0 whatever their data holds; for the others only the
  // low 16 bits count as the frame.
  if (item->type == SM_POPUP || (item->flags & SM_FLAG_ANIMATED) == 0) return 0;
  return static_cast<int32_t>(item->data & 0xFFFF);
}

// The locked tile of an item's 'IMAG' art, or null (also for a frame flagged empty). Unlock with
// ReleaseTile.
struct ArtTile {
  // A null hdr is the sign that there is nothing to draw. The image can still be locked then, so
  // ReleaseTile has to run in that case too.
  MPHandle image = nullptr;
  MPHandle tile = nullptr;
  TileHdr* hdr = nullptr;
};

// Takes two locks, the image first and then the tile found inside it. Failure at any step leaves
// hdr null, which callers test instead of an error code.
ArtTile LockArtTile(SMenuItem* item, int32_t part, int32_t list, int32_t frame) {
  ArtTile t;
  if (item == nullptr || item->artKind != SM_ART_IMAG || item->itemArt == nullptr) return t;
  t.image = static_cast<MPHandle>(item->itemArt);
  auto* def = static_cast<ImageDef*>(LockMPHandle(t.image, 1));
  if (def == nullptr) {
    t.image = nullptr;
    return t;
  }
  uint32_t word = 0;
  t.tile = ImgGetTileEx(def, static_cast<uint32_t>(part), list, 0, frame, nullptr, nullptr, &word);
  // ImgGetTileEx fills word with the frame's flags, so the empty flag can be tested only after the
  // call.
  if (t.tile != nullptr && (word & IMG_FRAME_EMPTY) == 0) t.hdr = static_cast<TileHdr*>(LockMPHandle(t.tile, 1));
  if (t.hdr == nullptr) t.tile = nullptr;
  return t;
}

// Unlocks in the reverse order of LockArtTile, and only what was really locked. Clearing the
// struct makes a second call do nothing.
void ReleaseTile(ArtTile& t) {
  if (t.hdr != nullptr) LockMPHandle(t.tile, 0);
  if (t.image != nullptr) LockMPHandle(t.image, 0);
  t = ArtTile{};
}

// Draws the tile with its origin at (x, y) inside the draw clip, with its own blit effect.
void DrawTile(TileHdr* tile, int32_t x, int32_t y) {
  if (gpActiveOffport == nullptr) return;
  // The blitter setting holds the port's depth in the high 16 bits and the source depth in the low
  // 16: an 8-bit tile on a 16-bit port gives 0x00100008. The previous setting is put back because
  // other drawing shares it.
  const int32_t previous = InitKVBlitter(gpActiveOffport->depth << 16 | TileDepth(tile));
  TileDrawEx(tile, x, y, TileBlitEffect(tile), 1);
  InitKVBlitter(previous);
}

void FillFace(const RECT& r, uint32_t fill, uint32_t light, uint32_t dark, bool edges) {
  // The fill stays one pixel inside the rectangle, leaving the border to the edges. The dark edges
  // are drawn last, so they own the top-right and bottom-left corner pixels.
  DRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, fill);
  if (!edges) return;
  DRect(r.left, r.top, r.right, r.top + 1, light);
  DRect(r.left, r.top, r.left + 1, r.bottom, light);
  DRect(r.left, r.bottom - 1, r.right, r.bottom, dark);
  DRect(r.right - 1, r.top, r.right, r.bottom, dark);
}

// The label's baseline in a rectangle of height h (with the font selected).
int32_t LabelBaseline(int32_t top, int32_t h) { return top + std::max<int32_t>(_FFontAscent, h / 2 + _FFontAscent / 2); }

// A centred label of the item in r, in the state, over the back colour.
void DrawCentredLabel(SMenu* menu, SMenuItem* item, const RECT& r, int32_t state, uint32_t back) {
  // The font must be selected before the width is measured, since both the width and the baseline
  // come from the current font.
  if (item->itemText == nullptr || !SetupSMenuItemFont(item, nullptr)) return;
  FSetBackColor(back);
  const int32_t width = GetSMenuStringWidth(item->itemText);
  // A label wider than the rectangle starts at its left edge and runs over on the right, instead
  // of starting left of it.
  FSetPen(r.left + std::max(0, (r.right - r.left - width) / 2), LabelBaseline(r.top, r.bottom - r.top));
  DrawSMenuString(menu, item->itemText, state);
}

void DrawArtAndLabel(SMenuItem* item, const RECT& r) {
  DefaultSMenuItemDrawIMAG(item, &r);
  DefaultSMenuItemDrawIMAGText(item, &r);
}

void SaveBackground(SMenuItem* item, const RECT& list) {
  Offport* port = gpActiveOffport;
  if (port == nullptr || port->base == nullptr) return;
  RECT r = list;
  const RECT bounds{0, 0, port->width, port->height};
  // Only the part inside the port is saved; a list wholly outside it leaves backSave null.
  if (!ClipGLRect(&r, &bounds)) return;
  const int32_t bytesPer = port->depth / 8;
  const int32_t rowBytes = (r.right - r.left) * bytesPer;
  const int32_t height = r.bottom - r.top;
  // The size is computed in 64 bits so that a large area is caught by the check below rather than
  // wrapping to a small allocation.
  const int64_t size = static_cast<int64_t>(sizeof(SavedBackground)) + static_cast<int64_t>(rowBytes) * height;
  if (size > INT32_MAX) return;
  auto* block = static_cast<uint8_t*>(AllocMPPtr(static_cast<int32_t>(size)));
  if (block == nullptr) return;
  const SavedBackground head{r.left, r.top, height, rowBytes, port->depth};
  std::memcpy(block, &head, sizeof(head));
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(block + sizeof(head) + static_cast<size_t>(y) * rowBytes,
                port->base + static_cast<ptrdiff_t>(r.top + y) * port->rowBytes + static_cast<ptrdiff_t>(r.left) * bytesPer,
                static_cast<size_t>(rowBytes));
  // The item owns the block from here on; RestoreBackground frees it.
  item->backSave = block;
}

// Puts saved rows back into the active port: only into a port of the depth they came from, and
// only inside it.
void RestoreBackground(SMenuItem* item) {
  // The item must have a saved background: nothing here tests for null, so the caller does.
  const auto* block = static_cast<const uint8_t*>(item->backSave);
  SavedBackground head;
  std::memcpy(&head, block, sizeof(head));
  Offport* port = gpActiveOffport;
  // The test for a depth of at least 8 also keeps the division below from dividing by zero.
  if (port != nullptr && port->base != nullptr && port->depth == head.depth && head.depth >= 8) {
    const int32_t bytesPer = head.depth / 8;
    const int32_t width = head.rowBytes / bytesPer;
    // The active port may be narrower than the one the rows came from. Columns 600 to 699 put back
    // into a port 640 wide copy only 600 to 639, and each source row is entered at the matching
    // offset.
    const int32_t from = std::max(head.left, 0), to = std::min(head.left + width, port->width);
    for (int32_t y = 0; y < head.height && from < to; ++y) {
      const int32_t py = head.top + y;
      if (py < 0 || py >= port->height) continue;
      std::memcpy(port->base + static_cast<ptrdiff_t>(py) * port->rowBytes + static_cast<ptrdiff_t>(from) * bytesPer,
                  block + sizeof(head) + static_cast<size_t>(y) * head.rowBytes +
                      static_cast<size_t>(from - head.left) * bytesPer,
                  static_cast<size_t>(to - from) * bytesPer);
    }
  }
  // The block is freed even when the port did not fit and nothing was copied. The null pointer
  // lets the next opening of the pop-up save afresh.
  DeallocMPPtr(item->backSave);
  item->backSave = nullptr;
}

}  // namespace

// --- colours and labels ---------------------------------------------------------------------------

uint32_t SMenuItemColor(const SMenuItem* item, int32_t which, int32_t state) {
  // Each colour is kept once per state (0 normal, 1 highlighted, 2 disabled), so the state is held
  // to 0..2 before it is used as an index.
  state = std::clamp(state, 0, 2);
  const SMenu* menu = GetSMenuItemParent(const_cast<SMenuItem*>(item));
  const uint32_t* own = nullptr;
  const uint32_t* paired = nullptr;
  switch (which) {
    case 0: own = item->itemForeColor; paired = menu->buttonDarkEdgeColor; break;
    case 1: own = item->itemBackColor; paired = menu->buttonFillColor; break;
    case 2: own = item->fontForeColor; paired = menu->fontForeColor; break;
    case 3: own = item->fontBackColor; paired = menu->frameFillColor; break;
    case 4: own = item->fontSelForeColor; paired = menu->fontForeColorHighlight; break;
    default: own = item->fontSelBackColor; paired = menu->fontBackColorHighlight; break;
  }
  // The choice is made per state: an item can have its own normal colour and still take the
  // highlighted one from the menu.
  return (own[state] & SM_COLOR_DEFER) ? paired[state] : own[state];
}

// Keeps the low 16 bits and extends their sign: 0x000000FF stays as it is, while 0x0000FFFF
// becomes 0xFFFFFFFF.
uint32_t SMenuTextColor(uint32_t color) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(color & 0xFFFF))); }

void DrawSMenuString(SMenu* menu, const char* str, int32_t state) {
  if (str == nullptr) return;
  state = std::clamp(state, 0, 2);
  // The source depth is given as 8 for the font's characters. The caller must already have
  // selected the font and set the pen and back colour.
  const int32_t previous = InitKVBlitter(ActiveDepth() << 16 | 8);
  FSetForeColor(SMenuTextColor(menu->fontForeColor[state]));
  // Kept so that a line break can return to the column where the string began.
  const int32_t left = _FPenX;
  // Read as unsigned bytes, so characters above 127 do not turn negative.
  for (const auto* p = reinterpret_cast<const uint8_t*>(str); *p != 0; ++p) {
    switch (*p) {
      // Bytes 1 and 2 are not drawn: 1 goes back to the state's normal text colour and 2 switches
      // to its highlight colour. GetSMenuStringWidth must skip the same bytes, or centred labels
      // would shift.
      case 1: FSetForeColor(SMenuTextColor(menu->fontForeColor[state])); break;
      case 2: FSetForeColor(SMenuTextColor(menu->fontForeColorHighlight[state])); break;
      case 13: FSetPen(left, _FPenY + _FFontAscent + _FFontDescent + _FFontLeading); break;
      default: FDrawChar(*p); break;
    }
  }
  InitKVBlitter(previous);
}

// Gives the width of the widest line in the current font, following the control bytes of
// DrawSMenuString. Two lines of 16 and 8 pixels parted by byte 13 measure 16.
int32_t GetSMenuStringWidth(const char* str) {
  if (str == nullptr) return 0;
  int32_t widest = 0, line = 0;
  for (const auto* p = reinterpret_cast<const uint8_t*>(str); *p != 0; ++p) {
    if (*p == 1 || *p == 2) continue;
    if (*p == 13) {
      widest = std::max(widest, line);
      line = 0;
      continue;
    }
    line += FCharDisp(*p);
  }
  // The last line has no byte 13 after it, so it is compared here.
  return std::max(widest, line);
}

// --- geometry and invalidation -----------------------------------------------------------------

void GetSMenuFrameRect(SMenu* menu, RECT* r) {
  *r = RECT{menu->x, menu->y, menu->x + menu->width, menu->y + menu->height};
  // The frame procedure receives the menu's own rectangle and can change it through the pointer;
  // without a procedure the rectangle stands.
  if (menu->framep != nullptr) menu->framep(menu, nullptr, 1, reinterpret_cast<intptr_t>(r));
}

void GetSMenuItemGlobalRect(SMenuItem* item, RECT* r) {
  SMenu* menu = GetSMenuItemParent(item);
  *r = ItemRect(menu, item);
  // Only an open pop-up, one that is highlighted, covers more than its own rectangle. From here on
  // the result is the list, not the button.
  if (item->type != SM_POPUP || (item->flags & SM_FLAG_HIGHLIGHTED) == 0) return;
  RECT list{0, 0, 0, 0};
  for (int32_t i = 0; i < item->acount; ++i) {
    RECT e;
    if (SendItemMessage(item, SMM_SUB_RECT, i, reinterpret_cast<intptr_t>(&e))) AddGLRect(&e, &list);
  }
  // Without any entry rectangle the item's own rectangle set above remains the answer.
  if (EmptyGLRect(&list)) return;
  OffsetGLRect(&list, menu->x + item->dx + item->adx, menu->y + item->dy + item->ady);
  // The list is shifted so that the chosen entry takes the place its corner had: if that entry
  // starts 32 pixels down, the whole list moves up by 32.
  if (item->flags & SM_FLAG_POPUP_OVER) {
    RECT chosen;
    if (SendItemMessage(item, SMM_SUB_RECT, item->subType, reinterpret_cast<intptr_t>(&chosen)))
      OffsetGLRect(&list, -chosen.left, -chosen.top);
  }
  if (const Offport* port = gpActiveOffport) {
    // A list from 600 to 700 in a port 640 wide moves left by 60. The left and top tests come
    // last, so a list larger than the port shows its beginning and loses its end.
    if (list.right > port->width) OffsetGLRect(&list, port->width - list.right, 0);
    if (list.left < 0) OffsetGLRect(&list, -list.left, 0);
    if (list.bottom > port->height) OffsetGLRect(&list, 0, port->height - list.bottom);
    if (list.top < 0) OffsetGLRect(&list, 0, -list.top);
  }
  *r = list;
}

void GetSMenuItemDisplayRect(SMenuItem* item, RECT* r) {
  GetSMenuItemGlobalRect(item, r);
  // Art can reach beyond the item's rectangle, so the tile's bounds are added. Without them,
  // redrawing would leave stray pixels at the edges.
  ArtTile t = LockArtTile(item, item->part, GetSMenuItemState(item), ItemFrame(item));
  if (t.hdr != nullptr) {
    const SMenu* menu = GetSMenuItemParent(item);
    RECT art;
    // The tile's origin sits on the item's corner: with an origin of 5 and the corner at 100, the
    // art begins at 95.
    art.left = menu->x + item->dx - TileXOrigin(t.hdr);
    art.top = menu->y + item->dy - TileYOrigin(t.hdr);
    art.right = art.left + TileWidth(t.hdr);
    art.bottom = art.top + TileHeight(t.hdr);
    AddGLRect(&art, r);
  }
  ReleaseTile(t);
}

void AddRectToSMenuUpdate(SMenu* menu, const RECT* r) {
  // A menu with its own update procedure gets the rectangle instead of the global update list, not
  // as well as it.
  if (menu != nullptr && menu->urProc != nullptr) {
    menu->urProc(menu, r, 0);
    return;
  }
  URAdd(r, 0);
}

void InvalidateSMenuItemDisplayRect(SMenuItem* item) {
  if (item == nullptr) return;
  RECT r;
  // Measures the item as it is now. A change that shrinks it, such as closing a pop-up, needs a
  // call before the change too, or the old area is not marked.
  GetSMenuItemDisplayRect(item, &r);
  AddRectToSMenuUpdate(GetSMenuItemParent(item), &r);
}

void InvalidateSMenuSubItemDisplayRect(SMenuItem* item, int32_t index) {
  if (item == nullptr) return;
  RECT r;
  // An item that gives no rectangle for this index causes no update.
  if (!SendItemMessage(item, SMM_SUB_RECT, index, reinterpret_cast<intptr_t>(&r))) return;
  SMenu* menu = GetSMenuItemParent(item);
  if (item->type == SM_POPUP) {
    // Pop-up entries lie relative to the open list.
    RECT list;
    GetSMenuItemGlobalRect(item, &list);
    OffsetGLRect(&r, list.left, list.top);
  } else {
    OffsetGLRect(&r, menu->x, menu->y);
  }
  AddRectToSMenuUpdate(menu, &r);
}

void InvalidateSMenu(SMenu* menu) {
  if (menu == nullptr) return;
  RECT r;
  GetSMenuFrameRect(menu, &r);
  const RECT own{menu->x, menu->y, menu->x + menu->width, menu->y + menu->height};
  // The frame procedure may report a rectangle that does not cover the whole menu, so the menu's
  // own is added.
  AddGLRect(&own, &r);
  AddRectToSMenuUpdate(menu, &r);
}

// Moves r within outer and keeps its size, except that the fill alignment takes over outer whole
// and an unknown value leaves r alone. A 40 by 20 rectangle in a 100 by 60 one at the origin goes
// to (30, 20) when centred and to (60, 40) at the bottom right.
void PosRectInRect(const RECT* outer, RECT* r, int32_t pos) {
  const int32_t w = r->right - r->left, h = r->bottom - r->top;
  const int32_t ow = outer->right - outer->left, oh = outer->bottom - outer->top;
  int32_t left = 0, top = 0;
  switch (pos) {
    case SM_ALIGN_FILL: *r = *outer; return;
    case SM_ALIGN_TOP_LEFT: left = outer->left; top = outer->top; break;
    case SM_ALIGN_TOP: left = outer->left + (ow - w) / 2; top = outer->top; break;
    case SM_ALIGN_TOP_RIGHT: left = outer->right - w; top = outer->top; break;
    case SM_ALIGN_RIGHT: left = outer->right - w; top = outer->top + (oh - h) / 2; break;
    case SM_ALIGN_BOTTOM_RIGHT: left = outer->right - w; top = outer->bottom - h; break;
    case SM_ALIGN_BOTTOM: left = outer->left + (ow - w) / 2; top = outer->bottom - h; break;
    case SM_ALIGN_BOTTOM_LEFT: left = outer->left; top = outer->bottom - h; break;
    case SM_ALIGN_LEFT: left = outer->left; top = outer->top + (oh - h) / 2; break;
    case SM_ALIGN_CENTER: left = outer->left + (ow - w) / 2; top = outer->top + (oh - h) / 2; break;
    default: return;
  }
  *r = RECT{left, top, left + w, top + h};
}

// --- the menu ----------------------------------------------------------------------------------------

void DrawSMenu(SMenu* menu) {
  if (menu == nullptr) return;
  PushDClip();
  RECT frame;
  GetSMenuFrameRect(menu, &frame);
  // Nothing of the frame lies inside the current clip, so the menu is skipped before port, font or
  // palette are touched.
  if (!SetSubDClip(&frame)) {
    PopDClip();
    return;
  }
  if (menu->offport != nullptr) PushActiveOffport(menu->offport);
  const bool fonts = _FPalette != nullptr;
  alignas(KVPalette) uint8_t savedText[kPaletteRecordBytes];
  const bool ownPalette = fonts && menu->hPalette != nullptr;
  if (fonts) FPushFont(nullptr);
  if (ownPalette) {
    // The menu's palette replaces the text palette during drawing, so the full current one is
    // copied out first to be put back at the end.
    std::memcpy(savedText, _FPaletteFull, sizeof(savedText));
    alignas(KVPalette) uint8_t text[kPaletteRecordBytes];
    CopyKVPaletteRecord(menu->hPalette, reinterpret_cast<KVPalette*>(text));
    FSetPalette(reinterpret_cast<KVPalette*>(text));
  }

  // Runs backwards, against the drawing order, so that where saved areas overlap the one saved
  // last is put back first. It has to precede the frame and the items, or old pixels would cover
  // new ones.
  for (int32_t i = menu->itemCount - 1; i >= 0; --i) {
    SMenuItem* item = &menu->menuItems[i];
    if ((item->flags & SM_FLAG_HIGHLIGHTED) == 0 && item->backSave != nullptr) RestoreBackground(item);
  }
  // A frame procedure that returns 0 has declined, and the default frame is drawn.
  if (menu->framep == nullptr || menu->framep(menu, nullptr, SMM_DRAW, 0) == 0) DefaultSMenuFrameDraw(menu, nullptr);
  // The first pass draws the items that are not highlighted and the second the highlighted ones,
  // so an open pop-up list lies over its neighbours whatever its index.
  for (int32_t pass = 0; pass < 2; ++pass)
    for (int32_t i = 0; i < menu->itemCount; ++i) {
      SMenuItem* item = &menu->menuItems[i];
      if (((item->flags & SM_FLAG_HIGHLIGHTED) != 0) == (pass == 1)) DrawSMenuItem(item);
    }

  if (ownPalette) {
    auto* saved = reinterpret_cast<KVPalette*>(savedText);
    KVPaletteEntries(saved)[255].flags &= static_cast<uint8_t>(~KVRGB_NO_MATCH);
    FSetPalette(saved);
  }
  if (fonts) FPopFont();
  if (menu->offport != nullptr) PopActiveOffport();
  PopDClip();
}

void DrawSMenuItem(SMenuItem* item) {
  if (item == nullptr || item->visible < 1) return;
  PushDClip();
  // A nonzero result means the item drew itself. The clip is saved around the call, so a procedure
  // may narrow it without affecting the next item.
  const int32_t drawn = item->itemProc != nullptr ? item->itemProc(item, SMM_DRAW, 0, 0) : 0;
  if (drawn == 0) DefaultSMenuItemDraw(GetSMenuItemParent(item), item);
  PopDClip();
}

// Returns 0 for a type with no drawing of its own, otherwise what that type's function returns.
int32_t DefaultSMenuItemDraw(SMenu* menu, SMenuItem* item) {
  switch (item->type) {
    case SM_BUTTON: return DrawSMenuButton(menu, item);
    case SM_CHECKBOX: return DrawSMenuCheckBox(menu, item);
    case SM_RADIO: return DrawSMenuRadioButton(menu, item);
    case SM_PICTURE: return DrawSMenuPic(menu, item);
    case SM_POPUP: return DrawSMenuPopUp(menu, item);
    case SM_TEXTBOX: return DrawSMenuTextBox(menu, item);
    case SM_LISTBOX: return DrawSMenuListBox(menu, item);
    case SM_SCROLLBAR: return DefaultSMenuDrawScrollBar(menu, item);
    default: return 0;
  }
}

int32_t DefaultSMenuFrameDraw(SMenu* menu, SMenuItem*) {
  // Frame style 1 draws nothing but still counts as handled.
  if (menu->frameStyle != 1) DrawSMenuPlainFrame(menu);
  return 1;
}

void DrawSMenuPlainFrame(SMenu* menu) {
  const RECT r{menu->x, menu->y, menu->x + menu->width, menu->y + menu->height};
  FillFace(r, menu->frameFillColor[0], menu->frameLightEdgeColor[0], menu->frameDarkEdgeColor[0], true);
}

void DrawSMenuPlainButtonFace(SMenu* menu, SMenuItem*, int32_t state, const RECT* r) {
  state = std::clamp(state, 0, 2);
  FillFace(*r, menu->buttonFillColor[state], menu->buttonLightEdgeColor[state], menu->buttonDarkEdgeColor[state], true);
}

// --- item art ---------------------------------------------------------------------------------------

void DrawSMenuItemArt(SMenuItem* item, const RECT* itemRect, int32_t x, int32_t y, int32_t state, int32_t part,
                      int32_t frame) {
  // Part 0 stands for the item's own part. The offsets x and y place the tile's origin, not its
  // upper-left corner.
  ArtTile t = LockArtTile(item, part != 0 ? part : item->part, state, frame);
  if (t.hdr != nullptr) {
    PushDClip();
    if (SetSubDClip(itemRect)) DrawTile(t.hdr, itemRect->left + x, itemRect->top + y);
    PopDClip();
  }
  ReleaseTile(t);
}

void DrawSMenuTileCentred(TileHdr* tile, const RECT* within, const RECT* clip, bool keepInside) {
  if (tile == nullptr) return;
  // Decides what happens to a tile larger than the space: 60 pixels in 40 start at -10 and hang
  // out evenly, or at 0 with keepInside, which loses only the far side.
  const int32_t floor = keepInside ? 0 : INT32_MIN;
  const int32_t x = within->left + std::max(floor, (within->right - within->left - TileWidth(tile)) / 2);
  const int32_t y = within->top + std::max(floor, (within->bottom - within->top - TileHeight(tile)) / 2);
  PushDClip();
  // DrawTile places the origin, so adding the origin here puts the bitmap's corner at (x, y).
  if (SetSubDClip(clip)) DrawTile(tile, x + TileXOrigin(tile), y + TileYOrigin(tile));
  PopDClip();
}

void DrawSMenuItemArtCentred(SMenuItem* item, int32_t set, int32_t state, int32_t frame, const RECT* within,
                             const RECT* clip) {
  // The set is used as given; unlike in DrawSMenuItemArt, 0 is not replaced by the item's part.
  ArtTile t = LockArtTile(item, set, state, frame);
  DrawSMenuTileCentred(t.hdr, within, clip);
  ReleaseTile(t);
}

int32_t GetSMenuItemArtSize(SMenuItem* item, int32_t state, int32_t part, int32_t frame, int32_t* w, int32_t* h) {
  ArtTile t = LockArtTile(item, part != 0 ? part : item->part, state, frame);
  // Without a tile w and h are left untouched, so callers must set them beforehand or test the
  // result.
  const bool found = t.hdr != nullptr;
  if (found) {
    if (w != nullptr) *w = TileWidth(t.hdr);
    if (h != nullptr) *h = TileHeight(t.hdr);
  }
  ReleaseTile(t);
  return found ? 1 : 0;
}

void DefaultSMenuItemDrawIMAG(SMenuItem* item, const RECT* r) {
  ArtTile t = LockArtTile(item, item->part, GetSMenuItemArtState(item), ItemFrame(item));
  if (t.hdr != nullptr) {
    PushDClip();
    if (SetSubDClip(r)) {
      const int32_t align = item->flags & SM_FLAG_ALIGN_MASK;
      RECT bitmap{0, 0, TileWidth(t.hdr), TileHeight(t.hdr)};
      PosRectInRect(r, &bitmap, align);
      // An aligned bitmap is placed by its corner, hence the added origin. Without an alignment
      // the tile's origin itself goes to the position, so art with a nonzero origin lands
      // elsewhere.
      if (align != 0) DrawTile(t.hdr, bitmap.left + TileXOrigin(t.hdr), bitmap.top + TileYOrigin(t.hdr));
      else DrawTile(t.hdr, bitmap.left, bitmap.top);
    }
    PopDClip();
  }
  ReleaseTile(t);
}

void DefaultSMenuItemDrawIMAGText(SMenuItem* item, const RECT* r) {
  if (item->itemText == nullptr || GetSMenuItemFont(item) == nullptr) return;
  const int32_t align = item->flags & SM_FLAG_ALIGN_MASK;
  const int32_t artState = GetSMenuItemArtState(item);
  RECT tr = *r;
  // An explicit text rectangle counts only when both sizes are nonzero. It is relative to r, and a
  // size of -1 reaches to the right or bottom edge.
  if (item->textRect.width != 0 && item->textRect.height != 0) {
    tr.left = r->left + item->textRect.left;
    tr.top = r->top + item->textRect.top;
    tr.right = item->textRect.width == -1 ? r->right : tr.left + item->textRect.width;
    tr.bottom = item->textRect.height == -1 ? r->bottom : tr.top + item->textRect.height;
    if (!ClipGLRect(&tr, r)) return;
  } else {
    int32_t w = 0, h = 0;
    // Frame 0 is measured whatever frame is showing, so the text does not jump while the art is
    // animated. Without art both sizes stay 0.
    GetSMenuItemArtSize(item, artState, item->part, 0, &w, &h);
    switch (align) {
      case SM_ALIGN_BOTTOM_RIGHT:
      case SM_ALIGN_BOTTOM:
      // The text gets the room the art leaves, less a gap of 4: in a rectangle 60 high, art 30
      // high at the bottom leaves 26 for text above it.
      case SM_ALIGN_BOTTOM_LEFT: tr.bottom -= h + 4; break;
      case SM_ALIGN_TOP_LEFT:
      case SM_ALIGN_TOP:
      case SM_ALIGN_TOP_RIGHT: tr.top += h + 4; break;
      case SM_ALIGN_RIGHT: tr.right -= w + 4; break;
      case SM_ALIGN_LEFT: tr.left += w + 4; break;
      default: break;
    }
  }
  if (EmptyGLRect(&tr)) return;
  const bool centred = align == SM_ALIGN_FILL || align == SM_ALIGN_TOP || align == SM_ALIGN_BOTTOM ||
                       align == SM_ALIGN_CENTER;
  // Art states 3 to 5 are the checked forms of 0 to 2, and colours know only the latter: 4 becomes
  // 1.
  const int32_t state = artState >= 3 ? artState - 3 : artState;
  SetupSMenuItemFont(item, nullptr);
  FSetBackColor(SMenuItemColor(item, 3, state));
  FSetForeColor(SMenuItemColor(item, 2, state));
  DrawTextBox(item->itemText, &tr, static_cast<uint32_t>(item->options) | GLTB_CENTER_VERTICAL | (centred ? GLTB_CENTER : 0u), 0);
}

// --- the item types ---------------------------------------------------------------------------------

int32_t DrawSMenuButton(SMenu* menu, SMenuItem* item) {
  const RECT r = ItemRect(menu, item);
  const int32_t state = GetSMenuItemState(item);
  // Art buttons draw their own label and return at once; the plain and text-only kinds share the
  // label below. Another kind returns 0, which means not drawn.
  switch (item->style & SM_ART_MASK) {
    case SM_ART_PLAIN: DrawSMenuPlainButtonFace(menu, item, state, &r); break;
    case SM_ART_TEXT_ONLY: break;
    case SM_ART_IMAG: DrawArtAndLabel(item, r); return 1;
    default: return 0;
  }
  DrawCentredLabel(menu, item, r, state, SMenuTextColor(menu->fontButtonFillColor[state]));
  return 1;
}

namespace {

// The box of a check box (16) or radio button (15) and its label.
int32_t DrawMarkedItem(SMenu* menu, SMenuItem* item, int32_t size, int32_t labelOffset) {
  const int32_t kind = item->style & SM_ART_MASK;
  if (kind == SM_ART_NONE) return 0;
  const RECT r = ItemRect(menu, item);
  if (kind == SM_ART_IMAG) {
    // Changes the item for good, not just for this drawing: art with a label but no alignment goes
    // to the left, so that the text gets the space beside it.
    if ((item->flags & SM_FLAG_ALIGN_MASK) == 0 && item->itemText != nullptr) item->flags |= SM_ALIGN_LEFT;
    DrawArtAndLabel(item, r);
    return 1;
  }
  const int32_t state = GetSMenuItemState(item);
  // Centres the box vertically: in an item 30 high a box of 16 starts 15 - 8 = 7 below the top.
  const int32_t left = r.left, top = r.top + (r.bottom - r.top) / 2 - size / 2;
  DRect(left + 1, top + 1, left + size - 1, top + size - 1, menu->buttonFillColor[state]);
  // Sunken: dark upper-left edges, light lower-right ones.
  DRect(left, top, left + size, top + 1, menu->buttonDarkEdgeColor[0]);
  DRect(left, top, left + 1, top + size, menu->buttonDarkEdgeColor[0]);
  DRect(left, top + size - 1, left + size, top + size, menu->buttonLightEdgeColor[0]);
  DRect(left + size - 1, top, left + size, top + size, menu->buttonLightEdgeColor[0]);
  if (item->flags & SM_FLAG_CHECKED) {
    const uint32_t mark = menu->checkFillColor[state];
    if (size == 16) {
      // Two diagonals of two-pixel runs make a cross. At i = 4 they mark rows 4 and 11, at i = 11
      // rows 11 and 4, always inside the border.
      for (int32_t i = 4; i <= 11; ++i) {
        DRect(left + i, top + i, left + i + 2, top + i + 1, mark);
        DRect(left + i, top + 15 - i, left + i + 2, top + 16 - i, mark);
      }
    } else {
      // Stacked bars form a round dot in rows 3 to 11, widest in the middle. The coordinates suit
      // a box of 15 only.
      static constexpr RECT kDot[] = {{5, 3, 10, 4}, {3, 4, 12, 6}, {2, 6, 13, 9}, {3, 9, 12, 11}, {5, 11, 10, 12}};
      for (const RECT& d : kDot) DRect(left + d.left, top + d.top, left + d.right, top + d.bottom, mark);
    }
  }
  if (item->itemText != nullptr && SetupSMenuItemFont(item, nullptr)) {
    FSetBackColor(menu->fontButtonFillColor[0]);
    FSetPen(r.left + labelOffset, LabelBaseline(r.top, r.bottom - r.top));
    // The label shows just the normal or disabled colours; highlighting appears in the box's fill
    // and mark alone.
    DrawSMenuString(menu, item->itemText, (item->flags & SM_FLAG_DISABLED) ? 2 : 0);
  }
  return 1;
}

}  // namespace

// The label offset is the box size plus a gap of 4, here and for the radio button.
int32_t DrawSMenuCheckBox(SMenu* menu, SMenuItem* item) { return DrawMarkedItem(menu, item, 16, 20); }
int32_t DrawSMenuRadioButton(SMenu* menu, SMenuItem* item) { return DrawMarkedItem(menu, item, 15, 19); }

int32_t DrawSMenuPic(SMenu* menu, SMenuItem* item) {
  const RECT r = ItemRect(menu, item);
  const int32_t kind = item->style & SM_ART_MASK;
  if (kind == SM_ART_IMAG) {
    DrawArtAndLabel(item, r);
  } else if (kind == SM_ART_PICT && item->artKind == SM_ART_PICT && item->itemArt != nullptr && gpActiveOffport != nullptr) {
    auto* picture = static_cast<Offport*>(item->itemArt);
    const RECT from{0, 0, picture->width, picture->height};
    // The picture is copied at its own size from the item's corner, and the clip cuts off what
    // exceeds the item.
    const RECT to{r.left, r.top, r.left + picture->width, r.top + picture->height};
    // A copy of the current clip is narrowed, so the global one needs no restoring.
    RECT clip = GLDClipRect;
    if (ClipGLRect(&clip, &r)) OffportToOffportEx(picture, gpActiveOffport, &from, &to, nullptr, &clip, 0);
  }
  return 1;
}

int32_t DrawSMenuPopUp(SMenu* menu, SMenuItem* item) {
  const RECT button = ItemRect(menu, item);
  const int32_t state = GetSMenuItemState(item);
  const bool labelled = (item->style & SM_ART_MASK) == SM_ART_LABELLED;
  const bool open = (item->flags & SM_FLAG_HIGHLIGHTED) != 0;
  // Besides drawing, this sets adx and ady, from which GetSMenuItemGlobalRect places the open
  // list.
  auto drawLabelledButton = [&](int32_t s) {
    DRect(button.left + 1, button.top + 1, button.right - 1, button.bottom - 1, menu->buttonFillColor[s]);
    DrawCentredLabel(menu, item, button, s, SMenuTextColor(menu->fontButtonFillColor[s]));
    item->adx = 0;
    item->ady = button.bottom - menu->y + 1;
  };
  if (!open) {
    if (labelled) {
      drawLabelledButton(state);
      return 1;
    }
    DrawSMenuPlainButtonFace(menu, item, state, &button);
    // For a pop-up, subType is the index of the chosen entry, whose text the closed button shows.
    const char* chosen = GetSMenuListItem(item, item->subType);
    if (chosen != nullptr && SetupSMenuItemFont(item, nullptr)) {
      FSetBackColor(SMenuTextColor(menu->fontButtonFillColor[state]));
      FSetPen(button.left + 4, LabelBaseline(button.top, button.bottom - button.top));
      DrawSMenuString(menu, chosen, state);
    }
    return 1;
  }
  // Must come before the list rectangle is asked for, because it sets the offsets used there.
  if (labelled) drawLabelledButton(1);
  RECT list;
  GetSMenuItemGlobalRect(item, &list);
  // Saved before the list is painted, and only once per opening; a later redraw would otherwise
  // save the list itself. DrawSMenu puts it back when the item is no longer highlighted.
  if ((item->flags & SM_FLAG_SAVE_BACK) && item->backSave == nullptr) SaveBackground(item, list);
  FillFace(list, menu->buttonFillColor[0], menu->buttonLightEdgeColor[0], menu->buttonDarkEdgeColor[0], true);
  if (!SetupSMenuItemFont(item, nullptr)) return 1;
  FSetBackColor(SMenuTextColor(menu->fontButtonFillColor[0]));
  // The item's count and its text table can differ, so the smaller one bounds the loop.
  const int32_t n = std::min(item->acount, GetSMenuListItemCount(item));
  for (int32_t i = 0; i < n; ++i) {
    RECT e;
    if (!SendItemMessage(item, SMM_SUB_RECT, i, reinterpret_cast<intptr_t>(&e))) continue;
    OffsetGLRect(&e, list.left, list.top);
    // Sending the message runs other code between the labels, so the font is selected again for
    // each entry.
    SetupSMenuItemFont(item, nullptr);
    FSetPen(e.left + 4, LabelBaseline(e.top, e.bottom - e.top));
    // ahighlight counts from 1, and 0 matches no entry: a value of 3 highlights entry 2.
    DrawSMenuString(menu, GetSMenuListItem(item, i), i + 1 == item->ahighlight ? 1 : 0);
  }
  return 1;
}
