// The research tree and the colony assistant in the real program on a virtual X server: a new game
// set up by hand reaches its first turn on the world map (shot "turn"); the panel's research
// button opens the tree (shot "tree"); a click on Metallurgy, a technology of the first column,
// queues it and its queue position shows in both of the item's number boxes (shot "queued"); OK
// gives the map back (shot "ok"); the panel's colony assistant button opens the assistant over
// the map and the panel, the satellite map left in view (shot "assistant"). Every wait is for
// the picture expected, polled, within generous bounds (a sanitizer build runs far slower).
// KESTRANE_PNG_FOLDER keeps the shots. Skipped where the X tools are not installed.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/screenshot.h"
#include "support/temp_folder.h"
#include "support/xvfb_game.h"

namespace kestrane_xvfb_settlement_screens_test {

using screenshot::Image;
using screenshot::ReadPng;
using namespace xvfb_game;

// The panel's research and colony assistant buttons (the panel stands at y 320).
constexpr int kResearchX = 192, kResearchY = 420;
constexpr int kAssistantX = 367, kAssistantY = 420;
// The tree at scroll 0: Metallurgy's item (picture at its left), its two number boxes, 15 by 10 at
// x + 55 and x + 221, y + 21; and OK in the strip that never scrolls.
constexpr int kTechLeft = 85, kTechTop = 159, kTechW = 242, kTechH = 54;
constexpr int kBoxW = 15, kBoxH = 10, kBoxTop = kTechTop + 21;
constexpr int kBoxLefts[2] = {kTechLeft + 55, kTechLeft + 221};
constexpr int kTreeOkX = 32, kTreeOkY = 449;
// The assistant's first task button row and the colonist pool below it.
constexpr int kPoolLeft = 102, kPoolTop = 324, kPoolRight = 401, kPoolBottom = 408;

// A click held long enough for a screen polled once a frame to see the press and the release.
std::string SlowClick(int x, int y) {
  return "xdotool mousemove --window $wid " + std::to_string(x) + " " + std::to_string(y) +
         "; sleep 0.2; xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; ";
}
const std::string kPointerAway = "xdotool mousemove --window $wid 20 470; ";

// A shell function: the signature of the w by h rectangle at (x, y) of the window's picture.
const std::string kSignature =
    "sig() { timeout 30 import -window $wid png:- 2>/dev/null | convert - -crop $1x$2+$3+$4 +repage -format %# info: "
    "2>/dev/null; }; ";

std::string Rect(int x, int y, int w, int h) {
  return std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(x) + " " + std::to_string(y);
}

// Notes the rectangle's picture as it is now (before an action).
std::string Before(int x, int y, int w, int h) { return "base=$(sig " + Rect(x, y, w, h) + "); "; }

// Waits, up to `seconds`, until the rectangle no longer shows what Before noted, then until two
// looks half a second apart agree (the screen has finished drawing); prints "waited-out:<what>"
// when either wait ran out.
std::string UntilChanged(int x, int y, int w, int h, const std::string& what, int seconds = 120) {
  const std::string r = Rect(x, y, w, h);
  const std::string n = std::to_string(seconds * 2);
  return "ok=0; for i in $(seq " + n + "); do now=$(sig " + r + "); [ -n \"$now\" ] && [ \"$now\" != \"$base\" ] && { ok=1; break; }; sleep 0.5; done; "
         "[ $ok = 1 ] || echo waited-out:" + what + "; "
         "prev=$now; for i in $(seq " + n + "); do sleep 0.5; now=$(sig " + r + "); [ \"$now\" = \"$prev\" ] && break; prev=$now; done; ";
}

// Every wait is bounded, but an X tool may still block: the script ends itself after `seconds`.
std::string Bounded(const std::string& script, int seconds) {
  return "( trap \"kill \\$timer; exit\" TERM; sleep " + std::to_string(seconds) +
         " & timer=$!; wait $timer; echo timed-out; kill -9 $$ ) & watch=$!; " + script + "; kill $watch 2>/dev/null";
}

int Differing(const Image& a, const Image& b, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += a.At(x, y) != b.At(x, y) ? 1 : 0;
  return n;
}

size_t ColoursIn(const Image& shot, int left, int top, int right, int bottom) {
  std::set<uint32_t> seen;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) seen.insert(shot.At(x, y));
  return seen.size();
}

int Brightness(uint32_t c) { return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)); }

// Pixels of a number box dark enough to be the queue position's figure (drawn near black on
// the light item picture).
int DarkPixels(const Image& shot, int left) {
  int n = 0;
  for (int y = kBoxTop; y < kBoxTop + kBoxH; ++y)
    for (int x = left; x < left + kBoxW; ++x) n += Brightness(shot.At(x, y)) < 150 ? 1 : 0;
  return n;
}

