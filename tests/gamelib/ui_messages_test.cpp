// Item messages and the states they change: dispatch to an item's own procedure, texts, the
// visibility count, check marks and radio families, highlight and its part code, art kinds,
// links, completed clicks, and the placement of an open pop-up list.
#include <gtest/gtest.h>

#include <vector>

#include "ui_fixture.h"

namespace ui_test {
namespace {

class SMenuMessages : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Start(16);
    menu = Load(
        "menu rect 100 50 300 200 font TFNT\n"
        "button rect 10 10 60 20 id 1 text \"Hello\"\n"
        "radio subtype 1 id 2\n"
        "radio subtype 1 id 3 flags 0x1\n"
        "radio subtype 2 id 4 flags 0x1\n"
        "picture style 2 art ART1 part 1 rect 100 10 -1 -1 id 5\n"
        "listbox rect 10 40 100 100 id 6\n"
        "scrollbar rect 110 40 20 100 id 7\n"
        "listbox rect 150 40 100 100 id 8\n"
        "popup rect 200 150 80 20 id 9 choice \"alpha\" choice \"beta\" choice \"gamma\"\n");
    ASSERT_NE(menu, nullptr);
  }
  SMenu* menu = nullptr;
};

TEST_F(SMenuMessages, AMissingItemAnswersNothingAndAnItemsOwnProcedureComesFirst) {
  EXPECT_EQ(SendSMenuItemMessage(menu, 99, SM_BY_ID, SMM_IS_CHECKED, 0, 0), 0);
  EXPECT_EQ(SendSMenuItemMessage(menu, 42, SM_BY_INDEX, SMM_SHOW, 0, 0), 0);
  EXPECT_EQ(SendSMenuItemMessage(menu, 1, 7, SMM_SHOW, 0, 0), 0);  // no such lookup type

  static int seen;
  seen = 0;
  SMenuItemProc proc = [](SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) -> int32_t {
    if (message == SMM_IS_CHECKED) {
      ++seen;
      return 77;
    }
    return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  };
  EXPECT_EQ(Send(menu, 1, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(proc)), 1);
  EXPECT_EQ(Send(menu, 1, SMM_IS_CHECKED), 77);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(Send(menu, 1, SMM_GET_OPTIONS), 0);  // passed on to the default
}

TEST_F(SMenuMessages, TextsCopyOutOnlyWhenTheTerminatorFits) {
  char buffer[16] = "unchanged";
  EXPECT_EQ(Send(menu, 1, SMM_GET_TEXT, 5, reinterpret_cast<intptr_t>(buffer)), 0);  // "Hello" is 5
  EXPECT_STREQ(buffer, "unchanged");
  EXPECT_EQ(Send(menu, 1, SMM_GET_TEXT, 6, reinterpret_cast<intptr_t>(buffer)), 1);
  EXPECT_STREQ(buffer, "Hello");
  EXPECT_EQ(Send(menu, 2, SMM_GET_TEXT, 16, reinterpret_cast<intptr_t>(buffer)), 0);  // no text
  EXPECT_EQ(Send(menu, 1, SMM_SET_HELP, 0, reinterpret_cast<intptr_t>("Says hello")), 1);
  EXPECT_EQ(Send(menu, 1, SMM_GET_HELP, 11, reinterpret_cast<intptr_t>(buffer)), 1);
  EXPECT_STREQ(buffer, "Says hello");
  // A text replaced by itself survives the replacement.
  EXPECT_EQ(Send(menu, 1, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(Item(menu, 1)->itemText)), 1);
  EXPECT_STREQ(Item(menu, 1)->itemText, "Hello");
}

TEST_F(SMenuMessages, HidesAreCountedUntilEveryOneIsMatchedByAShow) {
  SMenuItem* b = Item(menu, 1);
  EXPECT_EQ(Send(menu, 1, SMM_SHOW, 0), 0);
  EXPECT_EQ(Send(menu, 1, SMM_SHOW, 0), -1);
  EXPECT_EQ(Send(menu, 1, SMM_SHOW, 1), 0);
  EXPECT_EQ(IsSMenuItemVisible(b), 0);
  EXPECT_EQ(GetSMenuItemState(b), 2);
  EXPECT_EQ(Send(menu, 1, SMM_SHOW, 1), 1);
  EXPECT_EQ(GetSMenuItemState(b), 0);
  // Set absolutely, a show only raises 0 to 1 and a hide only lowers a count above 0.
  EXPECT_EQ(Send(menu, 1, SMM_SHOW, 1, 1), 1);
  EXPECT_EQ(Send(menu, 1, SMM_SHOW, 0, 1), 0);
  EXPECT_EQ(Send(menu, 1, SMM_SHOW, 0, 1), 0);
  EXPECT_EQ(Send(menu, 1, SMM_SHOW, 1, 1), 1);
  EXPECT_EQ(GetSMenuItemState(b), 0);
}

