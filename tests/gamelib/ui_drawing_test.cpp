// Drawing menus, probed pixel by pixel on a 16-bit port whose menu palette gives every colour a
// different word: faces and edges per state, check and radio marks, labels, art, saved pop-up
// backgrounds, clipping and hidden items; and a screen of every item type hashed at 8 and 16 bits.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace ui_test {
namespace {

constexpr const char* kHead = "menu rect 0 0 400 300 font TFNT palette MPAL frame 1\n";

class SMenuDrawing : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Start(16);
    Clear(kBack);
  }
  static constexpr uint32_t kBack = 0x1234;
  // The menu's text colour of a state as drawn: its entry of the menu palette.
  static uint32_t TextWord(int entry) { return Word565(MenuColor(entry)); }
};

TEST_F(SMenuDrawing, ButtonFacesAndEdgesFollowTheState) {
  SMenu* menu = Load(std::string(kHead) + "button rect 10 10 40 20 id 1\n");
  ASSERT_NE(menu, nullptr);
  for (int state = 0; state < 3; ++state) {
    SCOPED_TRACE(state);
    SetSMenuItemState(Item(menu, 1), state);
    DrawAll(menu);
    EXPECT_EQ(Pixel(20, 15), menu->buttonFillColor[state]);
    EXPECT_EQ(Pixel(20, 10), menu->buttonLightEdgeColor[state]);
    EXPECT_EQ(Pixel(10, 20), menu->buttonLightEdgeColor[state]);
    EXPECT_EQ(Pixel(20, 29), menu->buttonDarkEdgeColor[state]);
    EXPECT_EQ(Pixel(49, 15), menu->buttonDarkEdgeColor[state]);
    EXPECT_EQ(Pixel(50, 15), kBack);
  }
}

TEST_F(SMenuDrawing, TheCheckBoxCrossIsMadeOfTwoPixelStrokes) {
  SMenu* menu = Load(std::string(kHead) + "checkbox rect 10 10 100 26 flags 0x1 id 1\n");
  ASSERT_NE(menu, nullptr);
  DrawAll(menu);
  const int left = 10, top = 10 + 13 - 8;
  const uint32_t mark = menu->checkFillColor[0], fill = menu->buttonFillColor[0];
  for (int y = 1; y < 15; ++y)
    for (int x = 1; x < 15; ++x) {
      bool on = false;
      for (int i = 4; i <= 11; ++i)
        on = on || ((y == i || y == 15 - i) && (x == i || x == i + 1));
      ASSERT_EQ(Pixel(left + x, top + y), on ? mark : fill) << x << "," << y;
    }
  EXPECT_EQ(Pixel(left, top), menu->buttonDarkEdgeColor[0]);  // sunken
  EXPECT_EQ(Pixel(left + 15, top + 15), menu->buttonLightEdgeColor[0]);
  EXPECT_EQ(Pixel(left + 16, top + 8), kBack);
}

TEST_F(SMenuDrawing, TheRadioDotIsFiveRectangles) {
  SMenu* menu = Load(std::string(kHead) + "radio rect 10 10 100 25 flags 0x5 id 1\n");
  ASSERT_NE(menu, nullptr);
  DrawAll(menu);
  const int left = 10, top = 10 + 12 - 7;
  const RECT dot[] = {{5, 3, 10, 4}, {3, 4, 12, 6}, {2, 6, 13, 9}, {3, 9, 12, 11}, {5, 11, 10, 12}};
  // Disabled: the mark and face in state 2.
  const uint32_t mark = menu->checkFillColor[2], fill = menu->buttonFillColor[2];
  for (int y = 1; y < 14; ++y)
    for (int x = 1; x < 14; ++x) {
      bool on = false;
      for (const RECT& r : dot) on = on || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
      ASSERT_EQ(Pixel(left + x, top + y), on ? mark : fill) << x << "," << y;
    }
  EXPECT_EQ(Pixel(left + 14, top + 7), menu->buttonLightEdgeColor[0]);
}