TEST(KestraneSettlementScreensUnderX, ResearchTreeQueuesATechnologyAndTheAssistantOpensFromThePanel) {
  if (const std::string tool = MissingTool(); !tool.empty())
    GTEST_SKIP() << tool << " is not installed (cmake/install_deps.sh adds it)";
  TempFolder here;
  const std::string dir = here.path();
  WriteFlatMapProfile(dir);
  const auto shot = [&](const std::string& name) { return Shot(dir + "/" + name); };

  const std::string script =
      kSignature + StartGame(dir, dir + "/program.txt") + PlayToFirstTurn() + kPointerAway + "sleep 1; " + shot("turn") +
      // The research button: the tree covers the map where Metallurgy's item stands.
      Before(kTechLeft, kTechTop, kTechW, kTechH) + SlowClick(kResearchX, kResearchY) + kPointerAway +
      UntilChanged(kTechLeft, kTechTop, kTechW, kTechH, "tree") + shot("tree") +
      // Metallurgy queued: its number boxes change.
      Before(kBoxLefts[0], kBoxTop, kBoxLefts[1] + kBoxW - kBoxLefts[0], kBoxH) +
      SlowClick(kTechLeft + 120, kTechTop + 30) + kPointerAway +
      UntilChanged(kBoxLefts[0], kBoxTop, kBoxLefts[1] + kBoxW - kBoxLefts[0], kBoxH, "queued") + shot("queued") +
      // OK: the map comes back where the item stood.
      Before(kTechLeft, kTechTop, kTechW, kTechH) + SlowClick(kTreeOkX, kTreeOkY) + kPointerAway +
      UntilChanged(kTechLeft, kTechTop, kTechW, kTechH, "ok") + shot("ok") +
      // The colony assistant over the map and the panel.
      Before(0, 0, 640, 320) + SlowClick(kAssistantX, kAssistantY) + kPointerAway +
      UntilChanged(0, 0, 640, 320, "assistant") + shot("assistant") + EndGame();
  const std::string printed = RunUnderXvfb(Bounded(script, 900), dir + "/out.txt");
  KeepShots(dir, "settlement_screens_", {"turn", "tree", "queued", "ok", "assistant"});
  EXPECT_NE(printed.find("exit=0"), std::string::npos) << printed << ReadWholeFile(dir + "/program.txt");
  EXPECT_EQ(printed.find("waited-out"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("timed-out"), std::string::npos) << printed;

  Image turn, tree, queued, ok, assistant;
  ASSERT_TRUE(ReadPng(dir + "/turn.png", &turn)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/tree.png", &tree)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/queued.png", &queued)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/ok.png", &ok)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/assistant.png", &assistant)) << printed;
  for (const Image* s : {&turn, &tree, &queued, &ok, &assistant}) {
    ASSERT_EQ(s->width, 640);
    ASSERT_EQ(s->height, 480);
  }

  // The tree takes the whole window: the map and the panel are gone.
  EXPECT_GT(Differing(turn, tree, 0, 0, 640, 480), 640 * 480 / 2) << "the research tree over the map and panel";
  // Before the click Metallurgy's boxes hold no figure; after it both show the same one.
  for (int left : kBoxLefts) {
    EXPECT_EQ(DarkPixels(tree, left), 0) << "box at " << left << " before queueing";
    EXPECT_GE(DarkPixels(queued, left), 6) << "box at " << left << ": the queue position";
  }
  int sameFigure = 0;
  for (int y = kBoxTop; y < kBoxTop + kBoxH; ++y)
    for (int x = 0; x < kBoxW; ++x)
      sameFigure += (Brightness(queued.At(kBoxLefts[0] + x, y)) < 150) == (Brightness(queued.At(kBoxLefts[1] + x, y)) < 150) ? 1 : 0;
  EXPECT_GE(sameFigure, kBoxW * kBoxH - 4) << "the position is drawn alike in both boxes";
  // The buttons' strip does not move.
  EXPECT_EQ(Differing(tree, queued, 0, 0, 65, 480), 0);

  // OK closes the tree: the panel's satellite map shows the planet again, as on the turn.
  EXPECT_EQ(Differing(turn, ok, kSatX, kSatY, kSatX + kSatSide, kSatY + kSatSide), 0) << "the satellite map after OK";
  EXPECT_GT(Differing(tree, ok, 0, 0, 640, 480), 640 * 480 / 2) << "the tree closed";

  // The assistant covers the map and the panel left of the satellite map, which stays in view.
  EXPECT_GT(Differing(ok, assistant, 0, 0, 640, 320), 640 * 320 / 2) << "the assistant over the map";
  EXPECT_GT(Differing(ok, assistant, 0, 330, 480, 480), 480 * 150 / 3) << "the assistant over the panel";
  // (The panel's own marks over it, the view's frame, may differ.)
  EXPECT_LT(Differing(ok, assistant, kSatX, kSatY, kSatX + kSatSide, kSatY + kSatSide), kSatSide * kSatSide / 20)
      << "the satellite map";
  EXPECT_GT(ColoursIn(assistant, kSatX, kSatY, kSatX + kSatSide, kSatY + kSatSide), 30u) << "the satellite map";
  // The selected task's pool shows a figure at each of its places: many pixels off the pool's
  // plain background.
  const uint32_t background = assistant.At(kPoolRight - 1, kPoolBottom - 1);
  int figures = 0;
  for (int y = kPoolTop; y < kPoolBottom; ++y)
    for (int x = kPoolLeft; x < kPoolRight; ++x) figures += assistant.At(x, y) != background ? 1 : 0;
  EXPECT_GT(figures, 100) << "the pool's figures";
}

}  // namespace kestrane_xvfb_settlement_screens_test
