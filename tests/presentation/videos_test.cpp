// Videos and stills in the play port, on the null display and the virtual clock with fixture
// movies and stills: a full-screen movie to its last frame or to the key that stops it, the
// still's time limit and its dismissal, the end films by event, a centred still with its
// subtitle, pictures larger than the play port, and the switches that show nothing.
#include "presentation/videos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game/debug_aids.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/state/globals.h"
#include "gamelib/core/crc32.h"
#include "gamelib/font_fixture.h"
#include "gamelib/movie_fixture.h"
#include "gamelib/text/fonts.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/pictures.h"
#include "presentation/game_drawing.h"
#include "presentation/main_window.h"
#include "engine/world/world_generation.h"
#include "presentation/presentation_services.h"
#include "presentation/sound_call_hooks.h"
#include "presentation/text_output.h"
#include "screens/event_log.h"
#include "support/null_backend_harness.h"
#include "tools/art_writers.h"
#include "tools/still_writer.h"

namespace videos_test {

// The array parameter takes four characters and the closing null, so a code of another length does
// not compile. Being constexpr, the result can initialise constants such as kFont.
constexpr uint32_t Code(const char (&c)[5]) { return KVLibCode(c[0], c[1], c[2], c[3]); }

constexpr uint32_t kFont = Code("FNT0");

// The end film: seven frames of a square crossing a field, 15 a second.
MovieRecipe FilmRecipe(int width = 96, int height = 64, int frames = 7) {
  // The square moves from frame to frame, so a comparison of the port with one frame number tells
  // which frame was drawn last. Tests that need a frame's expected pixels must use the same width,
  // height and count as the resource was built with.
  MovieRecipe r;
  r.width = width;
  r.height = height;
  r.rate = 15;
  r.frames = frames;
  r.background = 1;
  r.palette[1] = 0x203060;
  r.palette[2] = 0xE0C040;
  r.palette[3] = 0xF07030;
  r.shapes = {MovieShape{2, 0, height - 8, width, 8, 0, 0}, MovieShape{3, 2, 2, 12, 12, 9, 5}};
  return r;
}

// A 320 by 200 card: a sky of rows over a ground strip, a disc, and white (255) kept free for
// the subtitle.
const char kCardRecipe[] =
    "still I003 320 200\n"
    "ramp 16 31 10 10 40 60 90 200\n"
    "colour 40 120 80 30\n"
    "colour 41 230 230 120\n"
    "colour 255 255 255 255\n"
    "rows 16 31 0 199\n"
    "rect 40 0 170 320 30\n"
    "disc 41 250 60 30\n"
    "still BIG1 800 600\n"
    "ramp 16 31 0 0 0 250 250 250\n"
    "rows 16 31 0 599\n"
    "rect 41 80 60 10 10\n";

// Fixture that holds a library of stills and movies, a 640 by 480 play port and a scripted message
// pump. Each test calls Begin first with the port's depth, then starts videos by their four-letter
// code and checks the port's pixels, the reference counts and the virtual clock.
class Videos : public MovieTest {
 protected:
  void Begin(int depth) {
    StartMovies(depth);
    ASSERT_EQ(InitGLFont(40, 40), 1);
    std::vector<StillPicture> stills;
    std::string why;
    ASSERT_TRUE(ReadStillRecipe(kCardRecipe, &stills, &why)) << why;
    LibraryContents contents;
    // Each still is stored under its own code from the recipe, which is how
    // StartVideo(Code("I003"), ...) comes to find it.
    for (const StillPicture& s : stills) {
      Bytes pict;
      BuildPictureResource(PICT_TGA, BuildStillTga(s), &pict);
      AddLibraryResource(&contents, PICT_TYPE_CODE, LibraryResource{FourCharCode(s.code), s.code, pict});
    }
    // All four codes hold the same movie, so the picture in the port cannot tell them apart. Tests
    // that care which one ran look at the fullScreenVideo hook or at RefCount.
    film = FilmRecipe();
    for (const char* code : {"GVIC", "GDEF", "CDEF", "INT1"}) {
      Bytes pict;
      BuildPictureResource(PICT_MOVIE, MovieBytes(film), &pict);
      AddLibraryResource(&contents, PICT_TYPE_CODE, LibraryResource{FourCharCode(code), code, pict});
    }
    // 60 pixels wider and 40 taller than the port, so a centred copy loses 30 columns on each side
    // and 20 rows at top and bottom.
    Bytes wide;
    BuildPictureResource(PICT_MOVIE, MovieBytes(FilmRecipe(700, 520, 2)), &wide);
    AddLibraryResource(&contents, PICT_TYPE_CODE, LibraryResource{Code("WIDE"), "WIDE", wide});
    TestFont font;
    font.ascent = 9;
    font.descent = 3;
    AddLibraryResource(&contents, FONT_RESOURCE_TYPE, LibraryResource{kFont, "font", BuildTestFont(font).bytes});
    lib = OpenLibrary(contents);
    ASSERT_EQ(InitKS2StaticFont(kFont, 0), 1);
    // The game palette the text colours are matched in: white at 255 as the system keeps it.
    for (int i = 0; i < 256; ++i) {
      // Integer division keeps these entries dark: 254 gives 127, 84 and 63. With 255 set to white
      // below, white has just one close match.
      pfinalPal[i] = PLANET_RGBQUAD{static_cast<uint8_t>(i / 2), static_cast<uint8_t>(i / 3), static_cast<uint8_t>(i / 4), 0};
    }
    pfinalPal[255] = PLANET_RGBQUAD{255, 255, 255, 0};
    FixupKSPalette();

    // The port's depth is the one the test asked for. TearDown clears this global pointer but does
    // not dispose of the port itself; the port is entered in ports_ for that reason.
    gpPlayOffport = AllocateOffport2(640, 480, depth);
    ASSERT_NE(gpPlayOffport, nullptr);
    ports_.push_back(gpPlayOffport);
    ActivateOffport(gpPlayOffport);
    SetDClip(&gpPlayOffport->clipRect);
    // The shift binds tighter than the or, so the port's depth goes in the upper half and 8 in the
    // lower: 0x100008 for a 16-bit port, 0x80008 for an 8-bit one.
    InitKVBlitter(gpPlayOffport->depth << 16 | 8);
    // A non-zero fill lets tests tell pixels that were cleared to 0 from pixels that were never
    // touched.
    std::memset(gpPlayOffport->base, 0x5A, static_cast<size_t>(gpPlayOffport->rowBytes) * 480);
    hMainWnd = 0;
    plat::SetEventPump(ScriptPump);
    pumpScript.clear();
  }
  // The video ends first, while its library and the port still exist, and the base class is torn
  // down last. The script is emptied because its steps may hold references to locals of the test
  // that has just finished.
  void TearDown() override {
    EndVideo();
    pumpScript.clear();
    plat::SetEventPump(nullptr);
    DisposeKS2StaticFont(0);
    gpPlayOffport = nullptr;
    ShutdownGLFont();
    MovieTest::TearDown();
  }

