// The list box: entries inserted, read and removed through messages, scrolling by entries and
// pages, the six selection modes with a procedure that may refuse, keys, presses through polls,
// disabled entries, and entry sizes of nothing.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace ui_test {
namespace ui_list_box_test {

// The list at (110, 110) to (210, 190): four rows of 20. A button lies under it.
constexpr const char* kMenu =
    "menu rect 100 100 300 200 font TFNT palette MPAL\n"
    "button rect 10 50 100 20 flags 0x2 id 9\n"
    "listbox rect 10 10 100 80 entryheight 20 id 1\n"
    "listbox rect 150 10 0 0 entrywidth 0 entryheight -3 id 2\n";

class ListBox : public UiMenuTest {
 protected:
  ListBox() : UiMenuTest(kMenu) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UiMenuTest::SetUp());
    list = Item(menu, 1);
  }
  void Fill(int n) {
    for (int i = 0; i < n; ++i) {
      const std::string text = "entry " + std::to_string(i);
      ASSERT_EQ(Send(menu, 1, SMM_SUB_INSERT, -1, reinterpret_cast<intptr_t>(text.c_str())), i + 1);
    }
  }
  std::vector<int> Selected() {
    std::vector<int> out;
    const int n = Send(menu, 1, SMM_SUB_COUNT);
    for (int i = Send(menu, 1, SMM_FIND_SELECTED, 0); i < n; i = Send(menu, 1, SMM_FIND_SELECTED, i + 1)) out.push_back(i);
    return out;
  }
  void Select(int start, int end, int mode) {
    Send(menu, 1, SMM_SUB_SELECT_RANGE, mode, (start & 0xFFFF) | (end & 0xFFFF) << 16);
  }
  SMenuItem* list = nullptr;
};

TEST_F(ListBox, EntriesAreInsertedReadAndRemoved) {
  EXPECT_EQ(Send(menu, 1, SMM_SUB_INSERT, -1, reinterpret_cast<intptr_t>("b")), 1);
  EXPECT_EQ(Send(menu, 1, SMM_SUB_INSERT, 0, reinterpret_cast<intptr_t>("a")), 1);
  EXPECT_EQ(Send(menu, 1, SMM_SUB_INSERT, 99, reinterpret_cast<intptr_t>("d")), 3);
  EXPECT_EQ(Send(menu, 1, SMM_SUB_INSERT, 2, reinterpret_cast<intptr_t>("c")), 3);
  EXPECT_EQ(Send(menu, 1, SMM_SUB_INSERT, -1, reinterpret_cast<intptr_t>("")), 5);  // appended: N
  EXPECT_EQ(Send(menu, 9, SMM_SUB_INSERT, -1, reinterpret_cast<intptr_t>("x")), 0);  // not a list
  std::string all;
  for (int i = 0; i < Send(menu, 1, SMM_SUB_COUNT); ++i) {
    char text[8] = {};
    EXPECT_EQ(Send(menu, 1, SMM_SUB_GET_TEXT, i, reinterpret_cast<intptr_t>(text)), 1);
    all += text;
    all += '|';
  }
  EXPECT_EQ(all, "a|b|c|d||");
  EXPECT_EQ(Send(menu, 1, SMM_SUB_GET_TEXT, 2, 0), 1);  // the length, with no buffer
  EXPECT_EQ(Send(menu, 1, SMM_SUB_SET_TEXT, 2, reinterpret_cast<intptr_t>("three")), 1);
  EXPECT_EQ(Send(menu, 1, SMM_SUB_GET_TEXT, 2, 0), 5);
  EXPECT_EQ(Send(menu, 1, SMM_SUB_SET_DATA, 3, 0xBEEF), 1);
  uint32_t data = 0;
  Send(menu, 1, SMM_SUB_GET_DATA, 3, reinterpret_cast<intptr_t>(&data));
  EXPECT_EQ(data, 0xBEEFu);
  EXPECT_EQ(Send(menu, 1, SMM_SUB_SET_DATA, 7, 1), 0);  // no entry 7
  EXPECT_EQ(Send(menu, 1, SMM_SUB_REMOVE, 0), 1);
  EXPECT_EQ(Send(menu, 1, SMM_SUB_REMOVE, 40), 1);  // a missing entry: nothing happens
  EXPECT_EQ(Send(menu, 1, SMM_SUB_COUNT), 4);
  char text[8] = {};
  Send(menu, 1, SMM_SUB_GET_TEXT, 0, reinterpret_cast<intptr_t>(text));
  EXPECT_STREQ(text, "b");
}

