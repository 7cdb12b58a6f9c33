// The text box control driven through polls: caret keys with and without Shift, typing over a
// selection and into an empty box, keys that are used but change nothing, keys refused by the
// filter, new texts, mouse selection, the caret kept inside the text, and the blink.
#include <gtest/gtest.h>

#include "gamelib/input/keyboard.h"
#include "ui_fixture.h"

namespace ui_test {
namespace ui_text_box_test {

// The editable box at (110, 110) to (310, 130).
constexpr const char* kMenu =
    "menu rect 100 100 300 200 font TFNT palette MPAL\n"
    "textbox style 0x80 rect 10 10 200 20 flags 0x1000000 id 1 text \"abc\"\n"
    "textbox style 0x80 rect 10 40 200 20 id 2\n"
    "textbox rect 10 70 200 20 id 3 text \"static\"\n"
    "button rect 10 100 50 20 flags 0x2 key 107 id 4\n";

class TextBox : public UiMenuTest {
 protected:
  TextBox() : UiMenuTest(kMenu) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UiMenuTest::SetUp());
    box = Item(menu, 1);
    tb = GetSMenuTextBoxData(box);
  }
  void Key(uint32_t vk, std::initializer_list<uint32_t> held = {}) {
    input->Key(vk, held);
    Poll(menu);
  }
  void Type(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
      input->Type(std::string(1, *p));
      Poll(menu);
    }
  }
  std::string Text(int32_t id = 1) { return Item(menu, id)->itemText != nullptr ? Item(menu, id)->itemText : "(none)"; }
  SMenuItem* box = nullptr;
  GLTextBox* tb = nullptr;
};

TEST_F(TextBox, ShiftExtendsTheSelectionFromTheAnchor) {
  ActivateSMenuItem(box);
  Send(menu, 1, SMM_SUB_SELECT_RANGE, 3);
  input->Hold(plat::VK_SHIFT);
  Key(plat::VK_LEFT);
  Key(plat::VK_LEFT);
  input->Let(plat::VK_SHIFT);
  EXPECT_EQ(tb->selStart, 3);
  EXPECT_EQ(tb->selEnd, 1);
  Key(plat::VK_LEFT);
  EXPECT_EQ(tb->selStart, 0);
  EXPECT_EQ(tb->selEnd, 0);
  Key(plat::VK_END);
  EXPECT_EQ(tb->selEnd, 3);
  input->Hold(plat::VK_SHIFT);
  Key(plat::VK_HOME);
  input->Let(plat::VK_SHIFT);
  EXPECT_EQ(tb->selStart, 3);
  EXPECT_EQ(tb->selEnd, 0);
}

TEST_F(TextBox, KeysAtTheEndsAndSpecialKeysAreUsedAndChangeNothing) {
  ActivateSMenuItem(box);
  Send(menu, 1, SMM_SUB_SELECT_RANGE, 0, 0);
  struct Probe {
    uint32_t vk;
    std::initializer_list<uint32_t> held;
    bool used;
  };
  for (const Probe& p : {Probe{plat::VK_LEFT, {}, true}, Probe{plat::VK_PRIOR, {}, true}, Probe{plat::VK_INSERT, {}, true},
                         Probe{plat::VK_F1, {}, true}, Probe{plat::VK_F12, {}, true}, Probe{plat::VK_UP, {}, true},
                         Probe{'B', {plat::VK_CONTROL}, false}}) {
    SCOPED_TRACE(p.vk);
    menu->info |= SM_INFO_KEEP_KEYS;  // a key the box did not use stays in the buffer
    Key(p.vk, p.held);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(tb->selEnd, 0);
    EXPECT_EQ(KRdy(), p.used ? 0 : 1);
    KFlush();
  }
  EXPECT_EQ(DefaultSMenuTextboxKeyHandler(menu, box, 2 | SM_KEY_CTRL), 0);  // refused by the filter
  EXPECT_EQ(DefaultSMenuTextboxKeyHandler(menu, box, SM_KEY_PAGE_UP), 1);
  Send(menu, 1, SMM_SUB_SELECT_RANGE, 3);
  EXPECT_EQ(DefaultSMenuTextboxKeyHandler(menu, box, SM_KEY_RIGHT), 1);
  EXPECT_EQ(tb->selEnd, 3);
  // Without the focus the box takes no keys.
  box->flags &= ~SM_FLAG_ACTIVATED;
  EXPECT_EQ(DefaultSMenuTextboxKeyHandler(menu, box, 'x'), 0);
}

TEST_F(TextBox, TypingReplacesTheSelectionAndFillsAnEmptyBox) {
  ActivateSMenuItem(box);  // all of "abc" is selected since the box was made
  Type("Z");
  EXPECT_EQ(Text(), "Z");
  EXPECT_EQ(tb->selEnd, 1);
  Key(plat::VK_HOME);
  Type("xy");
  EXPECT_EQ(Text(), "xyZ");
  input->Key(plat::VK_BACK);
  Poll(menu);
  EXPECT_EQ(Text(), "xZ");
  Key(plat::VK_DELETE);
  EXPECT_EQ(Text(), "x");

  SMenuItem* empty = Item(menu, 2);
  EXPECT_EQ(empty->itemText, nullptr);
  ActivateSMenuItem(empty);
  Type("q");
  EXPECT_EQ(Text(2), "q");
  EXPECT_EQ(GetSMenuTextBoxData(empty)->selEnd, 1);
  // No length limit: the buffer grows as it must.
  const std::string lots(300, 'w');
  for (char c : lots) EXPECT_EQ(DefaultSMenuTextboxKeyHandler(menu, empty, c), 1);
  EXPECT_EQ(Text(2), "q" + lots);
}

