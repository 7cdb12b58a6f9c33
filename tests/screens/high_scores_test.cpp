// The high-score table, the scenario victory screen and the editor's rename screen on the null
// display with the stand-in library's "D032", "D028" and "D031": the rows as "hiscore.dat" holds
// them (ten blanks for an empty table), clearing without a question, the answers of the victory
// screen, the rename cut to 24 characters and refused outside the editor, and the table hashed
// at 8 and 16 bits. Clicks and keys go through scripted input into the screens' own loops.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/game/allocation_registry.h"
#include "engine/game/high_scores.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "gamelib/ui/smenu_messages.h"
#include "presentation/presentation_services.h"
#include "screens/high_scores.h"
#include "screens/message_box_fixture.h"
#include "screens/screens_services.h"

namespace high_scores_test {

// Each test runs in a folder of its own (the test main's), where "hiscore.dat" is read and written.
class HighScoresTest : public screen_fixture::ScreenTest {
 protected:
  void TearDown() override {
    CloseHighScores();
    CloseScenarioVictory();
    CloseRenameTerritory();
    worldGen = 0;
    activeTerritory = 0;
    ScreenTest::TearDown();
  }

  // As the start menu has it: no play window yet, the screens show in the intro window.
  void StartFromStartMenu(int depth = 16) {
    Start(depth);
    hIntroWnd = hWorldMap;
    hWorldMap = 0;
    curDialog = DLG_GAMESTART;
  }

