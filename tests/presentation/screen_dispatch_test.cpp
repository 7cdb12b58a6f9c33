// The screen dispatch: every number reaches the routines its row offers and nothing else; the
// life cycle over a screen below (a recording main panel in the rows of 0 and 1), a failed open,
// a second open of one screen, the window that invalidations go to, drawing through the update
// rectangles only, and the dontProcessMessages guard around a screen's pump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/window_hooks.h"
#include "screens/message_box_fixture.h"

namespace screen_dispatch_test {

using screen_fixture::ScreenTest;

// Dispatches recorded as "number:letter".
std::vector<std::string> dispatched;
void Record(char letter) { dispatched.push_back(std::to_string(static_cast<int>(curDialog)) + ":" + letter); }
void RecInvalidate() { Record('I'); }
void RecDraw() { Record('D'); }
void RecDisable(bool flag) { Record(flag ? 'X' : 'x'); }
int RecCheck() {
  Record('K');
  return 1000 + curDialog;
}

// A main panel standing in for the rows of 0 and 1: its disabled state.
int panelDisabled = 0;
void PanelDisable(bool flag) { panelDisabled = flag ? 1 : 0; }

// The built-in table with each row's letters given recording routines.
ScreenTableArray RecordingTable() {
  ScreenTableArray t = ScreenTable();
  for (ScreenRow& row : t) {
    const std::string letters = row.letters;
    row.routines = ScreenRoutines{};
    if (letters.find('I') != std::string::npos) row.routines.invalidate = RecInvalidate;
    if (letters.find('D') != std::string::npos) row.routines.draw = RecDraw;
    if (letters.find('X') != std::string::npos) row.routines.disable = RecDisable;
    if (letters.find('K') != std::string::npos) row.routines.check = RecCheck;
  }
  return t;
}

// The built-in table with the recording panel in the rows of 0 and 1.
ScreenTableArray TableWithPanel() {
  ScreenTableArray t = ScreenTable();
  t[DLG_WORLD].routines.disable = PanelDisable;
  t[DLG_SETTLEMENT].routines.disable = PanelDisable;
  return t;
}

class ScreenDispatchTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    dispatched.clear();
    panelDisabled = 0;
  }
  void TearDown() override {
    UseScreenTable(nullptr);
    ScreenTest::TearDown();
  }
};

TEST(ScreenTable, RowsStandInNumberOrderAndBuiltRoutinesMatchTheirLetters) {
  const ScreenTableArray& t = ScreenTable();
  for (int n = 0; n < NUM_DIALOG_TYPES; ++n) {
    SCOPED_TRACE(n);
    const ScreenRow& row = t[static_cast<size_t>(n)];
    EXPECT_EQ(row.number, n);
    const std::string letters = row.letters;
    EXPECT_EQ(row.kind == ScreenKind::kNone, row.templateId == 0);
    // A routine only where the screen offers it; only modeless screens are polled.
    EXPECT_TRUE(!row.routines.invalidate || letters.find('I') != std::string::npos);
    EXPECT_TRUE(!row.routines.draw || letters.find('D') != std::string::npos);
    EXPECT_TRUE(!row.routines.disable || letters.find('X') != std::string::npos);
    EXPECT_TRUE(!row.routines.check || row.kind == ScreenKind::kModeless);
  }
  const ScreenRow& box = ScreenRowOf(DLG_MESSAGE);
  EXPECT_EQ(box.templateId, 0x33303044u);  // "D003"
  EXPECT_TRUE(box.routines.invalidate && box.routines.draw && box.routines.disable && box.routines.check);
  EXPECT_EQ(ScreenRowOf(DLG_NONE).kind, ScreenKind::kNone);
  EXPECT_EQ(ScreenRowOf(NUM_DIALOG_TYPES).kind, ScreenKind::kNone);
  EXPECT_EQ(ScreenRowOf(-1).kind, ScreenKind::kNone);
}

