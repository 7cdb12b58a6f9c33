// The head screen ("D017") over the play screen on the null display, with a two-frame film of
// the human leader on a stand-in CD: the speaker of an id's first letter in either case, an id of
// no speaker, ids of eight and more characters, a key or a click during the film, the second the
// screen stays after a film (and a text that keeps it until the player answers), the still shown
// without the CD, and the screen hashed at 8 and 16 bits. Time is the virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/executor_hooks.h"
#include "engine/game/profile.h"
#include "engine/game/startup.h"
#include "engine/state/globals.h"
#include "engine/world/world_generation.h"
#include "presentation/game_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/clock.h"
#include "platform/null/null_backend.h"
#include "platform/path_translation.h"
#include "presentation/headfilm/head_caches.h"
#include "presentation/headfilm/head_film.h"
#include "presentation/presentation_services.h"
#include "screens/head_screen.h"
#include "screens/message_box_fixture.h"
#include "support/head_film_stand_in.h"
#include "support/scripted_front_end.h"
#include "support/temp_folder.h"

namespace head_screen_test {

using screen_fixture::PlayColour;
using screen_fixture::ScreenTest;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kEscape = 0x1B;

class HeadScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    cdFound = 0;
    videoOn = soundOn = subTitlesOn = 1;
  }
  void TearDown() override {
    CloseHeadScreen();
    ScreenTest::TearDown();
  }
  // The display, the library and, when asked, a CD with the human leader's silent film
  // "HCSTARA": two frames, blue then a red difference, 66 ms each.
  void Open(int depth = 16, bool withCd = true) {
    ASSERT_NO_FATAL_FAILURE(Start(depth));
    if (depth == 8) {
      // The play port in the play palette, which the heads' stills are drawn for.
      std::memcpy(pfinalPal, planetsPal.data(), sizeof pfinalPal);
      DisposeOffport2(gpPlayOffport);
      DeallocMPHandle(palette);
      palette = MakeTestPalette(PlayColour, 3);
      gpPlayOffport = MemoryPort(640, 480, depth, palette);
      ASSERT_NE(gpPlayOffport, nullptr);
      std::memset(gpPlayOffport->base, 0, static_cast<size_t>(gpPlayOffport->rowBytes) * gpPlayOffport->height);
    }
    if (!withCd) return;
    plat::SetGameDataFolder(data.path());
    const std::string cd = data / "KESTRANE/";
    head_film_stand_in::WriteHumanFilm(cd, "HCSTARA");
    ASSERT_TRUE(head_film_stand_in::UseStandInCd());
  }
  // Ends a loop that is never answered.
  void Watchdog(int polls = 2000) {
    input->AfterPolls(polls, [] {
      ADD_FAILURE() << "the head screen never closed";
      sessionDone = 1;
    });
  }
  std::function<void()> ClickOnScreen() {
    return input->ClickAt([] { return RECT{400, 250, 401, 251}; });
  }
  static std::string Subtitle() {
    const SMenuItem* item = FindSMenuItemID(HeadScreenMenu(), HEAD_SUBTITLE);
    return item != nullptr && item->itemText != nullptr ? item->itemText : "<none>";
  }

  TempFolder data;
};

// The first letter names the speaker in either case; any other opens nothing and the run returns
// at once.
TEST_F(HeadScreenTest, TheFirstLetterNamesTheSpeaker) {
  struct Case {
    const char* id;
    int race;
  };
  const Case cases[] = {{"CCSTARA", 0}, {"ccstara", 0}, {"y", 1}, {"HCSTARA", 2}, {"mx", 3}, {"R1", 4},
                        {"t", 5},       {"UCPACT", 6},  {"NNOPENA", 7}, {"sshelloa", 8}, {"XCSTARA", -1},
                        {"A", -1},      {"", -1},       {nullptr, -1}};
  for (const Case& c : cases) EXPECT_EQ(HeadScreenSpeaker(c.id), c.race) << (c.id != nullptr ? c.id : "null");

  ASSERT_NO_FATAL_FAILURE(Open(16, /*withCd=*/false));
  ASSERT_EQ(InitHeadScreen("ccstara", nullptr), 1);
  EXPECT_EQ(curDialog, DLG_HEAD_PLAYER);
  EXPECT_EQ(HeadScreenRace(), 0);
  EXPECT_STREQ(HeadScreenFilm(), "CCSTARA");
  EXPECT_EQ(Subtitle(), " ");
  for (int32_t id = HEAD_STILL_FIRST; id <= HEAD_STILL_LAST; ++id) {
    EXPECT_FALSE(OnScreen(ItemRect(HeadScreenMenu(), id))) << "still " << id << " waits out of sight";
  }
  EXPECT_EQ(InitHeadScreen("HCSTARA", nullptr), 0) << "one head screen at a time";
  CloseHeadScreen();
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);

  const uint32_t before = plat::GetTickCount();
  EXPECT_EQ(RunHeadScreen("XCSTARA", nullptr), 0);
  EXPECT_EQ(RunHeadScreen(nullptr, nullptr), 0);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(input->polls(), 0);
  EXPECT_EQ(plat::GetTickCount(), before);
}

