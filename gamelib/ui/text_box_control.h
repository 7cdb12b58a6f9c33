// The text box (item type 5): static word-wrapped text, or with style 0x80 a one-field editor with
// the keyboard focus, a blinking caret, mouse and key selection, and insertion and deletion. It
// drives the text box primitives through a GLTextBox record kept in the item's itemData.
#pragma once

#include <cstdint>

#include "gamelib/text/text_boxes.h"
#include "gamelib/ui/smenu_types.h"

// Caret bits of cursorStyle.
constexpr uint32_t SM_CARET_OFF = 0x80000000u;
constexpr uint32_t SM_CARET_HIDDEN = 0x40000000u;

GLTextBox* GetSMenuTextBoxData(SMenuItem* item);
void FixEditCursorPos(GLTextBox* textBox);
int32_t DefaultSMenuTextboxKeyFilter(SMenu* menu, SMenuItem* item, int32_t key);
int32_t DefaultSMenuTextboxSelect(SMenu* menu, SMenuItem* item, int32_t start, int32_t end, int32_t mode);
int32_t DefaultSMenuTextboxKeyHandler(SMenu* menu, SMenuItem* item, int32_t key);
// 2 the blink tick, 1 focus gained, 0 focus lost.
void SMenuSetTextCursor(SMenuItem* item, int32_t state);
int32_t TrackTBSelection(SMenuItem* item, const SMPressInfo* pressInfo);
void DisposeSMenuTBData(SMenuItem* item);
int32_t DrawSMenuTextBox(SMenu* menu, SMenuItem* item);
