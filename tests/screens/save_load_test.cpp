// The save and load screens on the null display with the stand-in library's "D022" and "D023",
// each test in a fresh current folder: the folders made on opening, the listed names, the name
// offered, the overwrite and delete questions, names that would leave the folder refused, the
// network and editor folders, the load kinds, a double click that loads a game, Cancel and a
// damaged file, and both screens hashed at 8 and 16 bits. Clicks go through scripted input into
// the screens' own polls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/game/game_setup.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/null/null_backend.h"
#include "screens/message_box_fixture.h"
#include "screens/save_load.h"
#include "screens/screens_services.h"
#include "screens/start_menu.h"
#include "screens/start_menu_palette.h"
#include "support/golden_game.h"
#include "support/message_box_recorder.h"
#include "support/temp_folder.h"

namespace save_load_test {

namespace fs = std::filesystem;
using screen_fixture::ScreenTest;

class SaveLoadTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_FALSE(folder.path().empty());
    oldFolder = fs::current_path();
    fs::current_path(folder.path());
    netGameStarted = 0;
    worldGen = 0;
    skipGameSetup = 0;
  }
  void TearDown() override {
    CloseSaveGame();
    CloseLoadGame();
    CloseGameStartBG();
    start_menu_palette::ForgetSetupPalette();
    fs::current_path(oldFolder);
    ScreenTest::TearDown();
  }
  // Before a game: the screens show in the intro window over nothing current.
  void StartScreens(int depth = 16, bool withLibrary = true) {
    ASSERT_NO_FATAL_FAILURE(Start(depth, withLibrary));
    hIntroWnd = hWorldMap;
    hWorldMap = 0;
    curDialog = DLG_NONE;
  }

  static void Touch(const std::string& path, const std::string& bytes = "x") {
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path());
    WriteWholeFile(path, bytes);
  }
  static std::vector<std::string> Rows(SMenu* menu) {
    std::vector<std::string> rows;
    const int n = SendSMenuItemMessage(menu, SAVE_LIST, SM_BY_ID, SMM_SUB_COUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char text[300] = {};
      SendSMenuItemMessage(menu, SAVE_LIST, SM_BY_ID, SMM_SUB_GET_TEXT, i, reinterpret_cast<intptr_t>(text));
      rows.emplace_back(text);
    }
    return rows;
  }
  static bool Enabled(SMenu* menu, int32_t id) {
    const SMenuItem* item = FindSMenuItemID(menu, id);
    return item != nullptr && (item->flags & SM_FLAG_DISABLED) == 0;
  }
  static bool Checked(SMenu* menu, int32_t id) {
    const SMenuItem* item = FindSMenuItemID(menu, id);
    return item != nullptr && (item->flags & SM_FLAG_CHECKED) != 0;
  }
  static std::string Text(SMenu* menu, int32_t id) {
    const SMenuItem* item = FindSMenuItemID(menu, id);
    return item != nullptr && item->itemText != nullptr ? item->itemText : "";
  }
  static void SetName(const std::string& name) {
    SendSMenuItemMessage(SaveGameMenu(), SAVE_NAME, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(name.c_str()));
  }
  // The middle of list row `row` on the screen.
  static RECT RowRect(SMenu* menu, int row) { return ListLineRect(menu, SAVE_LIST, row); }
  // A click on an item of an open screen, polled through check until it answers or eight polls
  // pass: the answer (0 while the screen stays open).
  int ClickIn(SMenu* menu, int32_t id, int (*check)()) {
    const RECT r = ItemRect(menu, id);
    EXPECT_TRUE(OnScreen(r)) << "item " << id << " is not on the screen";
    input->AfterPolls(1, input->ClickAt([r] { return r; }));
    int answer = 0;
    for (int i = 0; i < 8 && answer == 0; ++i) answer = check();
    EXPECT_EQ(input->pendingActions(), 0);
    return answer;
  }
  int ClickSave(int32_t id) { return ClickIn(SaveGameMenu(), id, CheckSaveGame); }
  int ClickLoad(int32_t id) { return ClickIn(LoadGameMenu(), id, CheckLoadGame); }

  TempFolder folder;
  fs::path oldFolder;
};

