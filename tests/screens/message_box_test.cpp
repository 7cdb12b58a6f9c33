// The message box on the null display with the stand-in library's "D003": the buttons each type
// shows, answers given by scripted clicks and keys inside the box's own pump, the Help button,
// stacked boxes, a missing template, text changes shown at once, cut fields, the headless
// answerer, and the two boxes the game shows most, hashed at both depths.
#include <gtest/gtest.h>

#include <string>

#include "engine/game/headless_hooks.h"
#include "platform/input.h"
#include "screens/help_closer.h"
#include "screens/message_box_fixture.h"
#include "screens/screens_services.h"

namespace message_box_test {

using screen_fixture::ScreenTest;

class MessageBoxTest : public ScreenTest {
 protected:
  // A watchdog for the next modal loop: one still running after this many polls ends the session
  // (and the test fails). A watchdog left over from an earlier loop does nothing.
  void Watchdog() { ScreenTest::Watchdog(200, "the box was never answered"); }
  // No box is open and the screen it stood over is current again.
  static ::testing::AssertionResult BoxClosed() {
    if (pCurMessage != nullptr) return ::testing::AssertionFailure() << "a box is still open";
    if (curDialog != DLG_SETTLEMENT) return ::testing::AssertionFailure() << "the current screen is " << curDialog;
    return ::testing::AssertionSuccess();
  }
  SMenu* Menu() const { return pCurMessage != nullptr ? pCurMessage->menu() : nullptr; }
};

// UserMessage's styles: the buttons shown, and answers by click and by key. A hidden button's
// key must not answer for it.
TEST_F(MessageBoxTest, UserMessageStylesShowTheirButtonsAndTakeTheAnswers) {
  Start(16);
  struct Case {
    int style;
    bool okShown, cancelShown;
    const char* answer;  // "ok", "cancel", "enter", "escape", "escape-then-ok"
    int expected;
  };
  const Case cases[] = {
      {4, true, false, "ok", 1},     {4, true, false, "escape-then-ok", 1},
      {24, true, true, "cancel", 2}, {24, true, true, "ok", 1},
      {6, true, true, "escape", 2},  {0, true, true, "enter", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " " + c.answer);
    bool okShown = false, cancelShown = false, helpShown = false;
    int dialogInside = -1;
    input->AfterPolls(1, [&] {
      okShown = OnScreen(ItemRect(Menu(), MBI_OK));
      cancelShown = OnScreen(ItemRect(Menu(), MBI_CANCEL));
      helpShown = OnScreen(ItemRect(Menu(), MBI_HELP));
      dialogInside = curDialog;
    });
    const std::string answer = c.answer;
    if (answer == "ok") input->AfterPolls(2, ClickOnCurrentBox(MBI_OK));
    if (answer == "cancel") input->AfterPolls(2, ClickOnCurrentBox(MBI_CANCEL));
    if (answer == "enter") input->AfterPolls(2, input->KeyAction(plat::VK_RETURN));
    if (answer == "escape") input->AfterPolls(2, input->KeyAction(plat::VK_ESCAPE));
    if (answer == "escape-then-ok") {
      input->AfterPolls(2, input->KeyAction(plat::VK_ESCAPE));
      input->AfterPolls(6, ClickOnCurrentBox(MBI_OK));
    }
    Watchdog();
    EXPECT_EQ(UserMessage("Title", "Text", c.style, nullptr, 0), c.expected);
    EXPECT_EQ(okShown, c.okShown);
    EXPECT_EQ(cancelShown, c.cancelShown);
    EXPECT_TRUE(helpShown);
    EXPECT_EQ(dialogInside, DLG_MESSAGE);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
    EXPECT_EQ(pCurMessage, nullptr);
    EXPECT_EQ(dontProcessMessages, 0);
  }
}

// A box without buttons answers nothing, whatever the player does, until its caller closes it.
TEST_F(MessageBoxTest, ABoxWithoutButtonsIgnoresInputUntilItsCallerClosesIt) {
  Start(16);
  ASSERT_EQ(InitMessage(MB_TYPE_NO_BUTTONS, "Please wait...", "Working", nullptr, 2), 1);
  EXPECT_FALSE(OnScreen(ItemRect(Menu(), MBI_OK)));
  const RECT cancel = ItemRect(Menu(), MBI_CANCEL);
  const RECT okWas = {cancel.left - 112, cancel.top, cancel.right - 112, cancel.bottom};  // where OK stands in D003
  input->AfterPolls(1, input->ClickAt([cancel] { return cancel; }));
  input->AfterPolls(3, input->ClickAt([okWas] { return okWas; }));
  input->AfterPolls(5, input->KeyAction(plat::VK_RETURN));
  input->AfterPolls(7, input->KeyAction(plat::VK_ESCAPE));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(CheckMessage(), 0) << "poll " << i;
  EXPECT_EQ(input->pendingActions(), 0);
  EXPECT_EQ(curDialog, DLG_MESSAGE);
  CloseMessage();
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(pCurMessage, nullptr);
}

// Help opens the browser at the box's node, or at the overview without one; the box stays up.
TEST_F(MessageBoxTest, HelpOpensTheBrowserAtItsNodeOrTheOverviewAndTheBoxStays) {
  Start(16);
  alignas(8) unsigned char nodeBytes[64] = {};
  HELP_MENU* node = reinterpret_cast<HELP_MENU*>(nodeBytes);
  for (HELP_MENU* given : {static_cast<HELP_MENU*>(nullptr), node}) {
    SCOPED_TRACE(given == nullptr ? "no node" : "a node");
    helpBrowserRecord = HelpBrowserRecord{};
    ASSERT_EQ(InitMessage(MB_TYPE_OK_CANCEL, "Title", "Text", given, 0), 1);
    input->AfterPolls(1, ClickOnCurrentBox(MBI_HELP));
    help_closer::CloseHelpWhenItOpens(input.get());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(CheckMessage(), 0);
    EXPECT_EQ(helpBrowserRecord.opened, 1);
    EXPECT_EQ(helpBrowserRecord.lastNode, given != nullptr ? given : HelpOverview());
    EXPECT_NE(pCurMessage, nullptr);
    EXPECT_EQ(curDialog, DLG_MESSAGE);
    input->AfterPolls(1, ClickOnCurrentBox(MBI_OK));
    int answer = 0;
    for (int i = 0; i < 6 && answer == 0; ++i) answer = CheckMessage();
    EXPECT_EQ(answer, MB_ANSWER_OK);
    CloseMessage();
  }
}

// B over A over the settlement view: closing B shows A (still screen 36, enabled again, its own
// texts), closing A gives the settlement view back.
TEST_F(MessageBoxTest, StackedBoxesUnwindToTheScreenBelowEach) {
  Start(16);
  ASSERT_EQ(InitMessage(MB_TYPE_OK_CANCEL, "Box A", "First", nullptr, 0), 1);
  UserMessageObject* a = pCurMessage;
  DrawMessage();
  ASSERT_EQ(InitMessage(MB_TYPE_OK_ONLY, "Box B", "Second", nullptr, 9), 1);
  UserMessageObject* b = pCurMessage;
  EXPECT_NE(a, b);
  EXPECT_EQ(b->lastUserMessage, a);
  EXPECT_EQ(a->oldMessageDialog(), DLG_SETTLEMENT);
  EXPECT_EQ(b->oldMessageDialog(), DLG_MESSAGE);
  EXPECT_NE(a->menu()->info & SM_INFO_DISABLED, 0) << "the box below is disabled";
  DrawMessage();

  CloseMessage();
  EXPECT_EQ(pCurMessage, a);
  EXPECT_EQ(curDialog, DLG_MESSAGE);
  EXPECT_EQ(a->menu()->info & SM_INFO_DISABLED, 0);
  // A answers again, and draws its own title through the dispatch.
  InvalidateInterfaceDialog();
  DrawInterfaceDialog();
  EXPECT_STREQ(FindSMenuItemID(a->menu(), MBI_TITLE)->itemText, "Box A");
  input->AfterPolls(1, ClickOnCurrentBox(MBI_CANCEL));
  int answer = 0;
  for (int i = 0; i < 6 && answer == 0; ++i) answer = CheckMessage();
  EXPECT_EQ(answer, MB_ANSWER_CANCEL);

  CloseMessage();
  EXPECT_TRUE(BoxClosed());
}

// Before the play window exists the boxes show in the intro window: closing B over A leaves the
// screen as A alone left it, with nothing of B.
TEST_F(MessageBoxTest, DuringSetupClosingABoxOverAnotherShowsTheOneBelowAsItWas) {
  Start(16);
  hIntroWnd = hWorldMap;
  hWorldMap = 0;
  curDialog = DLG_NONE;
  ASSERT_EQ(InitMessage(MB_TYPE_OK_CANCEL, "Box A", "First", nullptr, 0), 1);
  DrawMessage();
  const uint64_t aAlone = Hash();
  ASSERT_EQ(InitMessage(MB_TYPE_NO_BUTTONS, "Box B", "A much longer second text that A does not have", nullptr, 9),
            1);
  DrawMessage();
  ASSERT_NE(Hash(), aAlone);
  CloseMessage();
  EXPECT_EQ(curDialog, DLG_MESSAGE);
  EXPECT_EQ(Hash(), aAlone);
  CloseMessage();
  EXPECT_EQ(curDialog, DLG_NONE);
}

// Without the template no box opens: the modal box answers as if cancelled and nothing changes.
TEST_F(MessageBoxTest, WithoutItsTemplateNoBoxOpensAndTheAnswerIsCancel) {
  Start(16, /*withLibrary=*/false);
  EXPECT_EQ(UserMessage("Exit Game", "Are you sure?", 24, nullptr, 4), 2);
  EXPECT_EQ(InitMessage(MB_TYPE_OK_ONLY, "Title", "Text", nullptr, 0), 0);
  EXPECT_TRUE(BoxClosed());
  EXPECT_EQ(CheckMessage(), 0);
  CloseMessage();  // nothing to close
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// A session that ends while the modal box waits (the window was closed) takes it as cancelled.
TEST_F(MessageBoxTest, TheModalBoxGivesUpWhenTheSessionEnds) {
  Start(16);
  input->AfterPolls(3, [] { sessionDone = 1; });
  EXPECT_EQ(UserMessage("Title", "Text", 24, nullptr, 0), 2);
  EXPECT_TRUE(BoxClosed());
}

// Something the box's own pump runs (a received command ending a wait) may close the box: the
// poll that pumped comes back safely, and a modal box closed that way answers cancel.
TEST_F(MessageBoxTest, ABoxClosedFromInsideItsOwnPollIsLetGoSafely) {
  Start(16);
  ASSERT_EQ(InitMessage(MB_TYPE_CANCEL_ONLY, "Re-synching Machines", "Please wait", nullptr, 0), 1);
  input->AfterPolls(1, [] { CloseMessage(); });
  EXPECT_EQ(CheckMessage(), 0);
  EXPECT_TRUE(BoxClosed());
  EXPECT_EQ(CheckMessage(), 0);

  input->AfterPolls(2, [] { CloseMessage(); });
  Watchdog();
  EXPECT_EQ(UserMessage("Title", "Text", 24, nullptr, 0), 2);
  EXPECT_TRUE(BoxClosed());
}

// ChangeMessageText reaches the screen without another draw, and looks as a box opened with
// that text does.
TEST_F(MessageBoxTest, AChangedTextShowsAtOnce) {
  Start(16);
  ASSERT_EQ(InitMessage(MB_TYPE_NO_BUTTONS, "Receiving", "Received 10 of 100", nullptr, 2), 1);
  DrawMessage();
  const uint64_t before = Hash();
  ChangeMessageText("Received 90 of 100");
  const uint64_t changed = Hash();
  EXPECT_NE(changed, before);
  EXPECT_STREQ(pCurMessage->MessText, "Received 90 of 100");
  CloseMessage();

  ASSERT_EQ(InitMessage(MB_TYPE_NO_BUTTONS, "Receiving", "Received 90 of 100", nullptr, 2), 1);
  DrawMessage();
  EXPECT_EQ(Hash(), changed);
}

// Titles and texts longer than the box's fields are cut, not written past them.
TEST_F(MessageBoxTest, LongTitlesAndTextsAreCut) {
  Start(16);
  const std::string title(300, 'T'), text(1500, 'x');
  ASSERT_EQ(InitMessage(MB_TYPE_OK_ONLY, title.c_str(), text.c_str(), nullptr, 0), 1);
  EXPECT_EQ(std::string(pCurMessage->MessTitle), title.substr(0, kMessageTitleSize - 1));
  EXPECT_EQ(std::string(pCurMessage->MessText), text.substr(0, kMessageTextSize - 1));
  ChangeMessageText(text.c_str());
  EXPECT_EQ(std::string(pCurMessage->MessText), text.substr(0, kMessageTextSize - 1));
  DrawMessage();
  CloseMessage();
  // Null texts are empty.
  ASSERT_EQ(InitMessage(MB_TYPE_OK_ONLY, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_STREQ(pCurMessage->MessTitle, "");
  EXPECT_STREQ(pCurMessage->MessText, "");
  CloseMessage();
}

// With a headless answerer no template is loaded (here there is none to load): the driver's
// answers stand, and a polled box is screen 36 until it closes.
TEST_F(MessageBoxTest, AHeadlessAnswererKeepsAnsweringWithoutATemplate) {
  Start(16, /*withLibrary=*/false);
  std::vector<std::string> asked;
  gameHooks.userMessage = [&](const char* title, const char*, int, int) {
    asked.push_back(title);
    return 1;
  };
  int polls = 0;
  gameHooks.checkMessage = [&] { return ++polls < 3 ? 0 : MB_ANSWER_CANCEL; };
  EXPECT_EQ(UserMessage("Asked", "Text", 24, nullptr, 0), 1);
  EXPECT_EQ(asked, std::vector<std::string>{"Asked"});
  ASSERT_EQ(InitMessage(1, "Re-synching Machines", "Please wait", nullptr, 0), 1);
  EXPECT_EQ(curDialog, DLG_MESSAGE);
  EXPECT_EQ(pCurMessage->menu(), nullptr);
  EXPECT_EQ(CheckMessage(), 0);
  EXPECT_EQ(CheckMessage(), 0);
  EXPECT_EQ(CheckMessage(), MB_ANSWER_CANCEL);
  CloseMessage();
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  gameHooks = GameHooks{};
}

// Every picture number a caller may pass has its picture in the built data, each a different one
// in the box's picture item; numbers past them show none.
TEST_F(MessageBoxTest, EveryPictureNumberShowsItsOwnPicture) {
  Start(16);
  std::vector<uint64_t> seen;
  for (int art = 0; art <= kMessagePictureCount; ++art) {
    SCOPED_TRACE(art);
    ASSERT_EQ(InitMessage(MB_TYPE_OK_ONLY, "Title", "Text", nullptr, art), 1);
    SMenuItem* picture = FindSMenuItemID(Menu(), MBI_PICTURE);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->part, kMessagePictureBase + art);
    int32_t w = 0, h = 0;
    const bool found = GetSMenuItemArtSize(picture, 0, 0, 0, &w, &h) != 0;
    EXPECT_EQ(found, art < kMessagePictureCount);
    if (found) {
      EXPECT_EQ(w, 48);
      EXPECT_EQ(h, 48);
      DrawMessage();
      const RECT r = ItemRect(Menu(), MBI_PICTURE);
      uint64_t sum = 1469598103934665603ull;
      for (int y = r.top; y < r.top + 48; ++y)
        for (int x = r.left; x < r.left + 48; ++x) sum = (sum ^ PortPixel(x, y)) * 1099511628211ull;
      for (uint64_t other : seen) EXPECT_NE(sum, other);
      seen.push_back(sum);
    }
    CloseMessage();
  }
}

// The two boxes the game shows most, drawn through the update rectangles into the play port and
// copied to the screen, at 8 and 16 bits. A wrong hash leaves the screen as a PNG.
TEST_F(MessageBoxTest, ExitGameAndPleaseWaitLookAsStored) {
  struct Case {
    int depth;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {
      {8, "exit-8", 0xc4adca2c0e9cb47bull},
      {16, "exit-16", 0x3e135c5065c2d42cull},
      {8, "wait-8", 0x82c5b9c0b3c7e9e4ull},
      {16, "wait-16", 0x973cfa550d481648ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Start(c.depth);
    const bool exitBox = std::string(c.label).rfind("exit", 0) == 0;
    if (exitBox) {
      ASSERT_EQ(InitMessage(MB_TYPE_OK_CANCEL_ASK, "Exit Game", "Are you sure you want to exit Kestrane 2?", nullptr, 4), 1);
    } else {
      ASSERT_EQ(InitMessage(MB_TYPE_NO_BUTTONS, "Please wait...",
                            "Your silicon-based opponents are considering their strategies.", nullptr, 2),
                1);
    }
    DrawMessage();
    ExpectHash(c.hash, c.label);
    CloseMessage();
    TearDown();
    SetUp();
  }
}

}  // namespace message_box_test
