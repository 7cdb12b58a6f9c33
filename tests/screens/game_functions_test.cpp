// The game functions menu ("D025") and the save prompt ("D005") over the play screen on the null
// display: which machine may save in a network game, the answer of every button through the
// modal loops, help that keeps the prompt open, a missing template, the headless driver's answer,
// and both screens hashed at 8 and 16 bits. Clicks come from scripted input inside the loops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/game/headless_hooks.h"
#include "engine/state/globals.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/null/null_backend.h"
#include "screens/game_functions.h"
#include "screens/help_closer.h"
#include "screens/message_box_fixture.h"
#include "screens/screens_services.h"

namespace game_functions_test {

using screen_fixture::ScreenTest;

class GameFunctionsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    netGameStarted = 0;
    localHumanPlayer = 0;
    gameMaster = 0;
    helpBrowserRecord = HelpBrowserRecord{};
  }
  void TearDown() override {
    CloseGameFunc();
    CloseExitSave();
    gameHooks = GameHooks{};
    netGameStarted = 0;
    localHumanPlayer = 0;
    gameMaster = 0;
    ScreenTest::TearDown();
  }
  // A watchdog for the next modal loop: one still running after 300 polls ends the session.
  void Watchdog() {
    input->AfterPolls(300, [] {
      ADD_FAILURE() << "the screen was never answered";
      sessionDone = 1;
    });
  }
  std::function<void()> ClickFunc(int32_t id) {
    return input->ClickAt([id] { return ItemRect(GameFuncMenu(), id); });
  }
  std::function<void()> ClickPrompt(int32_t id) {
    return input->ClickAt([id] { return ItemRect(ExitSaveMenu(), id); });
  }
  static bool Greyed(SMenu* menu, int32_t id) {
    const SMenuItem* item = FindSMenuItemID(menu, id);
    return item != nullptr && (item->flags & SM_FLAG_DISABLED) != 0;
  }
};

// Only a machine that is not the master of a started network game sees Save greyed; there a
// click on it answers nothing and the menu stays.
TEST_F(GameFunctionsTest, SaveIsGreyOnlyOffTheMasterOfANetworkGame) {
  struct Case {
    int started, local, master;
    bool grey;
  };
  const Case cases[] = {{0, 0, 0, false}, {0, 2, 0, false}, {1, 0, 0, false}, {1, 3, 3, false}, {1, 2, 0, true}};
  ASSERT_NO_FATAL_FAILURE(Start(16));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.started << " " << c.local << " " << c.master);
    netGameStarted = c.started;
    localHumanPlayer = c.local;
    gameMaster = c.master;
    ASSERT_EQ(InitGameFunc(), 1);
    EXPECT_EQ(curDialog, DLG_GAME_FUNC);
    EXPECT_EQ(Greyed(GameFuncMenu(), GF_SAVE), c.grey);
    for (int32_t id : {GF_LOAD, GF_QUIT, GF_OPTIONS, GF_RESUME}) EXPECT_FALSE(Greyed(GameFuncMenu(), id)) << id;
    if (c.grey) {
      input->AfterPolls(1, ClickFunc(GF_SAVE));
      int answer = 0;
      for (int i = 0; i < 6; ++i) answer |= CheckGameFunc();
      EXPECT_EQ(answer, 0);
      EXPECT_NE(GameFuncMenu(), nullptr);
    }
    CloseGameFunc();
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  }
}

