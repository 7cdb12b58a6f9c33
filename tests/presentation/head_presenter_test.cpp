// The head presenter on a fixture menu: which of film, still and subtitle each setting gives, a
// film played out whose last frame stays after redraws, ids that name no speaker or no file,
// every screen's items and rectangles, and the developer drive.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/game/command_line.h"
#include "engine/game/profile.h"
#include "engine/game/startup.h"
#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx_display_fixture.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_templates.h"
#include "platform/messages.h"
#include "platform/path_translation.h"
#include "presentation/headfilm/head_caches.h"
#include "presentation/headfilm/head_dictionary.h"
#include "presentation/headfilm/head_film.h"
#include "presentation/headfilm/head_presenter.h"
#include "presentation/presentation_services.h"
#include "support/head_film_stand_in.h"
#include "support/temp_folder.h"
#include "tools/menu_writer.h"

namespace head_presenter_test {

using Bytes = std::vector<uint8_t>;

// Every item any screen's presenter names.
const std::vector<int> kItems = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 39, 52, 53, 54, 55, 56, 57, 58, 59, 60};

using head_film_stand_in::FilmScript;
using head_film_stand_in::NeutralPicture;
using head_film_stand_in::WriteStandInFile;

// Gives each test a cleared 16-bit screen, a second port to redraw into, one menu with an item for
// each id in kItems, and a CD folder whose films and dictionary the presenter reads. A test sets
// the global switches, calls Make, then Prepare, then Play, and reads the result back from the
// item texts, the item rectangles and the pixels of the two ports.
class HeadPresenterTest : public GfxDisplayTest {
 protected:
  void SetUp() override {
    GfxDisplayTest::SetUp();
    Start(16);
    screen = MemoryPort(640, 480, 16, nullptr);
    redraw = MemoryPort(640, 480, 16, nullptr);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(redraw, nullptr);
    // Both ports start at zero, so a pixel that still reads 0 later was not drawn on.
    for (Offport* port : {screen, redraw}) std::memset(port->base, 0, static_cast<size_t>(port->rowBytes) * 480);
    const RECT all{0, 0, 640, 480};
    SetDClip(&all);

    std::string source = "menu rect 0 0 640 480\n";
    // The items share one tiny rectangle at the origin, so an item found anywhere else was moved
    // there by the presenter.
    for (int id : kItems) source += "button rect 0 0 5 5 id " + std::to_string(id) + "\n";
    CompiledMenu compiled;
    std::string error;
    ASSERT_TRUE(CompileMenuSource(source, &compiled, &error)) << error;
    // A named local, because the template is given only a pointer to these bytes and they must
    // live until the menu is made.
    const Bytes bytes = MenuTemplateBytes(compiled);
    menuHandle = CreateSMenuFromTemplate(SMenuResourceTemplate(bytes.data(), static_cast<int32_t>(bytes.size())),
                                         nullptr, 0);
    ASSERT_NE(menuHandle, nullptr);
    menu = static_cast<SMenu*>(LockMPHandle(menuHandle, 1));
    menu->offport = screen;

    // The CD: one human film of two frames (blue, then red), another whose second frame is
    // missing, and the subtitle dictionary.
    plat::SetGameDataFolder(data.path());
    const std::string cd = data / "KESTRANE/";
    head_film_stand_in::WriteHumanFilm(cd, "HCSTARA");
    WriteStandInFile(cd + "HUMANVOI/HCBROKEN.SCT", FilmScript({"H0000A", "H0000X"}));
    // The texts carry their own closing zero. XCSTARA has a record although no speaker goes with
    // its first letter, so a refusal of that id cannot be put down to a lack of text.
    const HeadDictionaryImages dict = BuildHeadDictionary(
        {{"HCSTARA", {'G', 'o', 'o', 'd', 0}}, {"HCBROKEN", {'B', 'a', 'd', 0}}, {"XCSTARA", {'X', 0}}});
    WriteStandInFile("chat.HDX", dict.index);
    WriteStandInFile("chat.HDD", dict.data);
    ASSERT_EQ(OpenHeadDictionary("chat"), 1);

    ASSERT_TRUE(head_film_stand_in::UseStandInCd());
    // These are globals, set again before each test so that one test's switches do not carry over
    // into the next.
    videoOn = soundOn = subTitlesOn = 1;
  }
  void TearDown() override {
    // The presenter goes first: it was handed plain pointers to the menu and the screen port,
    // which are disposed of just below.
    presenter.reset();
    DisposeSMenu(menuHandle);
    DisposeOffport2(screen);
    DisposeOffport2(redraw);
    GfxDisplayTest::TearDown();
  }

