// Drawing menus. Whatever changes an item's look adds the item's rectangle to the update
// rectangles; the owner later makes each pending rectangle the draw clip and redraws the whole
// menu inside it, so only changed pixels are touched. A menu draws its frame, then its items in
// index order, the highlighted ones last so that pressed items and open pop-up lists lie on top.
#pragma once

#include <cstdint>

#include "gamelib/gfx/tiles.h"
#include "gamelib/ui/smenu_types.h"

void DrawSMenu(SMenu* menu);
void DrawSMenuItem(SMenuItem* item);
int32_t DefaultSMenuItemDraw(SMenu* menu, SMenuItem* item);
int32_t DefaultSMenuFrameDraw(SMenu* menu, SMenuItem* item);
void DrawSMenuPlainFrame(SMenu* menu);

// --- geometry and invalidation -----------------------------------------------------------------

void GetSMenuFrameRect(SMenu* menu, RECT* r);
// The item in port coordinates; an open pop-up's list.
void GetSMenuItemGlobalRect(SMenuItem* item, RECT* r);
// The global rectangle widened to the item's art tile.
void GetSMenuItemDisplayRect(SMenuItem* item, RECT* r);
void AddRectToSMenuUpdate(SMenu* menu, const RECT* r);
void InvalidateSMenuItemDisplayRect(SMenuItem* item);
void InvalidateSMenuSubItemDisplayRect(SMenuItem* item, int32_t index);
void InvalidateSMenu(SMenu* menu);
// Moves r (keeping its size) inside outer by an alignment code (SM_ALIGN_...).
void PosRectInRect(const RECT* outer, RECT* r, int32_t pos);

// --- colours and labels ---------------------------------------------------------------------------

// An item colour with bit 30 replaced by the paired menu colour; `which` names the item array
// (0 itemFore, 1 itemBack, 2 fontFore, 3 fontBack, 4 fontSelFore, 5 fontSelBack).
uint32_t SMenuItemColor(const SMenuItem* item, int32_t which, int32_t state);
// A colour word as the font calls take it: the low 16 bits, sign-extended.
uint32_t SMenuTextColor(uint32_t color);
void DrawSMenuString(SMenu* menu, const char* str, int32_t state);
int32_t GetSMenuStringWidth(const char* str);

// --- item art ---------------------------------------------------------------------------------------

void DrawSMenuItemArt(SMenuItem* item, const RECT* itemRect, int32_t x, int32_t y, int32_t state, int32_t part,
                      int32_t frame);
int32_t GetSMenuItemArtSize(SMenuItem* item, int32_t state, int32_t part, int32_t frame, int32_t* w, int32_t* h);
// The tile of the item's art (set, frame list `state`, frame) with its bitmap centred in `within`
// (never left of or above it), clipped to `clip`.
void DrawSMenuItemArtCentred(SMenuItem* item, int32_t set, int32_t state, int32_t frame, const RECT* within,
                             const RECT* clip);
// A tile's bitmap centred in `within`, clipped to `clip`, with the tile's own blit effect. With
// keepInside a bitmap larger than `within` starts at its left or top edge; without it the bitmap's
// middle lies in the middle of `within`.
void DrawSMenuTileCentred(TileHdr* tile, const RECT* within, const RECT* clip, bool keepInside = true);
void DefaultSMenuItemDrawIMAG(SMenuItem* item, const RECT* r);
void DefaultSMenuItemDrawIMAGText(SMenuItem* item, const RECT* r);

int32_t DrawSMenuButton(SMenu* menu, SMenuItem* item);
int32_t DrawSMenuCheckBox(SMenu* menu, SMenuItem* item);
int32_t DrawSMenuRadioButton(SMenu* menu, SMenuItem* item);
int32_t DrawSMenuPic(SMenu* menu, SMenuItem* item);
int32_t DrawSMenuPopUp(SMenu* menu, SMenuItem* item);
// A raised face inside r: fill inset 1, light top and left edges, dark bottom and right edges.
void DrawSMenuPlainButtonFace(SMenu* menu, SMenuItem* item, int32_t state, const RECT* r);