// Each button of the menu closes it and is its answer; the screen below is current again.
TEST_F(GameFunctionsTest, EachButtonOfTheMenuIsItsAnswer) {
  ASSERT_NO_FATAL_FAILURE(Start(16));
  for (int32_t id = GF_LOAD; id <= GF_RESUME; ++id) {
    SCOPED_TRACE(id);
    input->AfterPolls(2, ClickFunc(id));
    Watchdog();
    EXPECT_EQ(RunGameFuncDialog(), id);
    EXPECT_EQ(GameFuncMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(Start(16));
  }
}

// Save first answers 1, Don't Save 7, Cancel 2. Help opens the help overview and the prompt
// stays for the answer that follows.
TEST_F(GameFunctionsTest, ThePromptAnswersByItsButtonsAndHelpKeepsIt) {
  struct Case {
    int32_t item;
    int answer;
  };
  const Case cases[] = {{ES_SAVE, 1}, {ES_DONT_SAVE, 7}, {ES_CANCEL, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ASSERT_NO_FATAL_FAILURE(Start(16));
    input->AfterPolls(2, ClickPrompt(c.item));
    Watchdog();
    EXPECT_EQ(RunExitSaveDialog(), c.answer);
    EXPECT_EQ(ExitSaveMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
    EXPECT_EQ(helpBrowserRecord.opened, 0);
    TearDown();
    SetUp();
  }
  ASSERT_NO_FATAL_FAILURE(Start(16));
  ASSERT_EQ(InitExitSave(), 1);
  EXPECT_EQ(curDialog, DLG_EXITSAVE);
  input->AfterPolls(1, ClickPrompt(ES_HELP));
  help_closer::CloseHelpWhenItOpens(input.get());
  Watchdog();
  int answer = 0;
  for (int i = 0; i < 6 && answer == 0; ++i) answer = CheckExitSave();
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(helpBrowserRecord.opened, 1);
  EXPECT_EQ(helpBrowserRecord.lastNode, HelpOverview());
  ASSERT_NE(ExitSaveMenu(), nullptr) << "the prompt stays after help";
  EXPECT_EQ(curDialog, DLG_EXITSAVE);
  input->AfterPolls(1, ClickPrompt(ES_CANCEL));
  for (int i = 0; i < 6 && answer == 0; ++i) answer = CheckExitSave();
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// Without the templates the menu answers Resume and the prompt Don't Save, and nothing opens; a
// headless driver's answer stands in for the prompt.
TEST_F(GameFunctionsTest, WithoutTheTemplatesBothGoOn) {
  ASSERT_NO_FATAL_FAILURE(Start(16, /*withLibrary=*/false));
  EXPECT_EQ(RunGameFuncDialog(), GF_RESUME);
  EXPECT_EQ(RunExitSaveDialog(), 7);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(input->polls(), 0) << "no loop ran";
  int asked = 0;
  gameHooks.exitSaveDialog = [&asked] {
    ++asked;
    return 2;
  };
  EXPECT_EQ(RunExitSaveDialog(), 2);
  EXPECT_EQ(asked, 1);
}

// Both screens drawn over a cleared play port and shown, at 8 and 16 bits; the question is
// written in its box. A wrong hash leaves the screen as a PNG.
TEST_F(GameFunctionsTest, BothScreensLookAsStored) {
  struct Case {
    int depth;
    bool prompt;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {{8, false, "game-functions-8", 0xb9bfed2ef853b7baull},
                        {16, false, "game-functions-16", 0x46af2d25b20f9a6cull},
                        {8, true, "exit-save-8", 0xb22044e6a7129d21ull},
                        {16, true, "exit-save-16", 0xa522b152b4095c7aull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(Start(c.depth));
    netGameStarted = 1;
    localHumanPlayer = 1;  // Save greyed
    if (c.prompt) {
      ASSERT_EQ(InitExitSave(), 1);
      DrawExitSave();
    } else {
      ASSERT_EQ(InitGameFunc(), 1);
      DrawGameFunc();
    }
    if (c.prompt) {
      // Text pixels inside the question's box: some differ from the panel around the text.
      // At 8 bits every one of them is colour 48.
      int differing = 0;
      int otherColour = 0;
      const uint32_t panel = PortPixel(kExitSaveQuestionRect.left + 1, kExitSaveQuestionRect.bottom - 2);
      for (int y = kExitSaveQuestionRect.top; y < kExitSaveQuestionRect.top + 40; ++y)
        for (int x = kExitSaveQuestionRect.left; x < kExitSaveQuestionRect.right; ++x) {
          const uint32_t pixel = PortPixel(x, y);
          differing += pixel != panel ? 1 : 0;
          otherColour += pixel != panel && pixel != kExitSaveQuestionColour ? 1 : 0;
        }
      EXPECT_GT(differing, 100);
      if (c.depth == 8) {
        EXPECT_EQ(otherColour, 0);
      }
    }
    ExpectScreen(c.hash, c.label);
    TearDown();
    SetUp();
  }
}

}  // namespace game_functions_test
