// The hidden command dialog of the real program on a virtual X server: a new game set up by hand
// on the flat map reaches its first turn (shot "turn"); Ctrl+F1 opens the command dialog over the
// map (shot "command"); "kip" and Enter close it and light the whole planet on the panel's
// satellite map: no land there stays darkened (shot "kip"). Skipped where the X tools are not
// installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "engine/game/profile.h"
#include "support/screenshot.h"
#include "support/temp_folder.h"
#include "support/xvfb_game.h"

namespace kestrane_xvfb_command_test {

using screenshot::Image;
using screenshot::ReadPng;

using namespace xvfb_game;
// The command dialog, centred a third down: 300 by 120 at (170, 120); its edit control.
constexpr int kDialogX = 170, kDialogY = 120, kDialogW = 300, kDialogH = 120;
constexpr int kEditLeft = kDialogX + 18, kEditTop = kDialogY + 40, kEditRight = kDialogX + 282,
              kEditBottom = kDialogY + 58;

int Differing(const Image& a, const Image& b, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += a.At(x, y) != b.At(x, y) ? 1 : 0;
  return n;
}

int Brightness(uint32_t c) { return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)); }

TEST(KestraneCommandDialogUnderX, CtrlF1OpensTheCommandDialogAndKipLightsTheWholePlanet) {
  if (const std::string tool = MissingTool(); !tool.empty())
    GTEST_SKIP() << tool << " is not installed (cmake/install_deps.sh adds it)";
  TempFolder here;
  const std::string dir = here.path();
  WriteFlatMapProfile(dir);

  const auto shot = [&](const std::string& name) { return Shot(dir + "/" + name); };
  // The pointer rests at the bottom left of the panel, away from the map, the dialog and the
  // satellite map, while the shots are taken.
  const std::string script =
      StartGame(dir, dir + "/program.txt") +
      PlayToFirstTurn() + "xdotool mousemove --window $wid 20 470; sleep 1; " +
      shot("turn") + "xdotool key --window $wid ctrl+F1; sleep 2; " + shot("command") +
      "xdotool type --delay 60 kip; sleep 0.5; xdotool key --window $wid Return; sleep 3; " + shot("kip") + EndGame();
  const std::string printed = RunUnderXvfb(script, dir + "/out.txt");
  EXPECT_NE(printed.find("exit=0"), std::string::npos) << printed << ReadWholeFile(dir + "/program.txt");

  Image turn, command, kip;
  ASSERT_TRUE(ReadPng(dir + "/turn.png", &turn)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/command.png", &command)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/kip.png", &kip)) << printed;
  for (const Image* s : {&turn, &command, &kip}) {
    ASSERT_EQ(s->width, 640);
    ASSERT_EQ(s->height, 480);
  }

  // The dialog covers the map where it stands; its edit control is white but for the caret.
  EXPECT_GT(Differing(turn, command, kDialogX, kDialogY, kDialogX + kDialogW, kDialogY + kDialogH),
            kDialogW * kDialogH * 3 / 4)
      << "the command dialog over the map";
  int white = 0;
  for (int y = kEditTop; y < kEditBottom; ++y)
    for (int x = kEditLeft; x < kEditRight; ++x) white += command.At(x, y) == 0xFFFFFF ? 1 : 0;
  EXPECT_GT(white, (kEditRight - kEditLeft) * (kEditBottom - kEditTop) * 9 / 10) << "the empty edit control";
  // Outside the dialog nothing moved.
  EXPECT_EQ(Differing(turn, command, kSatX, kSatY, kSatX + kSatSide, kSatY + kSatSide), 0);

  // After "kip" the dialog is gone: the map is drawn again where its edit control stood.
  int whiteAfter = 0;
  for (int y = kEditTop; y < kEditBottom; ++y)
    for (int x = kEditLeft; x < kEditRight; ++x) whiteAfter += kip.At(x, y) == 0xFFFFFF ? 1 : 0;
  EXPECT_LT(whiteAfter, (kEditRight - kEditLeft) * (kEditBottom - kEditTop) / 10) << "the dialog closed";

  // The satellite map: land the local seat had not seen was darkened on the first turn; "kip"
  // lights it. Every pixel that changed became brighter, and none of the darkened colours of
  // the first turn is left on the satellite map.
  int lit = 0, darker = 0;
  std::set<uint32_t> darkened;
  for (int y = kSatY; y < kSatY + kSatSide; ++y)
    for (int x = kSatX; x < kSatX + kSatSide; ++x) {
      const uint32_t before = turn.At(x, y), after = kip.At(x, y);
      if (before == after) continue;
      if (Brightness(after) > Brightness(before)) {
        ++lit;
        darkened.insert(before);
      } else {
        ++darker;
      }
    }
  EXPECT_GT(lit, 200) << "land the first turn showed darkened";
  EXPECT_EQ(darker, 0);
  int stillDark = 0;
  for (int y = kSatY; y < kSatY + kSatSide; ++y)
    for (int x = kSatX; x < kSatX + kSatSide; ++x) stillDark += darkened.count(kip.At(x, y)) != 0 ? 1 : 0;
  EXPECT_EQ(stillDark, 0) << "darkened land left on the satellite map";
}

}  // namespace kestrane_xvfb_command_test