// Ids of eight characters and more keep their first eight, terminated (the sanitizer build sees
// any read past them); without the CD the speaker's still shows until the player clicks.
TEST_F(HeadScreenTest, EightCharacterIdsAreKeptWhole) {
  ASSERT_NO_FATAL_FAILURE(Open(16, /*withCd=*/false));
  for (const char* id : {"SSHELLOA", "sshelloaXYZ", "SSHELLOA\0junk"}) {
    SCOPED_TRACE(id);
    std::vector<char> exact(id, id + std::strlen(id) + 1);  // no byte after the terminator
    ASSERT_EQ(InitHeadScreen(exact.data(), nullptr), 1);
    EXPECT_STREQ(HeadScreenFilm(), "SSHELLOA");
    EXPECT_EQ(HeadScreenRace(), 8);
    CloseHeadScreen();
  }
  std::vector<char> exact = {'S', 'S', 'H', 'E', 'L', 'L', 'O', 'A', '\0'};
  bool stillShown = false;
  input->AfterPolls(2, [&stillShown] {
    // The dealers' still (item 11) stands at the head's place.
    const RECT r = ItemRect(HeadScreenMenu(), HEAD_STILL_LAST);
    stillShown = r.left == 377 + 13 && r.top == 10;
  });
  input->AfterPolls(3, ClickOnScreen());
  Watchdog();
  EXPECT_EQ(RunHeadScreen(exact.data(), nullptr), 1);
  EXPECT_TRUE(stillShown);
  EXPECT_EQ(HeadScreenMenu(), nullptr);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// A key pressed while the film plays closes the screen and is the answer; a click answers 1.
TEST_F(HeadScreenTest, AKeyOrAClickDuringTheFilmClosesIt) {
  ASSERT_NO_FATAL_FAILURE(Open());
  bool playing = false;
  // The first poll is the pump before the film starts.
  input->AfterPolls(3, [&playing] { playing = HeadScreenFilmPlaying(); });
  input->AfterPolls(3, input->KeyAction(kEscape));
  Watchdog();
  EXPECT_EQ(RunHeadScreen("HCSTARA", nullptr), 27);
  EXPECT_TRUE(playing) << "the key came while the film played";
  EXPECT_EQ(HeadScreenMenu(), nullptr);
  EXPECT_EQ(bHeadInUse, 0) << "the film was stopped and deleted";
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);

  playing = false;
  input->AfterPolls(3, [&playing] { playing = HeadScreenFilmPlaying(); });
  input->AfterPolls(3, ClickOnScreen());
  Watchdog();
  EXPECT_EQ(RunHeadScreen("hcstara", nullptr), 1);
  EXPECT_TRUE(playing);
  EXPECT_EQ(bHeadInUse, 0);
}

