// The scroll bar driven through polls: thumb geometry and value, dragging with its slop area,
// auto-repeat of the arrows on the library clock, sliders, the styles without arrows or thumb
// length, its state messages, its arrows' pixels, and its link with a list box.
#include <gtest/gtest.h>

#include "gamelib/input/clock_and_random.h"
#include "ui_fixture.h"

namespace ui_test {
namespace ui_scroll_bar_test {

// A vertical bar at (110, 110) to (130, 310): arrows of 20, a track of 160 from y = 130, thumb 20.
constexpr const char* kMenu =
    "menu rect 100 100 400 300 font TFNT palette MPAL\n"
    "scrollbar rect 10 10 20 200 low 10 high 20 value 15 id 1\n"
    "scrollbar style 0x40000000 rect 40 10 20 200 low 0 high 160 id 2\n"
    "scrollbar style 0x80000000 rect 70 10 20 200 low 0 high 100 id 3\n"
    "scrollbar style 0x20000040 rect 100 250 200 20 low 0 high 160 id 4\n"
    "listbox rect 150 10 100 80 entryheight 20 id 5\n";

class ScrollBar : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Start(16);
    InitGLClock();  // the library clock's ticks start now
    menu = Load(kMenu);
    ASSERT_NE(menu, nullptr);
  }
  SMenuItem* Bar(int32_t id) { return Item(menu, id); }
  int32_t SetInfo(int32_t id, SMScrollBarInfo info) { return Send(menu, id, SMM_SB_SET_INFO, 0, reinterpret_cast<intptr_t>(&info)); }
  RECT Part(int32_t id, int32_t part) {
    RECT r{};
    GetSMenuScrollbarPartRect(menu, Bar(id), part, &r);
    return r;
  }
  SMenu* menu = nullptr;
};

TEST_F(ScrollBar, TheThumbStandsWhereTheValueIsAndADragToTheEndGivesTheMaximum) {
  SMenuItem* bar = Bar(1);
  EXPECT_EQ(bar->floatValue, 70);  // halfway along 160 - 20
  const RECT thumb = Part(1, SB_PART_THUMB);
  EXPECT_EQ(thumb.top, 200);
  EXPECT_EQ(thumb.left, 110);
  EXPECT_EQ(GetSMenuScrollbarPart(menu, bar, 120, 120), SB_PART_ARROW1);
  EXPECT_EQ(GetSMenuScrollbarPart(menu, bar, 120, 150), SB_PART_BEFORE_THUMB);
  EXPECT_EQ(GetSMenuScrollbarPart(menu, bar, 120, 205), SB_PART_THUMB);
  EXPECT_EQ(GetSMenuScrollbarPart(menu, bar, 120, 250), SB_PART_AFTER_THUMB);
  EXPECT_EQ(GetSMenuScrollbarPart(menu, bar, 120, 300), SB_PART_ARROW2);

  input->MoveTo(120, 205);
  input->Press();
  Poll(menu);
  input->MoveTo(120, 305);
  Poll(menu);
  EXPECT_EQ(bar->value, 20);
  EXPECT_EQ(bar->floatValue, 140);
  input->Release();
  Poll(menu);
  EXPECT_EQ(bar->value, 20);
}

TEST_F(ScrollBar, DraggedOutOfReachItGoesBackAndComingBackResumes) {
  SMenuItem* bar = Bar(1);
  input->MoveTo(120, 205);
  input->Press();
  Poll(menu);
  // 25 pixels past the end of the track (the thumb's edge at 310 + 25 - 5): out of reach.
  input->MoveTo(120, 340);
  Poll(menu);
  EXPECT_EQ(bar->value, 15);
  EXPECT_EQ(bar->floatValue, 70);
  input->MoveTo(120, 250);  // back: the thumb's edge at 245, 115 along the track
  Poll(menu);
  EXPECT_EQ(bar->floatValue, 115);
  EXPECT_EQ(bar->value, 18);  // 10 + 10 / (140 / 115), truncated
  input->MoveTo(200, 250);  // off the bar's side
  Poll(menu);
  EXPECT_EQ(bar->value, 15);
  input->Release();
  Poll(menu);
  EXPECT_EQ(bar->value, 15);
  EXPECT_EQ(bar->floatValue, 70);
}

