// The widget toolkit's model: building a menu from an 'SMNU' template and its 'STRT' string table,
// initialising and disposing it, item lookups and states, the part codes by which one property of
// an item is set or read, and the loading of an item's text, art, font, palette and colours.
//
// Every text, table, art, font, palette, sound and saved background a menu or item refers to is
// owned by it and released by DisposeSMenu. Items are located through (item, type): type 0 an
// index, 1 an id, 2 an item pointer.
#pragma once

#include <cstdint>

#include "gamelib/gfx/tiles.h"  // GLColorList
#include "gamelib/ui/smenu_templates.h"
#include "gamelib/ui/smenu_types.h"

constexpr uint32_t SMNU_TYPE_CODE = 0x554E4D53;  // 'SMNU'
// CreateSMenuFromTemplate's id for a template with no string table.
constexpr uint32_t SM_NO_STRING_TABLE = 0xFFFFFFFFu;

// --- building and disposal --------------------------------------------------------------------

// The 'SMNU' resource `id` of lib (null: every open library) built into a menu with the 'STRT'
// table of the same id; null when the resource is missing or its template is refused.
MPHandle GetSMenu(MPHandle lib, uint32_t id);
MPHandle CreateSMenuFromTemplate(const SMenuTemplate& t, MPHandle lib, uint32_t id);
// A zeroed menu with these fields (height before width) and no sounds; null when memory is short.
MPHandle CreateSMenu(int32_t x, int32_t y, int32_t height, int32_t width, int32_t frameStyle, int32_t info,
                     MPHandle textTbl);
void SetSMenuItemDefaults(SMenu* menu, SMenuItem* item);
void IndexSMenuItems(SMenu* menu);
// The items of another template before the existing ones, then every item initialised and the
// menu rectangle fitted to them; 0 when the resource is missing or refused.
int32_t AddSMenuItemListToMenu(MPHandle lib, MPHandle hMenu, uint32_t id);
void ReadjustSMenuRect(SMenu* menu);
// 1 when an item went (type 1: every item with that id); the item's resources are not released.
int32_t RemoveSMenuItem(MPHandle hMenu, intptr_t item, int32_t type);
void InitSMenu(SMenu* menu);
void InitSMenuItem(SMenu* menu, SMenuItem* item);
void DisposeSMenu(MPHandle hMenu);
int32_t DefaultSMenuItemDispose(SMenu* menu, SMenuItem* item);
void DisableSMenu(SMenu* menu, int32_t disable);
int32_t InitSMenuManager(int32_t options);
void ShutDownSMenuManager();
void FlushMenuStroke();
// Lets go every item sound that has stopped (runs when the menu's info has bit 0x20).
void SMenuSoundPurge(SMenu* menu);

// --- lookups and states ---------------------------------------------------------------------------

SMenuItem* FindSMenuItemIndexed(SMenu* menu, int32_t index);
SMenuItem* FindSMenuItemID(SMenu* menu, int32_t id);
SMenuItem* FindSMenuItem(SMenu* menu, intptr_t item, int32_t type);
SMenu* GetSMenuItemParent(SMenuItem* item);
// 2 disabled, else 1 highlighted, else 0.
int32_t GetSMenuItemState(const SMenuItem* item);
// The state, + 3 for a checked check box or radio button.
int32_t GetSMenuItemArtState(const SMenuItem* item);
int32_t IsSMenuItemChecked(const SMenuItem* item);
int32_t IsSMenuItemActivated(const SMenuItem* item);
int32_t IsSMenuItemVisible(const SMenuItem* item);
int32_t SetSMenuItemState(SMenuItem* item, int32_t state);
// The first checked radio button of the family: its index (type 0) or id; -1 if none.
int32_t GetSMenuSelectedRadio(SMenu* menu, int32_t family, int32_t type);

// --- parts --------------------------------------------------------------------------------------

int32_t SetSMenuItemPart(SMenu* menu, intptr_t item, int32_t type, int32_t partCode, intptr_t value);
// value points at what the code reads: a text buffer (1), a RECT (2), a handle or procedure
// (11, 12, 16, 18), a WHRect (42), else an int32_t.
int32_t GetSMenuItemPart(SMenu* menu, intptr_t item, int32_t type, int32_t partCode, void* value);

// --- item resources -------------------------------------------------------------------------------

char* CreateSMenuItemTextBuffer(const char* src, int32_t size);
void DisposeSMenuItemTextBuffer(char** p);
// Replaces *dst by a copy of src (none for null).
void SetSMenuItemString(char** dst, const char* src);
// Appends str to a pop-up's entry table, made on first use; other items keep no table.
void AddSMenuListItem(SMenuItem* item, const char* str);
// Entries of a pop-up's table, and entry i (null when missing).
int32_t GetSMenuListItemCount(const SMenuItem* item);
const char* GetSMenuListItem(const SMenuItem* item, int32_t i);
int32_t LoadSMenuItemArt(SMenu* menu, SMenuItem* item, uint32_t id);
int32_t DefaultSMenuItemSetArt(SMenu* menu, SMenuItem* item, uint32_t id);
int32_t DefaultSMenuItemDisposeArt(SMenu* menu, SMenuItem* item);
void SetSMenuItemAnimation(SMenuItem* item, int32_t animate);
int32_t MoveSMenuItem(SMenuItem* item, int32_t dx, int32_t dy, int32_t absolute);
int32_t SetSMenuItemRect(SMenu* menu, SMenuItem* item, const RECT* rect);
int32_t LoadSMenuItemFont(SMenuItem* item, uint32_t id);
void DisposeSMenuItemFont(SMenuItem* item);
int32_t LoadSMenuFont(SMenu* menu, uint32_t id);
void DisposeSMenuFont(SMenu* menu);
// Selects the item's font, else the menu's, else hFont; 0 (logged) when all three are null.
int32_t SetupSMenuItemFont(SMenuItem* item, MPHandle hFont);
// The font SetupSMenuItemFont would select, without selecting it.
MPHandle GetSMenuItemFont(SMenuItem* item);
// Ascent + descent of that font, found without disturbing the current font; 0 without one.
int32_t SMenuItemFontHeight(SMenuItem* item);
int32_t LoadSMenuItemPalette(SMenu* menu, SMenuItem* item, uint32_t id);
void DisposeSMenuItemPalette(SMenu* menu, SMenuItem* item);
void SetSMenuColorsFromPalette(SMenu* menu, MPRefHandle hPalette);
int32_t GetSMenuColorList(SMenuItem* item, int32_t what, GLColorList* list);
int32_t SetSMenuColorList(SMenuItem* item, int32_t what, const GLColorList* list);
// The 'PICT' picture of an item whose art is a playing movie's picture, else null.
struct KVPict;
KVPict* GetSMenuItemMovie(SMenuItem* item);