// Every number dispatches exactly the routines of its row; numbers without them, 49 among them,
// do nothing and the check answers 0, and so do numbers past the table.
TEST_F(ScreenDispatchTest, EachNumberDispatchesTheRoutinesOfItsRow) {
  const ScreenTableArray table = RecordingTable();
  UseScreenTable(&table);
  std::vector<int> numbers;
  for (int n = 0; n < NUM_DIALOG_TYPES; ++n) numbers.push_back(n);
  for (int n : {NUM_DIALOG_TYPES, 100, -1}) numbers.push_back(n);
  for (int n : numbers) {
    SCOPED_TRACE(n);
    dispatched.clear();
    curDialog = static_cast<DIALOG_TYPE>(n);
    InvalidateInterfaceDialog();
    DrawInterfaceDialog();
    DisableInterfaceDialog(true);
    DisableInterfaceDialog(false);
    const int answer = CheckInterfaceDialog();
    std::vector<std::string> expected;
    const std::string letters = ScreenRowOf(n).letters;
    const std::string prefix = std::to_string(n) + ":";
    if (letters.find('I') != std::string::npos) expected.push_back(prefix + "I");
    if (letters.find('D') != std::string::npos) expected.push_back(prefix + "D");
    if (letters.find('X') != std::string::npos) {
      expected.push_back(prefix + "X");
      expected.push_back(prefix + "x");
    }
    const bool checks = letters.find('K') != std::string::npos;
    if (checks) expected.push_back(prefix + "K");
    EXPECT_EQ(dispatched, expected);
    EXPECT_EQ(answer, checks ? 1000 + n : 0);
  }
  EXPECT_EQ(std::string(ScreenRowOf(DLG_NONE).letters), "");
}

// The message box over the settlement view: the panel is disabled while it is up and enabled
// again when it closes, and the settlement view is current again.
TEST_F(ScreenDispatchTest, AScreenOverTheSettlementViewClosesBackToItWithThePanelEnabled) {
  Start(16);
  const ScreenTableArray table = TableWithPanel();
  UseScreenTable(&table);
  ASSERT_EQ(curDialog, DLG_SETTLEMENT);
  ASSERT_EQ(InitMessage(MB_TYPE_OK_ONLY, "Title", "Text", nullptr, 0), 1);
  EXPECT_EQ(curDialog, DLG_MESSAGE);
  EXPECT_EQ(panelDisabled, 1);
  // The play window's input now reaches the box.
  input->AfterPolls(1, ClickOnCurrentBox(MBI_OK));
  int answer = 0;
  for (int i = 0; i < 6 && answer == 0; ++i) answer = CheckInterfaceDialog();
  EXPECT_EQ(answer, MB_ANSWER_OK);
  CloseMessage();
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(panelDisabled, 0);
}

