/*
 * Applies keys, mouse presses and blink ticks to an editable text item, and draws text items
 * whether editable or not. The lasting state sits on the item: itemText holds the characters,
 * cursorStyle and timer the blink, and itemData a GLTextBox allocated on first use.
 * GetSMenuTextBoxData refreshes that record's text pointer, rectangle and flags from the item,
 * while selStart and selEnd carry over between calls. A key is filtered, the caret range repaired,
 * the text or selection changed and the item invalidated, to be painted later by DrawSMenuTextBox.
 */
#include "gamelib/ui/text_box_control.h"

#include <algorithm>
#include <cstring>

#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/input/keyboard.h"
#include "gamelib/text/fonts.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/clock.h"

namespace {

constexpr int32_t kGrowth = 256;
constexpr uint32_t kShownMs = 1000;
constexpr uint32_t kHiddenMs = 500;
constexpr uint32_t kCaretColour = 0x80FFFFFFu;

bool Editable(const SMenuItem* item) { return item->type == SM_TEXTBOX && (item->style & SM_STYLE_EDITABLE); }
bool Focused(const SMenuItem* item) { return (item->flags & SM_FLAG_ACTIVATED) != 0; }

int32_t TextLength(const SMenuItem* item) {
  return item->itemText != nullptr ? static_cast<int32_t>(std::strlen(item->itemText)) : 0;
}

void Redraw(SMenuItem* item) { SendItemMessage(item, SMM_INVALIDATE, 0, 0); }

// Inserts c at the caret, growing the buffer when the text and the new character would not fit.
bool InsertCharacter(SMenuItem* item, GLTextBox* tb, char c) {
  const int32_t len = TextLength(item);
  // The text, the new character and the terminator need len + 2 bytes. A text of 10 that no longer
  // fits asks for 10 + 1 + 256 = 267, which leaves room for the keys that follow.
  if (GetMPPtrSize(item->itemText) < len + 2) {
    if (len > INT32_MAX - 1 - kGrowth) return false;
    char* bigger = CreateSMenuItemTextBuffer(nullptr, len + 1 + kGrowth);
    if (bigger == nullptr) return false;
    std::memcpy(bigger, item->itemText, static_cast<size_t>(len) + 1);
    DisposeSMenuItemTextBuffer(&item->itemText);
    // Both pointers move to the new buffer, since tb->pText still holds the address just disposed.
    item->itemText = bigger;
    tb->pText = bigger;
  }
  const int32_t at = std::clamp(tb->selEnd, 0, len);
  // The count includes the terminator: with "abcd" and the caret at 1, 4 bytes move from index 1
  // to index 2.
  std::memmove(item->itemText + at + 1, item->itemText + at, static_cast<size_t>(len - at) + 1);
  item->itemText[at] = c;
  tb->selEnd = tb->selStart = at + 1;
  return true;
}

}  // namespace

GLTextBox* GetSMenuTextBoxData(SMenuItem* item) {
  if (item == nullptr) return nullptr;
  if (item->itemData == nullptr) {
    auto* tb = static_cast<GLTextBox*>(AllocMPPtr(sizeof(GLTextBox)));
    if (tb == nullptr) return nullptr;
    std::memset(static_cast<void*>(tb), 0, sizeof(*tb));
    item->itemData = tb;
  }
  auto* tb = static_cast<GLTextBox*>(item->itemData);
  tb->pText = item->itemText;
  GetSMenuItemGlobalRect(item, &tb->r);
  tb->flags = static_cast<uint32_t>(item->options) | (Focused(item) ? GLTB_SHOW_SELECTION : 0u);
  return tb;
}

// An out-of-range caret collapses the selection to the end of the text, while a bad anchor alone
// is clamped. With length 5, selStart 2 and selEnd 9 become 5 and 5; 9 and 3 become 5 and 3.
void FixEditCursorPos(GLTextBox* tb) {
  if (tb == nullptr) return;
  const int32_t len = tb->pText != nullptr ? static_cast<int32_t>(std::strlen(tb->pText)) : 0;
  if (len == 0) {
    tb->selStart = tb->selEnd = 0;
    return;
  }
  if (tb->selEnd < 0 || tb->selEnd > len) tb->selStart = tb->selEnd = len;
  // The anchor is kept inside the text too: deleting a selection reaches from it.
  tb->selStart = std::clamp(tb->selStart, 0, len);
}