TEST_F(ListBox, ScrollingHoldsTheViewInsideTheEntries) {
  Fill(10);
  ASSERT_EQ(Send(menu, 1, SMM_VIEW_SIZE, 0), 4);
  const struct {
    int from, what, value, to;
  } cases[] = {
      {0, 1, 8, 6},  {0, 3, 1, 4},  {4, 3, 1, 6},  {0, 0, 5, 2},   {6, 0, 5, 5},
      {6, 0, 2, 2},  {3, 2, -2, 1}, {0, 3, -1, 0}, {0, 0, 32767, 6}, {6, 1, -4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " what " << c.what << " value " << c.value);
    list->viewIndex = c.from;
    EXPECT_EQ(Send(menu, 1, SMM_SCROLL_VIEW, c.what, c.value), c.to);
    EXPECT_EQ(list->viewIndex, c.to);
  }
}

TEST_F(ListBox, AnEmptyListStaysAtItsStart) {
  ActivateSMenuItem(list);
  for (uint32_t vk : {plat::VK_HOME, plat::VK_END, plat::VK_PRIOR, plat::VK_NEXT, plat::VK_DOWN, plat::VK_UP}) {
    input->Key(vk);
    Poll(menu);
    EXPECT_EQ(list->viewIndex, 0);
  }
  Update(menu);
  EXPECT_EQ(Pixel(150, 130), SMenuItemColor(list, 1, 0));  // the face, no entry on it
}

TEST_F(ListBox, TheSixSelectionModes) {
  Fill(6);
  const struct {
    int mode;
    std::vector<int> after;
  } cases[] = {
      {0, {1, 2, 3, 4}}, {1, {1}}, {2, {1, 2, 4}}, {3, {}}, {4, {0, 1, 2, 3, 4, 5}}, {5, {2, 3, 4}}, {6, {1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Select(0, 5, 3);
    Select(1, 1, 0);
    Select(3, 3, 0);
    ASSERT_EQ(Selected(), (std::vector<int>{1, 3}));
    Select(2, 4, c.mode);
    EXPECT_EQ(Selected(), c.after);
  }
  Select(4, 4, 5);
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
  EXPECT_EQ(Send(menu, 1, SMM_SUB_SELECT, 2), 1);
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
}

TEST_F(ListBox, AProcedureMayRefuseAChangeWhichIsStillRedrawn) {
  Fill(6);
  static std::vector<std::pair<int, int>> told;
  told.clear();
  SMenuItemProc proc = [](SMenuItem* item, int32_t m, int32_t i, intptr_t l) -> int32_t {
    if (m == SMM_SUB_MAY_CHANGE) return i == 3 ? 0 : 1;
    if (m == SMM_SUB_CHANGED) told.emplace_back(i, static_cast<int>(l));
    return DefaultSMenuItemMessageHandler(item, m, i, l);
  };
  Send(menu, 1, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(proc));
  static std::vector<RECT> redrawn;
  redrawn.clear();
  menu->urProc = [](SMenu*, const RECT* r, intptr_t) -> int32_t {
    redrawn.push_back(*r);
    return 0;
  };
  Select(2, 3, 4);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 4, 5}));
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {4, 1}, {5, 1}}));
  // Every offered entry was redrawn, the refused one too; entries out of view have no rectangle.
  ASSERT_EQ(redrawn.size(), 4u);
  EXPECT_EQ(redrawn[3].top, 110 + 3 * 20);
  EXPECT_EQ(redrawn[3].bottom, 110 + 4 * 20);
  EXPECT_EQ(redrawn[3].left, 110);
  menu->urProc = nullptr;
}