// Names: only a plain file name that keeps the file in its folder is taken, and only when the
// whole path fits the screen's 260-byte buffer.
TEST_F(SaveLoadTest, OnlyPlainNamesThatFitBecomePaths) {
  struct Case {
    std::string name;
    bool accepted;
  };
  const Case cases[] = {
      {"Human012", true}, {"my game 2", true},  {".hidden", true},  {"a.b", true},
      {"", false},        {"..\\x", false},     {"..", false},      {"a/b", false},
      {"a\\b", false},    {"C:x", false},       {"\x01", false},    {"tab\there", false},
      {"del\x7f", false}, {"star*", false},     {"what?", false},   {"pipe|", false},
      {"x..", false},     {"/etc/passwd", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SaveNameAccepted(c.name.c_str()), c.accepted);
    char path[kSavePathSize] = "junk";
    EXPECT_EQ(MakeSavePath("saves\\", c.name.c_str(), ".SAV", path, sizeof path), c.accepted);
    EXPECT_EQ(std::string(path), c.accepted ? "saves\\" + c.name + ".SAV" : "");
  }
  EXPECT_FALSE(SaveNameAccepted(nullptr));
  // "saves\" (6) + name + ".SAV" (4) + the terminator must fit 260 bytes: 249 characters do.
  char path[kSavePathSize];
  EXPECT_TRUE(MakeSavePath("saves\\", std::string(249, 'n').c_str(), ".SAV", path, sizeof path));
  EXPECT_EQ(std::string(path).size(), 259u);
  EXPECT_FALSE(MakeSavePath("saves\\", std::string(250, 'n').c_str(), ".SAV", path, sizeof path));
  EXPECT_STREQ(path, "");
}

// Opening makes the folder; in an empty folder Delete is grey (Save is not); the offered name is
// the engine's race-and-turn name, which Save takes into saves\ with .SAV.
TEST_F(SaveLoadTest, TheSaveScreenOffersTheRaceAndTurnName) {
  ASSERT_NO_FATAL_FAILURE(StartScreens());
  localHumanPlayer = 0;
  player[0].race = 2;
  gameTurn = 12;
  std::string offered;
  bool deleteGrey = false, saveEnabled = false;
  std::vector<std::string> rows = {"not read"};
  input->AfterPolls(1, [&] {
    SMenu* menu = SaveGameMenu();
    ASSERT_NE(menu, nullptr);
    offered = Text(menu, SAVE_NAME);
    deleteGrey = !Enabled(menu, SAVE_DELETE);
    saveEnabled = Enabled(menu, SAVE_SAVE);
    rows = Rows(menu);
    const RECT r = ItemRect(menu, SAVE_SAVE);
    input->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  });
  const char* path = GetFileName(1);
  ASSERT_NE(path, nullptr);
  EXPECT_STREQ(path, "saves\\Human012.SAV");
  EXPECT_EQ(offered, "Human012");
  EXPECT_TRUE(deleteGrey);
  EXPECT_TRUE(saveEnabled);
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(fs::is_directory("saves"));
  EXPECT_EQ(curDialog, DLG_NONE) << "the screen and the background it opened are closed";
  EXPECT_EQ(GameStartBGMenu(), nullptr);
}