TEST_F(ScrollBar, AHeldArrowRepeatsAfter280MsThenEvery140) {
  SMenuItem* bar = Bar(1);
  SetInfo(1, SMScrollBarInfo{SB_INFO_ALL, 0, 0, 1000, 10});
  std::vector<uint32_t> steps;
  input->MoveTo(120, 300);
  input->Press();
  int32_t last = bar->value;
  for (uint32_t t = 0; t <= 720; t += 10) {
    Poll(menu);
    if (bar->value != last) steps.push_back(t);
    last = bar->value;
    input->Wait(10);
  }
  EXPECT_EQ(steps, (std::vector<uint32_t>{0, 280, 420, 560, 700}));
  // Off the bar it stops repeating; the release changes nothing.
  input->MoveTo(300, 300);
  for (int i = 0; i < 30; ++i) {
    Poll(menu);
    input->Wait(10);
  }
  EXPECT_EQ(bar->value, 5);
  input->Release();
  Poll(menu);
  EXPECT_EQ(bar->value, 5);
}

TEST_F(ScrollBar, RangesWithoutRoomKeepTheThumbAtTheStart) {
  SMenuItem* bar = Bar(1);
  SetInfo(1, SMScrollBarInfo{SB_INFO_ALL, 5, 5, 5, 1});
  EXPECT_EQ(bar->floatValue, 0);
  input->MoveTo(120, 135);
  input->Press();
  Poll(menu);
  input->MoveTo(120, 300);
  Poll(menu);
  EXPECT_EQ(bar->value, 5);
  input->Release();
  Poll(menu);
  EXPECT_EQ(bar->floatValue, 0);
}

TEST_F(ScrollBar, WideRangesPlaceTheThumbWithoutOverflow) {
  SMenuItem* bar = Bar(1);
  SetInfo(1, SMScrollBarInfo{SB_INFO_ALL, 0x7FFFFFF0, 0, 0x7FFFFFFF, 1});
  EXPECT_EQ(bar->floatValue, 139);
  SetInfo(1, SMScrollBarInfo{SB_INFO_ALL, 0, INT32_MIN, INT32_MAX, 1});
  EXPECT_EQ(bar->floatValue, 70);  // 140 x 2^31 / (2^32 - 1)
}

TEST_F(ScrollBar, StylesWithoutArrowsOrThumbLength) {
  // No arrows: the track is the whole bar.
  const RECT track = Part(3, SB_PART_TRACK);
  EXPECT_EQ(track.top, 110);
  EXPECT_EQ(track.bottom, 310);
  EXPECT_EQ(Part(3, SB_PART_ARROW1).bottom, 110);
  EXPECT_EQ(GetSMenuScrollbarPart(menu, Bar(3), 180, 110), SB_PART_THUMB);
  // A thumb without length: F is the whole track, so the value is the offset here.
  SMenuItem* bar = Bar(2);
  SetInfo(2, SMScrollBarInfo{SB_INFO_POS, 160, 0, 0, 0});
  EXPECT_EQ(bar->floatValue, 160);
  SetInfo(2, SMScrollBarInfo{SB_INFO_POS, 37, 0, 0, 0});
  EXPECT_EQ(bar->floatValue, 37);
  EXPECT_EQ(SBThumbRectToValue(menu, bar), 37);
}