TEST_F(ListBox, KeysMoveTheSelectionAndScroll) {
  Fill(10);
  ActivateSMenuItem(list);
  auto key = [&](uint32_t vk) {
    input->Key(vk);
    Poll(menu);
  };
  key(plat::VK_DOWN);  // nothing selected: Down does nothing
  EXPECT_EQ(Selected(), std::vector<int>{});
  key(plat::VK_UP);  // Up selects the last entry and brings it into view
  EXPECT_EQ(Selected(), std::vector<int>{9});
  EXPECT_EQ(list->viewIndex, 6);
  key(plat::VK_DOWN);
  EXPECT_EQ(Selected(), std::vector<int>{9});
  key(plat::VK_PRIOR);
  EXPECT_EQ(list->viewIndex, 2);
  key(plat::VK_UP);
  EXPECT_EQ(Selected(), std::vector<int>{8});
  EXPECT_EQ(list->viewIndex, 6);  // entry 8 shown, the view held to the last page
  key(plat::VK_HOME);
  EXPECT_EQ(list->viewIndex, 0);
  key(plat::VK_END);
  EXPECT_EQ(list->viewIndex, 6);
  // Keys with modifiers are not the list's.
  input->Key(plat::VK_HOME, {plat::VK_CONTROL});
  Poll(menu);
  EXPECT_EQ(list->viewIndex, 6);
}

TEST_F(ListBox, PressesSelectOrAddTheEntryUnderThePointer) {
  Fill(4);
  input->Click(150, 135);  // entry 1
  PollUntilReported(menu, 3);
  EXPECT_EQ(Selected(), std::vector<int>{1});
  input->Click(150, 175);
  PollUntilReported(menu, 3);
  EXPECT_EQ(Selected(), std::vector<int>{3});
  list->style |= SM_STYLE_ADD_SELECTION;
  input->Click(150, 115);
  PollUntilReported(menu, 3);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 3}));
  // A drag offers each entry it passes over.
  list->style &= ~SM_STYLE_ADD_SELECTION;
  input->MoveTo(150, 115);
  input->Press();
  Poll(menu);
  input->MoveTo(150, 155);
  Poll(menu);
  EXPECT_EQ(Selected(), std::vector<int>{2});
  input->Release();
  Poll(menu);
}

TEST_F(ListBox, ADisabledEntryDrawsAlikeAnswers2AndIsNotHit) {
  Fill(4);
  Select(2, 2, 0);
  Update(menu);
  auto row = [&](int i) {
    std::vector<uint32_t> px;
    for (int y = 110 + 20 * i; y < 130 + 20 * i; ++y)
      for (int x = 111; x < 209; ++x) px.push_back(Pixel(x, y));
    return px;
  };
  const std::vector<uint32_t> selected = row(2), plain = row(3);
  SMenuListEntry(list, 2)->flags |= 0x4;
  SMenuListEntry(list, 3)->flags |= 0x8;
  Send(menu, 1, SMM_INVALIDATE);
  Update(menu);
  EXPECT_EQ(row(2), selected);
  EXPECT_EQ(row(3), plain);
  EXPECT_EQ(Send(menu, 1, SMM_SUB_STATE, 2), 2);
  EXPECT_EQ(Send(menu, 1, SMM_SUB_STATE, 0), 0);
  EXPECT_EQ(Send(menu, 1, SMM_SUB_STATE, 9), 2);
  // A press on it falls through to the button beneath.
  input->Click(150, 165);
  EXPECT_EQ(PollUntilReported(menu), 9);
  EXPECT_EQ(Selected(), std::vector<int>{2});
  // A disabled list answers 2 for every entry.
  Send(menu, 1, SMM_DISABLE, 1);
  EXPECT_EQ(Send(menu, 1, SMM_SUB_STATE, 0), 2);
}

