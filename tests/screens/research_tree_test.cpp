// The research tree and the technology details popup on the null display with the stand-in
// library's "D002" and "D906", for a researcher of the fixture planet: clicks that queue and
// unqueue (with what depends on a technology unqueued), what OK sends, scrolling at its ends and
// from the play window's edge, the lines cut at the buttons' strip, the item pictures' order, the
// queue positions, the lines' geometry against the technologies, the popup's texts, the game left
// as it was, and the screens hashed at both depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "engine/economy/research.h"
#include "engine/state/globals.h"
#include "engine/world/world_generation.h"
#include "gamelib/input/mouse.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/window_hooks.h"
#include "screens/help_tree.h"
#include "screens/landing_fixture.h"
#include "screens/message_box_fixture.h"
#include "screens/research_tree.h"
#include "screens/screens_services.h"
#include "support/command_recorder.h"
#include "support/game_state_reset.h"
#include "support/settlement_screens.h"
#include "support/state_image.h"

namespace research_tree_test {

using screen_fixture::ScreenTest;
using namespace landing_fixture;

std::vector<int> Queue(TechNodeRef head) {
  std::vector<int> q;
  for (int n = 1; n < TOTAL_TECHNOLOGIES; ++n) {
    for (int t = 1; t < TOTAL_TECHNOLOGIES; ++t) {
      if (FoundQueueTech(head, t) == n) q.push_back(t);
    }
  }
  return q;
}

RECT Box(int t) {
  const TECH& k = technology[t];
  return RECT{k.x, k.y, k.x + kTechItemWidth, k.y + kTechItemHeight};
}

// Rectangles that share an edge or more (closed rectangles meet).
bool Meet(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class ResearchTreeTest : public ScreenTest {
 protected:
  void TearDown() override {
    CloseTechDet();
    CloseTechTree();
    windowHooks = WindowHooks{};
    DestroyWinGSurface(kPlaySurface);
    ScreenTest::TearDown();
    ResetGameState();
  }

  // The display with the play surface, the fixture planet with seat 0 a human researcher
  // against a computer, the world map below; redraws of the play window counted.
  void Begin(int depth) {
    ASSERT_NO_FATAL_FAILURE(Start(depth));
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 0, 0, gpPlayOffport), 1);
    BuildGridWorld();
    SetSeats({0, 1}, 0, 0);
    player[0].race = HUMAN;
    player[1].race = MAUG;
    BuildResearchSeat();
    // The game's colours, as the start-up puts them in place: the lines' colour among them.
    for (int i = 10; i <= 245; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
    curDialog = DLG_WORLD;
    windowHooks.drawWorld = [] {};
    windowHooks.dragDropCancel = [this] { ++redraws; };
  }

  void Open() {
    ASSERT_EQ(InitTechTree(), 1);
    ASSERT_NE(TechTreeMenu(), nullptr);
    ASSERT_EQ(curDialog, DLG_TECH_TREE);
  }

  // A click (left or right) in the middle of the technology's item as the tree shows it.
  void ClickTech(int t, plat::MouseButton button = plat::MouseButton::Left) {
    RECT r{};
    GetSMenuItemGlobalRect(FindSMenuItemID(TechTreeMenu(), technology[t].dialogID), &r);
    const int x = (std::max<int>(r.left, kTechFixedWidth) + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    input->MoveTo(x, y);
    CheckTechTree();
    input->Press(button);
    CheckTechTree();
    input->Release(button);
    CheckTechTree();
    CheckTechTree();
  }
  void ClickButton(int id) {
    input->ClickPolled(ItemRect(TechTreeMenu(), id), [] { CheckTechTree(); });
  }

  static std::vector<int> Working() { return Queue(tmpQueue); }
  static std::vector<int> SeatQueue() { return Queue(player[0].headTech); }

  int redraws = 0;
};

// Left clicks queue a technology that is open to research, and take a queued one out together with
// every queued technology that then has no footing: Metallurgy carries Hoverway and Molecular
// Bonding, Hoverway carries nothing.
TEST_F(ResearchTreeTest, ClickingAQueuedTechnologyTakesOutWhatDependsOnIt) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  ASSERT_NO_FATAL_FAILURE(Open());
  const auto queueThree = [this] {
    for (int t : {METALLURGY, HOVERWAY, MOLECULAR_BONDING}) ClickTech(t);
    ASSERT_EQ(Working(), (std::vector<int>{METALLURGY, HOVERWAY, MOLECULAR_BONDING}));
  };
  // Not yet open: Hoverway needs Metallurgy known or queued first.
  ClickTech(HOVERWAY);
  EXPECT_EQ(Working(), std::vector<int>{});
  ASSERT_NO_FATAL_FAILURE(queueThree());
  ClickTech(METALLURGY);
  EXPECT_EQ(Working(), std::vector<int>{});
  ASSERT_NO_FATAL_FAILURE(queueThree());
  ClickTech(HOVERWAY);
  EXPECT_EQ(Working(), (std::vector<int>{METALLURGY, MOLECULAR_BONDING}));
  // The seat's own queue is untouched until OK.
  EXPECT_EQ(SeatQueue(), std::vector<int>{});
  // Clear empties the working queue and scrolls home.
  SetTechScroll(640);
  ClickButton(TTI_CLEAR);
  EXPECT_EQ(Working(), std::vector<int>{});
  EXPECT_EQ(ScrollValue, 0);
  EXPECT_NE(TechTreeMenu(), nullptr);
}

// OK makes the working queue the seat's and sends its head as the project; with an empty queue the
// first technology open to the seat, and nothing at all when none is. One command, no other.
TEST_F(ResearchTreeTest, OKSendsOnlyTheProject) {
  struct Case {
    const char* what;
    std::vector<int> queue;
    bool nothingOpen;
    int sent;  // 0: nothing sent
  };
  const Case cases[] = {
      {"a queue", {NUCLEAR_FUSION, FLAK}, false, NUCLEAR_FUSION},
      {"an empty queue", {}, false, ADVANCED_MEDICINE},
      {"nothing left to research", {}, true, 0},
  };
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildResearchSeat();
    if (c.nothingOpen) {
      for (int t = 1; t < TOTAL_TECHNOLOGIES; ++t) technology[t].whoCanBuild = 0;
      technology[TIME_DILATION].whoKnows |= 1;
    }
    ASSERT_NO_FATAL_FAILURE(Open());
    for (int t : c.queue) ClickTech(t);
    ASSERT_EQ(Working(), c.queue);
    CommandRecorder recorder;
    ClickButton(TTI_OK);
    EXPECT_EQ(TechTreeMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_WORLD);
    EXPECT_EQ(SeatQueue(), c.queue);
    EXPECT_EQ(Working(), std::vector<int>{}) << "the working queue was handed over";
    if (c.sent == 0) {
      EXPECT_TRUE(recorder.commands().empty()) << recorder.Listing();
    } else {
      ASSERT_EQ(recorder.commands().size(), 1u) << recorder.Listing();
      EXPECT_EQ(recorder.commands()[0].code, CMD_SET_RESEARCH);
      EXPECT_EQ(recorder.commands()[0].seat, 0);
      EXPECT_EQ(player[0].curTechProject, c.sent) << recorder.Listing();
    }
  }
}