  static void Insert(const char* name, int race, int victory, uint32_t score) {
    tagHi rec{};
    std::snprintf(rec.playerName, sizeof rec.playerName, "%s", name);
    rec.race = static_cast<int8_t>(race);
    rec.victory = victory;
    rec.score = score;
    ASSERT_EQ(InsertHighScore(&rec), 1);
  }
  static std::string Text(SMenu* menu, int id) {
    const SMenuItem* item = FindSMenuItemID(menu, id);
    return item != nullptr && item->itemText != nullptr ? item->itemText : "<none>";
  }
  // Row r as the table shows it: name|race|victory|score.
  static std::string Row(SMenu* menu, int r) {
    return Text(menu, kHighScoreFirstName + r) + "|" + Text(menu, kHighScoreFirstRace + r) + "|" +
           Text(menu, kHighScoreFirstVictory + r) + "|" + Text(menu, kHighScoreFirstScore + r);
  }
  static std::vector<uint32_t> FileScores() {
    std::vector<uint32_t> out;
    tagHi* t = GetHighScores();
    if (t == nullptr) return out;
    for (int i = 0; i < NUM_HIGH_SCORES; ++i) out.push_back(t[i].score);
    FreeMem(t);
    return out;
  }
  std::function<void()> Click(SMenu* (*menu)(), int id) {
    return input->ClickAt([menu, id] { return ItemRect(menu(), id); });
  }
};

// A missing table is made empty and shows ten blank rows; records show name, race name, "Yes" or
// "No" and the score in full as an unsigned number, best first; records without a score stay
// blank.
TEST_F(HighScoresTest, TheRowsShowTheTableBestFirst) {
  StartFromStartMenu();
  ASSERT_FALSE(std::filesystem::exists(HIGH_SCORE_FILE));
  ASSERT_EQ(InitHighScores(), 1);
  EXPECT_EQ(curDialog, DLG_HIGH_SCORES);
  EXPECT_TRUE(std::filesystem::exists(HIGH_SCORE_FILE));
  for (int r = 0; r < kHighScoreRows; ++r) EXPECT_EQ(Row(HighScoresMenu(), r), " | | | ") << r;
  CloseHighScores();
  EXPECT_EQ(curDialog, DLG_GAMESTART);

  Insert("Tester", HUMAN, 1, 1234);
  Insert("Big", TARTH, 0, 4000000000u);  // above INT32_MAX: printed unsigned
  Insert("Low", CHCHT, 0, 7);
  ASSERT_EQ(InitHighScores(), 1);
  SMenu* menu = HighScoresMenu();
  EXPECT_EQ(Row(menu, 0), "Big|Tarth|No|4000000000");
  EXPECT_EQ(Row(menu, 1), "Tester|Human|Yes|1234");
  EXPECT_EQ(Row(menu, 2), "Low|ChCh't|No|7");
  for (int r = 3; r < kHighScoreRows; ++r) EXPECT_EQ(Row(menu, r), " | | | ") << r;
}

// Clearing empties the file at once, with no box asking first, and the rows go blank while the
// table stays open; closing gives the start menu its number back.
TEST_F(HighScoresTest, ClearingAsksNothingAndEmptiesTheTable) {
  StartFromStartMenu();
  Insert("Tester", HUMAN, 1, 500);
  Insert("Other", MAUG, 0, 300);
  std::string rowAfterClear = "unset";
  bool boxSeen = false;
  input->AfterPolls(2, Click(HighScoresMenu, kHighScoreClear));
  input->AfterPolls(6, [&] {
    boxSeen = pCurMessage != nullptr;
    rowAfterClear = Row(HighScoresMenu(), 0);
    EXPECT_EQ(curDialog, DLG_HIGH_SCORES);
  });
  input->AfterPolls(8, Click(HighScoresMenu, kHighScoreClose));
  Watchdog();
  RunHighScoresDialog();
  EXPECT_FALSE(boxSeen);
  EXPECT_EQ(rowAfterClear, " | | | ");
  EXPECT_EQ(FileScores(), std::vector<uint32_t>(NUM_HIGH_SCORES, 0));
  EXPECT_EQ(curDialog, DLG_GAMESTART);
  EXPECT_EQ(HighScoresMenu(), nullptr);
}

// Closing the table repaints the intro window whenever there is one (the start menu lies under
// the table even while a play window exists), and the play window only when there is no intro
// window.
TEST_F(HighScoresTest, ClosingRepaintsTheIntroWindowFirst) {
  Start(16);
  const plat::HWND intro = RecordingWindow::Create();
  ASSERT_NE(intro, 0);
  const plat::HWND play = hWorldMap;
  // The windows a repaint was asked of.
  const auto painted = [this] {
    std::set<plat::HWND> out;
    for (const plat::MSG& m : Drain())
      if (m.message == plat::WM_PAINT) out.insert(m.hwnd);
    return out;
  };
  hIntroWnd = intro;
  curDialog = DLG_GAMESTART;
  ASSERT_EQ(InitHighScores(), 1);
  painted();
  CloseHighScores();
  EXPECT_EQ(painted().count(intro), 1u) << "both windows: the intro window";
  EXPECT_EQ(curDialog, DLG_GAMESTART);

  hIntroWnd = 0;
  curDialog = DLG_SETTLEMENT;
  ASSERT_EQ(InitHighScores(), 1);
  painted();
  CloseHighScores();
  EXPECT_EQ(painted(), std::set<plat::HWND>{play}) << "no intro window: the play window";
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// Both closing items end the victory screen with their own answer and give the play window its
// screen back; without its template the screen answers 6 at once (a game without the library
// goes on).
TEST_F(HighScoresTest, TheVictoryScreenAnswersTheItemThatClosedIt) {
  for (int item : {kScenarioVictoryOk, kScenarioVictoryClose}) {
    SCOPED_TRACE(item);
    Start(16);
    input->AfterPolls(2, Click(ScenarioVictoryMenu, item));
    Watchdog();
    EXPECT_EQ(RunScenarioVictoryDialog(), item);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
    TearDown();
    SetUp();
  }
  Start(16, /*withLibrary=*/false);
  EXPECT_EQ(RunScenarioVictoryDialog(), kScenarioVictoryClose);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// The rename screen opens with the active territory's name; OK stores what was typed, at most
// its first 24 characters, Cancel nothing; outside the editor or without an active territory
// nothing opens.
TEST_F(HighScoresTest, RenameStoresAtMostTwentyFourCharactersInTheEditorOnly) {
  const std::string thirty = "AbcdefghijKlmnopqrstUvwxyzABCD";
  ASSERT_EQ(thirty.size(), 30u);
  struct Case {
    const char* what;
    int editor;
    int active;
    std::string typed;
    int clicked;  // 0: nothing opens
    std::string stored;
  };
  const Case cases[] = {
      {"thirty typed", 1, 2, thirty, kRenameOk, thirty.substr(0, 24)},
      {"short name", 1, 2, "Nova", kRenameOk, "Nova"},
      {"cancelled", 1, 2, "Nova", kRenameCancel, "Old Name"},
      {"outside the editor", 0, 2, "Nova", 0, "Old Name"},
      {"no active territory", 1, 0, "Nova", 0, "Old Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(16);
    world.numTerritories = 3;
    std::memset(territory[2].name, 0, sizeof territory[2].name);
    std::strcpy(territory[2].name, "Old Name");
    worldGen = static_cast<int8_t>(c.editor);
    activeTerritory = c.active;
    std::string shown = "not opened";
    input->AfterPolls(1, [&] {
      if (RenameTerritoryMenu() != nullptr) shown = Text(RenameTerritoryMenu(), kRenameTextBox);
    });
    for (size_t i = 0; i < c.typed.size(); ++i)
      input->AfterPolls(2 + static_cast<int>(i), [this, ch = c.typed.substr(i, 1)] { input->Type(ch); });
    if (c.clicked != 0) input->AfterPolls(static_cast<int>(c.typed.size()) + 6, Click(RenameTerritoryMenu, c.clicked));
    Watchdog();
    EXPECT_EQ(RunRenameTerritoryDialog(), c.clicked != 0 ? c.clicked : kRenameCancel);
    EXPECT_EQ(shown, c.clicked != 0 ? "Old Name" : "not opened");
    EXPECT_STREQ(territory[2].name, c.stored.c_str());
    EXPECT_EQ(territory[2].name[TERRITORY_NAME_SIZE - 1], '\0');
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
    TearDown();
    SetUp();
  }
}

// The table with three records as the player meets it from the start menu, at 8 and 16 bits.
// A wrong hash leaves the screen as a PNG.
TEST_F(HighScoresTest, TheTableLooksAsStored) {
  struct Case {
    int depth;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {
      {8, "table-8", 0xa2ff443af4a9b0f0ull},
      {16, "table-16", 0x4a8c61ccb6d5300eull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartFromStartMenu(c.depth);
    ASSERT_EQ(ClearHighScores(), 1);
    Insert("Tester", HUMAN, 1, 1234);
    Insert("Vessa", RELU, 0, 987);
    Insert("Korr", MAUG, 1, 40213);
    ASSERT_EQ(InitHighScores(), 1);
    InvalidateInterfaceDialog();
    DrawInterfaceDialog();
    ExpectHash(c.hash, c.label);
    TearDown();
    SetUp();
  }
}

}  // namespace high_scores_test
