// Tooltips: the provider slots, the hover logic on the virtual clock (rest, press, switch, leave),
// placement by the item's flags and inside the port, tooltips switched off, a disabled menu, long
// texts, the layout aid's text, and the tooltip's frame as drawn.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace ui_test {
namespace ui_tooltips_test {

constexpr uint32_t kTipFont = FourCharCode("TIPF");  // 8 pixels a character

// Items at (110, 110) to (190, 130) and (200, 110) to (280, 130); a third, without a tooltip of
// its own, lies over the first's right half.
constexpr const char* kMenu =
    "menu rect 100 100 300 200 font TFNT palette MPAL info 0x4\n"
    "button rect 10 10 80 20 flags 0x400 id 1 text \"one\" help \"first help\"\n"
    "button rect 100 10 80 20 flags 0x400 id 2 text \"two\"\n"
    "button rect 50 10 40 20 id 3 text \"over\"\n"
    "button rect 10 60 80 20 flags 0x400 id 4 text \"placed\"\n";

class Tooltips : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Start(16);
    LibraryContents c;
    TestFont wide;
    wide.plain.advance = 8;
    wide.plain.imageWidth = 7;
    AddLibraryResource(&c, FONT_RESOURCE_TYPE, LibraryResource{kTipFont, "tips", BuildTestFont(wide).bytes});
    OpenContents(c);
    ASSERT_EQ(InitTTipManager(kTipFont), 1);
    menu = Load(kMenu);
    ASSERT_NE(menu, nullptr);
  }
  // The open tooltip's rectangle, or an empty one.
  RECT TipRect() {
    if (sgTTHMenu == nullptr) return RECT{0, 0, 0, 0};
    auto* tip = static_cast<SMenu*>(LockMPHandle(sgTTHMenu, 1));
    const RECT r{tip->x, tip->y, tip->x + tip->width, tip->y + tip->height};
    LockMPHandle(sgTTHMenu, 0);
    return r;
  }
  void Hover(uint32_t ms) {
    input->Wait(ms);
    PollTTip();
  }
  SMenu* menu = nullptr;
};

TEST_F(Tooltips, TenProvidersAtMost) {
  auto none = [](TTipProcEntry*, int32_t, int32_t, int32_t, intptr_t, intptr_t) { return 0; };
  int registered = 1;  // the menu's
  while (RegisterTTipProc(none, 0, 0) != 0) ++registered;
  EXPECT_EQ(registered, kTTipProviders);
  UnregisterTTipProc(menu->ttipID);
  EXPECT_NE(RegisterTTipProc(none, 0, 0), 0u);
}

TEST_F(Tooltips, RestingOpensPressingClosesAndMovingToAnotherTargetSwitches) {
  input->MoveTo(120, 120);
  PollTTip();
  Hover(999);
  EXPECT_EQ(sgTTHMenu, nullptr);
  Hover(1);
  ASSERT_NE(sgTTHMenu, nullptr);
  EXPECT_STREQ(sgTTText, "first help");
  // Moving within the target keeps it; a press closes it.
  input->MoveTo(125, 121);
  Hover(10);
  EXPECT_NE(sgTTHMenu, nullptr);
  input->Press();
  Hover(0);
  EXPECT_EQ(sgTTHMenu, nullptr);
  Hover(2000);  // held: nothing opens
  EXPECT_EQ(sgTTHMenu, nullptr);
  input->Release();
  Hover(999);  // the wait starts again from the last poll that saw the button down
  EXPECT_EQ(sgTTHMenu, nullptr);
  Hover(1);
  ASSERT_NE(sgTTHMenu, nullptr);
  // Straight onto the second item: shown at once, its label for want of a help text.
  input->MoveTo(220, 120);
  Hover(0);
  ASSERT_NE(sgTTHMenu, nullptr);
  EXPECT_STREQ(sgTTText, "two");
  // The item over the first one has no tooltip: the first one's shows through it.
  input->MoveTo(170, 120);
  Hover(0);
  EXPECT_STREQ(sgTTText, "first help");
  // Off every target: closed; back on: the full wait again.
  input->MoveTo(350, 250);
  Hover(0);
  EXPECT_EQ(sgTTHMenu, nullptr);
  input->MoveTo(220, 120);
  Hover(500);
  EXPECT_EQ(sgTTHMenu, nullptr);
}