// Cancel drops the working queue: the seat's queue stays as it was.
TEST_F(ResearchTreeTest, CancelKeepsTheSeatsQueue) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  TechNodeRef head{};
  ASSERT_EQ(AddQueueTech(&head, ELECTRONIC_TECH), 1);
  player[0].headTech = head;
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Working(), std::vector<int>{ELECTRONIC_TECH}) << "the tree starts from the seat's queue";
  ClickTech(ELECTRONIC_TECH);
  ClickTech(METALLURGY);
  ASSERT_EQ(Working(), std::vector<int>{METALLURGY});
  CommandRecorder recorder;
  ClickButton(TTI_CANCEL);
  EXPECT_EQ(TechTreeMenu(), nullptr);
  EXPECT_EQ(SeatQueue(), std::vector<int>{ELECTRONIC_TECH});
  EXPECT_EQ(Working(), std::vector<int>{});
  EXPECT_TRUE(recorder.commands().empty()) << recorder.Listing();
}

// Help opens the help browser at its Technology category; back from it the tree is current with
// its working queue as it was.
TEST_F(ResearchTreeTest, HelpOpensTheTechnologyCategory) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  ASSERT_NO_FATAL_FAILURE(Open());
  ClickTech(METALLURGY);
  helpBrowserRecord = HelpBrowserRecord{};
  // The browser is modal: the session's end lets it go.
  input->AfterPolls(1, [] { sessionDone = 1; });
  Watchdog();
  ClickButton(TTI_HELP);
  sessionDone = 0;
  EXPECT_EQ(helpBrowserRecord.opened, 1);
  EXPECT_EQ(helpBrowserRecord.lastNode, &helpCategories[kHelpTechnology]);
  EXPECT_EQ(curDialog, DLG_TECH_TREE);
  EXPECT_NE(TechTreeMenu(), nullptr);
  EXPECT_EQ(Working(), std::vector<int>{METALLURGY});
}

