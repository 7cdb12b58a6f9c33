// What the screens and views rely on of the game library, through the one header they include:
// how a click is reported, hiding an item by moving it out of sight, the order in which update
// rectangles are presented, and the checksum.
#include "presentation/game_library.h"

#include <gtest/gtest.h>

#include <vector>

#include "gamelib/ui_fixture.h"

namespace game_library_test {

using ui_test::UiMenuTest;

constexpr const char* kMenu =
    "menu rect 100 100 300 200 font TFNT palette MPAL\n"
    "button rect 10 10 80 20 flags 0x2 id 1 text \"One\"\n"
    "button rect 100 10 80 20 flags 0x2 id 2 text \"Two\"\n";

// Item 1's centre and a point of the menu without an item, in port coordinates.
constexpr int kOneX = 150, kOneY = 120;
constexpr int kEmptyX = 350, kEmptyY = 250;

class GameLibraryContract : public UiMenuTest {
 protected:
  GameLibraryContract() : UiMenuTest(kMenu) {}
  // Polls as a screen does until a click is reported or `polls` passes went by; the clicked id
  // or 0.
  int32_t PollForClick(int polls = 6) {
    for (int i = 0; i < polls; ++i) {
      int32_t result = 0;
      const int32_t answer = PollSMenu(menu, &result);
      if (SMenuClicked(menu, answer, result)) return result;
    }
    return 0;
  }
};

TEST_F(GameLibraryContract, AClickIsAnswerZeroWithTheResultSetAndNoButtonHeld) {
  input->MoveTo(kOneX, kOneY);
  input->Press();
  int32_t result = 0;
  int32_t answer = PollSMenu(menu, &result);
  // Held: the pressed item's number, the item under the pointer, poll.init set; not a click.
  EXPECT_NE(answer, 0);
  EXPECT_EQ(result, 1);
  EXPECT_NE(menu->poll.init, 0);
  EXPECT_FALSE(SMenuClicked(menu, answer, result));
  input->Release();
  answer = PollSMenu(menu, &result);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(menu->poll.init, 0);
  EXPECT_TRUE(SMenuClicked(menu, answer, result));

  // Only hovering: result names the item, but nothing was clicked.
  input->MoveTo(kOneX + 100, kOneY);
  answer = PollSMenu(menu, &result);
  EXPECT_EQ(result, 2);
  EXPECT_FALSE(SMenuClicked(menu, answer, result)) << "result without a completed press";
  EXPECT_EQ(PollForClick(), 0);
}

TEST_F(GameLibraryContract, ALeftOfTenThousandHidesAnItemAndKeepsItsSize) {
  DrawAll(menu);
  const uint32_t background = Pixel(kEmptyX, kEmptyY);
  ASSERT_NE(Pixel(kOneX, kOneY), background) << "the button is drawn where it stands";

  RECT out = {kSMenuHiddenLeft, 10, 0, 0};  // no width or height given: the size stays
  ASSERT_EQ(Send(menu, 1, SMM_SET_RECT, 0, reinterpret_cast<intptr_t>(&out)), 1);
  EXPECT_EQ(Item(menu, 1)->width, 80);
  EXPECT_EQ(Item(menu, 1)->height, 20);
  Clear(0);
  DrawAll(menu);
  EXPECT_EQ(Pixel(kOneX, kOneY), background) << "nothing drawn where the item stood";

  input->Click(kOneX, kOneY);
  EXPECT_EQ(PollForClick(), 0) << "a click where it stood reaches no item";
  input->Click(kOneX + 100, kOneY);
  EXPECT_EQ(PollForClick(), 2) << "the other item still answers";
}

// The draw clips item 1 was drawn within, in order.
std::vector<RECT> drawnWithin;

int32_t RecordingItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message == SMM_DRAW) drawnWithin.push_back(RECT{_dcleft, _dctop, _dcright, _dcbottom});
  return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
}

// The menu's update presents page 0 from the rectangle added last to the one added first, each
// as the draw clip, and empties the page.
TEST_F(GameLibraryContract, UpdatesArePresentedFromTheLastRectangleAddedToTheFirst) {
  ASSERT_NE(Send(menu, 1, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&RecordingItemProc)), 0);
  drawnWithin.clear();
  URClear(0);
  // Three apart over item 1 (110, 110 to 190, 130), so that the page keeps them as they are.
  const RECT first = {110, 110, 130, 130};
  const RECT second = {140, 112, 160, 128};
  const RECT third = {172, 114, 188, 126};
  for (const RECT& r : {first, second, third}) URAdd(&r, 0);
  ASSERT_EQ(URCount(0), 3);
  UpdateSMenu(menu);
  const std::vector<RECT> expected = {third, second, first};
  ASSERT_EQ(drawnWithin.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawnWithin[i].left, expected[i].left);
    EXPECT_EQ(drawnWithin[i].top, expected[i].top);
    EXPECT_EQ(drawnWithin[i].right, expected[i].right);
    EXPECT_EQ(drawnWithin[i].bottom, expected[i].bottom);
  }
  EXPECT_EQ(URCount(0), 0);
}

TEST(GameLibraryChecksum, TheStandardCheckValue) {
  const char text[] = "123456789";
  EXPECT_EQ(CalculateBufferCRC(text, 9), 0xCBF43926u);
  EXPECT_EQ(CalculateBufferCRC(text, 0), 0u);
}

}  // namespace game_library_test
