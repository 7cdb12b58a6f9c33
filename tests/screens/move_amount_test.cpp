// The move-amount dialog and the scenario defeat screen on the null display with the stand-in
// library's "D029" and "D027": what the entry takes and answers, the price shown while typing,
// the texts for a material and for people, the defeat screen's three answers, both screens
// without their templates, the game's state left as it was, and both hashed at 8 and 16 bits.
// Keys and clicks go through scripted input into the screens' own loops.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/economy/materials.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/messages.h"
#include "presentation/presentation_services.h"
#include "screens/message_box_fixture.h"
#include "screens/move_amount.h"
#include "screens/scenario_defeat.h"
#include "screens/screens_services.h"
#include "support/state_image.h"

namespace move_amount_test {

class MoveAmountTest : public screen_fixture::ScreenTest {
 protected:
  void TearDown() override {
    CloseMoveStuff();
    CloseScenarioDefeat();
    ScreenTest::TearDown();
  }

  static std::string Text(SMenu* menu, int id) {
    const SMenuItem* item = FindSMenuItemID(menu, id);
    return item != nullptr && item->itemText != nullptr ? item->itemText : "<none>";
  }
  std::function<void()> Click(SMenu* (*menu)(), int id) {
    return input->ClickAt([menu, id] { return ItemRect(menu(), id); });
  }
  // Types `text` one character a poll from poll `first` on; the poll after the last character.
  int TypeFrom(int first, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
      input->AfterPolls(first + static_cast<int>(i), [this, ch = text.substr(i, 1)] { input->Type(ch); });
    return first + static_cast<int>(text.size());
  }
};

// What the entry takes: the "1" it opens with is replaced by the first digit typed; letters and
// "-" are refused, so "-5" is 5; a fifth digit is refused; an emptied entry counts 0. The price
// follows what is typed before OK; the answer is not held to the amount available; Cancel answers
// 0 whatever was typed. Enter and Escape typed into the entry still reach OK and Cancel.
TEST_F(MoveAmountTest, TheEntryTakesDigitsOnlyAndAnswersWhatWasTyped) {
  struct Case {
    const char* what;
    int available, unitCost;
    std::string typed;
    int clicked;  // the button clicked, or (as a negative number) the key pressed
    std::string entry, price;
    int answer;
  };
  const std::string erase = "\b\b\b\b";
  const Case cases[] = {
      {"more than available", 100, 3, "150", kMoveOk, "150", "450", 150},
      {"the price while typing, then Cancel", 25, 25, "7", kMoveCancel, "7", "175", 0},
      {"a minus sign", 100, 2, "-5", kMoveOk, "5", "10", 5},
      {"letters", 100, 1, "1a2B3", kMoveOk, "123", "123", 123},
      {"five digits", 20000, 1, "12345", kMoveOk, "1234", "1234", 1234},
      {"nothing typed", 100, 4, "", kMoveOk, "1", "4", 1},
      {"emptied", 100, 4, erase, kMoveOk, "", "0", 0},
      {"the most at a large price", 9999, 2000000, "9999", kMoveOk, "9999", "19998000000", 9999},
      {"Enter in the entry", 100, 3, "40", -int{plat::VK_RETURN}, "40", "120", 40},
      {"Escape in the entry", 100, 3, "40", -int{plat::VK_ESCAPE}, "40", "120", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(16);
    std::string entry = "not seen", price = "not seen";
    const int after = TypeFrom(2, c.typed);
    input->AfterPolls(after + 2, [&] {
      entry = Text(MoveStuffMenu(), kMoveEntry);
      price = Text(MoveStuffMenu(), kMovePrice);
    });
    input->AfterPolls(after + 4, c.clicked > 0 ? Click(MoveStuffMenu, c.clicked)
                                                : input->KeyAction(static_cast<uint32_t>(-c.clicked)));
    Watchdog();
    EXPECT_EQ(RunMoveStuffDialog(FOOD, c.available, c.unitCost), c.answer);
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(price, c.price);
    EXPECT_EQ(MoveStuffMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
    TearDown();
    SetUp();
  }
}

// The opening figures for every kind of goods: the amount available, the entry's "1" and the
// price of one; a material brings its own title, amount text and question, people (and a type
// that names no material) keep the template's.
TEST_F(MoveAmountTest, AMaterialOrPeopleSetTheTexts) {
  struct Case {
    int type;
    std::string title, what;
  };
  const Case cases[] = {
      {FOOD, "Move Resources", "tons of food"},
      {ART_OBJECTS, "Move Resources", "art objects"},
      {0, "Move Resources", "credits"},
      {kMovePeople, "Move Colonists", "people"},
      {-1, "Move Colonists", "people"},
      {12, "Move Colonists", "people"},
  };
  Start(16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(InitMoveStuff(c.type, 340, 25), 1);
    SMenu* menu = MoveStuffMenu();
    EXPECT_EQ(curDialog, DLG_MOVE_COLONISTS);
    EXPECT_EQ(Text(menu, kMoveTitle), c.title);
    EXPECT_EQ(Text(menu, kMoveWhat), c.what);
    const bool material = c.title == SZ_MOVE[0];
    EXPECT_EQ(Text(menu, kMoveQuestion) == SZ_MOVE[1], material);
    EXPECT_EQ(Text(menu, kMoveAvailable), "340");
    EXPECT_EQ(Text(menu, kMoveEntry), "1");
    EXPECT_EQ(Text(menu, kMovePrice), "25");
    CloseMoveStuff();
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  }
}

TEST_F(MoveAmountTest, TheEntryNumberIsItsLeadingDigits) {
  struct Case {
    const char* text;
    int number;
  };
  const Case cases[] = {{"0", 0}, {"42", 42}, {"9999", 9999}, {"12345678", 1234}, {"", 0},
                        {"-5", 0}, {"x7", 0}, {"7x", 7}, {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(MoveStuffEntryNumber(c.text), c.number) << (c.text ? c.text : "null");
}

// Each of the three buttons closes the defeat screen with its own answer (Enter and Escape as the
// first two) and gives the play window its screen back.
TEST_F(MoveAmountTest, TheDefeatScreenAnswersTheButtonThatClosedIt) {
  struct Case {
    const char* what;
    int answer;
    uint32_t key;  // 0: a click on the button
  };
  const Case cases[] = {
      {"continue", kScenarioDefeatContinue, 0},
      {"close", kScenarioDefeatClose, 0},
      {"start menu", kScenarioDefeatStartMenu, 0},
      {"enter", kScenarioDefeatContinue, plat::VK_RETURN},
      {"escape", kScenarioDefeatClose, plat::VK_ESCAPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(16);
    int shownAs = DLG_NONE;
    input->AfterPolls(1, [&] { shownAs = curDialog; });
    input->AfterPolls(3, c.key != 0 ? input->KeyAction(c.key) : Click(ScenarioDefeatMenu, c.answer));
    Watchdog();
    EXPECT_EQ(RunScenarioDefeatDialog(), c.answer);
    EXPECT_EQ(shownAs, DLG_SCENARIO_DEFEAT);
    EXPECT_EQ(ScenarioDefeatMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
    TearDown();
    SetUp();
  }
}

// Without their templates neither screen opens: the move amount answers 0 (Cancel), the defeat
// screen 6, at once and with the screen below still current.
TEST_F(MoveAmountTest, WithoutTheTemplatesNothingOpensAndTheCancelAnswersCome) {
  Start(16, /*withLibrary=*/false);
  Watchdog(5);
  EXPECT_EQ(RunMoveStuffDialog(FOOD, 100, 3), 0);
  EXPECT_EQ(RunScenarioDefeatDialog(), kScenarioDefeatClose);
  EXPECT_EQ(input->polls(), 0);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(MoveStuffMenu(), nullptr);
  EXPECT_EQ(ScenarioDefeatMenu(), nullptr);
}

// A driver with nobody at the screen answers in the player's place; nothing is shown.
TEST_F(MoveAmountTest, AnInstalledAnswerStandsInForThePlayer) {
  Start(16);
  moveStuffAnswer = [](int type, int available, int unitCost) { return type * 10000 + available * 100 + unitCost; };
  EXPECT_EQ(RunMoveStuffDialog(3, 40, 7), 34007);
  EXPECT_EQ(input->polls(), 0);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  moveStuffAnswer = nullptr;
}

// Opening either screen, a hundred ticks of its loop, typing and Cancel (or a button) leave the
// game's state as it was.
TEST_F(MoveAmountTest, OpeningTicksAndCancelLeaveTheStateAlone) {
  Start(16);
  world.numTerritories = 3;
  numPlayers = 2;
  territory[2].owner = 0;
  territory[2].population = 700;
  PACKED_SET(territory[2].materials, FOOD, 250);
  PACKED_SET(player[0].materials, CREDITS, 900);
  activeTerritory = 2;
  const StateImage before = TakeStateImage();

  input->SetPollStep(50);
  TypeFrom(5, "42");
  input->AfterPolls(100, Click(MoveStuffMenu, kMoveCancel));
  Watchdog();
  EXPECT_EQ(RunMoveStuffDialog(FOOD, 250, 3), 0);
  input->AfterPolls(100, Click(ScenarioDefeatMenu, kScenarioDefeatClose));
  Watchdog();
  EXPECT_EQ(RunScenarioDefeatDialog(), kScenarioDefeatClose);

  const StateImage after = TakeStateImage();
  EXPECT_EQ(before.hash, after.hash) << FirstDifference(before, after);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// The move amount for food (12 typed at 3 credits a ton) and for colonists, and the defeat
// screen, drawn through the screen table over a dark play port, at 8 and 16 bits. A wrong hash
// leaves the screen as a PNG.
TEST_F(MoveAmountTest, TheScreensLookAsDrawn) {
  struct Case {
    int depth;
    const char* label;
    int type;  // -2: the defeat screen
    uint64_t hash;
  };
  const Case cases[] = {
      {8, "move-food-8", FOOD, 0x4c75c5b9063f5b23ull},
      {16, "move-food-16", FOOD, 0x664cd2c42b31b8f3ull},
      {8, "move-people-8", kMovePeople, 0x3bcc6b71365cebf7ull},
      {16, "move-people-16", kMovePeople, 0xb31ea9bcacfefadeull},
      {8, "defeat-8", -2, 0xba5cb2a6e584be08ull},
      {16, "defeat-16", -2, 0x7faf55e244a688c5ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Start(c.depth);
    if (c.type == -2) {
      ASSERT_EQ(InitScenarioDefeat(), 1);
    } else {
      ASSERT_EQ(InitMoveStuff(c.type, c.type == FOOD ? 250 : 700, c.type == FOOD ? 3 : 25), 1);
      if (c.type == FOOD) {
        SendSMenuItemMessage(MoveStuffMenu(), kMoveEntry, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>("12"));
        ASSERT_EQ(CheckMoveStuff(), 0);  // one poll: the price of 12 shown
        ASSERT_EQ(Text(MoveStuffMenu(), kMovePrice), "36");
      }
    }
    InvalidateInterfaceDialog();
    DrawInterfaceDialog();
    ExpectScreen(c.hash, c.label);
    TearDown();
    SetUp();
  }
}

}  // namespace move_amount_test