// Scrolling moves 64 pixels a step within 0..2060; at either end it changes nothing and redraws
// nothing. The play window's tick scrolls the open tree when the pointer touches a screen edge.
TEST_F(ResearchTreeTest, ScrollingStopsAtItsEndsWithoutRedrawing) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  ASSERT_NO_FATAL_FAILURE(Open());
  struct Step {
    int dir, steps;
    int change, after;
    bool redrawn;
  };
  const Step steps[] = {
      {0, 1, 0, 0, false},       {1, 1, 64, 64, true},    {1, 31, 1984, 2048, true},
      {1, 1, 12, 2060, true},    {1, 1, 0, 2060, false},  {1, 5, 0, 2060, false},
      {0, 2, -128, 1932, true},  {0, 40, -1932, 0, true}, {0, 1, 0, 0, false},
      {1, 1 << 30, 2060, 2060, true},  {0, 1 << 30, -2060, 0, true},  // no overflow on the way
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "dir " << s.dir << " steps " << s.steps);
    redraws = 0;
    EXPECT_EQ(ScrollTech(s.dir, s.steps), s.change);
    EXPECT_EQ(ScrollValue, s.after);
    EXPECT_EQ(redraws > 0, s.redrawn);
  }
  // The items follow the scroll.
  SetTechScroll(1000);
  DrawTechTree();
  EXPECT_EQ(ItemRect(TechTreeMenu(), technology[TRANSPORTERS].dialogID).left, technology[TRANSPORTERS].x - 1000);

  // The edge of the screen, as the play window's clock finds the pointer there.
  input->MoveTo(639, 200);
  BackWndTimer();
  EXPECT_EQ(ScrollValue, 1064);
  input->MoveTo(0, 200);
  BackWndTimer();
  BackWndTimer();
  EXPECT_EQ(ScrollValue, 936);
}

// A line is drawn shifted by the scroll and cut where the buttons' strip begins.
TEST_F(ResearchTreeTest, LinesAreCutAtTheButtonsStrip) {
  struct Case {
    RECT line;
    int scroll;
    bool shows;
    RECT drawn;
  };
  const Case cases[] = {
      {{338, 26, 370, 28}, 300, true, {65, 26, 70, 28}},
      {{338, 26, 370, 28}, 0, true, {338, 26, 370, 28}},
      {{338, 26, 370, 28}, 305, false, {}},  // ends on the strip's edge
      {{338, 26, 370, 28}, 400, false, {}},
      {{700, 10, 702, 90}, 61, true, {639, 10, 641, 90}},
      {{700, 10, 702, 90}, 60, false, {}},  // starts past the screen
  };
  for (const Case& c : cases) {
    RECT r{};
    EXPECT_EQ(TechLineOnScreen(c.line, c.scroll, &r), c.shows) << c.line.left << " at " << c.scroll;
    if (c.shows) {
      EXPECT_EQ(r.left, c.drawn.left);
      EXPECT_EQ(r.top, c.drawn.top);
      EXPECT_EQ(r.right, c.drawn.right);
      EXPECT_EQ(r.bottom, c.drawn.bottom);
    }
  }

  // On the screen: the line into Shockwave Projector at scroll 300 fills from the strip's edge to
  // the item, in colour 218, and leaves the strip alone.
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  ASSERT_NO_FATAL_FAILURE(Open());
  const TECH& k = technology[SHOCKWAVE_PROJECTOR];
  const RECT* into = nullptr;
  for (int i = 0; i < kTechLineCount; ++i) {
    if (TechLines[i].right == k.x && TechLines[i].top == k.y + 23) into = &TechLines[i];
  }
  ASSERT_NE(into, nullptr);
  ASSERT_LT(into->left - 300, kTechFixedWidth);
  SetTechScroll(300);
  DrawTechTree();
  for (int x = kTechFixedWidth; x < into->right - 300; ++x) {
    EXPECT_EQ(PortPixel(x, into->top), static_cast<uint32_t>(kTechLineColour)) << x;
    EXPECT_EQ(PortPixel(x, into->top + 1), static_cast<uint32_t>(kTechLineColour)) << x;
  }
  EXPECT_NE(PortPixel(kTechFixedWidth - 1, into->top), static_cast<uint32_t>(kTechLineColour));
}