TEST_F(SMenuDrawing, LabelsAreCentredStartAtTheLeftWhenTooWideAndBreakAtByte13) {
  SMenu* menu = Load(std::string(kHead) +
                     "button style 16 rect 10 10 60 20 id 1 text \"ab\"\n"
                     "button style 16 rect 10 40 20 20 id 2 text \"wide!!\"\n"
                     "button style 16 rect 100 100 60 40 id 3\n");
  ASSERT_NE(menu, nullptr);
  const char broken[] = {'a', 13, 'b', 0};
  Send(menu, 3, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(broken));
  DrawAll(menu);
  const uint32_t ink = TextWord(48);
  // "ab" is 12 wide in 60: it starts at 10 + 24; its baseline at 10 + max(9, 10 + 4).
  EXPECT_EQ(Pixel(33, 20), kBack);
  EXPECT_EQ(Pixel(34, 20), ink);
  EXPECT_EQ(Pixel(34, 10 + 14 - 9), ink);
  EXPECT_EQ(Pixel(34, 10 + 14 - 10), kBack);
  EXPECT_EQ(Pixel(20, 15), kBack);  // art kind 16: no face
  // Wider than its button: from the left edge on.
  EXPECT_EQ(Pixel(10, 50), ink);
  EXPECT_EQ(Pixel(9, 50), kBack);
  // The second line starts at the label's left edge, ascent + descent + leading lower.
  const int x = 100 + (60 - 6) / 2, base = 100 + 20 + 4;
  EXPECT_EQ(Pixel(x, base - 9), ink);
  EXPECT_EQ(Pixel(x, base + 14 - 9), ink);
  EXPECT_EQ(Pixel(x + 6, base + 14 - 9), kBack);
}

TEST_F(SMenuDrawing, ArtKindsDecideWhatIsDrawn) {
  SMenu* menu = Load(std::string(kHead) +
                     "button style 8 rect 10 10 40 20 id 1 text \"x\"\n"
                     "checkbox style 8 rect 10 40 40 20 id 2\n"
                     "button style 2 art ART1 part 1 rect 100 10 -1 -1 id 3\n"
                     "checkbox style 2 art ART1 part 1 rect 100 40 60 20 flags 0x1 id 4 text \"c\"\n"
                     "checkbox style 2 art ART1 part 1 rect 100 70 60 20 id 5\n");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(DefaultSMenuItemDraw(menu, Item(menu, 1)), 0);
  EXPECT_EQ(DefaultSMenuItemDraw(menu, Item(menu, 2)), 0);
  DrawAll(menu);
  EXPECT_EQ(Pixel(20, 15), kBack);
  EXPECT_EQ(Pixel(20, 45), kBack);
  // The image set's tile of frame list 0, frame 0 fills the button.
  auto tileWord = [](int list, int frame) { return Word565(MenuColor(ArtIndex(list, frame))); };
  EXPECT_EQ(Pixel(100, 10), tileWord(0, 0));
  EXPECT_EQ(Pixel(100 + kArtW - 1, 10 + kArtH - 1), tileWord(0, 0));
  EXPECT_EQ(Pixel(100 + kArtW, 10), kBack);
  // A checked check box with art and a label lines its art up left and centred: art state 3.
  EXPECT_EQ(Item(menu, 4)->flags & SM_FLAG_ALIGN_MASK, SM_ALIGN_LEFT);
  EXPECT_EQ(Pixel(100, 40 + (20 - kArtH) / 2), tileWord(3, 0));
  EXPECT_EQ(Pixel(100, 40 + (20 - kArtH) / 2 - 1), kBack);
  // Without a label the art keeps filling the item from its corner.
  EXPECT_EQ(Item(menu, 5)->flags & SM_FLAG_ALIGN_MASK, 0);
  EXPECT_EQ(Pixel(100, 70), tileWord(0, 0));
}

TEST_F(SMenuDrawing, HiddenItemsAreNotDrawnEvenByTheirOwnProcedure) {
  SMenu* menu = Load(std::string(kHead) + "button rect 10 10 40 20 id 1\n");
  ASSERT_NE(menu, nullptr);
  static int drawn;
  drawn = 0;
  SMenuItemProc proc = [](SMenuItem* item, int32_t m, int32_t i, intptr_t l) -> int32_t {
    if (m == SMM_DRAW) ++drawn;
    return DefaultSMenuItemMessageHandler(item, m, i, l);
  };
  Send(menu, 1, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(proc));
  DrawAll(menu);
  EXPECT_EQ(drawn, 1);
  Clear(kBack);
  Send(menu, 1, SMM_SHOW, 0);
  DrawAll(menu);
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(Pixel(20, 15), kBack);
}