// Only files of the folder's extension are listed, by name alone; a folder, and a file whose name
// could not be typed back, are not. Choosing a row puts its name in the name box; Delete asks and
// removes the file, and the list follows.
TEST_F(SaveLoadTest, TheListShowsNamesAndDeleteAsksFirst) {
  ASSERT_NO_FATAL_FAILURE(StartScreens());
  Touch("saves/alpha.SAV");
  Touch("saves/beta.SAV");
  Touch("saves/notes.txt");
  Touch("saves/x..y.SAV");
  fs::create_directories("saves/folder.SAV");
  MessageBoxRecorder boxes;
  ASSERT_EQ(InitSaveGame(nullptr), 1);
  SMenu* menu = SaveGameMenu();
  EXPECT_EQ(Rows(menu), (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(Text(menu, SAVE_NAME), "MyGame");
  EXPECT_STREQ(SaveGameFile(), "saves\\MyGame.SAV");
  EXPECT_TRUE(Enabled(menu, SAVE_DELETE));
  for (int32_t id = SAVE_SCENARIO; id <= SAVE_MAP_CAPTION; ++id) EXPECT_FALSE(Enabled(menu, id)) << id;

  const RECT row = RowRect(menu, 1);
  input->AfterPolls(1, input->ClickAt([row] { return row; }));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CheckSaveGame(), 0);
  EXPECT_EQ(Text(menu, SAVE_NAME), "beta");

  boxes.Answer(2);  // no: kept
  EXPECT_EQ(ClickSave(SAVE_DELETE), 0);
  EXPECT_TRUE(fs::exists("saves/beta.SAV"));
  boxes.Answer(1);
  EXPECT_EQ(ClickSave(SAVE_DELETE), 0);
  EXPECT_FALSE(fs::exists("saves/beta.SAV"));
  EXPECT_EQ(Rows(SaveGameMenu()), (std::vector<std::string>{"alpha"}));
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].title, "Delete Saved Game");
  EXPECT_EQ(boxes.boxes()[0].text, "Are you sure you want to delete 'beta'?");
  EXPECT_EQ(boxes.boxes()[0].style, 24);

  // Delete with nothing named, or a name with no file, asks nothing.
  boxes.Clear();
  for (const char* name : {"", "gone"}) {
    SetName(name);
    EXPECT_EQ(ClickSave(SAVE_DELETE), 0);
  }
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_NE(SaveGameMenu(), nullptr);
}

// Saving under a name that exists asks first: "no" leaves the screen open, yes answers 5.
TEST_F(SaveLoadTest, AnExistingNameAsksBeforeItIsOverwritten) {
  ASSERT_NO_FATAL_FAILURE(StartScreens());
  Touch("saves/first.SAV");
  MessageBoxRecorder boxes;
  ASSERT_EQ(InitSaveGame("first"), 1);
  boxes.Answer(2);
  EXPECT_EQ(ClickSave(SAVE_SAVE), 0);
  ASSERT_NE(SaveGameMenu(), nullptr);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "Save Game");
  EXPECT_EQ(boxes.boxes()[0].text, "'first' already exists.  Do you want to overwrite it?");
  boxes.Answer(1);
  EXPECT_EQ(ClickSave(SAVE_SAVE), SAVE_SAVE);
  EXPECT_STREQ(SaveGameFile(), "saves\\first.SAV");
  EXPECT_EQ(SaveGameMenu(), nullptr);
}

// Names that would write or delete outside the folder, or overflow the path, do nothing at all:
// no question, no file, no answer; the screen stays open.
TEST_F(SaveLoadTest, NamesOutsideTheFolderAreRefusedBySaveAndDelete) {
  ASSERT_NO_FATAL_FAILURE(StartScreens());
  Touch("x.SAV");  // what "..\x" would reach from saves\ (as would "C:x" on a drive)
  Touch("saves/a/b.SAV");
  MessageBoxRecorder boxes;
  ASSERT_EQ(InitSaveGame(nullptr), 1);
  const std::string names[] = {"..\\x", "../x", "a/b", "a\\b", "C:x", "\x01", "", std::string(300, 'n')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    SetName(name);
    EXPECT_EQ(ClickSave(SAVE_SAVE), 0);
    EXPECT_EQ(ClickSave(SAVE_DELETE), 0);
    EXPECT_NE(SaveGameMenu(), nullptr);
  }
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_TRUE(fs::exists("x.SAV"));
  EXPECT_TRUE(fs::exists("saves/a/b.SAV"));
  EXPECT_STREQ(SaveGameFile(), "saves\\MyGame.SAV") << "the chosen path is untouched";
  EXPECT_EQ(ClickSave(SAVE_CANCEL), SAVE_CANCEL);
}