  // The new presenter is built before the assignment destroys the old one, so both exist for a
  // moment. A reference from an earlier call is dead after the next Make or a reset.
  HeadPresenter& Make(HeadScreen kind) {
    presenter = std::make_unique<HeadPresenter>(HeadPresenterConfigFor(kind));
    presenter->SetMenu(menu);
    presenter->SetFilmPort(screen);
    return *presenter;
  }
  SMenuItem* Item(int id) { return FindSMenuItemID(menu, id); }
  std::string Text(int id) {
    const SMenuItem* item = Item(id);
    return item != nullptr && item->itemText != nullptr ? item->itemText : "<none>";
  }
  // Turns the item's position and size into edges: position (12, 207) with size 200 x 200 gives
  // (12, 207)-(212, 407). The id must name an item of the menu, as the pointer is used directly.
  RECT Rect(int id) {
    const SMenuItem* item = Item(id);
    return RECT{item->dx, item->dy, item->dx + item->width, item->dy + item->height};
  }
  // Dispatches messages until the queue is empty, without waiting for new ones.
  static void Pump() {
    plat::MSG m;
    while (plat::PeekMessage(&m, plat::PM_REMOVE)) plat::DispatchMessage(&m);
  }

  TempFolder data;
  Offport* screen = nullptr;
  Offport* redraw = nullptr;
  MPHandle menuHandle = nullptr;
  SMenu* menu = nullptr;
  std::unique_ptr<HeadPresenter> presenter;
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The help screen's presenter: still item 3 at (12, 207)-(212, 407), subtitle item 4.
TEST_F(HeadPresenterTest, EachSettingGivesFilmOrStillAndItsSubtitle) {
  // The first four numbers go into the global switches. When film is false a still is expected,
  // and subtitle is the text item 4 must hold after Prepare.
  struct Case {
    const char* what;
    int cd, video, sound, subtitles;
    const char* id;
    bool film;
    const char* subtitle;
  };
  // A film needs the CD, video and sound together; with any one off, the still takes its place.
  // With subtitles off a film's text is blanked to " ", but a still shows its text all the same.
  // The ids all begin with H, so even one without files or with nine characters has a speaker and
  // gives a still.
  const Case cases[] = {
      {"everything on", 1, 1, 1, 1, "HCSTARA", true, "Good"},
      {"no CD data", 0, 1, 1, 1, "HCSTARA", false, "Good"},
      {"subtitles off", 1, 1, 1, 0, "HCSTARA", true, " "},
      {"subtitles off, still", 1, 0, 1, 0, "HCSTARA", false, "Good"},
      {"video without sound", 1, 1, 0, 1, "HCSTARA", false, "Good"},
      {"sound without video", 1, 0, 1, 1, "HCSTARA", false, "Good"},
      {"Prepare fails", 1, 1, 1, 1, "HCBROKEN", false, "Bad"},
      {"no script", 1, 1, 1, 1, "HCNONE", false, " "},
      {"no record", 1, 1, 1, 1, "HNOTEXT", false, " "},
      {"id no file name may hold", 1, 1, 1, 1, "H..\\..\\X", false, " "},
      {"id longer than 8", 1, 1, 1, 1, "HCSTARA12", false, " "},
  };
  const RECT stillRect{12, 207, 212, 407};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cdFound = c.cd;
    videoOn = static_cast<int8_t>(c.video);
    soundOn = static_cast<int8_t>(c.sound);
    subTitlesOn = static_cast<int8_t>(c.subtitles);
    // The rows share one menu, and a row with a still leaves item 3 at stillRect. Without parking
    // it again, a following film row would find it there and fail the rectangle check.
    const RECT parked{0, 0, 5, 5};
    SendSMenuItemMessage(menu, 3, SM_BY_ID, SMM_SET_RECT, 0, reinterpret_cast<intptr_t>(&parked));
    HeadPresenter& p = Make(HeadScreen::kHelp);
    ASSERT_EQ(p.Prepare(c.id), 1);
    EXPECT_EQ(p.film() != nullptr, c.film);
    EXPECT_EQ(p.isStill(), !c.film);
    EXPECT_EQ(Text(4), c.subtitle);
    EXPECT_EQ(SameRect(Rect(3), stillRect), !c.film);
    if (c.film) {
      EXPECT_TRUE(p.film()->IsPrepared());
    }
    // Play reports 1 for a still as well as for a film.
    EXPECT_EQ(p.Play(), 1);
    // Destroying the presenter without calling Close must also give the head back, which
    // bHeadInUse shows.
    presenter.reset();
    EXPECT_EQ(bHeadInUse, 0);
  }
}

