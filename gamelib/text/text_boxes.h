// Text boxes: a zero-terminated 8-bit text word-wrapped into a rectangle with the current font,
// optionally centred, filled and with a highlighted selection. One line breaker (CalcTBLine)
// serves drawing, measuring, hit testing and caret placement, so all four agree on where lines
// break.
//
// Characters: 0 ends the text; 13 and 10 break the line (13 10 and 10 13 count as one break);
// 32 is the space; 9 moves to the next multiple of gTabStopWidth; other characters below 32
// have no width; everything from 33 up is a word character. Lines break after a word at the
// first space that follows it.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

struct GLTextBox {
  char* pText;
  RECT r;
  uint32_t flags;
  int32_t selStart;
  int32_t selEnd;
};

enum : uint32_t {
  GLTB_CENTER = 0x1,            // centre each line
  GLTB_FILL = 0x2,              // fill the box with the back colour first
  GLTB_CENTER_VERTICAL = 0x8,   // centre the block of lines
  GLTB_SHOW_SELECTION = 0x10,
};

// Measures the line that starts at p: *lineCharWidth characters shown (without the break space
// or line break), *linePixWidth pixels (with the line's indent), *nextIndent the indent of the
// lines after it (a bullet '{' or 0xFA with indentChar set hangs them). Returns the x of
// character searchOffset of this line (with the indent), or -1 when it is not on this line.
int32_t CalcTBLine(const char* p, int32_t lineWidthMax, int32_t searchOffset, int32_t* lineCharWidth,
                   int32_t* linePixWidth, int32_t indentChar, int32_t* nextIndent);
// Past white space and at most one line break.
const char* SkipWS(const char* pLine);
// Lines the text takes at that width, and the widest line in *maxWidth when given.
int32_t CalcTextBoxHeight(const char* pText, int32_t lineWidthMax, int32_t* maxWidth, int32_t indentChar);
// Draws the box; returns where drawing stopped (the terminating zero, or the start of the first
// line that did not fit); null for a null box or text.
char* GLDrawTextBox(GLTextBox* pTextBox);
char* DrawTextBox(char* pText, const RECT* textRect, uint32_t flags, int32_t indentChar);
// The caret before character `offset`: x from the box's left, y of its line's top.
void CalcTBCharPos(const char* pText, int32_t lineWidthMax, int32_t offset, int32_t* xp, int32_t* yp,
                   int32_t indentChar);
// The character under the port point (x, y); 0 when the box is null or the point is outside.
int32_t GLTextBoxFindCharAtXY(const GLTextBox* pTextBox, int32_t x, int32_t y, int32_t* offset);
// Deletes the selection, or with none the character after (forward) or before the caret.
void GLTextBoxDeleteTextAtSelection(GLTextBox* pTextBox, int32_t forward);