// A started network game saves into msaves\ with .MSV and the load screen opens on the network
// kind; the editor saves scenarios into custom\ or maps into maps\, and a map is reported.
TEST_F(SaveLoadTest, TheKindOfGameChoosesTheFolder) {
  ASSERT_NO_FATAL_FAILURE(StartScreens());
  Touch("msaves/net1.MSV");
  Touch("saves/single.SAV");
  netGameStarted = 1;
  ASSERT_EQ(InitSaveGame("net2"), 1);
  EXPECT_STREQ(SaveGameFolder(), "msaves\\");
  EXPECT_STREQ(SaveGameExtension(), ".MSV");
  EXPECT_EQ(Rows(SaveGameMenu()), (std::vector<std::string>{"net1"}));
  EXPECT_EQ(ClickSave(SAVE_SAVE), SAVE_SAVE);
  EXPECT_STREQ(SaveGameFile(), "msaves\\net2.MSV");

  ASSERT_EQ(InitLoadGame(), 1);
  SMenu* menu = LoadGameMenu();
  EXPECT_EQ(LoadGameKind(), SAVED_NETWORK);
  EXPECT_TRUE(Checked(menu, LOAD_NETWORK));
  EXPECT_EQ(Text(menu, LOAD_CAPTION), Text(menu, LOAD_NETWORK));
  EXPECT_STREQ(LoadGameFolder(), "msaves\\");
  EXPECT_STREQ(LoadGameExtension(), ".MSV");
  EXPECT_EQ(Rows(menu), (std::vector<std::string>{"net1"}));
  EXPECT_EQ(ClickLoad(LOAD_CANCEL), LOAD_CANCEL);

  netGameStarted = 0;
  worldGen = 1;
  ASSERT_EQ(InitSaveGame("world"), 1);
  menu = SaveGameMenu();
  EXPECT_TRUE(Checked(menu, SAVE_SCENARIO));
  EXPECT_STREQ(SaveGameFolder(), "custom\\");
  EXPECT_STREQ(SaveGameExtension(), ".SCE");
  EXPECT_EQ(ClickSave(SAVE_MAP), 0);
  EXPECT_STREQ(SaveGameFolder(), "maps\\");
  EXPECT_TRUE(fs::is_directory("maps"));
  EXPECT_EQ(SaveGameIsMap(), 1);
  EXPECT_EQ(ClickSave(SAVE_SCENARIO), 0);
  EXPECT_EQ(SaveGameIsMap(), 0);
  EXPECT_EQ(ClickSave(SAVE_MAP), 0);
  EXPECT_EQ(ClickSave(SAVE_SAVE), SAVE_SAVE);
  EXPECT_STREQ(SaveGameFile(), "maps\\world.MAP");

  // In the editor the load screen offers no campaign and no network games.
  ASSERT_EQ(InitLoadGame(), 1);
  EXPECT_FALSE(Enabled(LoadGameMenu(), LOAD_CAMPAIGN));
  EXPECT_FALSE(Enabled(LoadGameMenu(), LOAD_NETWORK));
  EXPECT_TRUE(Enabled(LoadGameMenu(), LOAD_CUSTOM));
}