// Each item shows the strongest of its states: known over queued over available over not
// available, with the picture at the side the technology asks for.
TEST_F(ResearchTreeTest, ItemPicturesShowKnownThenQueuedThenAvailable) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  ASSERT_NO_FATAL_FAILURE(Open());
  ClickTech(METALLURGY);
  ClickTech(MOLECULAR_BONDING);
  technology[METALLURGY].whoKnows |= 1;  // known and queued
  struct Case {
    int tech;
    int32_t image;
  };
  const Case cases[] = {
      {METALLURGY, kTechItemLeftImage + kTechKnown},
      {MOLECULAR_BONDING, kTechItemRightImage + kTechQueued},  // picture at its right
      {ELECTRONIC_TECH, kTechItemLeftImage + kTechAvailable},
      {NUCLEAR_FUSION, kTechItemLeftImage + kTechAvailable},
      {CLONING, kTechItemRightImage + kTechNotAvailable},
      {TIME_DILATION, kTechItemLeftImage + kTechNotAvailable},
  };
  DrawTechTree();
  for (const Case& c : cases) {
    EXPECT_EQ(TechItemImage(c.tech), c.image) << technology[c.tech].name;
    EXPECT_EQ(FindSMenuItemID(TechTreeMenu(), technology[c.tech].dialogID)->part, c.image) << technology[c.tech].name;
  }
}

// A queued technology shows its place in the queue twice on its item, in the two boxes beside
// the picture and at the far end, and nowhere else.
TEST_F(ResearchTreeTest, AQueuedItemShowsItsPositionTwice) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  ASSERT_NO_FATAL_FAILURE(Open());
  struct Item {
    int tech;
    int lefts[2];  // the number boxes, from the item's left
  };
  const Item items[] = {{METALLURGY, {55, 221}}, {MOLECULAR_BONDING, {172, 5}}};
  ClickTech(METALLURGY);
  ClickTech(MOLECULAR_BONDING);
  ASSERT_EQ(Working(), (std::vector<int>{METALLURGY, MOLECULAR_BONDING}));
  // Known, the items show the same picture queued or not: the drawings differ by the numbers.
  technology[METALLURGY].whoKnows |= 1;
  technology[MOLECULAR_BONDING].whoKnows |= 1;
  const auto draw = [this] {
    InvalidateTechTree();
    DrawTechTree();
    std::vector<uint32_t> port;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) port.push_back(PortPixel(x, y));
    return port;
  };
  const std::vector<uint32_t> numbered = draw();
  RemoveQueueTech(&tmpQueue, &technology[METALLURGY]);
  RemoveQueueTech(&tmpQueue, &technology[MOLECULAR_BONDING]);
  const std::vector<uint32_t> plain = draw();
  std::vector<RECT> boxes;
  for (const Item& item : items) {
    const TECH& k = technology[item.tech];
    for (int left : item.lefts) boxes.push_back(RECT{k.x + left, k.y + 21, k.x + left + 15, k.y + 31});
  }
  // Taking the two out of the queue may change other items (what they opened); on these two
  // items, where no other item lies over them, only the boxes change.
  const auto inside = [](int x, int y, const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  const auto underAnother = [&](int x, int y, int tech) {
    for (int t = 1; t < TOTAL_TECHNOLOGIES; ++t)
      if (t != tech && inside(x, y, Box(t))) return true;
    return false;
  };
  std::vector<int> changed(boxes.size());
  int outside = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (numbered[y * 640 + x] == plain[y * 640 + x]) continue;
      bool inBox = false;
      for (size_t i = 0; i < boxes.size(); ++i) {
        if (inside(x, y, boxes[i])) {
          ++changed[i];
          inBox = true;
        }
      }
      for (const Item& item : items) {
        if (!inBox && inside(x, y, Box(item.tech)) && !underAnother(x, y, item.tech)) ++outside;
      }
    }
  }
  for (size_t i = 0; i < boxes.size(); ++i) EXPECT_GT(changed[i], 0) << "box " << i << " holds no number";
  EXPECT_EQ(outside, 0) << "pixels of the items changed outside the number boxes";
}