TEST_F(TextBox, AHotKeyGoesToItsItemBeforeTheFocusedBox) {
  ActivateSMenuItem(box);
  Send(menu, 1, SMM_SUB_SELECT_RANGE, 3);
  input->Type("k");
  EXPECT_EQ(PollUntilReported(menu), 4);
  EXPECT_EQ(Text(), "abc");
}

TEST_F(TextBox, ANewTextPutsTheCaretAtItsEnd) {
  ActivateSMenuItem(box);
  Send(menu, 1, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>("abcdef"));
  EXPECT_EQ(tb->selEnd, 6);
  Send(menu, 1, SMM_SUB_SELECT_RANGE, 0, 1 | 6 << 16);
  Send(menu, 1, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>("xy"));
  EXPECT_EQ(tb->selStart, 2);
  EXPECT_EQ(tb->selEnd, 2);
  // A static box keeps no selection.
  EXPECT_EQ(Send(menu, 3, SMM_SUB_SELECT_RANGE, 4), 0);
}

TEST_F(TextBox, TheAnchorIsKeptInsideTheTextAsWellAsTheCaret) {
  GLTextBox stale{box->itemText, {}, 0, 10, 1};
  FixEditCursorPos(&stale);
  EXPECT_EQ(stale.selStart, 3);
  EXPECT_EQ(stale.selEnd, 1);
  stale = GLTextBox{box->itemText, {}, 0, 9, -2};
  FixEditCursorPos(&stale);
  EXPECT_EQ(stale.selStart, 3);
  EXPECT_EQ(stale.selEnd, 3);
  stale = GLTextBox{nullptr, {}, 0, 5, 6};
  FixEditCursorPos(&stale);
  EXPECT_EQ(stale.selStart, 0);
  EXPECT_EQ(stale.selEnd, 0);
  // A stale anchor left by a shorter text deletes only what the text holds.
  ActivateSMenuItem(box);
  tb->selStart = 40;
  tb->selEnd = 1;
  Key(plat::VK_BACK);
  EXPECT_EQ(Text(), "a");
}

TEST_F(TextBox, PressesPlaceTheAnchorAndDragsTheCaretOnceFocused) {
  input->MoveTo(110 + 6 + 2, 115);  // on the second character
  input->Press();
  Poll(menu);
  EXPECT_TRUE(IsSMenuItemActivated(box));
  EXPECT_EQ(tb->selStart, 0);  // the press that focuses moves nothing
  input->Release();
  Poll(menu);
  input->Press();
  Poll(menu);
  EXPECT_EQ(tb->selStart, 1);
  input->MoveTo(110 + 12 + 2, 115);
  Poll(menu);
  EXPECT_EQ(tb->selStart, 1);
  EXPECT_EQ(tb->selEnd, 2);
  input->Release();
  Poll(menu);
}

TEST_F(TextBox, TheCaretBlinks1000MsOn500OffAndShowsOnlyWithTheFocus) {
  ActivateSMenuItem(box);
  Send(menu, 1, SMM_SUB_SELECT_RANGE, 3);
  std::vector<uint32_t> toggles;
  bool hidden = false;
  for (uint32_t t = 1; t <= 3100; ++t) {
    input->Wait(1);
    Poll(menu);
    const bool now = (box->cursorStyle & SM_CARET_HIDDEN) != 0;
    if (now != hidden) toggles.push_back(t);
    hidden = now;
  }
  EXPECT_EQ(toggles, (std::vector<uint32_t>{1001, 1502, 2503, 3004}));
  // Shown now: a white line after "abc".
  ASSERT_EQ(box->cursorStyle & (SM_CARET_HIDDEN | SM_CARET_OFF), 0u);
  Send(menu, 1, SMM_INVALIDATE);
  Update(menu);
  EXPECT_EQ(Pixel(110 + 18, 115), 0xFFFFu);
  EXPECT_NE(Pixel(110 + 19, 115), 0xFFFFu);
  // Without the focus the caret is off, yet the box still blinks and is redrawn at each change.
  box->flags &= ~SM_FLAG_ACTIVATED;
  Send(menu, 1, SMM_ACTIVATE, 0);
  EXPECT_EQ(box->cursorStyle, SM_CARET_OFF);
  Update(menu);
  EXPECT_NE(Pixel(110 + 18, 115), 0xFFFFu);
  URClear(0);
  input->Wait(501);
  Poll(menu);
  EXPECT_TRUE(box->cursorStyle & SM_CARET_HIDDEN);
  EXPECT_GT(URCount(0), 0);
}

}  // namespace ui_text_box_test
}  // namespace ui_test
