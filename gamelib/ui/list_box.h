// The list box (item type 6): a sunken box showing a scrollable column of entries, each a line of
// text with an optional icon, any number of them selected. Entries live in a library list in the
// item's itemData, in display order; an index lookup walks from the head.
#pragma once

#include <cstdint>

#include "gamelib/ui/smenu_types.h"

SMenuItem_ListItem* SMenuListEntry(SMenuItem* item, int32_t index);
int32_t SMenuListInsert(SMenu* menu, SMenuItem* item, int32_t index);
// A new blank entry at the end, without walking the list; null when the item is not a list box
// or there is no memory.
SMenuItem_ListItem* SMenuListAppend(SMenuItem* item);
int32_t SMenuListRemove(SMenu* menu, SMenuItem* item, int32_t index);
// Every entry and the list itself.
void SMenuListDisposeAll(SMenuItem* item);
// Removes the entries one by one, as many as the item reports, and shows the list from the top
// again; the list itself stays. Nothing for a null item.
void SMenuListEmpty(SMenu* menu, SMenuItem* item);
// part 0 text, 1 icon (value: a GLArtDef*), 2 user data.
int32_t DefaultSMenuSetListEntryValue(SMenu* menu, SMenuItem* item, int32_t index, int32_t part, intptr_t value);
// The same on an entry in hand.
void SetSMenuListEntryValue(SMenuItem_ListItem* entry, int32_t part, intptr_t value);
int32_t DefaultSMenuGetListEntryValue(SMenu* menu, SMenuItem* item, int32_t index, int32_t part, void* out);
int32_t DefaultSMenuListGetState(SMenu* menu, SMenuItem* item, int32_t index);
int32_t DefaultSMenuListGetSelected(SMenu* menu, SMenuItem* item, int32_t start);
int32_t DefaultSMenuListHeight(SMenu* menu, SMenuItem* item);
int32_t DefaultSMenuListWidth(SMenu* menu, SMenuItem* item);
int32_t DefaultSMenuListColumnCount(SMenu* menu, SMenuItem* item);
int32_t DefaultSMenuListCount(SMenu* menu, SMenuItem* item);
int32_t SMenuListGetViewSize(SMenu* menu, SMenuItem* item, int32_t what);
int32_t SMenuListDisplayItem(SMenu* menu, SMenuItem* item, int32_t what, int32_t value);
int32_t DefaultSMenuListSelect(SMenu* menu, SMenuItem* item, int32_t start, int32_t end, int32_t mode);
int32_t DefaultSMenuListKeyHandler(SMenu* menu, SMenuItem* item, int32_t key);
int32_t DefaultSMenuDrawList(SMenu* menu, SMenuItem* item, int32_t index, const RECT* r);
int32_t DrawSMenuListBox(SMenu* menu, SMenuItem* item);
int32_t DefaultSMenuListUpdateLink(SMenuItem* item, int32_t init);