// The lines join each prerequisite's right edge to each dependent's left edge, run inside the
// tree's span and cross no item.
TEST(ResearchTreeLines, EveryLineTouchesItsTwoBoxes) {
  ASSERT_GT(kTechLineCount, 0);
  std::vector<RECT> boxes(TOTAL_TECHNOLOGIES);
  for (int t = 1; t < TOTAL_TECHNOLOGIES; ++t) boxes[t] = Box(t);
  for (int i = 0; i < kTechLineCount; ++i) {
    const RECT& l = TechLines[i];
    SCOPED_TRACE(testing::Message() << "line " << i << " (" << l.left << ", " << l.top << ", " << l.right << ", "
                                    << l.bottom << ")");
    EXPECT_TRUE((l.right - l.left == 2) != (l.bottom - l.top == 2)) << "a 2-pixel bar, across or down";
    EXPECT_GE(l.left, 327);
    EXPECT_LE(l.right, 2166);
    for (int t = 1; t < TOTAL_TECHNOLOGIES; ++t) EXPECT_FALSE(Overlap(l, boxes[t])) << technology[t].name;
  }
  // The lines that meet, joined.
  std::vector<int> group(static_cast<size_t>(kTechLineCount));
  for (int i = 0; i < kTechLineCount; ++i) group[i] = i;
  const auto root = [&](int i) {
    while (group[i] != i) i = group[i] = group[group[i]];
    return i;
  };
  for (int i = 0; i < kTechLineCount; ++i)
    for (int j = i + 1; j < kTechLineCount; ++j)
      if (Meet(TechLines[i], TechLines[j])) group[root(i)] = root(j);
  // The bars at the item's line height that touch its edge.
  const auto touching = [&](int t, bool rightEdge) {
    std::vector<int> lines;
    const RECT& b = boxes[t];
    for (int i = 0; i < kTechLineCount; ++i) {
      const RECT& l = TechLines[i];
      const bool edge = rightEdge ? l.left == b.right : l.right == b.left;
      if (edge && l.top > b.top && l.bottom < b.bottom) lines.push_back(i);
    }
    return lines;
  };
  std::vector<bool> used(static_cast<size_t>(kTechLineCount));
  int joined = 0;
  for (int d = 1; d < TOTAL_TECHNOLOGIES; ++d) {
    for (int16_t p : technology[d].requires_) {
      if (p <= 0) continue;
      SCOPED_TRACE(testing::Message() << technology[p].name << " -> " << technology[d].name);
      bool found = false;
      for (int a : touching(p, true))
        for (int b : touching(d, false)) found = found || root(a) == root(b);
      EXPECT_TRUE(found);
      ++joined;
      for (int i = 0; i < kTechLineCount; ++i) used[i] = used[i] || (found && root(i) == root(touching(d, false)[0]));
    }
  }
  EXPECT_EQ(joined, 68) << "every prerequisite of the table";
  for (int i = 0; i < kTechLineCount; ++i) EXPECT_TRUE(used[i]) << "line " << i << " leads nowhere";
  // Technologies without dependents have nothing at their right edge; without prerequisites,
  // nothing at their left.
  for (int t = 1; t < TOTAL_TECHNOLOGIES; ++t) {
    bool needed = false, needs = false;
    for (int d = 1; d < TOTAL_TECHNOLOGIES; ++d)
      for (int16_t p : technology[d].requires_) needed = needed || p == t;
    for (int16_t p : technology[t].requires_) needs = needs || p > 0;
    EXPECT_EQ(!touching(t, true).empty(), needed) << technology[t].name;
    EXPECT_EQ(!touching(t, false).empty(), needs) << technology[t].name;
  }
}