// A template that cannot be loaded opens nothing: the current screen and the one below stay;
// an open screen refuses a second open, which would lose the number below it.
TEST_F(ScreenDispatchTest, AFailedOrSecondOpenChangesNothing) {
  Start(16);
  const ScreenTableArray table = TableWithPanel();
  UseScreenTable(&table);
  InterfaceScreen missing;
  EXPECT_EQ(missing.Open(DLG_TAXES, 0x39393944u /* "D999" */), 0);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(panelDisabled, 0);

  InterfaceScreen screen;
  ASSERT_EQ(screen.Open(DLG_TAXES, 0x33303044u), 1);
  EXPECT_EQ(curDialog, DLG_TAXES);
  EXPECT_EQ(panelDisabled, 1);
  SMenu* menu = screen.menu();
  EXPECT_EQ(screen.Open(DLG_TAXES, 0x33303044u), 0);
  EXPECT_EQ(screen.menu(), menu);
  EXPECT_EQ(screen.below(), DLG_SETTLEMENT);
  screen.Close();
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(panelDisabled, 0);
  screen.Close();  // closed already: nothing
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// Screens show in the play window; before it exists, in the intro window: the menu's window and
// where invalidations go.
TEST_F(ScreenDispatchTest, WithoutAPlayWindowTheIntroWindowIsInvalidated) {
  Start(16);
  const plat::HWND intro = RecordingWindow::Create(0, 0x80000000u, 0, 0, 0, 640, 480);
  ASSERT_NE(intro, 0);
  struct Case {
    plat::HWND play;
    plat::HWND expected;
  };
  for (const Case& c : {Case{window, window}, Case{0, intro}}) {
    SCOPED_TRACE(c.play == 0 ? "intro" : "play");
    hWorldMap = c.play;
    hIntroWnd = intro;
    plat::ValidateRect(window, nullptr);
    plat::ValidateRect(intro, nullptr);
    URClear(0);
    const RECT r = {100, 120, 140, 150};
    InvalidateInterfaceRect(&r);
    RECT dirty{};
    EXPECT_TRUE(plat::GetUpdateRect(c.expected, &dirty, false));
    EXPECT_EQ(dirty.left, 100);
    EXPECT_EQ(dirty.bottom, 150);
    const plat::HWND other = c.expected == window ? intro : window;
    EXPECT_FALSE(plat::GetUpdateRect(other, &dirty, false));
    EXPECT_EQ(URCount(0), 1);
    InterfaceScreen screen;
    ASSERT_EQ(screen.Open(DLG_EVENT_LOG, 0x33303044u), 1);
    EXPECT_EQ(static_cast<plat::HWND>(screen.menu()->userData), c.expected);
    EXPECT_EQ(screen.menu()->offport, gpPlayOffport);
    EXPECT_EQ(screen.menu()->snd[0], 132u);
    EXPECT_EQ(screen.menu()->snd[1], 133u);
    screen.Close();
  }
}

// During setup there is no play window: a screen closed over the start menu gives the intro
// window back with the start menu drawn again over the closed screen's pixels, for a screen and
// for the message box alike.
TEST_F(ScreenDispatchTest, AScreenClosedDuringSetupRedrawsTheScreenBelowOnTheIntroWindow) {
  Start(16);
  ScreenTableArray table = ScreenTable();
  table[DLG_GAMESTART].routines = ScreenRoutines{RecInvalidate, RecDraw, RecDisable, nullptr};
  UseScreenTable(&table);
  hWorldMap = 0;
  hIntroWnd = window;
  for (const bool box : {false, true}) {
    SCOPED_TRACE(box ? "message box" : "screen");
    curDialog = DLG_GAMESTART;
    InterfaceScreen screen;
    if (box) {
      ASSERT_EQ(InitMessage(MB_TYPE_OK_ONLY, "Title", "Text", nullptr, 0), 1);
    } else {
      ASSERT_EQ(screen.Open(DLG_GAME_FUNC, 0x33303044u), 1);
    }
    plat::ValidateRect(window, nullptr);
    dispatched.clear();
    if (box) {
      CloseMessage();
    } else {
      screen.Close();
    }
    EXPECT_EQ(curDialog, DLG_GAMESTART);
    EXPECT_EQ(dispatched, (std::vector<std::string>{"41:x", "41:I", "41:D"}));
    RECT dirty{};
    EXPECT_TRUE(plat::GetUpdateRect(window, &dirty, false));
  }
}

// Drawing redraws only what the update rectangles hold: a screen with nothing pending draws
// nothing, and a small invalidation redraws that rectangle alone.
TEST_F(ScreenDispatchTest, DrawingTouchesOnlyTheUpdateRectangles) {
  Start(16);
  ASSERT_EQ(InitMessage(MB_TYPE_OK_CANCEL, "Title", "Text", nullptr, 0), 1);
  DrawInterfaceDialog();
  EXPECT_EQ(URCount(0), 0);
  const uint64_t shown = Hash();

  constexpr uint32_t kMarker = 0x1234;
  FillPort(kMarker);
  DrawInterfaceDialog();  // nothing pending
  EXPECT_EQ(Hash(), shown);
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 7) ASSERT_EQ(PortPixel(x, y), kMarker) << x << "," << y;

  // The box's middle, inside its frame.
  const RECT small = {300, 200, 340, 230};
  InvalidateInterfaceRect(&small);
  DrawInterfaceDialog();
  EXPECT_EQ(URCount(0), 0);
  int redrawn = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= small.left && x < small.right && y >= small.top && y < small.bottom;
      if (!inside) {
        ASSERT_EQ(PortPixel(x, y), kMarker) << x << "," << y;
      } else if (PortPixel(x, y) != kMarker) {
        ++redrawn;
      }
    }
  }
  EXPECT_EQ(redrawn, (small.right - small.left) * (small.bottom - small.top));
  // The screen got the same pixels back that it had.
  EXPECT_EQ(Hash(), shown);
}