int32_t DefaultSMenuTextboxKeyFilter(SMenu* menu, SMenuItem* item, int32_t key) {
  const int32_t code = key & SM_KEY_CODE_MASK;
  return code >= 32 || code == SM_KEY_BACKSPACE ? key : 0;
}

// Out-of-range ends are clamped, and start may lie after end, because selEnd is the caret. An
// unknown mode returns 1 and leaves the selection alone; 0 covers both success and an item that
// takes no selection.
int32_t DefaultSMenuTextboxSelect(SMenu* menu, SMenuItem* item, int32_t start, int32_t end, int32_t mode) {
  if (item == nullptr || !Editable(item) || item->itemText == nullptr) return 0;
  GLTextBox* tb = GetSMenuTextBoxData(item);
  if (tb == nullptr) return 0;
  const int32_t len = TextLength(item);
  switch (mode) {
    case 0:
    case 5:
      tb->selStart = std::clamp(start, 0, len);
      tb->selEnd = std::clamp(end, 0, len);
      break;
    case 3: tb->selStart = tb->selEnd = len; break;
    case 4:
      tb->selStart = 0;
      tb->selEnd = len;
      break;
    default: return 1;
  }
  Redraw(item);
  return 0;
}

// Returns 1 for a key that is used, even if it changes nothing, as with Left at position 0, and 0
// for one the item or its filter refuses.
int32_t DefaultSMenuTextboxKeyHandler(SMenu* menu, SMenuItem* item, int32_t key) {
  if (item == nullptr || !Editable(item) || !Focused(item) || (item->flags & SM_FLAG_DISABLED)) return 0;
  const int32_t accepted = SendItemMessage(item, SMM_KEY_FILTER, key, 0);
  if (accepted == 0) return 0;
  const int32_t code = accepted & SM_KEY_CODE_MASK;
  GLTextBox* tb = GetSMenuTextBoxData(item);
  if (tb == nullptr) return 0;
  FixEditCursorPos(tb);
  const int32_t len = TextLength(item);
  const bool shift = KShift() != 0;
  auto moveCaret = [&](int32_t to) {
    // selStart is the anchor: with Shift held only the caret end moves, so Left from 3 gives
    // selStart 3 and selEnd 2. Without Shift both meet at the new place.
    tb->selEnd = to;
    if (!shift) tb->selStart = to;
    Redraw(item);
  };
  switch (code) {
    case SM_KEY_LEFT:
      if (len > 0 && tb->selEnd > 0) moveCaret(tb->selEnd - 1);
      return 1;
    case SM_KEY_RIGHT:
      if (len > 0 && tb->selEnd < len) moveCaret(tb->selEnd + 1);
      return 1;
    case SM_KEY_HOME:
      if (len > 0) moveCaret(0);
      return 1;
    case SM_KEY_END:
      if (len > 0) moveCaret(len);
      return 1;
    case SM_KEY_BACKSPACE:
    case SM_KEY_DELETE:
      if (len > 0) {
        GLTextBoxDeleteTextAtSelection(tb, code == SM_KEY_DELETE ? 1 : 0);
        Redraw(item);
      }
      return 1;
    default: break;
  }
  if (code > 255) return 1;  // the other special keys are used and change nothing
  if (code < 32) return 0;
  if (item->itemText == nullptr) {
    item->itemText = CreateSMenuItemTextBuffer(nullptr, kGrowth);
    if (item->itemText == nullptr) return 1;
    tb->pText = item->itemText;
    tb->selStart = tb->selEnd = 0;
  }
  // InsertCharacter works at selEnd alone, so selected text is removed first for the typed
  // character to replace it.
  if (tb->selStart != tb->selEnd) GLTextBoxDeleteTextAtSelection(tb, 0);
  InsertCharacter(item, tb, static_cast<char>(code));
  Redraw(item);
  return 1;
}

