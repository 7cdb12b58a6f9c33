// Item messages: every operation on an item goes through one numbered message (SMM_...), sent to
// the item's own procedure when it has one, else to the default handler. A procedure that wants
// the default behaviour for a message calls DefaultSMenuItemMessageHandler itself.
#pragma once

#include <cstdint>

#include "gamelib/ui/smenu_types.h"

// The procedure's answer, or 0 when the item is not found.
int32_t SendSMenuItemMessage(SMenu* menu, intptr_t item, int32_t type, int32_t message, int32_t iParam,
                             intptr_t lParam);
// The same for an item already found (null: 0).
int32_t SendItemMessage(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
int32_t DefaultSMenuItemMessageHandler(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);

// Pop-ups (type 4) and list boxes (type 6) have sub-items.
int32_t SMenuItemHasSubParts(const SMenuItem* item);

// --- states ------------------------------------------------------------------------------------

void HighlightSMenuItem(SMenu* menu, SMenuItem* item, int32_t partCode, int32_t highlight);
void DisableSMenuItem(SMenu* menu, SMenuItem* item, int32_t disable);
void SetSMenuItemCheckFlag(SMenuItem* item, int32_t flag);
void SetSMenuRadio(SMenu* menu, int32_t family, SMenuItem* item);
void SetSMenuItemCheck(SMenuItem* item, int32_t flag);
void ActivateSMenuItem(SMenuItem* item);
SMenuItem* GetSMenuActivatedItem(SMenu* menu);
// The effect of a completed click: check marks, radio buttons, a pop-up's choice. Non-zero when
// the click is to be reported.
int32_t ClickOnSMenuItem(SMenu* menu, SMenuItem* item, int32_t keyFlags);
// The visibility count (message 60); answers the new count.
int32_t SetSMenuItemVisibility(SMenuItem* item, int32_t show, int32_t absolute);
// Item `id`'s text colour (its colour list 2) in every state, through the item's procedure;
// nothing when the menu has no such item.
void SetSMenuItemTextColour(SMenu* menu, int32_t id, uint32_t colour);

// --- sub-items ----------------------------------------------------------------------------------

int32_t DefaultSMenuSubItemSelect(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
// Sub-item rectangle: a pop-up entry relative to the open list's origin, a list entry relative to
// the menu; non-zero when there is one.
int32_t DefaultGetSMenuSubItemRect(SMenuItem* item, int32_t index, RECT* r);
int32_t DefaultSMenuGetSubItemState(SMenuItem* item, int32_t index);
int32_t DefaultSMenuSetSubItemValue(SMenuItem* item, int32_t message, int32_t index, intptr_t value);
int32_t SMenuSubItemInsert(SMenuItem* item, int32_t index, const char* text);
int32_t SMenuSubItemRemove(SMenuItem* item, int32_t index);
int32_t DefaultSMenuGetSubItemValue(SMenuItem* item, int32_t message, int32_t index, intptr_t out);
int32_t DefaultSMenuKeyAccept(SMenuItem* item, int32_t key);
int32_t SMenuUpdateLinks(SMenuItem* item, int32_t init);
// Pop-up entry height: font ascent + descent + 6 with the item's font selected; 0 without a font.
int32_t SMenuPopUpEntryHeight(SMenuItem* item);