// A running video is drawn again over each update rectangle, after the screen and its tooltip.
TEST_F(ScreenDispatchTest, ARunningVideoIsRedrawnOncePerUpdateRectangle) {
  Start(16);
  ASSERT_EQ(InitMessage(MB_TYPE_OK_CANCEL, "Title", "Text", nullptr, 0), 1);
  DrawInterfaceDialog();
  int videoRedraws = 0;
  windowHooks.redrawVideo = [&videoRedraws] { ++videoRedraws; };
  DrawInterfaceDialog();  // nothing pending
  EXPECT_EQ(videoRedraws, 0);
  const RECT a = {300, 200, 340, 230};
  const RECT b = {250, 210, 260, 220};
  InvalidateInterfaceRect(&a);
  InvalidateInterfaceRect(&b);
  DrawInterfaceDialog();
  EXPECT_EQ(videoRedraws, 2);
  windowHooks.redrawVideo = nullptr;
}

// A screen's poll keeps the window procedures off the input while it pumps, and gives the flag
// back as it found it, also when the caller had set it.
TEST_F(ScreenDispatchTest, APollSetsDontProcessMessagesAroundItsPumpOnly) {
  Start(16);
  InterfaceScreen screen;
  ASSERT_EQ(screen.Open(DLG_EVENT_LOG, 0x33303044u), 1);
  std::vector<int> seen;
  for (int before : {0, 1}) {
    dontProcessMessages = before;
    input->AfterPolls(1, [&] { seen.push_back(dontProcessMessages); });
    EXPECT_EQ(screen.Poll(), 0);
    EXPECT_EQ(dontProcessMessages, before);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 1}));
  {
    DontProcessMessagesGuard outer;
    {
      DontProcessMessagesGuard inner;
      EXPECT_EQ(dontProcessMessages, 1);
    }
    EXPECT_EQ(dontProcessMessages, 1);
  }
  EXPECT_EQ(dontProcessMessages, 1);  // set before the guards
  dontProcessMessages = 0;
  screen.Close();
}

// A modal run: a failed open gives the failure answer at once; a session that ends under the
// loop closes the screen and gives the failure answer.
InterfaceScreen runScreen;
int runChecks = 0;
int RunInit() { return runScreen.Open(DLG_GAME_FUNC, 0x33303044u); }
void RunDraw() { runScreen.Draw(); }
void RunClose() { runScreen.Close(); }
int RunCheck() {
  ++runChecks;
  runScreen.Poll();
  if (runChecks == 3) sessionDone = 1;
  return 0;
}
int FailInit() { return 0; }

TEST_F(ScreenDispatchTest, AModalRunEndsWithTheFailureAnswerWhenItCannotOpenOrTheSessionEnds) {
  Start(16);
  runChecks = 0;
  EXPECT_EQ(RunInterfaceScreen(FailInit, RunDraw, RunCheck, RunClose, 17), 17);
  EXPECT_EQ(runChecks, 0);
  EXPECT_EQ(RunInterfaceScreen(RunInit, RunDraw, RunCheck, RunClose, 17), 17);
  EXPECT_EQ(runChecks, 3);
  EXPECT_FALSE(runScreen.IsOpen());
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

}  // namespace screen_dispatch_test