void SMenuSetTextCursor(SMenuItem* item, int32_t state) {
  if (item == nullptr) return;
  const uint32_t now = plat::GetTickCount();
  switch (state) {
    case 2:
      // timer holds the tick at which the present phase ends: a call at 5001 with timer 5000 hides
      // a shown caret and sets 5501.
      if (now > item->timer) {
        item->cursorStyle ^= SM_CARET_HIDDEN;
        item->timer = now + ((item->cursorStyle & SM_CARET_HIDDEN) ? kHiddenMs : kShownMs);
        Redraw(item);
      }
      break;
    case 1:
      if (item->cursorStyle & (SM_CARET_HIDDEN | SM_CARET_OFF)) Redraw(item);
      item->cursorStyle &= ~(SM_CARET_HIDDEN | SM_CARET_OFF);
      item->timer = now + kShownMs;
      break;
    default:
      if ((item->cursorStyle & (SM_CARET_HIDDEN | SM_CARET_OFF)) == 0) Redraw(item);
      item->cursorStyle = SM_CARET_OFF;
      item->timer = now + kHiddenMs;
      break;
  }
}

int32_t TrackTBSelection(SMenuItem* item, const SMPressInfo* press) {
  if (item == nullptr || press == nullptr || !Editable(item) || !Focused(item)) return 1;
  MPHandle font = GetSMenuItemFont(item);
  if (font == nullptr || _FPalette == nullptr) return 1;
  // Finding the character under the pointer depends on the current font, so the item's own is
  // pushed until the search is done.
  FPushFont(font);
  GLTextBox* tb = GetSMenuTextBoxData(item);
  int32_t offset = 0;
  if (tb != nullptr && tb->pText != nullptr && GLTextBoxFindCharAtXY(tb, press->x, press->y, &offset)) {
    // Bit 0x20 of button picks which end follows the pointer. The item is redrawn only when that
    // end really moves.
    int32_t& end = (press->button & 0x20) ? tb->selEnd : tb->selStart;
    if (end != offset) {
      end = offset;
      Redraw(item);
    }
  }
  FPopFont();
  return 1;
}

void DisposeSMenuTBData(SMenuItem* item) {
  if (item == nullptr || item->itemData == nullptr) return;
  DeallocMPPtr(item->itemData);
  // With the pointer cleared a second call does nothing, and GetSMenuTextBoxData can allocate a
  // fresh record.
  item->itemData = nullptr;
}

int32_t DrawSMenuTextBox(SMenu* menu, SMenuItem* item) {
  const int32_t kind = item->style & SM_ART_MASK;
  if (kind != SM_ART_PLAIN && kind != SM_ART_TEXT_ONLY) return 0;
  const bool editable = Editable(item);
  if (item->itemText == nullptr && !editable) return 1;
  if (!SetupSMenuItemFont(item, nullptr)) return 1;
  int32_t s = GetSMenuItemState(item);
  if (editable && s == 1) s = 0;
  FSetBackColor(SMenuItemColor(item, 3, s));
  FSetForeColor(SMenuItemColor(item, 2, s));
  FSetSelectionBackColor(SMenuItemColor(item, 5, s));
  FSetSelectionForeColor(SMenuItemColor(item, 4, s));
  GLTextBox* tb = GetSMenuTextBoxData(item);
  if (tb == nullptr) return 1;
  if (editable) FixEditCursorPos(tb);
  if (tb->pText != nullptr) GLDrawTextBox(tb);
  const bool shown = (item->cursorStyle & (SM_CARET_HIDDEN | SM_CARET_OFF)) == 0;
  if (editable && shown && tb->selStart == tb->selEnd && Focused(item) && (item->flags & SM_FLAG_DISABLED) == 0) {
    const char* text = tb->pText != nullptr ? tb->pText : "";
    const int32_t width = tb->r.right - tb->r.left;
    int32_t x = 0, y = 0;
    CalcTBCharPos(text, width, tb->selEnd, &x, &y, 0);
    if (tb->flags & GLTB_CENTER_VERTICAL) {
      // The caret has to follow the vertical centring of the text: two lines of 20 in a box 100
      // high shift it by (100 - 40) / 2 = 30. Empty text counts as one line.
      const int32_t lines = std::max(1, CalcTextBoxHeight(text, width, nullptr, 0));
      y += (tb->r.bottom - tb->r.top - lines * (_FFontAscent + _FFontDescent + _FFontLeading)) / 2;
    }
    const int32_t left = tb->r.left + x, top = tb->r.top + y;
    DRect(left, top, left + 1, top + _FFontAscent + _FFontDescent, kCaretColour);
  }
  return 1;
}