// Lines that meet join many items into one network, so meeting alone says little about which
// prerequisite leads where. On the drawn pixels, each prerequisite reaches each of its dependents
// by an elbow of its own: across from its right edge along its own bar, up or down, and across
// into the dependent's left edge.
TEST(ResearchTreeLines, EachPrerequisiteReachesEachDependentByAnElbow) {
  constexpr int kWidth = 2200, kHeight = 480;
  std::vector<bool> drawn(static_cast<size_t>(kWidth * kHeight));
  for (int i = 0; i < kTechLineCount; ++i) {
    const RECT& l = TechLines[i];
    ASSERT_TRUE(l.left >= 0 && l.right <= kWidth && l.top >= 0 && l.bottom <= kHeight) << "line " << i;
    for (int y = l.top; y < l.bottom; ++y)
      for (int x = l.left; x < l.right; ++x) drawn[static_cast<size_t>(y * kWidth + x)] = true;
  }
  // Every pixel of [left, right) x [top, bottom) drawn.
  const auto filled = [&](int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (!drawn[static_cast<size_t>(y * kWidth + x)]) return false;
    return true;
  };
  // The rows where a bar leaves the item's right edge (or enters its left edge).
  const auto rows = [](int t, bool rightEdge) {
    std::vector<int> found;
    const RECT b = Box(t);
    for (int i = 0; i < kTechLineCount; ++i) {
      const RECT& l = TechLines[i];
      if ((rightEdge ? l.left == b.right : l.right == b.left) && l.top > b.top && l.bottom < b.bottom)
        found.push_back(l.top);
    }
    return found;
  };
  int joined = 0;
  for (int d = 1; d < TOTAL_TECHNOLOGIES; ++d) {
    for (int16_t p : technology[d].requires_) {
      if (p <= 0) continue;
      SCOPED_TRACE(testing::Message() << technology[p].name << " -> " << technology[d].name);
      const int from = Box(p).right, to = Box(d).left;
      bool found = false;
      for (int yp : rows(p, true)) {
        for (int yd : rows(d, false)) {
          // Along the prerequisite's bar, looking for the vertical that carries it to the row.
          for (int x = from; !found && x + 2 <= to && filled(x, yp, x + 1, yp + 2); ++x) {
            found = filled(x, std::min(yp, yd), x + 2, std::max(yp, yd) + 2) && filled(x, yd, to, yd + 2);
          }
        }
      }
      EXPECT_TRUE(found);
      joined += found ? 1 : 0;
    }
  }
  EXPECT_EQ(joined, 68) << "every prerequisite of the table";
}

// A right click shows the technology's help page in the popup: the title, then the page's two
// texts, each after an empty line; its picture; OK closes it and the tree is current again.
TEST_F(ResearchTreeTest, RightClickShowsTheHelpPagesTexts) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  ASSERT_NO_FATAL_FAILURE(Open());
  const HELP_MENU* page = TechnologyHelpPage(HOVERWAY);
  ASSERT_NE(page, nullptr);
  char title[1024], listing[1024], description[1024];
  ASSERT_TRUE(LoadHelpString(page->menuText, title, sizeof title));
  ASSERT_TRUE(LoadHelpString(page->listing, listing, sizeof listing));
  ASSERT_TRUE(LoadHelpString(page->description, description, sizeof description));
  std::string shown, shownTitle;
  int32_t picture = 0;
  DIALOG_TYPE during = DLG_NONE;
  // Polls 1 to 3 are the click; the popup polls from the fourth on.
  input->AfterPolls(6, [&] {
    ASSERT_NE(TechDetMenu(), nullptr);
    during = curDialog;
    shown = FindSMenuItemID(TechDetMenu(), TDI_TEXT)->itemText;
    shownTitle = FindSMenuItemID(TechDetMenu(), TDI_TITLE)->itemText;
    picture = FindSMenuItemID(TechDetMenu(), TDI_PICTURE)->part;
  });
  input->AfterPolls(8, input->ClickAt([] { return ItemRect(TechDetMenu(), TDI_OK); }));
  Watchdog();
  ClickTech(HOVERWAY, plat::MouseButton::Right);
  EXPECT_EQ(during, DLG_TECH_TREE_ITEM);
  EXPECT_EQ(shownTitle, title);
  EXPECT_EQ(shown, std::string(title) + "\n\n" + listing + "\n\n" + description);
  EXPECT_EQ(picture, kTechPictureFirst + HOVERWAY - 1);
  EXPECT_EQ(TechDetMenu(), nullptr);
  EXPECT_EQ(curDialog, DLG_TECH_TREE);
  EXPECT_EQ(Working(), std::vector<int>{}) << "a right click queues nothing";
}