TEST_F(HeadPresenterTest, AnIdOfNoSpeakerShowsNothing) {
  HeadPresenter& p = Make(HeadScreen::kHelp);
  // A marker text: it must survive the refused ids, which shows that Prepare leaves the subtitle
  // alone instead of blanking it.
  SendSMenuItemMessage(menu, 4, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>("before"));
  EXPECT_EQ(p.Prepare("XCSTARA"), 0);
  EXPECT_EQ(p.Prepare(""), 0);
  EXPECT_EQ(p.Prepare(nullptr), 0);
  EXPECT_EQ(p.film(), nullptr);
  EXPECT_FALSE(p.isStill());
  EXPECT_EQ(Text(4), "before");
}

TEST_F(HeadPresenterTest, AFilmPlaysOutAndItsLastFrameStaysAfterARedraw) {
  HeadPresenter& p = Make(HeadScreen::kHelp);
  int before = 0;
  int failed = 0;
  // The first hook must run once when Play starts the film; the second must not run in a play that
  // succeeds.
  p.SetPlayHooks([&] { ++before; }, [&] { ++failed; });
  ASSERT_EQ(p.Prepare("HCSTARA"), 1);
  ASSERT_NE(p.film(), nullptr);
  ASSERT_EQ(p.Play(), 1);
  EXPECT_TRUE(p.IsPlaying());
  EXPECT_EQ(before, 1);
  EXPECT_EQ(failed, 0);
  // The point is the middle of the film: 12 + 100 and 207 + 100. In 5-6-5 pixels 0x001F is full
  // blue and 0xF800 full red.
  EXPECT_EQ(OffportPixel(screen, 112, 307), 0x001Fu);  // frame 0, blue, at the film position
  // Nothing is drawn over a playing film.
  p.DrawBackground(redraw);
  EXPECT_EQ(OffportPixel(redraw, 112, 307), 0u);
  // The limit of ten ticks ends the loop even if the film never stops, and the assertion after it
  // then fails. Each tick moves the clock one frame period, delivers the messages and only then
  // services the film.
  for (int tick = 0; tick < 10 && p.IsPlaying(); ++tick) {
    plat::AdvanceVirtualClock(kFilmFramePeriodMs);
    Pump();
    ServiceHeadFilm();
  }
  ASSERT_FALSE(p.IsPlaying());
  EXPECT_EQ(OffportPixel(screen, 112, 307), 0xF800u);  // frame 1, red
  p.Poll();
  EXPECT_TRUE(p.filmFinished());
  EXPECT_TRUE(p.film()->IsFinished());
  p.DrawBackground(redraw);
  // The redraw port was still empty, so this red comes from DrawBackground. The 200 x 200 frame
  // runs from (12, 207) to (211, 406); the points just outside must stay 0.
  EXPECT_EQ(OffportPixel(redraw, 12, 207), 0xF800u);
  EXPECT_EQ(OffportPixel(redraw, 211, 406), 0xF800u);
  EXPECT_EQ(OffportPixel(redraw, 11, 207), 0u);
  EXPECT_EQ(OffportPixel(redraw, 212, 407), 0u);
}