TEST_F(Tooltips, PlacedByTheItemsFlagsAndKeptInsideThePort) {
  // "placed" is 6 characters of 8 pixels: a tooltip of 56 x 20.
  SMenuItem* item = Item(menu, 4);  // (110, 160) to (190, 180)
  const struct {
    int32_t flags;
    RECT expected;
  } cases[] = {
      {0x400, {130, 150, 186, 170}},           // lower-left corner at the pointer
      {0x400 | 0x800, {130, 140, 186, 160}},   // above the item
      {0x400 | 0x1000, {130, 180, 186, 200}},  // below it
      {0x400 | 0x2000, {54, 150, 110, 170}},   // ending at its left edge
      {0x400 | 0x4000, {190, 150, 246, 170}},  // starting at its right edge
      {0x400 | 0x1000 | 0x4000, {190, 180, 246, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    item->flags = c.flags;
    CloseTTip();
    input->MoveTo(130, 170);
    Hover(0);
    Hover(1000);
    const RECT r = TipRect();
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
  // 200 pixels of text at x 600 in a port 640 wide: 208 wide, pushed back to 432.
  ASSERT_NE(CreateSimpleTTip(std::string(25, 'm').c_str(), 600, 300, port, nullptr, 0), nullptr);
  EXPECT_EQ(TipRect().left, 432);
  EXPECT_EQ(TipRect().right, 640);
  ASSERT_NE(CreateSimpleTTip("m", -30, 10, port, nullptr, 0), nullptr);
  EXPECT_EQ(TipRect().left, 0);
  EXPECT_EQ(TipRect().top, 0);
}

TEST_F(Tooltips, SwitchedOffTheyAreHitTestedButNeverOpen) {
  SetTTipState(0);
  EXPECT_EQ(GetTTipState(), 0);
  input->MoveTo(120, 120);
  EXPECT_EQ(CheckTTipAt(120, 120), 1);
  Hover(0);
  Hover(3000);
  EXPECT_EQ(sgTTHMenu, nullptr);
  EXPECT_EQ(CreateSimpleTTip("x", 0, 0, port, nullptr, 0), nullptr);
  // Switching off closes an open one.
  SetTTipState(1);
  Hover(0);
  ASSERT_NE(sgTTHMenu, nullptr);
  SetTTipState(0);
  EXPECT_EQ(sgTTHMenu, nullptr);
}

TEST_F(Tooltips, ADisabledMenuShowsNone) {
  DisableSMenu(menu, 1);
  EXPECT_EQ(CheckTTipAt(120, 120), 0);
  input->MoveTo(120, 120);
  Hover(0);
  Hover(2000);
  EXPECT_EQ(sgTTHMenu, nullptr);
  DisableSMenu(menu, 0);
  Hover(0);
  EXPECT_NE(sgTTHMenu, nullptr);
}

TEST_F(Tooltips, TextsAreCutTo255Characters) {
  const std::string longText(400, 'x');
  Send(menu, 1, SMM_SET_HELP, 0, reinterpret_cast<intptr_t>(longText.c_str()));
  input->MoveTo(120, 120);
  Hover(0);
  Hover(1000);
  ASSERT_NE(sgTTHMenu, nullptr);
  EXPECT_EQ(std::string(sgTTText), longText.substr(0, 255));
}

TEST_F(Tooltips, TheLayoutAidShowsIdAndGeometryOfEveryItem) {
  glGameDebugFlags = kSMenuLayoutAidFlag;
  input->MoveTo(170, 120);  // the item without a tooltip of its own is now the target
  Hover(0);
  Hover(1000);
  EXPECT_STREQ(sgTTText, "over\r\nID:3\r\nX:50 y:10\r\nW:40 H:20");
  // A help text of 128 characters or more is left out.
  CloseTTip();
  Send(menu, 3, SMM_SET_HELP, 0, reinterpret_cast<intptr_t>(std::string(200, 'h').c_str()));
  Item(menu, 3)->dx = INT32_MIN;
  Item(menu, 3)->id = INT32_MIN;
  EXPECT_EQ(DefaultSMenuTTipProc(&sgTTipProcList[0], 170, 120, TTIP_SHOW, reinterpret_cast<intptr_t>(menu), 3), 1);
  EXPECT_STREQ(sgTTText, "ID:-2147483648\r\nX:-2147483648 y:10\r\nW:40 H:20");
}

TEST_F(Tooltips, ATooltipIsABlackBoxInAWhiteFrame) {
  input->MoveTo(220, 120);
  Hover(0);
  input->Wait(1000);
  Update(menu);  // polls the tooltip, then draws it with the menu
  const RECT r = TipRect();
  ASSERT_FALSE(EmptyGLRect(&r));
  EXPECT_EQ(Pixel(r.left, r.top), 0u);
  EXPECT_EQ(Pixel(r.left + 1, r.top + 1), 0xFFFFu);
  EXPECT_EQ(Pixel(r.right - 2, r.bottom - 2), 0xFFFFu);
  EXPECT_EQ(Pixel(r.left + 2, r.bottom - 3), 0u);
  // Closing it asks for its area to be redrawn.
  URClear(0);
  CloseTTip();
  EXPECT_GT(URCount(0), 0);
}

}  // namespace ui_tooltips_test
}  // namespace ui_test
