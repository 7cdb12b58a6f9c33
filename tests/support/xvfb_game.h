// Driving the real program on a virtual X server from a test: the places a player clicks through
// the new-game setup, and the pieces of the shell script the tests run under xvfb-run (the game
// window's id is in $wid, the program's in $pid). Shots are taken with import, colours counted
// with convert, input given with xdotool.
#pragma once

#include <initializer_list>
#include <string>

namespace xvfb_game {

// Where the player clicks, in window pixels (the screens' own rectangles).
inline constexpr int kNewGameX = 225, kNewGameY = 223;  // start menu: New Game
inline constexpr int kHumanX = 398, kHumanY = 133;      // race screen: Human
inline constexpr int kRaceOkX = 471, kRaceOkY = 437;    // race screen: OK
inline constexpr int kLandX = 536, kLandY = 386;        // landing screen: Land Here
inline constexpr int kDontSaveX = 358, kDontSaveY = 304;  // save prompt: Don't Save

// The play window's areas: the map above the panel, the panel's satellite map (hot spot 1) and
// the research bar's first row.
inline constexpr int kMapBottom = 320;
inline constexpr int kSatX = 486, kSatY = 325, kSatSide = 145;
inline constexpr int kBarLeft = 176, kBarRight = 325, kBarRow = 365;

// The first of the X tools the tests need that is not installed; empty when all are.
std::string MissingTool();

// Writes the profile into dir with the world map mode chosen (0 flat, 1 relief) and the player's
// name, when given, from the profile's start values.
void WriteMapProfile(const std::string& dir, int mapMode, const char* name = nullptr);
// The same with the flat map.
inline void WriteFlatMapProfile(const std::string& dir, const char* name = nullptr) { WriteMapProfile(dir, 0, name); }

// A click of the left button at (x, y) of the window.
std::string Click(int x, int y);
// A shot of the window into path + ".png".
std::string Shot(const std::string& path);
// A shell expression: how many colours the w by h rectangle at (x, y) of the window shows.
std::string Colours(int w, int h, int x, int y);

// Starts the program in a window in dir, its output in programLog, and waits for its window.
// Its sound goes to SDL's silent device unless SDL_AUDIODRIVER names another.
std::string StartGame(const std::string& dir, const std::string& programLog);
// Waits, up to two minutes, until the landing map's many colours show in the map area.
std::string WaitForLandingMap();
// Presses Land Here until the first turn is up.
std::string LandWhenAsked();
// Waits until the panel's satellite map shows the planet.
std::string WaitForFirstTurn();
// The whole setup as a player does it on the running program: "Tester" typed over the start
// menu's name, New Game, the human race and OK, Land Here once the landing map shows, and the
// wait for the first turn.
std::string PlayToFirstTurn();
// Ends the program with the window system's quit (SIGTERM), forcing it after ten seconds, and
// prints "exit=<status>". During a game the program asks whether to save first: the answer is
// Don't Save.
std::string EndGame();

// Runs the script under xvfb-run with a 1024 by 768 screen, what it prints going to the file out;
// what it printed.
std::string RunUnderXvfb(const std::string& script, const std::string& out);

// The test's folder goes when it ends: with KESTRANE_PNG_FOLDER set, the shots <name>.png of dir
// are copied there as <keptPrefix><name>.png. A shot that was not taken is passed over.
void KeepShots(const std::string& dir, const std::string& keptPrefix, std::initializer_list<const char*> names);

}  // namespace xvfb_game