TEST_F(ScrollBar, StateMessagesKeepTheValueInTheRange) {
  SMenuItem* bar = Bar(1);
  EXPECT_EQ(SetInfo(1, SMScrollBarInfo{SB_INFO_POS, 500, 0, 0, 0}), 1);
  EXPECT_EQ(bar->value, 20);
  EXPECT_EQ(SetInfo(1, SMScrollBarInfo{SB_INFO_MIN | SB_INFO_POS, -9, 12, 0, 0}), 1);
  EXPECT_EQ(bar->value, 12);
  SMScrollBarInfo info{};
  EXPECT_EQ(Send(menu, 1, SMM_SB_GET_INFO, 0, reinterpret_cast<intptr_t>(&info)), 1);
  EXPECT_EQ(info.min, 12);
  EXPECT_EQ(info.max, 20);
  EXPECT_EQ(info.pos, 12);
  EXPECT_EQ(Send(menu, 5, SMM_SB_SET_INFO, 0, reinterpret_cast<intptr_t>(&info)), 0);  // not a bar
  bar->page = 3;
  Send(menu, 1, SMM_SB_PAGE_DOWN, SB_PART_AFTER_THUMB);
  Send(menu, 1, SMM_SB_LINE_UP, SB_PART_ARROW1);
  EXPECT_EQ(bar->value, 14);
  EXPECT_EQ(Send(menu, 5, SMM_SB_LINE_DOWN), 1);  // answered, changing nothing
}

TEST_F(ScrollBar, ASliderJumpsToThePressAndFillsUpToItsThumb) {
  SMenuItem* slider = Bar(4);  // (200, 350) to (400, 370): arrows to 220 and from 380
  input->MoveTo(300, 360);
  input->Press();
  Poll(menu);
  EXPECT_EQ(slider->floatValue, 80);
  EXPECT_EQ(slider->value, 91);  // 160 / (140 / 80), truncated
  input->MoveTo(250, 360);
  Poll(menu);
  EXPECT_EQ(slider->floatValue, 30);
  input->Release();
  Poll(menu);
  Update(menu);
  const RECT before = Part(4, SB_PART_BEFORE_THUMB);
  EXPECT_EQ(Pixel(before.left + 5, 360), SMenuItemColor(slider, 0, 0));
  EXPECT_EQ(Pixel(before.left + 5, 360), menu->buttonDarkEdgeColor[0]);
}

TEST_F(ScrollBar, ArrowsPointTheWayTheyScroll) {
  Update(menu);
  // Arrow 1 of bar 1: (110, 110) to (130, 130); a triangle of 6 rows from y 117, tip up at x 120.
  const uint32_t mark = menu->checkFillColor[0], face = menu->buttonFillColor[0];
  for (int j = 0; j < 6; ++j)
    for (int x = 112; x < 128; ++x) {
      const bool on = x >= 120 - j && x <= 120 + j;
      ASSERT_EQ(Pixel(x, 117 + j), on ? mark : face) << x << "," << j;
    }
  EXPECT_EQ(Pixel(120, 116), face);
  // Arrow 2 points down: its widest row first.
  EXPECT_EQ(Pixel(115, 297), mark);
  EXPECT_EQ(Pixel(115, 302), face);
  EXPECT_EQ(Pixel(120, 302), mark);
}

TEST_F(ScrollBar, ALinkedListAndBarFollowEachOther) {
  SMenuItem* bar = Bar(1);
  SMenuItem* list = Item(menu, 5);
  for (int i = 0; i < 10; ++i) Send(menu, 5, SMM_SUB_INSERT, -1, reinterpret_cast<intptr_t>("entry"));
  ASSERT_EQ(Send(menu, 1, SMM_LINK, 5, SM_BY_ID), 1);
  EXPECT_EQ(bar->rangeLow, 0);
  EXPECT_EQ(bar->rangeHigh, 6);  // 10 entries, 4 rows
  EXPECT_EQ(bar->page, 3);
  EXPECT_EQ(bar->value, 0);
  input->Click(120, 300);
  PollUntilReported(menu, 3);
  EXPECT_EQ(bar->value, 1);
  EXPECT_EQ(list->viewIndex, 1);
  Send(menu, 5, SMM_SCROLL_VIEW, 1, 5);
  EXPECT_EQ(list->viewIndex, 5);
  EXPECT_EQ(bar->value, 5);
  EXPECT_EQ(bar->page, 3);  // the list keeps the bar's page
  // Linked from the list's side, the bar's page is 2.
  ASSERT_EQ(Send(menu, 5, SMM_LINK, 1, SM_BY_ID), 1);
  EXPECT_EQ(bar->page, 2);
  EXPECT_EQ(bar->value, 0);
  EXPECT_EQ(list->pLink, bar);
}

}  // namespace ui_scroll_bar_test
}  // namespace ui_test