// The load screen: an empty folder greys Load; each kind lists its own folder (the campaign
// folder a setting) and shows its label; Load with no row selected does nothing.
TEST_F(SaveLoadTest, TheLoadKindsListTheirFolders) {
  ASSERT_NO_FATAL_FAILURE(StartScreens());
  ASSERT_EQ(InitLoadGame(), 1);
  SMenu* menu = LoadGameMenu();
  EXPECT_TRUE(fs::is_directory("saves"));
  EXPECT_TRUE(Rows(menu).empty());
  EXPECT_FALSE(Enabled(menu, LOAD_LOAD));
  EXPECT_TRUE(Checked(menu, LOAD_SINGLE));
  EXPECT_EQ(Text(menu, LOAD_CAPTION), Text(menu, LOAD_SINGLE));
  CloseLoadGame();

  Touch("saves/one.SAV");
  Touch("custom/quest.SCE");
  Touch("campaign/c1.SCE");
  Touch("mine/c2.SCE");
  ASSERT_TRUE(SetCampaignFolder("mine"));
  EXPECT_STREQ(CampaignFolder(), "mine\\");
  ASSERT_EQ(InitLoadGame(), 1);
  menu = LoadGameMenu();
  EXPECT_EQ(SendSMenuItemMessage(menu, LOAD_LIST, SM_BY_ID, SMM_FIND_SELECTED, 0, 0), 0)
      << "opening selects the first saved game";
  struct Kind {
    int32_t item;
    const char* folder;
    std::vector<std::string> rows;
  };
  const Kind kinds[] = {{LOAD_CUSTOM, "custom\\", {"quest"}},
                        {LOAD_CAMPAIGN, "mine\\", {"c2"}},
                        {LOAD_NETWORK, "msaves\\", {}},
                        {LOAD_SINGLE, "saves\\", {"one"}}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.item);
    EXPECT_EQ(ClickLoad(k.item), 0);
    EXPECT_EQ(LoadGameKind(), k.item - LOAD_SINGLE);
    EXPECT_STREQ(LoadGameFolder(), k.folder);
    EXPECT_EQ(Rows(menu), k.rows);
    EXPECT_EQ(Text(menu, LOAD_CAPTION), Text(menu, k.item));
    EXPECT_EQ(Enabled(menu, LOAD_LOAD), !k.rows.empty());
  }
  // A change of kind selects nothing: Load waits for a row.
  // (The list answers its entry count when none is selected.)
  EXPECT_EQ(SendSMenuItemMessage(menu, LOAD_LIST, SM_BY_ID, SMM_FIND_SELECTED, 0, 0), 1);
  EXPECT_EQ(Rows(menu).size(), 1u);
  EXPECT_EQ(ClickLoad(LOAD_LOAD), 0);
  EXPECT_NE(LoadGameMenu(), nullptr);
  SendSMenuItemMessage(menu, LOAD_LIST, SM_BY_ID, SMM_SUB_SELECT, 0, 0);
  EXPECT_EQ(ClickLoad(LOAD_LOAD), LOAD_LOAD);
  EXPECT_STREQ(LoadGameFile(), "saves\\one.SAV");

  // A chosen kind's label is shown up to 259 characters.
  const std::string longLabel(300, 'k');
  ASSERT_EQ(InitLoadGame(), 1);
  menu = LoadGameMenu();
  SendSMenuItemMessage(menu, LOAD_CUSTOM, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(longLabel.c_str()));
  EXPECT_EQ(ClickLoad(LOAD_CUSTOM), 0);
  EXPECT_EQ(Text(menu, LOAD_CAPTION), longLabel.substr(0, 259));
  CloseLoadGame();

  EXPECT_TRUE(SetCampaignFolder(nullptr));
  EXPECT_STREQ(CampaignFolder(), "campaign\\");
  EXPECT_FALSE(SetCampaignFolder(std::string(300, 'f').c_str()));
  EXPECT_STREQ(CampaignFolder(), "campaign\\");
}

