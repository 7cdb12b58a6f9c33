// The screens around a turn in the real program on a virtual X server, with the CD folder found
// (so the intro videos play first and clicks pass them): the start menu's High Scores shows the
// table's record and closes; a new game as "Tester" reaches its first turn; the panel opens the
// event log and the help browser over the map, each closing again; the game functions menu saves
// the game as "first" and quits it. Started again, the start menu's Load Game, the single-player
// kind and a double click on "first" bring the game back at its first turn. In another game,
// Space opens the army screen on the home territory with its Colonizer, a click selects it, a
// right click opens its properties and OK closes them. Skipped where the X tools are not
// installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/screenshot.h"
#include "support/temp_folder.h"
#include "support/xvfb_game.h"

namespace kestrane_screens_under_x_test {

using screenshot::Image;
using screenshot::ReadPng;

using namespace xvfb_game;

// The panel's buttons (the panel stands at y 320): Help, Game functions, Event log.
constexpr int kHelpX = 192, kHelpY = 390;
constexpr int kFunctionsX = 227, kFunctionsY = 390;
constexpr int kEventLogX = 367, kEventLogY = 390;
// The start menu's High Scores and Load Game, the load sub-menu's single-player game.
constexpr int kHighScoresX = 415, kHighScoresY = 295;
constexpr int kLoadGameX = 415, kLoadGameY = 223;
constexpr int kLoadOtherX = 320, kLoadOtherY = 395;
// The high-score table at (108, 13): its Close, and its first and last rows.
constexpr int kTableCloseX = 404, kTableCloseY = 289;
constexpr int kRowLeft = 124, kRowRight = 518, kFirstRowTop = 79, kRowHeight = 19;
// The event log's and the help browser's Close; the game functions menu at (132, 9) with its Save
// and Quit; the save screen at (112, 26) with its Save; the load screen's first file.
constexpr int kEventLogCloseX = 576, kEventLogCloseY = 457;
constexpr int kHelpCloseX = 589, kHelpCloseY = 454;
constexpr int kSaveX = 236, kSaveY = 90, kQuitX = 236, kQuitY = 122;
constexpr int kSaveButtonX = 466, kSaveButtonY = 100;
constexpr int kFirstFileX = 200, kFirstFileY = 100;
// The army screen over the panel (0, 320 to 486, 480): its first cell at (107, 367), 36 by 37,
// and Close; the unit properties dialog (0, 33 to 640, 280) and its OK.
constexpr int kCellLeft = 107, kCellTop = 367, kCellW = 36, kCellH = 37;
constexpr int kArmyCloseX = 54, kArmyCloseY = 451;
constexpr int kPropOkX = 514, kPropOkY = 260;

// A click held long enough for a screen polled once a frame to see the press and the release
// apart, as a hand's click is.
std::string SlowClick(int x, int y) {
  return "xdotool mousemove --window $wid " + std::to_string(x) + " " + std::to_string(y) +
         "; sleep 0.2; xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; ";
}
// The pointer to the panel's bottom left corner, away from everything the shots look at.
const std::string kPointerAway = "xdotool mousemove --window $wid 20 470; sleep 1; ";

// The intro videos and the last card each give way to a click; clicks after them fall between
// the start menu's buttons.
std::string PassTheIntro() {
  std::string s;
  for (int i = 0; i < 5; ++i) s += SlowClick(320, 240) + "sleep 1.5; ";
  return s;
}

// The start menu's Quit shows the closing card, which a click ends, and the program exits;
// prints "exit=<status>" (forcing the end after ten seconds, as EndGame does).
std::string QuitFromStartMenu() {
  return SlowClick(320, 375) + "sleep 2; for i in $(seq 5); do kill -0 $pid 2>/dev/null || break; " +
         SlowClick(320, 240) + "sleep 1; done; " +
         "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
         "if kill -0 $pid 2>/dev/null; then echo still-running; kill -9 $pid; fi; "
         "wait $pid; echo exit=$?";
}

// Every wait of the scripts is a bounded loop, but an X tool can still block (a window that never
// takes the focus): the script ends itself after `seconds`, well inside the test's own time
// limit, which closes the virtual server and with it the program and the tools. The script's
// last step stops the watch (and its timer with it).
std::string Bounded(const std::string& script, int seconds) {
  return "( trap \"kill \\$timer; exit\" TERM; sleep " + std::to_string(seconds) +
         " & timer=$!; wait $timer; echo timed-out; kill -9 $$ ) & watch=$!; " + script + "; kill $watch 2>/dev/null";
}

// The CD folder of the build, as the program finds it from its working folder.
void LinkCdFolder(const std::string& dir) {
  std::error_code ignored;
  std::filesystem::create_directory_symlink(std::string(KESTRANE_BINARY_DIR) + "/game/gamedata",
                                            dir + "/gamedata", ignored);
}

// "hiscore.dat" with one record, "Veteran" of the Maug who won with 4321 points, and nine empty.
void WriteOneHighScore(const std::string& dir) {
  std::string bytes(10 * 42, '\0');
  const std::string name = "Veteran";
  bytes.replace(0, name.size(), name);
  bytes[32] = 3;  // Maug
  bytes[34] = 1;  // among the winners
  const uint32_t score = 4321;
  for (int b = 0; b < 4; ++b) bytes[static_cast<size_t>(38 + b)] = static_cast<char>(score >> (8 * b));
  std::ofstream f(dir + "/hiscore.dat", std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

size_t ColoursIn(const Image& shot, int left, int top, int right, int bottom) {
  std::set<uint32_t> seen;
  for (int y = top; y < bottom && y < shot.height; ++y)
    for (int x = left; x < right && x < shot.width; ++x) seen.insert(shot.At(x, y));
  return seen.size();
}

int Differing(const Image& a, const Image& b, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += a.At(x, y) != b.At(x, y) ? 1 : 0;
  return n;
}

// Pixels bright enough to be the table's light text on its dark panel.
int LightPixels(const Image& shot, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint32_t c = shot.At(x, y);
      n += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 450 ? 1 : 0;
    }
  return n;
}

// Pixels of the panel left of the satellite map (the territory's figures, the buttons, the turn)
// that changed by more than a shade. The map above may scroll while the pointer rests near the
// window's edge.
int PanelDiffering(const Image& a, const Image& b) {
  int n = 0;
  for (int y = 320; y < 480; ++y)
    for (int x = 0; x < kSatX - 4; ++x) n += screenshot::Within(a.At(x, y), b.At(x, y), 24) ? 0 : 1;
  return n;
}

// A turn of the game: the panel's satellite map shows the planet.
void ExpectGameShown(const Image& shot, const char* what) {
  EXPECT_GT(ColoursIn(shot, kSatX, kSatY, kSatX + kSatSide, kSatY + kSatSide), 30u) << what << ": the satellite map";
  EXPECT_GT(ColoursIn(shot, 0, 0, 640, kMapBottom), 50u) << what << ": the map";
}

TEST(KestraneScreensUnderX, HighScoresEventLogHelpSaveQuitAndLoadInTheRealProgram) {
  if (const std::string tool = MissingTool(); !tool.empty())
    GTEST_SKIP() << tool << " is not installed (cmake/install_deps.sh adds it)";
  TempFolder here;
  const std::string dir = here.path();
  LinkCdFolder(dir);
  WriteOneHighScore(dir);
  WriteFlatMapProfile(dir);
  const auto shot = [&](const std::string& name) { return Shot(dir + "/" + name); };

  const std::string first =
      StartGame(dir, dir + "/program.txt") + PassTheIntro() + shot("start") +
      SlowClick(kHighScoresX, kHighScoresY) + "sleep 2; " + shot("hiscores") +
      SlowClick(kTableCloseX, kTableCloseY) + "sleep 2; " + shot("menu") + PlayToFirstTurn() + kPointerAway +
      shot("turn") + SlowClick(kEventLogX, kEventLogY) + "sleep 3; " + shot("eventlog") +
      SlowClick(kEventLogCloseX, kEventLogCloseY) + "sleep 2; " + kPointerAway + shot("logclosed") +
      SlowClick(kHelpX, kHelpY) + "sleep 3; " + shot("help") + SlowClick(kHelpCloseX, kHelpCloseY) + "sleep 2; " +
      kPointerAway + shot("helpclosed") + SlowClick(kFunctionsX, kFunctionsY) + "sleep 2; " + shot("functions") +
      SlowClick(kSaveX, kSaveY) + "sleep 3; " + shot("save") +
      "xdotool type --delay 60 first; sleep 0.5; " + SlowClick(kSaveButtonX, kSaveButtonY) + "sleep 3; " +
      kPointerAway + shot("saved") + SlowClick(kFunctionsX, kFunctionsY) + "sleep 2; " + SlowClick(kQuitX, kQuitY) +
      "sleep 4; " + shot("quit") + QuitFromStartMenu();
  const std::string printed = RunUnderXvfb(Bounded(first, 300), dir + "/out.txt");
  KeepShots(dir, "screens-", {"start", "hiscores", "menu", "turn", "eventlog", "logclosed", "help", "helpclosed",
                              "functions", "save", "saved", "quit"});
  EXPECT_NE(printed.find("exit=0"), std::string::npos) << printed << ReadWholeFile(dir + "/program.txt");

  Image start, hiscores, menu, turn;
  ASSERT_TRUE(ReadPng(dir + "/start.png", &start)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/hiscores.png", &hiscores)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/menu.png", &menu)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/turn.png", &turn)) << printed;
  for (const Image* s : {&start, &hiscores, &menu, &turn}) {
    ASSERT_EQ(s->width, 640);
    ASSERT_EQ(s->height, 480);
  }
  // The table stands over the start menu; its first row holds the record, its last is blank, and
  // Close gives the start menu back as it was.
  EXPECT_GT(Differing(start, hiscores, 108, 13, 532, 316), 424 * 303 / 2) << "the table over the start menu";
  EXPECT_GT(LightPixels(hiscores, kRowLeft, kFirstRowTop, kRowRight, kFirstRowTop + kRowHeight), 60)
      << "the record's row";
  EXPECT_EQ(LightPixels(hiscores, kRowLeft, kFirstRowTop + 9 * kRowHeight, kRowRight, kFirstRowTop + 10 * kRowHeight),
            0)
      << "the last row is blank";
  EXPECT_LT(Differing(start, menu, 0, 0, 640, 480), 640 * 480 / 50) << "the start menu again";
  ExpectGameShown(turn, "the first turn");

  // The event log and the help browser each cover the map and panel while open, and closing them
  // brings the turn back.
  for (const auto& [open, closed] : {std::pair{"eventlog", "logclosed"}, std::pair{"help", "helpclosed"}}) {
    SCOPED_TRACE(open);
    Image shown, after;
    ASSERT_TRUE(ReadPng(dir + "/" + open + ".png", &shown)) << printed;
    ASSERT_TRUE(ReadPng(dir + "/" + closed + ".png", &after)) << printed;
    EXPECT_GT(Differing(turn, shown, 0, 0, 640, 480), 640 * 480 / 2) << "the screen over the turn";
    EXPECT_GT(ColoursIn(shown, 0, 0, 640, 480), 20u) << "a drawn screen";
    EXPECT_EQ(PanelDiffering(turn, after), 0) << "the turn's panel after closing";
    ExpectGameShown(after, "after closing");
  }

  // The game functions menu opens at (132, 9) over the map; the save screen takes the name; the
  // game is in "saves/first.SAV"; Quit ends the game.
  Image functions, save;
  ASSERT_TRUE(ReadPng(dir + "/functions.png", &functions)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/save.png", &save)) << printed;
  EXPECT_GT(Differing(turn, functions, 132, 9, 340, 209), 208 * 200 / 2) << "the game functions menu";
  EXPECT_GT(ColoursIn(functions, kSatX, kSatY, kSatX + kSatSide, kSatY + kSatSide), 30u) << "the panel under it";
  EXPECT_GT(Differing(functions, save, 112, 26, 531, 418), 419 * 392 / 2) << "the save screen";
  EXPECT_TRUE(std::filesystem::exists(dir + "/saves/first.SAV")) << printed;
  Image quit;
  ASSERT_TRUE(ReadPng(dir + "/quit.png", &quit)) << printed;
  EXPECT_LT(Differing(start, quit, 0, 0, 640, 480), 640 * 480 / 50) << "back at the start menu";

  // Started again: Load Game, the single-player games, a double click on "first".
  const std::string second =
      StartGame(dir, dir + "/program2.txt") + PassTheIntro() + SlowClick(kLoadGameX, kLoadGameY) + "sleep 2; " +
      SlowClick(kLoadOtherX, kLoadOtherY) + "sleep 3; " + shot("load") + "xdotool mousemove --window $wid " +
      std::to_string(kFirstFileX) + " " + std::to_string(kFirstFileY) + "; sleep 0.3; xdotool click --repeat 2 --delay 80 1; " +
      WaitForFirstTurn() + kPointerAway + shot("loaded") + EndGame();
  const std::string again = RunUnderXvfb(Bounded(second, 240), dir + "/out2.txt");
  KeepShots(dir, "screens-", {"load", "loaded"});
  EXPECT_NE(again.find("exit=0"), std::string::npos) << again << ReadWholeFile(dir + "/program2.txt");
  Image load, loaded;
  ASSERT_TRUE(ReadPng(dir + "/load.png", &load)) << again;
  ASSERT_TRUE(ReadPng(dir + "/loaded.png", &loaded)) << again;
  // The load screen lists "first" alone: its first row holds text, the second is empty.
  EXPECT_GT(Differing(start, load, 112, 26, 531, 418), 419 * 392 / 2) << "the load screen";
  EXPECT_GE(ColoursIn(load, 130, 92, 370, 108), 2u) << "the first file's row";
  EXPECT_EQ(ColoursIn(load, 130, 112, 370, 128), 1u) << "no second file";
  ExpectGameShown(loaded, "the loaded game");
  // It is the saved game: the panel's satellite map shows the same planet with the view where it
  // was (a new planet would differ almost everywhere).
  Image saved;
  ASSERT_TRUE(ReadPng(dir + "/saved.png", &saved)) << printed;
  EXPECT_LT(Differing(saved, loaded, kSatX, kSatY, kSatX + kSatSide, kSatY + kSatSide), kSatSide * kSatSide / 10)
      << "the saved planet";
}

TEST(KestraneScreensUnderX, ArmyScreenAndUnitPropertiesInTheRealProgram) {
  if (const std::string tool = MissingTool(); !tool.empty())
    GTEST_SKIP() << tool << " is not installed (cmake/install_deps.sh adds it)";
  TempFolder here;
  const std::string dir = here.path();
  LinkCdFolder(dir);
  WriteFlatMapProfile(dir);
  const auto shot = [&](const std::string& name) { return Shot(dir + "/" + name); };
  const std::string cell = std::to_string(kCellLeft + kCellW / 2) + " " + std::to_string(kCellTop + kCellH / 2);
  const std::string script =
      StartGame(dir, dir + "/program.txt") + PassTheIntro() + PlayToFirstTurn() + kPointerAway + shot("turn") +
      "xdotool key --window $wid space; sleep 3; " + shot("army") + SlowClick(kCellLeft + kCellW / 2, kCellTop + kCellH / 2) +
      "sleep 1; " + kPointerAway + shot("selected") + "xdotool mousemove --window $wid " + cell +
      "; sleep 0.3; xdotool click 3; sleep 3; " + shot("properties") + SlowClick(kPropOkX, kPropOkY) + "sleep 2; " +
      kPointerAway + shot("propsclosed") + SlowClick(kArmyCloseX, kArmyCloseY) + "sleep 2; " + kPointerAway +
      shot("armyclosed") + EndGame();
  const std::string printed = RunUnderXvfb(Bounded(script, 300), dir + "/out.txt");
  KeepShots(dir, "army-", {"turn", "army", "selected", "properties", "propsclosed", "armyclosed"});
  EXPECT_NE(printed.find("exit=0"), std::string::npos) << printed << ReadWholeFile(dir + "/program.txt");

  Image turn, army, selected, properties, propsClosed, armyClosed;
  for (const auto& [name, image] : {std::pair{"turn", &turn}, std::pair{"army", &army}, std::pair{"selected", &selected},
                                    std::pair{"properties", &properties}, std::pair{"propsclosed", &propsClosed},
                                    std::pair{"armyclosed", &armyClosed}}) {
    ASSERT_TRUE(ReadPng(dir + "/" + name + ".png", image)) << name << printed;
    ASSERT_EQ(image->width, 640);
    ASSERT_EQ(image->height, 480);
  }
  ExpectGameShown(turn, "the first turn");
  // The army screen takes the panel's place left of the satellite map, the map stays above, and
  // its first cell shows the Colonizer's picture.
  EXPECT_GT(Differing(turn, army, 0, 330, 480, 480), 480 * 150 / 3) << "the army screen over the panel";
  EXPECT_GT(ColoursIn(army, 0, 0, 640, kMapBottom), 50u) << "the map above it";
  EXPECT_GT(ColoursIn(army, kCellLeft, kCellTop, kCellLeft + kCellW, kCellTop + kCellH), 4u) << "the Colonizer";
  EXPECT_EQ(ColoursIn(army, kCellLeft + 2 * kCellW, kCellTop, kCellLeft + 3 * kCellW, kCellTop + kCellH), 1u)
      << "nothing beside it";
  // Selected, it wears the ring: the cell changes, and nothing else on the screen.
  EXPECT_GT(Differing(army, selected, kCellLeft, kCellTop, kCellLeft + kCellW, kCellTop + kCellH), 20) << "the ring";
  EXPECT_EQ(Differing(army, selected, 0, kMapBottom, 480, kCellTop), 0);
  // The properties dialog covers the upper play window; OK closes it and leaves the army screen.
  EXPECT_GT(Differing(selected, properties, 0, 40, 640, 270), 640 * 230 / 2) << "the properties dialog";
  EXPECT_GT(ColoursIn(properties, 0, 40, 640, 270), 8u) << "a drawn dialog";
  EXPECT_LT(Differing(selected, propsClosed, 0, kMapBottom, 480, 480), 200) << "the army screen again";
  // Close gives the panel back.
  EXPECT_EQ(PanelDiffering(turn, armyClosed), 0) << "the panel after closing";
}

}  // namespace kestrane_screens_under_x_test