TEST_F(HeadPresenterTest, EveryScreenUsesItsOwnItemsAndRectangles) {
  struct Case {
    HeadScreen screen;
    int race;  // the local player's
    const char* id;
    int stillItem;
    RECT stillRect;
    int subtitleItem;
  };
  // The two chat rows use the same id and differ only in race: race 4 gives item 6, race 6 gives
  // item 8. The two event log rows share a race and differ by the id's first letter, giving items
  // 12 and 13.
  const Case cases[] = {
      {HeadScreen::kBlackMarket, 2, "SSDEAL", 13, {10, 7, 210, 207}, 3},
      {HeadScreen::kChat, 4, "HCHAT", 6, {20, 33, 220, 233}, 9},  // the local race's still
      {HeadScreen::kChat, 6, "HCHAT", 8, {20, 33, 220, 233}, 9},
      {HeadScreen::kEventLog, 0, "NNEVENT", 12, {16, 83, 216, 283}, 2},
      {HeadScreen::kEventLog, 0, "SSEVENT", 13, {16, 83, 216, 283}, 2},
      {HeadScreen::kHeadScreen, 0, "MCSTARA", 6, {13, 10, 213, 210}, 2},
      {HeadScreen::kHelp, 0, "CCSTARA", 3, {12, 207, 212, 407}, 4},
      {HeadScreen::kPactOffer, 0, "UCPACT", 58, {426, 155, 626, 355}, 39},
  };
  // Without the CD no film can start, so each screen falls back to its still. This also holds for
  // the presenters made after the loop.
  cdFound = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HeadPresenter& p = Make(c.screen);
    p.SetLocalRace(c.race);
    ASSERT_EQ(p.Prepare(c.id), 1);
    EXPECT_TRUE(p.isStill());
    EXPECT_TRUE(SameRect(Rect(c.stillItem), c.stillRect));
    // No record: the pact offer keeps the item's text, the others blank it.
    EXPECT_EQ(Text(c.subtitleItem), c.screen == HeadScreen::kPactOffer ? "<none>" : " ");
  }
  // The event log first moves the local race's own still away.
  HeadPresenter& log = Make(HeadScreen::kEventLog);
  log.SetLocalRace(3);
  ASSERT_EQ(log.Prepare("CCSTARA"), 1);
  // The item began at left 0; 10000 lies far beyond the 640 pixel wide screen, so it cannot be
  // seen.
  EXPECT_EQ(Rect(8).left, 10000);
  // The chat's own text wins over the dictionary; the head screen's race and text win too.
  HeadPresenter& chat = Make(HeadScreen::kChat);
  // The dictionary holds "Good" for this id, so "Typed." can only come from the argument.
  ASSERT_EQ(chat.Prepare("HCSTARA", "Typed."), 1);
  EXPECT_EQ(Text(9), "Typed.");
  HeadPresenter& head = Make(HeadScreen::kHeadScreen);
  // Race and text are set before Prepare, which uses them. XYZ names no speaker by its first
  // letter, so it is race 7 that chooses still item 10.
  head.SetScreenRace(7);
  head.SetScreenText("Narrated.");
  ASSERT_EQ(head.Prepare("XYZ"), 1);
  EXPECT_EQ(Text(2), "Narrated.");
  EXPECT_TRUE(SameRect(Rect(10), RECT{13, 10, 213, 210}));
}