// A double click on a row loads that game: 68 with skipGameSetup set; a network saved game goes to
// the multiplayer load. Cancel, and a file that is no saved game, give 52.
TEST_F(SaveLoadTest, ADoubleClickLoadsAndCancelOrADamagedFileGoBack) {
  // One turn of the golden game, saved by the engine.
  PlayGoldenGame({.seed = 11, .turns = 1});
  fs::create_directories("saves");
  ASSERT_EQ(SaveGame("saves\\first.SAV", 0, 0), 1);
  // The golden game ends its session; the screens run in a new one.
  sessionDone = 0;
  gameOver = 0;
  ASSERT_NO_FATAL_FAILURE(StartScreens());
  Touch("saves/broken.SAV", "not a saved game at all");
  MessageBoxRecorder boxes;

  // Rows: broken, first (the folder's order).
  // The second click comes a few polls after the first, as a player's does (the clock stands, so
  // it is a double click).
  auto doubleClickRow = [this](int row) {
    input->AfterPolls(1, [this, row] {
      const RECT r = RowRect(LoadGameMenu(), row);
      input->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      input->AfterPolls(3, [this, r] { input->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2); });
    });
  };
  doubleClickRow(1);
  curDialog = DLG_SETTLEMENT;
  EXPECT_EQ(RunLoadGameDialog(), DLG_EXIT);
  EXPECT_EQ(curDialog, DLG_WORLD) << "a load from the settlement view goes back to the world";
  EXPECT_EQ(skipGameSetup, 1);
  EXPECT_STREQ(LoadGameFile(), "saves\\first.SAV");
  EXPECT_EQ(LoadGameMenu(), nullptr);
  EXPECT_TRUE(boxes.boxes().empty()) << testing::PrintToString(boxes.Texts());

  skipGameSetup = 0;
  gameOver = 0;
  curDialog = DLG_NONE;
  doubleClickRow(0);
  EXPECT_EQ(RunLoadGameDialog(), DLG_TYPE);
  EXPECT_EQ(skipGameSetup, 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "Load Game Error");

  // A network saved game goes to the multiplayer load, which answers with its set-up step.
  curDialog = DLG_NONE;
  fs::create_directories("msaves");
  fs::copy_file("saves/first.SAV", "msaves/net.MSV");
  input->AfterPolls(1, [this, &doubleClickRow] {
    const RECT r = ItemRect(LoadGameMenu(), LOAD_NETWORK);
    input->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    input->AfterPolls(3, [&doubleClickRow] { doubleClickRow(0); });
  });
  EXPECT_EQ(RunLoadGameDialog(), DLG_MULTI_SETUP);
  EXPECT_STREQ(loadMultiGame, "msaves\\net.MSV");
  EXPECT_EQ(loadNetGame, 1);

  curDialog = DLG_NONE;
  input->AfterPolls(1, input->ClickAt([] { return ItemRect(LoadGameMenu(), LOAD_CANCEL); }));
  EXPECT_EQ(RunLoadGameDialog(), DLG_TYPE);
  EXPECT_EQ(LoadGameMenu(), nullptr);
  EXPECT_EQ(GameStartBGMenu(), nullptr);
}