  // Only meaningful while a movie is loaded: the cast is unchecked, so do not use the result when
  // sgVideo is a still. With nothing loaded it is null.
  static GLMovie* Loaded() { return sgVideo != nullptr ? static_cast<GLMovie*>(sgVideo->fileData) : nullptr; }
  // Gives -1 for a code the library does not have, and 0 for a resource that is there but held by
  // nobody. A check for 0 therefore also proves that the entry exists.
  int RefCount(uint32_t id) {
    KVLibDataEntry* e = GetKvLibDataEntryEx(lib, PICT_TYPE_CODE, static_cast<intptr_t>(id), KVLIB_ID_VALUE, nullptr);
    return e != nullptr ? e->refCount : -1;
  }
  // Runs one crc through the 480 rows, taking only the visible bytes of each: 640 at 8 bits, 1280
  // at 16. Padding at the end of a row does not affect the result.
  uint32_t PlayPortCrc() const {
    uint32_t crc = 0xFFFFFFFFu;
    for (int y = 0; y < 480; ++y) {
      crc = DoBufferCRC(static_cast<uint32_t>(640 * gpPlayOffport->depth / 8), crc,
                        gpPlayOffport->base + static_cast<size_t>(y) * gpPlayOffport->rowBytes);
    }
    return crc;
  }
  // Posts a key press and its release (the pump drops the press and handles the release).
  static void PressKey() {
    plat::PostMessage(0, plat::WM_KEYDOWN, 0x20, 0);
    plat::PostMessage(0, plat::WM_KEYUP, 0x20, 0);
  }
  // A pump step that repeats until `when` holds, then does `then`.
  static void When(std::function<bool()> when, std::function<void()> then) {
    // A step whose condition fails queues a copy of itself at the back of the script and is tried
    // again later. Both functions are captured by value, but anything they hold by reference must
    // outlive the call that pumps.
    pumpScript.push_back([when, then] {
      if (when()) {
        then();
      } else {
        When(when, then);
      }
    });
  }