TEST_F(HeadPresenterTest, EveryScreenPlaysItsFilmAtItsOwnPosition) {
  struct Case {
    HeadScreen screen;
    int x, y;  // the film's top left corner on the screen
  };
  const Case cases[] = {
      {HeadScreen::kBlackMarket, 12, 30}, {HeadScreen::kChat, 20, 77},  {HeadScreen::kEventLog, 16, 83},
      {HeadScreen::kHeadScreen, 390, 10}, {HeadScreen::kHelp, 12, 207}, {HeadScreen::kPactOffer, 424, 153},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.screen));
    // The film before this one left its pixels on the shared screen, and they would upset the
    // checks for 0 around the next.
    std::memset(screen->base, 0, static_cast<size_t>(screen->rowBytes) * 480);
    HeadPresenter& p = Make(c.screen);
    if (c.screen == HeadScreen::kHeadScreen) p.SetScreenRace(2);
    ASSERT_EQ(p.Prepare("HCSTARA"), 1);
    ASSERT_NE(p.film(), nullptr);
    ASSERT_EQ(p.Play(), 1);
    ASSERT_TRUE(p.IsPlaying());
    // Frame 0 (blue) covers exactly the 200 x 200 square at the position.
    EXPECT_EQ(OffportPixel(screen, c.x, c.y), 0x001Fu);
    // The last pixel inside is at offset 199; offset 200 is the first one outside.
    EXPECT_EQ(OffportPixel(screen, c.x + 199, c.y + 199), 0x001Fu);
    EXPECT_EQ(OffportPixel(screen, c.x - 1, c.y), 0u);
    EXPECT_EQ(OffportPixel(screen, c.x, c.y - 1), 0u);
    EXPECT_EQ(OffportPixel(screen, c.x + 200, c.y + 199), 0u);
    EXPECT_EQ(OffportPixel(screen, c.x + 199, c.y + 200), 0u);
    // Only the black market takes its still item off the screen while the film plays.
    if (c.screen == HeadScreen::kBlackMarket) {
      EXPECT_EQ(Rect(13).left, 10000);
    }
    // Ends the playing film now; otherwise it would still exist while the next Make builds its
    // presenter.
    presenter.reset();
  }
}

// On the help screen the same broken film leaves film() null. Here the film object stays although
// the still is shown, so film() alone does not tell that a film is on screen; isStill() has to be
// asked too.
TEST_F(HeadPresenterTest, TheHeadScreenKeepsAFilmThatFailed) {
  HeadPresenter& p = Make(HeadScreen::kHeadScreen);
  ASSERT_EQ(p.Prepare("HCBROKEN"), 1);
  EXPECT_NE(p.film(), nullptr);
  EXPECT_TRUE(p.isStill());
  EXPECT_TRUE(SameRect(Rect(5), RECT{13, 10, 213, 210}));
  p.Poll();  // a still is shown: nothing to finish
  EXPECT_FALSE(p.filmFinished());
  // Close must drop the kept film and free the head while the presenter itself lives on.
  p.Close();
  EXPECT_EQ(p.film(), nullptr);
  EXPECT_EQ(bHeadInUse, 0);
}

TEST_F(HeadPresenterTest, TheDeveloperDriveReadsTheCdFoldersThroughItsLetter) {
  // Whole frame pictures, read by the film's own cache: no shared cache exists in this mode.
  const std::string cd = data / "KESTRANE/";
  WriteStandInFile(cd + "ART/HUMAN/H0000A.BMP", NeutralPicture(0, 0, 255));
  WriteStandInFile(cd + "ART/HUMAN/H0000B.BMP", NeutralPicture(255, 0, 0));
  // With cdFound at 0 the other screens' tests get a still; here the debug switch and the drive
  // letter must be enough for a film.
  cdFound = 0;
  kavorheimDebug = 1;
  kavorheimDrive = 'E';
  delete pHeadMainCache;
  // Cleared along with the delete, so that no later code follows a pointer to the freed cache.
  pHeadMainCache = nullptr;
  HeadPresenter& p = Make(HeadScreen::kBlackMarket);
  ASSERT_EQ(p.Prepare("HCSTARA"), 1);
  ASSERT_NE(p.film(), nullptr);
  EXPECT_TRUE(p.film()->IsPrepared());
  ASSERT_EQ(p.Play(), 1);
  // With the CD found, this screen's film sits at (12, 30); in this mode it starts at (10, 7), so
  // its last pixel is (209, 206).
  EXPECT_EQ(OffportPixel(screen, 10, 7), 0x001Fu);  // the developer position
  EXPECT_EQ(OffportPixel(screen, 10 + 199, 7 + 199), 0x001Fu);
  EXPECT_EQ(OffportPixel(screen, 9, 7), 0u);
  EXPECT_EQ(OffportPixel(screen, 10 + 200, 7 + 200), 0u);
}

}  // namespace head_presenter_test