// Texts longer than the popup keeps are cut: the title at 127 characters, each help text at 1063.
TEST_F(ResearchTreeTest, TheDetailsTextsAreBounded) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const std::string a(400, 'a'), b(3000, 'b'), c(3000, 'c');
  ASSERT_EQ(InitTechDet(a.c_str(), b.c_str(), c.c_str(), 0), 1);
  EXPECT_EQ(InitTechDet("x", "y", "z", 0), 0) << "open already";
  EXPECT_EQ(std::string(TechDetTitle()), std::string(127, 'a'));
  EXPECT_EQ(std::string(TechDetText()),
            std::string(127, 'a') + "\n\n" + std::string(1063, 'b') + "\n\n" + std::string(1063, 'c'));
  CloseTechDet();
  EXPECT_EQ(TechDetMenu(), nullptr);
  EXPECT_EQ(curDialog, DLG_WORLD);
}

// Opening the tree, a hundred ticks of the play window, clicks that queue and unqueue and Cancel
// leave the game's state as it was.
TEST_F(ResearchTreeTest, OpeningTicksAndCancelLeaveTheGameAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  const StateImage before = TakeStateImage();
  ASSERT_NO_FATAL_FAILURE(Open());
  input->MoveTo(320, 240);
  for (int i = 0; i < 100; ++i) {
    BackWndTimer();
    CheckTechTree();
  }
  ClickTech(METALLURGY);
  ClickTech(HOVERWAY);
  ClickTech(METALLURGY);
  ScrollTech(1, 3);
  ClickButton(TTI_CANCEL);
  EXPECT_EQ(TechTreeMenu(), nullptr);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
}

// The tree at its start and scrolled to 1000, and the details popup over it, at both depths: a
// seat that knows Advanced Medicine and queues Metallurgy and Hoverway.
TEST_F(ResearchTreeTest, Goldens) {
  struct Case {
    int depth;
    uint64_t start, scrolled, details;
  };
  const Case cases[] = {
      {8, 0xc54baa1c85672146, 0x3aef4a1bda2d7bde, 0x7ba9b7f818686fc9},
      {16, 0x51ff23010fc9ad6c, 0xc8e85835de23fdec, 0xc27aa52f0e74a78a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    ASSERT_NO_FATAL_FAILURE(Begin(c.depth));
    technology[ADVANCED_MEDICINE].whoKnows |= 1;
    for (int t = 1; t < TOTAL_TECHNOLOGIES; ++t) {
      if (technology[t].level == 2 && technology[t].requires_[0] == ADVANCED_MEDICINE && technology[t].requires_[1] == 0)
        technology[t].whoCanBuild |= 1;
    }
    ASSERT_NO_FATAL_FAILURE(Open());
    ClickTech(METALLURGY);
    ClickTech(HOVERWAY);
    input->MoveTo(320, 470);
    InvalidateTechTree();
    DrawTechTree();
    ExpectScreen(c.start, "research-tree-" + std::to_string(c.depth));
    SetTechScroll(1000);
    ExpectScreen(c.scrolled, "research-tree-1000-" + std::to_string(c.depth));
    SetTechScroll(0);
    const HELP_MENU* page = TechnologyHelpPage(HOVERWAY);
    char title[1024], listing[1024], description[1024];
    LoadHelpString(page->menuText, title, sizeof title);
    LoadHelpString(page->listing, listing, sizeof listing);
    LoadHelpString(page->description, description, sizeof description);
    ASSERT_EQ(InitTechDet(title, listing, description, HOVERWAY - 1), 1);
    InvalidateTechDet();
    DrawTechDet();
    ExpectScreen(c.details, "research-details-" + std::to_string(c.depth));
    TearDown();
    SetUp();
  }
}

// Without its font or template the tree does not open and nothing of the screen below changes.
TEST_F(ResearchTreeTest, WithoutTheLibraryNothingOpens) {
  ASSERT_NO_FATAL_FAILURE(Start(8, /*withLibrary=*/false));
  curDialog = DLG_WORLD;
  EXPECT_EQ(InitTechTree(), 0);
  EXPECT_EQ(curDialog, DLG_WORLD);
  EXPECT_EQ(TechTreeMenu(), nullptr);
  EXPECT_EQ(RunTechDet("a", "b", "c", 0), 2);
  EXPECT_EQ(curDialog, DLG_WORLD);
}

}  // namespace research_tree_test