TEST_F(ListBox, EntriesOfNoSizeNeverDivideByZero) {
  // Entry width and item width 0, entry height below 1: each counts as 1.
  EXPECT_EQ(Send(menu, 2, SMM_VIEW_SIZE, 0), 0);
  EXPECT_EQ(Send(menu, 2, SMM_VIEW_SIZE, 1), 0);
  for (int i = 0; i < 3; ++i) Send(menu, 2, SMM_SUB_INSERT, -1, reinterpret_cast<intptr_t>("x"));
  EXPECT_LE(Send(menu, 2, SMM_SCROLL_VIEW, 0, 2), 3);
  EXPECT_LE(Send(menu, 2, SMM_SCROLL_VIEW, 3, 1), 3);
  Send(menu, 2, SMM_INVALIDATE);
  Update(menu);
  Item(menu, 2)->height = 50;
  EXPECT_EQ(Send(menu, 2, SMM_VIEW_SIZE, 0), 50);
}

// An entry's icon is centred in its column both ways, also when it is larger than the column and
// the entry: its middle shows, not its top-left corner.
class ListIcons : public UiTest {
 protected:
  static constexpr uint32_t kIconId = FourCharCode("ICON");
  static constexpr uint32_t kIconTile = 900;
  // 12 x 10: a 2-pixel border of 50 at the top and left, 70 at the bottom and right, 60 inside.
  static Bytes IconTile() {
    TileImage image;
    image.width = 12;
    image.height = 10;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x)
        image.pixels.push_back(static_cast<uint16_t>(y < 2 || x < 2 ? 50 : y >= 8 || x >= 10 ? 70 : 60));
    TileSpec spec;
    spec.palettes = {MenuPaletteColors()};
    Bytes out;
    EXPECT_TRUE(BuildTile(image, spec, &out));
    return out;
  }
  void SetUp() override {
    UiTest::SetUp();
    Start(8);
    LibraryContents icons;
    ImageSpec image;
    image.id = kIconId;
    ImageSetSpec set;
    set.setType = 1;
    ImageFrameListSpec fl;
    fl.parts = 1;
    fl.frames = 1;
    fl.frameList.push_back(ImageFrameSpec{0, 0, kIconTile});
    set.lists.push_back(fl);
    image.sets.push_back(set);
    Bytes imageBytes;
    ASSERT_TRUE(BuildImage(image, 2, &imageBytes));
    AddLibraryResource(&icons, IMAG_TYPE_CODE, LibraryResource{kIconId, "icon", imageBytes});
    AddLibraryResource(&icons, TILE_TYPE_CODE, LibraryResource{kIconTile, "icon tile", IconTile()});
    OpenContents(icons);
    // Entries 6 high with an icon column 8 wide, at (110, 110).
    menu = Load("menu rect 100 100 300 200 font TFNT palette MPAL\n"
                "listbox rect 10 10 100 80 entryheight 6 iconwidth 8 id 1\n");
    ASSERT_NE(menu, nullptr);
  }
  SMenu* menu = nullptr;
};

TEST_F(ListIcons, ALargerIconShowsItsMiddle) {
  ASSERT_EQ(Send(menu, 1, SMM_SUB_INSERT, -1, reinterpret_cast<intptr_t>("")), 1);
  GLArtDef icon{0, kIconId, 1, 0, 0, nullptr};
  ASSERT_EQ(Send(menu, 1, SMM_SUB_SET_ICON, 0, reinterpret_cast<intptr_t>(&icon)), 1);
  DrawAll(menu);
  for (int y = 110; y < 116; ++y)
    for (int x = 110; x < 118; ++x) EXPECT_EQ(Pixel(x, y), 60u) << x << "," << y;
  EXPECT_NE(Pixel(118, 112), 60u);  // the column ends at 8 pixels
}

}  // namespace ui_list_box_test
}  // namespace ui_test