  void CheckCentredStill(int depth, uint32_t pinnedCrc);

  MovieRecipe film;
  MPHandle lib = nullptr;
};

TEST_F(Videos, AFullScreenMovieEndsOnItsLastFrameWhichStaysInThePlayPort) {
  Begin(16);
  std::vector<uint32_t> told;
  gameHooks.fullScreenVideo = [&](uint32_t id) {
    told.push_back(id);
    return 0;
  };
  const uint32_t start = plat::GetTickCount();
  EXPECT_EQ(PlayFullScreenVideo(Code("GVIC"), 0, nullptr), 1);
  const uint32_t took = plat::GetTickCount() - start;
  // Seven frames have six intervals between them, so the film needs at least 6 * 1000 / 15 = 400
  // ms. The upper bound is 533 + 50 = 583 ms, which leaves room for the last frame's own time and
  // some slack.
  EXPECT_GE(took, 6u * 1000 / 15) << "every frame shown at the movie's rate";
  EXPECT_LT(took, 8u * 1000 / 15 + 50);
  EXPECT_EQ(told, std::vector<uint32_t>{Code("GVIC")});
  EXPECT_EQ(sgVideo, nullptr) << "ended by itself";
  EXPECT_EQ(fullScreenVideoMode, 0);
  EXPECT_EQ(RefCount(Code("GVIC")), 0) << "released";
  // For the 96 by 64 film this is (272, 208).
  const int left = (640 - film.width) / 2, top = (480 - film.height) / 2;
  EXPECT_EQ(PortMismatch(gpPlayOffport, film, film.frames - 1, left, top, 0), "");
}

TEST_F(Videos, AKeyStopsTheMovieAtTheFrameOnScreen) {
  Begin(16);
  const int left = (640 - film.width) / 2, top = (480 - film.height) / 2;
  // While it plays, each frame is in the play port as soon as it is decoded.
  std::string whilePlaying = "not reached";
  // FrameNum is already 4 when the frame in the port is number 3, counted from 0. If this step
  // never ran, whilePlaying would keep its first text and the check below would fail.
  When([] { return Loaded() != nullptr && MovieTest::FrameNum(Loaded()) == 4; },
       [&] {
         whilePlaying = PortMismatch(gpPlayOffport, film, 3, left, top, 0);
         PressKey();
       });
  EXPECT_EQ(PlayFullScreenVideo(Code("GVIC"), 0, nullptr), 1);
  EXPECT_EQ(whilePlaying, "");
  EXPECT_EQ(sgVideo, nullptr);
  EXPECT_EQ(fullScreenVideoMode, 0);
  // The same frame as at the key press, so no further frame was drawn on the way out.
  EXPECT_EQ(PortMismatch(gpPlayOffport, film, 3, left, top, 0), "");
}

TEST_F(Videos, APressAsAFilmEndsGoesWithItAndTheNextFilmPlaysWhole) {
  Begin(16);
  // The intro's two films back to back: a key pressed as the first ends is taken by the first.
  bool pressed = false;
  // The condition holds only in a pump step with no video loaded, which here means one made after
  // the film has ended but before PlayFullScreenVideo returns.
  When([] { return sgVideo == nullptr; },
       [&] {
         PressKey();
         pressed = true;
       });
  EXPECT_EQ(PlayFullScreenVideo(Code("INT1"), 0, nullptr), 1);
  EXPECT_TRUE(pressed) << "a message is handled after the film's end";
  // An empty queue shows that the first film's call consumed both key messages. A release left
  // behind would dismiss the next film at once.
  EXPECT_EQ(plat::QueuedMessageCount(), 0);
  const uint32_t start = plat::GetTickCount();
  EXPECT_EQ(PlayFullScreenVideo(Code("GVIC"), 0, nullptr), 1);
  EXPECT_GE(plat::GetTickCount() - start, 6u * 1000 / 15) << "not dismissed by the earlier press";
  const int left = (640 - film.width) / 2, top = (480 - film.height) / 2;
  EXPECT_EQ(PortMismatch(gpPlayOffport, film, film.frames - 1, left, top, 0), "");
}

TEST_F(Videos, TheIntroIdIsIntOneAndTheEndOfTheProgramEndsAMovie) {
  Begin(16);
  // The second argument puts the film at the port's origin; the tests that pass 0 get a centred
  // picture, which for this film would be at (272, 208).
  ASSERT_EQ(StartVideo(kIntroVideoID, 1, 0, 0, nullptr), 1);
  EXPECT_EQ(RefCount(Code("INT1")), 1);
  EXPECT_EQ(VideoPlaying(), 1);
  EXPECT_EQ(IsVideoPlaying(), 1);
  // At the port's origin with `position`.
  for (int i = 0; i < 200; ++i) {
    ServiceVideo();
    Step(5);
  }
  // The loop runs past the film's last frame, so the movie has stopped by now, yet its reference
  // is held until EndVideo.
  EXPECT_NE(sgVideo, nullptr) << "without autoEnd a stopped movie stays loaded";
  EndVideo();
  EXPECT_EQ(PortMismatch(gpPlayOffport, film, film.frames - 1, 0, 0, 0), "");
  EXPECT_EQ(RefCount(Code("INT1")), 0);
  EndVideo();  // nothing loaded: nothing happens

  // Set before the film starts: the call still reports 1, as the film did start, and leaves
  // full-screen mode. The flag is global, so it must be reset or it would end the films of later
  // tests.
  sessionDone = 1;
  EXPECT_EQ(PlayFullScreenVideo(Code("GDEF"), 0, nullptr), 1);
  EXPECT_EQ(fullScreenVideoMode, 0);
  sessionDone = 0;
}

TEST_F(Videos, NothingStartsWithVideosOffAMinimisedWindowOrAMissingResource) {
  Begin(16);
  const uint32_t before = PlayPortCrc();
  // Each row has one reason to fail. The first two name resources that exist, so only the switch
  // or the minimised window can stop them.
  struct Case {
    const char* what;
    int8_t video;
    int32_t minimized;
    uint32_t id;
  } cases[] = {{"videos off", 0, 0, Code("GVIC")},
               {"minimised", 1, 1, Code("I003")},
               {"missing", 1, 0, Code("NONE")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    videoOn = c.video;
    isMinimized = c.minimized;
    const uint32_t start = plat::GetTickCount();
    EXPECT_EQ(StartVideo(c.id, 0, 0, 1, "x"), 0);
    EXPECT_EQ(PlayFullScreenVideo(c.id, 0, nullptr), 0);
    PlayStillPic(c.id, 3000, "x");
    // The clock is virtual and moves only when something waits, so an unchanged tick count proves
    // that not even the 3000 ms still waited.
    EXPECT_EQ(plat::GetTickCount(), start) << "the helpers return at once";
    EXPECT_EQ(sgVideo, nullptr);
    EXPECT_EQ(fullScreenVideoMode, 0);
    EXPECT_EQ(PlayPortCrc(), before) << "nothing drawn";
  }
  videoOn = 1;
  isMinimized = 0;
  EXPECT_EQ(NarratorVideoPlaying(), 0);
  EXPECT_EQ(IsVideoPlaying(), 0);
}

TEST_F(Videos, ANewVideoReleasesTheOld) {
  Begin(16);
  ASSERT_EQ(StartVideo(Code("GVIC"), 0, 0, 0, nullptr), 1);
  // Kept for its address only: the next start releases this film, so it must not be read through
  // afterwards.
  KVPict* first = sgVideo;
  EXPECT_EQ(RefCount(Code("GVIC")), 1);
  ASSERT_EQ(StartVideo(Code("I003"), 0, 0, 0, nullptr), 1);
  EXPECT_NE(sgVideo, first);
  EXPECT_EQ(RefCount(Code("GVIC")), 0);
  EXPECT_EQ(RefCount(Code("I003")), 1);
  ASSERT_EQ(StartVideo(Code("GDEF"), 0, 0, 0, nullptr), 1);
  EXPECT_EQ(RefCount(Code("I003")), 0);
  EndVideo();
  EXPECT_EQ(RefCount(Code("GDEF")), 0);
}

TEST_F(Videos, AStillEndsAtItsTimeLimitOrAtTheFirstInput) {
  Begin(16);
  struct Case {
    const char* what;
    int limit;
    uint32_t clickAt;  // ms after the start; 0: none
    bool endSession;
    // Milliseconds after the start at which the still should end. The checks allow up to 20 ms
    // more, as the end is noticed on a pass of the waiting loop.
    uint32_t endsAt;
  } cases[] = {
      {"time limit", 3000, 0, false, 3000},
      {"click first", 3000, 1000, false, 1000},
      {"no limit, click", -1, 9000, false, 9000},
      {"no limit, program ends", -1, 0, true, 12000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops steps left by the previous case, whose conditions measure from an earlier start.
    pumpScript.clear();
    const uint32_t start = plat::GetTickCount();
    if (c.clickAt != 0) {
      When([=] { return plat::GetTickCount() - start >= c.clickAt; }, [] {
        plat::PostMessage(0, plat::WM_LBUTTONDOWN, 1, 0);
        plat::PostMessage(0, plat::WM_LBUTTONUP, 0, 0);
      });
    }
    if (c.endSession) {
      When([=] { return plat::GetTickCount() - start >= 12000; }, [] { sessionDone = 1; });
    }
    // A still left loaded by the previous case is replaced here, and the last one is ended by
    // TearDown.
    PlayStillPic(Code("I003"), c.limit, nullptr);
    const uint32_t took = plat::GetTickCount() - start;
    EXPECT_GE(took, c.endsAt);
    EXPECT_LE(took, c.endsAt + 20);
    EXPECT_EQ(fullScreenVideoMode, 0);
    // Input ends the still through the pump, which ends the video; otherwise it stays loaded.
    EXPECT_EQ(sgVideo != nullptr, c.clickAt == 0);
    sessionDone = 0;
  }
}

TEST_F(Videos, EachEndOfGameEventPlaysItsFilmAndClearsTheLog) {
  Begin(16);
  struct Case {
    int event;
    // 0 stands for an event without a film; PlayFinalVideo then returns 0 and the hook is not
    // called.
    uint32_t film;
  } cases[] = {{124, Code("GDEF")}, {125, Code("GDEF")}, {129, Code("GDEF")}, {130, Code("GDEF")},
               {126, Code("GVIC")}, {128, Code("GVIC")}, {131, Code("GVIC")}, {135, Code("CDEF")},
               {141, Code("CDEF")}, {127, 0},            {134, 0},            {142, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // Each case needs an entry of its own, since the previous case emptied the log. Without one
    // the check of numEvents would prove nothing, above all for the events without a film.
    ASSERT_GE(SaveEventText("an event", 3, 8), 0);
    std::vector<uint32_t> played;
    // Installed again for each case because it refers to that case's own list.
    gameHooks.fullScreenVideo = [&](uint32_t id) {
      played.push_back(id);
      return 0;
    };
    EXPECT_EQ(FinalVideoID(c.event), c.film);
    EXPECT_EQ(PlayFinalVideo(c.event), c.film != 0 ? 1 : 0);
    EXPECT_EQ(numEvents, 0) << "the log is cleared";
    EXPECT_EQ(played, c.film != 0 ? std::vector<uint32_t>{c.film} : std::vector<uint32_t>{});
  }
}

// A 320 by 200 still centred at (160, 140) with its subtitle; the port's crc is pinned.
void Videos::CheckCentredStill(int depth, uint32_t pinnedCrc) {
  Begin(depth);
  ASSERT_EQ(StartVideo(Code("I003"), 0, 0, 1, "HELLO"), 1);
  ServiceVideo();  // a still is not stepped
  std::vector<StillPicture> stills;
  std::string why;
  ASSERT_TRUE(ReadStillRecipe(kCardRecipe, &stills, &why)) << why;
  const StillPicture& card = stills[0];
  // An 8-bit port holds the card's palette indices as they are; a 16-bit port holds the colour
  // converted to its pixel format.
  const auto cardPixel = [&](int x, int y) {
    const uint8_t index = card.pixels[static_cast<size_t>(y) * card.width + x];
    return depth == 8 ? index : RGBToPixel(gpPlayOffport, card.palette[index]);
  };
  // The card covers columns 160 to 479 and rows 140 to 339, so 159 and 480 are the first columns
  // outside it. The port was filled with 0x5A, so a 0 here must have been written.
  EXPECT_EQ(PortPixel(gpPlayOffport, 159, 140), 0u) << "the rest of the port cleared";
  EXPECT_EQ(PortPixel(gpPlayOffport, 480, 339), 0u);
  EXPECT_EQ(PortPixel(gpPlayOffport, 0, 0), 0u);
  // Two opposite corners, the centre of the disc, and a point in the ground strip to the left of
  // the subtitle.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {319, 199}, {250, 60}, {10, 185}}) {
    EXPECT_EQ(PortPixel(gpPlayOffport, 160 + x, 140 + y), cardPixel(x, y)) << x << ", " << y;
  }
  // The subtitle: ink only about the line whose top is 24 pixels and a line above the picture's
  // bottom, centred across the picture.
  const int lineTop = 140 + 200 - 24 - tallestChar;
  int inkLeft = 640, inkRight = -1, inkTop = 480, inkBottom = -1;
  for (int y = 140; y < 340; ++y) {
    for (int x = 160; x < 480; ++x) {
      // Whatever differs from the card counts as subtitle. The limits start inverted, so inkRight
      // stays -1 if no ink is found.
      if (PortPixel(gpPlayOffport, x, y) == cardPixel(x - 160, y - 140)) continue;
      inkLeft = std::min(inkLeft, x);
      inkRight = std::max(inkRight, x);
      inkTop = std::min(inkTop, y);
      inkBottom = std::max(inkBottom, y);
    }
  }
  ASSERT_GE(inkRight, 0) << "the subtitle is drawn";
  EXPECT_GE(inkTop, lineTop - tallestChar);
  EXPECT_LT(inkBottom, lineTop + tallestChar);
  // The measured width is one column more than the ink covers.
  EXPECT_EQ(inkRight - inkLeft + 1, FindStringWidth("HELLO") - 1) << "the whole line, once";
  EXPECT_NEAR((inkLeft + inkRight) / 2, 320, 4);
  const uint32_t crc = PlayPortCrc();
  // The crc covers the whole port, so a change to the card, the test font or the palette changes
  // it too. On a mismatch the new value is printed in hex, ready to compare with the pinned one.
  EXPECT_EQ(crc, pinnedCrc) << std::hex << crc;
  EndVideo();
  EXPECT_EQ(PlayPortCrc(), crc) << "ending a still leaves the port as it is";
}

TEST_F(Videos, ACentredStillCarriesItsSubtitleAtEightBits) { CheckCentredStill(8, 0xB7C196F7u); }

TEST_F(Videos, ACentredStillCarriesItsSubtitleAtSixteenBits) { CheckCentredStill(16, 0xE4DD2086u); }

TEST_F(Videos, PicturesLargerThanThePlayPortAreCutToIt) {
  Begin(16);
  std::vector<StillPicture> stills;
  std::string why;
  ASSERT_TRUE(ReadStillRecipe(kCardRecipe, &stills, &why)) << why;
  const StillPicture& big = stills[1];
  ASSERT_EQ(StartVideo(Code("BIG1"), 0, 0, 0, "cut"), 1);
  // Centred at (-80, -60): the port shows the middle of the picture, and the subtitle stands
  // above the port's bottom, across it.
  int inkTop = 480, inkLeft = 640, inkRight = -1;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Port pixel (x, y) shows picture pixel (x + 80, y + 60), so the recipe's 10 by 10 block at
      // (80, 60) falls in the port's top left corner.
      const uint8_t index = big.pixels[static_cast<size_t>(y + 60) * big.width + x + 80];
      if (PortPixel(gpPlayOffport, x, y) == RGBToPixel(gpPlayOffport, big.palette[index])) continue;
      inkTop = std::min(inkTop, y);
      inkLeft = std::min(inkLeft, x);
      inkRight = std::max(inkRight, x);
    }
  }
  ASSERT_GE(inkRight, 0) << "the subtitle shows";
  // The line is placed from the port's bottom at 480, not from the picture's, which lies 60 rows
  // lower at 540 and would put the text out of sight.
  EXPECT_GE(inkTop, 480 - 24 - 2 * tallestChar);
  EXPECT_LT(inkTop, 480 - 24);
  EXPECT_NEAR((inkLeft + inkRight) / 2, 320, 4);
  // A movie wider and taller than the port: its last frame is copied in cut to the port.
  ASSERT_EQ(PlayFullScreenVideo(Code("WIDE"), 0, nullptr), 1);
  EXPECT_EQ(sgVideo, nullptr);
  const MovieRecipe wide = FilmRecipe(700, 520, 2);
  const MovieFrame last = RenderMovieFrame(wide, 1);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {639, 479}, {300, 470}}) {
    // The offsets are the parts cut off at the left and top, (700 - 640) / 2 = 30 and (520 - 480)
    // / 2 = 20. Port pixel (300, 470) is thus frame pixel (330, 490).
    EXPECT_EQ(PortPixel(gpPlayOffport, x, y), Expected(gpPlayOffport, last, 700, x + 30, y + 20)) << x << ", " << y;
  }
}