// Without a text of the caller's the screen closes a second after the film has played out; with
// one it stays until the player clicks, showing the text.
TEST_F(HeadScreenTest, AfterTheFilmItClosesASecondLaterUnlessItHasAText) {
  ASSERT_NO_FATAL_FAILURE(Open());
  input->SetPollStep(10);
  Watchdog(5000);
  uint32_t start = plat::GetTickCount();
  // Half way through the second the pump still runs, the screen is open and shows the film's
  // last picture (red); a click then does not cut the second short.
  bool openDuringWait = false;
  uint32_t pictureDuringWait = 0;
  int pollsAtMidWait = 0;
  input->AtTime(start + 600, [&] {
    openDuringWait = HeadScreenMenu() != nullptr && !HeadScreenFilmPlaying();
    pictureDuringWait = PortPixel(377 + 13 + 100, 10 + 100);
    pollsAtMidWait = input->polls();
  });
  input->AtTime(start + 610, ClickOnScreen());
  EXPECT_EQ(RunHeadScreen("HCSTARA", nullptr), 1);
  const uint32_t took = plat::GetTickCount() - start;
  EXPECT_GE(took, 1000u + kFilmFramePeriodMs);
  EXPECT_LT(took, 1000u + 6 * kFilmFramePeriodMs);
  EXPECT_TRUE(openDuringWait);
  EXPECT_EQ(pictureDuringWait, 0xF800u);
  EXPECT_GT(input->polls() - pollsAtMidWait, 10) << "the wait kept pumping after the click";
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  TearDown();
  SetUp();

  ASSERT_NO_FATAL_FAILURE(Open());
  input->SetPollStep(10);
  std::string shown;
  bool filmOver = false;
  start = plat::GetTickCount();
  uint32_t keptPicture = 0;
  input->AtTime(start + 3000, [&] {
    shown = Subtitle();
    filmOver = !HeadScreenFilmPlaying();
    // A redraw of the screen keeps the film's last picture (red) at the head's place.
    InvalidateHeadScreen();
    DrawHeadScreen();
    keptPicture = PortPixel(377 + 13 + 100, 10 + 100);
  });
  input->AtTime(start + 3010, ClickOnScreen());
  Watchdog(5000);
  EXPECT_EQ(RunHeadScreen("HCSTARA", "Our fleet is ready."), 1);
  EXPECT_GE(plat::GetTickCount() - start, 3000u);
  EXPECT_TRUE(filmOver);
  EXPECT_EQ(shown, "Our fleet is ready.");
  EXPECT_EQ(keptPicture, 0xF800u);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// The executors' films reach the head screen by default; a scripted front end records them
// instead and no screen opens, until it goes.
TEST_F(HeadScreenTest, TheExecutorsPlayFilmsOnTheHeadScreenUnlessAFrontEndRecordsThem) {
  ASSERT_NO_FATAL_FAILURE(Open(16, /*withCd=*/false));
  EXPECT_EQ(DefaultExecutorHooks().runHeadScreenDialog, &RunHeadScreen);
  input->AfterPolls(2, input->KeyAction(kEscape));
  Watchdog();
  EXPECT_EQ(RunHeadScreenDialog("MCSTARA", nullptr), 27);
  const int polls = input->polls();
  {
    ScriptedFrontEnd fe;
    EXPECT_EQ(RunHeadScreenDialog("MCSTARA", nullptr), 1);
    EXPECT_EQ(RunHeadScreenDialog("NNOPENA", "Welcome."), 1);
    ASSERT_EQ(fe.films.size(), 2u);
    EXPECT_EQ(fe.films[0].id, "MCSTARA");
    EXPECT_EQ(fe.films[0].text, "");
    EXPECT_EQ(fe.films[1].id, "NNOPENA");
    EXPECT_EQ(fe.films[1].text, "Welcome.");
    EXPECT_EQ(input->polls(), polls) << "nothing waited";
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  }
  EXPECT_EQ(executorHooks.runHeadScreenDialog, &RunHeadScreen);
}

// The human leader's still with a subtitle, at 8 and 16 bits. A wrong hash leaves the screen as a
// PNG.
TEST_F(HeadScreenTest, TheScreenLooksAsStored) {
  struct Case {
    int depth;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {{8, "head-screen-8", 0x0c853a02ffeb1243ull}, {16, "head-screen-16", 0x5e5e7812e6216c08ull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(Open(c.depth, /*withCd=*/false));
    input->AfterPolls(2, [this, &c] {
      ExpectScreen(c.hash, c.label);
    });
    input->AfterPolls(3, ClickOnScreen());
    Watchdog();
    EXPECT_EQ(RunHeadScreen("HCSTARA", "The council has spoken."), 1);
    TearDown();
    SetUp();
  }
}

}  // namespace head_screen_test