// The second press of a double click on a row lights Load (only while Load can be used); letting
// go over the list loads that row, letting go elsewhere only puts the light out.
TEST_F(SaveLoadTest, ADoubleClickPressLightsLoadAndItsReleaseLoads) {
  ASSERT_NO_FATAL_FAILURE(StartScreens());
  Touch("saves/one.SAV");
  Touch("saves/two.SAV");
  auto lit = [] {
    const SMenuItem* item = FindSMenuItemID(LoadGameMenu(), LOAD_LOAD);
    return item != nullptr && (item->flags & SM_FLAG_HIGHLIGHTED) != 0;
  };
  auto poll = [] {
    int answer = 0;
    for (int i = 0; i < 3 && answer == 0; ++i) answer = CheckLoadGame();
    return answer;
  };
  struct Case {
    bool releaseOverList;
    int answer;
  };
  for (const Case c : {Case{false, 0}, Case{true, LOAD_LOAD}}) {
    SCOPED_TRACE(c.releaseOverList);
    ASSERT_EQ(InitLoadGame(), 1);
    const std::vector<std::string> rows = Rows(LoadGameMenu());
    ASSERT_EQ(rows.size(), 2u);
    const RECT r = RowRect(LoadGameMenu(), 1);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    input->Click(x, y);
    EXPECT_EQ(poll(), 0);
    EXPECT_FALSE(lit()) << "a single click lights nothing";
    input->MoveTo(x, y);
    input->Press();
    EXPECT_EQ(poll(), 0);
    EXPECT_TRUE(lit());
    EXPECT_EQ(SendSMenuItemMessage(LoadGameMenu(), LOAD_LIST, SM_BY_ID, SMM_FIND_SELECTED, 0, 0), 1);
    if (!c.releaseOverList) {
      const RECT cancel = ItemRect(LoadGameMenu(), LOAD_CANCEL);
      input->MoveTo((cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2);
    }
    input->Release();
    EXPECT_EQ(poll(), c.answer);
    if (c.answer == LOAD_LOAD) {
      EXPECT_EQ(std::string(LoadGameFile()), "saves\\" + rows[1] + ".SAV");
      EXPECT_EQ(LoadGameMenu(), nullptr);
    } else {
      ASSERT_NE(LoadGameMenu(), nullptr);
      EXPECT_FALSE(lit());
      CloseLoadGame();
    }
  }

  // With nothing to load (an empty kind), a double click lights nothing.
  ASSERT_EQ(InitLoadGame(), 1);
  const RECT list = ItemRect(LoadGameMenu(), LOAD_LIST);
  EXPECT_EQ(ClickLoad(LOAD_NETWORK), 0);
  input->DoubleClick(list.left + 10, list.top + 10);
  input->Pump();
  EXPECT_EQ(poll(), 0);
  EXPECT_FALSE(lit());
  EXPECT_NE(LoadGameMenu(), nullptr);
}

// The load mode of GetFileName is the open-file dialog over the main window: the path chosen, or
// null after Cancel.
TEST_F(SaveLoadTest, GetFileNameLoadsThroughTheOpenFileDialog) {
  ASSERT_NO_FATAL_FAILURE(StartScreens());
  Touch("saves/Human012.SAV");
  auto dialog = [] { return plat::FindWindowA(plat::kDialogClass, nullptr); };
  input->AfterPolls(1, [&] {
    plat::SetDlgItemTextA(dialog(), plat::kOpenFileNameEdit, "saves/Human012");
    plat::SendMessageA(dialog(), plat::WM_COMMAND, plat::MAKEWPARAM(plat::IDOK, plat::BN_CLICKED), 0);
  });
  const char* path = GetFileName(0);
  ASSERT_NE(path, nullptr);
  EXPECT_STREQ(path, "saves\\Human012.SAV");
  EXPECT_EQ(dialog(), 0);

  input->AfterPolls(1, [&] {
    plat::SendMessageA(dialog(), plat::WM_COMMAND, plat::MAKEWPARAM(plat::IDCANCEL, plat::BN_CLICKED), 0);
  });
  EXPECT_EQ(GetFileName(0), nullptr);
}

// Without the library neither screen opens: the save screen gives no path, the load screen 52,
// and the background they opened is gone again.
TEST_F(SaveLoadTest, WithoutTheTemplatesNothingOpens) {
  ASSERT_NO_FATAL_FAILURE(StartScreens(16, /*withLibrary=*/false));
  int isMap = 7;
  EXPECT_EQ(RunSaveGameDialog("x", &isMap), nullptr);
  EXPECT_EQ(isMap, 0);
  EXPECT_EQ(RunLoadGameDialog(), DLG_TYPE);
  EXPECT_EQ(curDialog, DLG_NONE);
}

// Both screens over the start background with three saved games listed, at 8 bits (under the
// setup palette) and 16 bits. A wrong hash leaves the screen as a PNG.
TEST_F(SaveLoadTest, TheScreensLookAsStored) {
  struct Case {
    int depth;
    bool saveScreen;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {{8, true, "save-8", 0x58fff351e4205d68ull},
                        {16, true, "save-16", 0x2844aaba99ee550eull},
                        {8, false, "load-8", 0xcf2b72a9bb0e9871ull},
                        {16, false, "load-16", 0x8d9fa98afde5c599ull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(StartScreens(c.depth));
    if (c.depth == 8) {
      ASSERT_NO_FATAL_FAILURE(start_menu_palette::InstallSetupPalette(palette, window));
    }
    for (const char* name : {"Human012", "Cyth040", "first"}) Touch(std::string("saves/") + name + ".SAV");
    if (c.saveScreen) {
      ASSERT_EQ(InitSaveGame("Human013"), 1);
      DrawSaveGame();
    } else {
      ASSERT_EQ(InitLoadGame(), 1);
      DrawLoadGame();
    }
    ExpectScreen(c.hash, c.label);
    TearDown();
    SetUp();
  }
}

}  // namespace save_load_test