TEST_F(Videos, TheUncalledHelpersAndTheNarratorDoNothingHarmful) {
  Begin(16);
  int ended = 0;
  soundCallHooks.endNarrator = [&] { ++ended; };
  EndNarrator();
  EXPECT_EQ(ended, 1);
  RedrawVideo();
  EXPECT_EQ(NullSmacker(), 0);
  EXPECT_EQ(StartVideoInWindow(0, Code("GVIC")), 0);
  SetVideoPaletteParams(80, 64);
  EXPECT_EQ(videoPaletteFirst, 80);
  EXPECT_EQ(videoPaletteCount, 64);
  // Cleared first, so that a platform id left by an earlier call cannot satisfy the check.
  osv = OS_VERSION_INFO{};
  LoadSmackerDLL();
  EXPECT_EQ(osv.platformId, kPlatformPosix) << "the platform is read";
  EXPECT_EQ(hSmackerLib, nullptr) << "nothing is loaded by name";
  FreeSmackerDLL();
  EXPECT_EQ(hSmackerLib, nullptr);
  // Our narrator colours: two ramps, each lighter toward its end.
  EXPECT_LT(kNarratorPalette[0].red, kNarratorPalette[31].red);
  // The ramps are entries 0 to 31, compared in red, and 32 to 63, compared in blue. Only their
  // ends are checked, so the steps between may change freely.
  EXPECT_LT(kNarratorPalette[32].blue, kNarratorPalette[63].blue);
}

}  // namespace videos_test