TEST_F(SMenuDrawing, AMenuOutsideTheClipDrawsAndRestoresNothing) {
  SMenu* menu = Load(
      "menu rect 200 200 100 100 font TFNT palette MPAL\n"
      "popup rect 10 10 50 20 flags 0x40 id 1 choice \"a\"\n");
  ASSERT_NE(menu, nullptr);
  SMenuItem* popup = Item(menu, 1);
  popup->backSave = AllocMPPtr(64);  // a saved block waiting to be put back
  std::memset(popup->backSave, 0, 64);
  const std::vector<uint8_t> before(port->base, port->base + port->rowBytes * port->height);
  PushDClip();
  const RECT elsewhere{0, 0, 150, 150};
  SetDClip(&elsewhere);
  DrawSMenu(menu);
  PopDClip();
  EXPECT_EQ(std::vector<uint8_t>(port->base, port->base + port->rowBytes * port->height), before);
  EXPECT_NE(popup->backSave, nullptr);
}

TEST_F(SMenuDrawing, APopUpSavesItsBackgroundOnceAndTheNextDrawPutsItBack) {
  SMenu* menu = Load(std::string(kHead) + "popup rect 50 50 60 20 flags 0x40 id 1 choice \"a\" choice \"b\"\n");
  ASSERT_NE(menu, nullptr);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) DRect(x, y, x + 1, y + 1, static_cast<uint32_t>((x * 7 + y * 13) & 0xFFFF));
  const std::vector<uint8_t> pattern(port->base, port->base + port->rowBytes * port->height);
  SMenuItem* popup = Item(menu, 1);
  popup->flags |= SM_FLAG_HIGHLIGHTED;
  RECT list;
  GetSMenuItemGlobalRect(popup, &list);
  DrawAll(menu);
  ASSERT_NE(popup->backSave, nullptr);
  EXPECT_EQ(Pixel(list.left + 1, list.top + 1), menu->buttonFillColor[0]);
  void* saved = popup->backSave;
  DrawAll(menu);
  EXPECT_EQ(popup->backSave, saved);
  popup->flags &= ~SM_FLAG_HIGHLIGHTED;
  DrawAll(menu);
  EXPECT_EQ(popup->backSave, nullptr);
  RECT button;
  GetSMenuItemGlobalRect(popup, &button);
  for (int y = list.top; y < list.bottom; ++y)
    for (int x = list.left; x < list.right; ++x) {
      if (PtInGLRect(&button, x, y)) continue;
      const size_t at = static_cast<size_t>(y) * port->rowBytes + 2 * static_cast<size_t>(x);
      ASSERT_EQ(Pixel(x, y), static_cast<uint32_t>(pattern[at] | pattern[at + 1] << 8)) << x << "," << y;
    }
}

TEST_F(SMenuDrawing, ASavedBackgroundNeverWritesOutsideTheActivePortNorAtAnotherDepth) {
  SMenu* menu = Load(std::string(kHead) + "popup rect 50 50 60 20 flags 0x40 id 1 choice \"a\" choice \"b\"\n");
  ASSERT_NE(menu, nullptr);
  SMenuItem* popup = Item(menu, 1);
  auto saveAndClose = [&] {
    popup->flags |= SM_FLAG_HIGHLIGHTED;
    menu->offport = port;
    DrawAll(menu);
    popup->flags &= ~SM_FLAG_HIGHLIGHTED;
    return popup->backSave != nullptr;
  };
  // The list, (50, 50) to (64, 86), saved from the large port and put back into a port too small
  // for it: only that port's own pixels are written (the sanitizer sees any other write).
  ASSERT_TRUE(saveAndClose());
  Offport* small = AllocateOffport2(60, 84, 16);
  ASSERT_NE(small, nullptr);
  std::memset(small->base, 0xEE, static_cast<size_t>(small->rowBytes) * small->height);
  menu->offport = small;
  DrawAll(menu);
  EXPECT_EQ(popup->backSave, nullptr);
  uint16_t v = 0;
  std::memcpy(&v, small->base + 80 * small->rowBytes + 2 * 55, 2);
  EXPECT_EQ(v, kBack);
  // At another depth nothing is put back, and the block still goes.
  ASSERT_TRUE(saveAndClose());
  Offport* deep = AllocateOffport2(640, 480, 8);
  ASSERT_NE(deep, nullptr);
  std::memset(deep->base, 0x5A, static_cast<size_t>(deep->rowBytes) * deep->height);
  menu->offport = deep;
  DrawAll(menu);
  EXPECT_EQ(popup->backSave, nullptr);
  EXPECT_EQ(deep->base[80 * deep->rowBytes + 55], 0x5A);
  menu->offport = port;
  DisposeOffport2(small);
  DisposeOffport2(deep);
}

}  // namespace
}  // namespace ui_test