TEST_F(SMenuMessages, ARadioButtonIsCheckedWhateverItIsToldAndItsFamilyCleared) {
  EXPECT_EQ(Send(menu, 2, SMM_CHECK, 0), 1);
  EXPECT_EQ(Send(menu, 2, SMM_IS_CHECKED), 1);
  EXPECT_EQ(Send(menu, 3, SMM_IS_CHECKED), 0);
  EXPECT_EQ(Send(menu, 4, SMM_IS_CHECKED), 1);  // another family
  EXPECT_EQ(GetSMenuSelectedRadio(menu, 1, 1), 2);
  EXPECT_EQ(GetSMenuSelectedRadio(menu, 1, 0), Item(menu, 2)->index);
  EXPECT_EQ(GetSMenuSelectedRadio(menu, 3, 1), -1);
  // A check box's mark follows what it is told.
  Item(menu, 1)->type = SM_CHECKBOX;
  Send(menu, 1, SMM_CHECK, 1);
  EXPECT_EQ(Send(menu, 1, SMM_IS_CHECKED), 1);
  Send(menu, 1, SMM_CHECK, 0);
  EXPECT_EQ(Send(menu, 1, SMM_IS_CHECKED), 0);
}

TEST_F(SMenuMessages, HighlightingTwiceKeepsThePartCodeAndDisablingClearsTheHighlight) {
  SMenuItem* b = Item(menu, 1);
  Send(menu, 1, SMM_HIGHLIGHT, 1, 3);
  EXPECT_EQ(GetSMenuItemState(b), 1);
  EXPECT_EQ(b->partCode, 3);
  URClear(0);
  Send(menu, 1, SMM_HIGHLIGHT, 1, 5);
  EXPECT_EQ(b->partCode, 3);
  EXPECT_EQ(URCount(0), 0);  // nothing changed, nothing to redraw
  Send(menu, 1, SMM_DISABLE, 1);
  EXPECT_EQ(GetSMenuItemState(b), 2);
  EXPECT_EQ(b->flags & SM_FLAG_HIGHLIGHTED, 0);
  Send(menu, 1, SMM_DISABLE, 0);
  EXPECT_EQ(GetSMenuItemState(b), 0);
}

TEST_F(SMenuMessages, TheFocusChangeAsksTheItemsProcedureToRedrawBeforeAndAfter) {
  // An item procedure that redraws more than the item (a label beside it) sees every redraw.
  static std::vector<int32_t> seen;
  seen.clear();
  SMenuItemProc proc = [](SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) -> int32_t {
    if (message == SMM_INVALIDATE) seen.push_back((item->flags & SM_FLAG_ACTIVATED) != 0 ? 1 : 0);
    return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  };
  Send(menu, 1, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(proc));
  EXPECT_EQ(Send(menu, 1, SMM_ACTIVATE, 1), 0);
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1}));
  seen.clear();
  EXPECT_EQ(Send(menu, 1, SMM_ACTIVATE, 0), 0);
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 0}));
}

TEST_F(SMenuMessages, AnArtKindIsReplacedOnlyWhenItDiffers) {
  SMenuItem* pic = Item(menu, 5);
  ASSERT_NE(pic->itemArt, nullptr);
  EXPECT_EQ(Send(menu, 5, SMM_SET_ART_KIND, SM_ART_IMAG), 1);
  EXPECT_NE(pic->itemArt, nullptr);
  uint32_t art = 0;
  EXPECT_EQ(Send(menu, 5, SMM_GET_ART_ID, 0, reinterpret_cast<intptr_t>(&art)), 1);
  EXPECT_EQ(art, kArtId);
  EXPECT_EQ(Send(menu, 5, SMM_SET_ART_KIND, SM_ART_PICT), 1);
  EXPECT_EQ(pic->itemArt, nullptr);
  EXPECT_EQ(pic->artID, 0u);
  EXPECT_EQ(pic->style & SM_ART_MASK, SM_ART_PICT);
  // Message 64 loads by the kind now set; an image set named as a picture is no picture.
  EXPECT_EQ(Send(menu, 5, SMM_SET_ART, 0, kArtId), 0);
  Send(menu, 5, SMM_SET_ART_KIND, SM_ART_IMAG);
  EXPECT_EQ(Send(menu, 5, SMM_SET_ART, 0, kArtId), 1);
  EXPECT_EQ(pic->artID, kArtId);
}

TEST_F(SMenuMessages, ASecondLinkUnlinksTheFirstPartner) {
  SMenuItem* first = Item(menu, 6);
  SMenuItem* bar = Item(menu, 7);
  SMenuItem* second = Item(menu, 8);
  EXPECT_EQ(Send(menu, 7, SMM_LINK, 6, SM_BY_ID), 1);
  EXPECT_EQ(first->pLink, bar);
  EXPECT_EQ(bar->pLink, first);
  EXPECT_EQ(Send(menu, 7, SMM_LINK, 8, SM_BY_ID), 1);
  EXPECT_EQ(bar->pLink, second);
  EXPECT_EQ(second->pLink, bar);
  EXPECT_EQ(first->pLink, nullptr);
  EXPECT_EQ(Send(menu, 7, SMM_LINK, 99, SM_BY_ID), 0);
  EXPECT_EQ(bar->pLink, second);
}

TEST_F(SMenuMessages, ACompletedClickChecksChoosesAndReportsAsFlagged) {
  SMenuItem* box = Item(menu, 1);
  box->type = SM_CHECKBOX;
  EXPECT_EQ(ClickOnSMenuItem(menu, box, 0), 0);
  EXPECT_TRUE(IsSMenuItemChecked(box));
  box->flags |= SM_FLAG_REPORT;
  EXPECT_EQ(ClickOnSMenuItem(menu, box, 0), 1);
  EXPECT_FALSE(IsSMenuItemChecked(box));
  box->flags |= SM_FLAG_DISABLED;
  EXPECT_EQ(ClickOnSMenuItem(menu, box, 0), 0);
  EXPECT_FALSE(IsSMenuItemChecked(box));

  SMenuItem* popup = Item(menu, 9);
  popup->ahighlight = 3;
  ClickOnSMenuItem(menu, popup, 0);
  EXPECT_EQ(popup->subType, 2);
  popup->style |= SM_ART_LABELLED;
  popup->ahighlight = 0;
  EXPECT_EQ(ClickOnSMenuItem(menu, popup, 0), 0);
  EXPECT_EQ(popup->subType, 2);
}

TEST_F(SMenuMessages, AnOpenPopUpListStaysInsideThePort) {
  SMenuItem* popup = Item(menu, 9);
  RECT entry{};
  ASSERT_EQ(Send(menu, 9, SMM_SUB_RECT, 1, reinterpret_cast<intptr_t>(&entry)), 1);
  const int h = 9 + 3 + 6;  // ascent + descent + 6
  EXPECT_EQ(entry.top, h);
  EXPECT_EQ(entry.bottom, 2 * h);
  EXPECT_EQ(entry.right, 5 * 6 + 8);  // the widest entry, "alpha" or "gamma", plus 8
  popup->flags |= SM_FLAG_HIGHLIGHTED;
  RECT list{};
  GetSMenuItemGlobalRect(popup, &list);
  EXPECT_EQ(list.left, 300);
  EXPECT_EQ(list.top, 200);
  EXPECT_EQ(list.bottom - list.top, 3 * h);
  // With the chosen entry over the item, the list moves up by that entry's place.
  popup->flags |= SM_FLAG_POPUP_OVER;
  popup->subType = 2;
  GetSMenuItemGlobalRect(popup, &list);
  EXPECT_EQ(list.top, 200 - 2 * h);
  // Pushed back inside the port at its right and bottom edges.
  popup->adx = 400;
  popup->ady = 300;
  popup->flags &= ~SM_FLAG_POPUP_OVER;
  GetSMenuItemGlobalRect(popup, &list);
  EXPECT_EQ(list.right, 640);
  EXPECT_EQ(list.bottom, 480);
  // A closed pop-up is its own rectangle.
  popup->flags &= ~SM_FLAG_HIGHLIGHTED;
  GetSMenuItemGlobalRect(popup, &list);
  EXPECT_EQ(list.left, 300);
  EXPECT_EQ(list.right, 380);
}

}  // namespace
}  // namespace ui_test
