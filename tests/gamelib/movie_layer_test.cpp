// Movies: the driver registry, opening by extension and by source, decoding the stand-in movie
// into ports of every depth, playing, pausing, looping and timing on the virtual clock, changed
// areas, clipping to the port, movie pictures from 'PICT' resources, and the sound.
#include <dirent.h>

#include <cmath>

#include "cost_fixture.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/movie/av_libraries.h"
#include "gamelib/movie/movie_player.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gfx_picture_builders.h"
#include "movie_fixture.h"

namespace {

int OpenDescriptorCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n;
}

TEST(MovieLibraries, TheLoadedFfmpegPlaysSmacker) {
  std::string why;
  const AvFunctions* av = AvLibraries(&why);
  ASSERT_NE(av, nullptr) << why;
  EXPECT_NE(av->av_find_input_format("smk"), nullptr);
  EXPECT_NE(av->avcodec_find_decoder(AV_CODEC_ID_SMACKVIDEO), nullptr);
  EXPECT_NE(av->avcodec_find_decoder(AV_CODEC_ID_SMACKAUDIO), nullptr);
}

int32_t sShutdowns = 0;
GLMovie* NoMovie(const void*, int32_t, int32_t, intptr_t, intptr_t) { return nullptr; }
int32_t CountShutdown() { return ++sShutdowns; }

TEST_F(MovieTest, RegistryTakesTypesZeroToThreeAndShutsThemDown) {
  StartMovies(16);
  EXPECT_EQ(RegisterMovieType(4, NoMovie, CountShutdown, "XYZ"), 0);
  EXPECT_EQ(RegisterMovieType(-1, NoMovie, CountShutdown, "XYZ"), 0);
  EXPECT_EQ(RegisterMovieType(1, NoMovie, CountShutdown, "XYZ"), 1);
  EXPECT_STREQ(sgOpenList[3].defaultExt, "SMK");
  // A second start keeps what is registered; shutdown calls each driver's shutdown once.
  EXPECT_EQ(InitGLMovie(), 1);
  EXPECT_EQ(sgOpenList[1].openProc, NoMovie);
  sShutdowns = 0;
  EXPECT_EQ(ShutdownGLMovie(), 1);
  EXPECT_EQ(sShutdowns, 1);
  EXPECT_EQ(sbGLMovieStarted, 0);
  EXPECT_EQ(ShutdownGLMovie(), 1);
  EXPECT_EQ(sShutdowns, 1);
  // Started again, the list is empty until the driver registers again.
  EXPECT_EQ(InitGLMovie(), 1);
  EXPECT_EQ(sgOpenList[1].openProc, nullptr);
  EXPECT_EQ(GLMovie_Open("a.smk", BREAD_FILE_NAME, 0, 0, 0), nullptr);
  EXPECT_EQ(SMK_InitGLMovie(), 1);
  EXPECT_EQ(sgOpenList[3].openProc, SMK_GLMovie_Open);
}

TEST_F(MovieTest, OpensByExtensionInAnyCaseThroughTypeThree) {
  StartMovies(16);
  const Bytes movie = MovieBytes(StandInRecipe());
  for (const char* name : {"intro.smk", "INTRO.SMK", "Intro.Smk"}) {
    SCOPED_TRACE(name);
    GLMovie* m = OpenFile(SaveFile(name, movie));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, SMK_MOVIE_TYPE);
    EXPECT_EQ(m->state, STOPPED);
    EXPECT_EQ(m->width, 64);
    EXPECT_EQ(m->height, 48);
    EXPECT_EQ(m->frameCount, 5);
    EXPECT_EQ(static_cast<tagSMKMovieMedia*>(m->pData)->fd, -1);  // opened by name
  }
  // The same bytes under another extension find no driver, unless the type is given.
  EXPECT_EQ(OpenFile(SaveFile("intro.avi", movie)), nullptr);
  EXPECT_NE(OpenFile(folder_ / "intro.avi", SMK_MOVIE_TYPE), nullptr);
  EXPECT_EQ(OpenFile(folder_ / "intro.avi", 4), nullptr);
  // Files the player cannot read give null.
  EXPECT_EQ(OpenFile(SaveFile("noise.smk", Bytes(5000, 0x5A))), nullptr);
  EXPECT_EQ(OpenFile(folder_ / "missing.smk"), nullptr);
  Bytes cut(movie.begin(), movie.begin() + 200);
  EXPECT_EQ(OpenFile(SaveFile("cut.smk", cut)), nullptr);
}

TEST_F(MovieTest, OpensFromHandlesAndDescriptorsButNeedsANameForTheExtension) {
  StartMovies(16);
  const Bytes movie = MovieBytes(StandInRecipe());
  // A handle carries no extension: type 0 finds nothing and the handle stays open.
  const int32_t fd = POpen(SaveFile("h.smk", movie).c_str(), P_OPEN_READ);
  ASSERT_NE(fd, -1);
  EXPECT_EQ(GLMovie_Open(reinterpret_cast<const void*>(static_cast<intptr_t>(fd)), BREAD_FILE_HANDLE, 0, 0, 0), nullptr);
  EXPECT_EQ(PLSeek(fd, 0, P_SEEK_CUR), 0);
  // With type 3 the movie opens on it and owns it from then on.
  GLMovie* byHandle = GLMovie_Open(reinterpret_cast<const void*>(static_cast<intptr_t>(fd)), BREAD_FILE_HANDLE, 3, 0, 0);
  ASSERT_NE(byHandle, nullptr);
  EXPECT_EQ(static_cast<tagSMKMovieMedia*>(byHandle->pData)->fd, fd);
  const int before = OpenDescriptorCount();
  Close(byHandle);
  EXPECT_EQ(OpenDescriptorCount(), before - 1);

  // A descriptor of a name goes by that name's extension; one of memory is read within its size.
  const std::string path = SaveFile("d.SMK", movie);
  const BReadStreamDesc named{BREAD_FILE_NAME, path.c_str(), -1};
  GLMovie* byName = GLMovie_Open(&named, BREAD_DESCRIPTOR, 0, 0, 0);
  ASSERT_NE(byName, nullptr);
  movies_.push_back(byName);
  const BReadStreamDesc memory{BREAD_MEMORY, movie.data(), static_cast<int32_t>(movie.size())};
  EXPECT_EQ(GLMovie_Open(&memory, BREAD_DESCRIPTOR, 0, 0, 0), nullptr);
  GLMovie* inMemory = GLMovie_Open(&memory, BREAD_DESCRIPTOR, 3, 0, 0);
  ASSERT_NE(inMemory, nullptr);
  movies_.push_back(inMemory);
  const BReadStreamDesc tooShort{BREAD_MEMORY, movie.data(), 100};
  const BReadStreamDesc unsized{BREAD_MEMORY, movie.data(), -1};
  EXPECT_EQ(GLMovie_Open(&tooShort, BREAD_DESCRIPTOR, 3, 0, 0), nullptr);
  EXPECT_EQ(GLMovie_Open(&unsized, BREAD_DESCRIPTOR, 3, 0, 0), nullptr);
  EXPECT_EQ(GLMovie_Open(movie.data(), BREAD_MEMORY, 3, 0, 0), nullptr);
}

struct DepthCase {
  int display;
  int port;
  bool rgb555;
};

TEST_F(MovieTest, DecodesTheStandInIntoPortsOfEveryDepth) {
  const MovieRecipe r = StandInRecipe();
  for (const DepthCase c : {DepthCase{8, 8, false}, DepthCase{16, 16, false}, DepthCase{16, 16, true},
                            DepthCase{16, 24, false}, DepthCase{16, 32, false}}) {
    SCOPED_TRACE(std::to_string(c.port) + (c.rgb555 ? " bits, 5-5-5" : " bits"));
    StartMovies(c.display, false, c.rgb555);
    Offport* port = nullptr;
    GLMovie* m = OpenWithPort(r, c.port, &port);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(port, nullptr);
    for (int k = 0; k < r.frames; ++k) {
      ASSERT_EQ(FrameNum(m), static_cast<uint32_t>(k));
      EXPECT_EQ(m->DrawFrame(m), 1);
      EXPECT_EQ(PortMismatch(port, r, k), "");
      NextSmackerFrame(m);
    }
    if (c.port == 8) {
      KVRGB rgb[256];
      ASSERT_EQ(ReadKVPaletteEntries(port->palette, rgb), 256);
      for (int i : {1, 2, 3}) {
        EXPECT_EQ(rgb[i].red, static_cast<uint8_t>(r.palette[i] >> 16));
        EXPECT_EQ(rgb[i].green, static_cast<uint8_t>(r.palette[i] >> 8));
        EXPECT_EQ(rgb[i].blue, static_cast<uint8_t>(r.palette[i]));
      }
    }
    Close(m);
    ShutdownGLMovie();
    ResetDrawingState();
  }
}

TEST_F(MovieTest, APaletteChangeReachesAnEightBitPortAndRedrawsEverything) {
  StartMovies(8);
  MovieRecipe r = StandInRecipe();
  std::vector<MovieFrame> frames = {RenderMovieFrame(r, 0), RenderMovieFrame(r, 0), RenderMovieFrame(r, 1)};
  frames[1].palette[1] = 0x00FF00;  // same indices, another colour
  frames[2].palette = frames[1].palette;
  Bytes bytes;
  std::string why;
  ASSERT_TRUE(WriteMovie(r.width, r.height, r.rate, frames, {}, 0, 0, &bytes, &why)) << why;
  GLMovie* m = OpenFile(SaveFile("pal.smk", bytes));
  ASSERT_NE(m, nullptr);
  Offport* port = AllocateOffport2(m->width, m->height, 8);
  ports_.push_back(port);
  m->pOffport = port;
  m->flags = GLMOVIE_FLAG_UPDATE_LIST;
  URSetMax(0, 0, 640, 480);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    URClear(0);
    EXPECT_EQ(m->DrawFrame(m), 1);
    int covered = 0;
    for (int i = 0; i < URCount(0); ++i) {
      RECT u;
      URGetRect(i, 0, &u);
      covered += (u.right - u.left) * (u.bottom - u.top);
    }
    if (k < 2) {
      EXPECT_EQ(covered, 64 * 48);
    } else {
      EXPECT_GT(covered, 0);
      EXPECT_LT(covered, 64 * 48 / 4) << "only the square moved";
    }
    KVRGB rgb[256];
    ReadKVPaletteEntries(port->palette, rgb);
    EXPECT_EQ(rgb[1].green, k == 0 ? 0x28 : 0xFF);
    NextSmackerFrame(m);
  }
}

TEST_F(MovieTest, MoviesInColoursShowThroughTheScaler) {
  const MovieRecipe r = StandInRecipe();
  const std::vector<MovieFrame> frames = {RenderMovieFrame(r, 0), RenderMovieFrame(r, 1)};
  Bytes bytes;
  std::string why;
  ASSERT_TRUE(WriteMovie(r.width, r.height, r.rate, frames, {}, 0, 0, &bytes, &why, 16)) << why;
  for (int depth : {16, 8}) {
    SCOPED_TRACE(depth);
    StartMovies(depth);
    GLMovie* m = OpenFile(SaveFile("rgb" + std::to_string(depth) + ".smk", bytes));
    ASSERT_NE(m, nullptr);
    Offport* port = AllocateOffport2(m->width, m->height, depth);
    ports_.push_back(port);
    m->pOffport = port;
    NextSmackerFrame(m);
    ASSERT_EQ(m->DrawFrame(m), 1);
    if (depth == 16) {
      EXPECT_EQ(PortMismatch(port, r, 1), "");
    } else {
      // An 8-bit port shows the nearest of 3-3-2 colours, its palette set on the port.
      KVRGB rgb[256];
      ASSERT_EQ(ReadKVPaletteEntries(port->palette, rgb), 256);
      for (int y = 0; y < r.height; y += 3)
        for (int x = 0; x < r.width; x += 3) {
          const uint32_t want = frames[1].palette[frames[1].pixels[static_cast<size_t>(y) * r.width + x]];
          const KVRGB got = rgb[PortPixel(port, x, y)];
          ASSERT_LT(std::abs(got.red - static_cast<int>(want >> 16)), 40) << x << ", " << y;
          ASSERT_LT(std::abs(got.green - static_cast<int>((want >> 8) & 0xFF)), 40) << x << ", " << y;
          ASSERT_LT(std::abs(got.blue - static_cast<int>(want & 0xFF)), 90) << x << ", " << y;
        }
    }
    Close(m);
    ShutdownGLMovie();
    ResetDrawingState();
  }
}

TEST_F(MovieTest, PlaysToItsLastFrameThenLoopsShowingItOnceMore) {
  StartMovies(16);
  const MovieRecipe r = StandInRecipe();
  Offport* port = nullptr;
  GLMovie* m = OpenWithPort(r, 16, &port);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Poll(m), 0);  // not playing yet
  ASSERT_EQ(m->Play(m, 0), 1);
  EXPECT_EQ(m->state, PLAYING);
  EXPECT_EQ(m->flags & GLMOVIE_FLAG_LOOP, 0);
  PollUntilStopped(m);
  EXPECT_EQ(m->state, STOPPED);
  EXPECT_EQ(FrameNum(m), 4u);
  EXPECT_EQ(PortMismatch(port, r, 4), "");
  EXPECT_EQ(m->Poll(m), 0);

  // Played again with loop: frame 4 comes once more, then 0, 1, ...
  std::memset(port->base, 0, static_cast<size_t>(port->rowBytes) * port->height);
  ASSERT_EQ(m->Play(m, 1), 1);
  EXPECT_NE(m->flags & GLMOVIE_FLAG_LOOP, 0);
  EXPECT_EQ(m->Poll(m), 1);
  EXPECT_EQ(PortMismatch(port, r, 4), "");
  EXPECT_EQ(FrameNum(m), 0u);
  PollPast(m, 0);
  EXPECT_EQ(PortMismatch(port, r, 0), "");
  EXPECT_EQ(FrameNum(m), 1u);
  for (int k = 1; k < 7; ++k) PollPast(m, FrameNum(m));
  EXPECT_EQ(m->state, PLAYING);
  EXPECT_EQ(PortMismatch(port, r, 1), "") << "after frames 1-4 and 0 comes 1 again";
}

TEST_F(MovieTest, PauseAndStopResumeWhereTheyLeftOff) {
  StartMovies(16);
  const MovieRecipe r = StandInRecipe();
  Offport* port = nullptr;
  GLMovie* m = OpenWithPort(r, 16, &port);
  ASSERT_NE(m, nullptr);
  // Moves that do not apply are refused and change nothing.
  EXPECT_EQ(m->Stop(m), 0);
  EXPECT_EQ(m->Pause(m), 1);  // a stopped movie may pause
  EXPECT_EQ(m->state, PAUSED);
  EXPECT_EQ(m->Pause(m), 0);
  for (int stopHow = 0; stopHow < 2; ++stopHow) {
    SCOPED_TRACE(stopHow == 0 ? "pause" : "stop");
    ASSERT_EQ(m->Play(m, 1), 1);
    EXPECT_EQ(m->Play(m, 1), 0);
    const uint32_t from = FrameNum(m);
    PollPast(m, from);
    PollPast(m, (from + 1) % 5);
    const uint32_t here = FrameNum(m);
    ASSERT_EQ(here, (from + 2) % 5);
    EXPECT_EQ(stopHow == 0 ? m->Pause(m) : m->AbortStop(m), 1);
    EXPECT_EQ(m->state, stopHow == 0 ? PAUSED : STOPPED);
    for (int i = 0; i < 50; ++i) {
      EXPECT_EQ(m->Poll(m), 0);
      Step(20);
    }
    EXPECT_EQ(FrameNum(m), here);
    // Play again: the frame it stopped at is due at once.
    ASSERT_EQ(m->Play(m, 1), 1);
    EXPECT_EQ(m->Poll(m), 1);
    EXPECT_EQ(PortMismatch(port, r, static_cast<int>(here)), "");
    EXPECT_EQ(FrameNum(m), (here + 1) % 5);
    EXPECT_EQ(m->Stop(m), 1);
  }
}

TEST_F(MovieTest, OneSecondAtFifteenFramesASecondPollsFifteenFrames) {
  StartMovies(16);
  MovieRecipe r = StandInRecipe();
  r.frames = 20;
  r.shapes[1].dx = 2;
  r.shapes[1].dy = 1;
  Offport* port = nullptr;
  GLMovie* m = OpenWithPort(r, 16, &port);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->Play(m, 0), 1);
  for (int ms = 0; ms < 1000; ++ms) {
    m->Poll(m);
    Step(1);
  }
  EXPECT_EQ(FrameNum(m), 15u);
  EXPECT_EQ(PortMismatch(port, r, 14), "");
  m->Poll(m);  // t = 1000 ms: the sixteenth
  EXPECT_EQ(FrameNum(m), 16u);
}

TEST_F(MovieTest, UpdateListTakesOnlyTheMovingSquareAndTheScreenIsLeftAlone) {
  StartMovies(16);
  const MovieRecipe r = StandInRecipe();
  const Bytes bytes = MovieBytes(r);
  // Into the active port at the movie's place, changes reported to the update list.
  GLMovie* m = OpenFile(SaveFile("u.smk", bytes));
  ASSERT_NE(m, nullptr);
  Offport* back = AllocateOffport2(640, 480, 16);
  ports_.push_back(back);
  ASSERT_EQ(ActivateOffport(back), 1);
  m->flags = GLMOVIE_FLAG_UPDATE_LIST;
  m->Position(m, 100, 50, -1, -1);
  URSetMax(0, 0, 640, 480);
  URSetOrigin(0, 0);  // the list's clip follows the origin call, whatever an earlier test left
  const uint64_t screen = Hash();
  for (int k = 0; k < r.frames; ++k) {
    SCOPED_TRACE(k);
    URClear(0);
    ASSERT_EQ(m->DrawFrame(m), 1);
    ASSERT_GT(URCount(0), 0);
    // The first frame is all new; later ones change only where the square was and is.
    RECT bound{};
    for (int i = 0; i < URCount(0); ++i) {
      RECT u;
      URGetRect(i, 0, &u);
      AddGLRect(&u, &bound);
    }
    RECT want{0, 0, 64, 48};
    if (k > 0) {
      const RECT before = SquareIn(r, k - 1);
      want = SquareIn(r, k);
      AddGLRect(&before, &want);
    }
    OffsetGLRect(&want, 100, 50);
    EXPECT_EQ(bound.left, want.left);
    EXPECT_EQ(bound.top, want.top);
    EXPECT_EQ(bound.right, want.right);
    EXPECT_EQ(bound.bottom, want.bottom);
    NextSmackerFrame(m);
  }
  // The same frame again changes nothing.
  URClear(0);
  ASSERT_EQ(m->DrawFrame(m), 1);
  EXPECT_EQ(URCount(0), 0);
  EXPECT_EQ(Hash(), screen) << "with the update list nothing is copied to the screen";
  ActivateOffport(nullptr);

  // A movie with its own port and no update list copies its changes to the screen, shifted to
  // its place when it decodes at its port's origin.
  Offport* own = nullptr;
  GLMovie* shown = OpenWithPort(r, 16, &own);
  ASSERT_NE(shown, nullptr);
  shown->flags = GLMOVIE_FLAG_OWN_ORIGIN;
  shown->Position(shown, 200, 100, -1, -1);
  ASSERT_EQ(shown->DrawFrame(shown), 1);
  EXPECT_EQ(PortMismatch(own, r, 0), "");
  const RECT sq = SquareIn(r, 0);
  const uint32_t orange = PixelRGB(200 + sq.left + 1, 100 + sq.top + 1);
  EXPECT_GE(orange >> 16, 0xE0u);
  EXPECT_LT((orange >> 8) & 0xFF, 0x80u);
  EXPECT_GE(PixelRGB(200 + 63, 100 + 47) >> 16, 0xD0u) << "the strip";
  EXPECT_LT(PixelRGB(200 + 63, 100 + 30) >> 16, 0x30u) << "the field";
}

struct ClipCase {
  int x, y;
};

TEST_F(MovieTest, DecodingStaysInsideASmallerPort) {
  StartMovies(16);
  const MovieRecipe r = StandInRecipe();
  GLMovie* m = OpenFile(SaveFile("clip.smk", MovieBytes(r)));
  ASSERT_NE(m, nullptr);
  m->flags = GLMOVIE_FLAG_UPDATE_LIST;
  URSetMax(0, 0, 40, 30);
  for (const ClipCase c : {ClipCase{0, 0}, ClipCase{20, 15}, ClipCase{-10, -5}, ClipCase{-30, 20}, ClipCase{39, 29},
                           ClipCase{-100, 0}, ClipCase{0, 300}}) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    // The active port, no port of the movie's own: frames land at the movie's place.
    Offport* port = AllocateOffport2(40, 30, 16);
    ASSERT_NE(port, nullptr);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) std::memcpy(port->base + y * port->rowBytes + 2 * x, "\xEE\xEE", 2);
    ASSERT_EQ(ActivateOffport(port), 1);
    m->Position(m, c.x, c.y, -1, -1);
    URClear(0);
    EXPECT_EQ(m->DrawFrame(m), 1);
    EXPECT_EQ(PortMismatch(port, r, 0, c.x, c.y, 0xEEEE), "");
    for (int i = 0; i < URCount(0); ++i) {
      RECT u;
      URGetRect(i, 0, &u);
      EXPECT_TRUE(u.left >= 0 && u.top >= 0 && u.right <= 40 && u.bottom <= 30);
    }
    ActivateOffport(nullptr);
    DisposeOffport2(port);
  }
}

TEST_F(MovieTest, DrawingWithoutAPortOrMediaDoesNothing) {
  StartMovies(16);
  GLMovie* m = OpenFile(SaveFile("a.smk", MovieBytes(StandInRecipe())));
  ASSERT_NE(m, nullptr);
  ActivateOffport(nullptr);
  EXPECT_EQ(DecompressSmackerFrame(m), 0);
  // A picture record without pixels takes nothing either.
  Offport* empty = AllocateOffport2(64, 48, -1);
  ports_.push_back(empty);
  m->pOffport = empty;
  EXPECT_EQ(DecompressSmackerFrame(m), 0);
  m->DeleteData(m);
  EXPECT_EQ(m->state, UNINITIALIZED);
  int32_t w = 0, h = 0;
  EXPECT_EQ(m->GetSize(m, &w, &h), 0);
  EXPECT_EQ(m->DrawFrame(m), 0);
  EXPECT_EQ(m->Play(m, 0), 0);
  EXPECT_EQ(m->Poll(m), 0);
  EXPECT_EQ(m->Show(m, 1), 1);
}

TEST_F(MovieTest, PictResourceOfTypeSixPlaysOnAPrivateHandle) {
  StartMovies(16);
  const MovieRecipe r = StandInRecipe();
  Bytes pict, broken, still;
  BuildPictureResource(PICT_MOVIE, MovieBytes(r), &pict);
  BuildPictureResource(PICT_MOVIE, Bytes(3000, 0x11), &broken);
  BuildPictureResource(PICT_LBM, Iff("PBM ", 2, 1, 8, 0, 0, {1, 2}, {9, 8, 7}), &still);
  MPHandle lib = OpenLibrary(LibraryContents{{{PICT_TYPE_CODE, 0, {{1, "still", still}, {2, "movie", pict}, {3, "broken", broken}}}}});
  ASSERT_NE(lib, nullptr);
  auto* head = static_cast<Offport*>(GetKvLibDataHandleEx(lib, PICT_TYPE_CODE, 2, 0, 0));
  ASSERT_NE(head, nullptr);
  auto* picture = reinterpret_cast<KVPict*>(head);
  EXPECT_EQ(picture->type, PICT_MOVIE);
  EXPECT_EQ(picture->info, 1);
  EXPECT_NE(head->info & OFFPORT_INFO_PICTURE, 0);
  EXPECT_NE(head->info & OFFPORT_INFO_RESOURCE, 0);
  EXPECT_EQ(head->width, 64);
  EXPECT_EQ(head->depth, glUsePixDepth);
  auto* movie = static_cast<GLMovie*>(picture->fileData);
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->pOffport, head);
  const int32_t fd = static_cast<tagSMKMovieMedia*>(movie->pData)->fd;
  EXPECT_NE(fd, -1);
  EXPECT_NE(fd, OpenKvLibFile(lib));
  // Another load moves the shared handle; the movie reads on from its own.
  ASSERT_NE(GetKvLibDataHandleEx(lib, PICT_TYPE_CODE, 1, 0, 0), nullptr);
  ASSERT_EQ(movie->Play(movie, 0), 1);
  PollUntilStopped(movie);
  EXPECT_EQ(PortMismatch(head, r, 4), "");

  // A type-6 resource that is no movie stays unloaded and leaves no handle open.
  const int before = OpenDescriptorCount();
  EXPECT_EQ(GetKvLibDataHandleEx(lib, PICT_TYPE_CODE, 3, 0, 0), nullptr);
  EXPECT_EQ(OpenDescriptorCount(), before);
  DisposeOffport2(head);  // back to the library, which closes the movie and its handle
  EXPECT_EQ(OpenDescriptorCount(), before - 1);
  RemoveKvLibDesciptor(lib);
}

TEST_F(MovieTest, AMoviePictureThatCannotBeMadeLeavesTheHandleToItsCaller) {
  StartMovies(16);
  const std::string path = SaveFile("p.smk", MovieBytes(StandInRecipe()));
  // By name, and with options bit 0 a record without pixels.
  KVPict* bare = ReadKVPictMovie(path.c_str(), BREAD_FILE_NAME, PICT_MOVIE, 1);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->offport.depth, -1);
  EXPECT_EQ(bare->offport.width, 64);
  DisposeOffport2(&bare->offport);
  // A depth no port takes: the movie closes, the handle stays open for the caller to close.
  const int32_t fd = POpen(path.c_str(), P_OPEN_READ);
  ASSERT_NE(fd, -1);
  glUsePixDepth = 7;
  EXPECT_EQ(ReadKVPictMovie(reinterpret_cast<const void*>(static_cast<intptr_t>(fd)), BREAD_FILE_HANDLE, PICT_MOVIE, 0), nullptr);
  glUsePixDepth = 16;
  EXPECT_GE(PLSeek(fd, 0, P_SEEK_SET), 0) << "the handle was closed under its caller";
  EXPECT_EQ(PClose(fd), 0);
}

// Zero crossings of the left channel per second.
double ToneOf(const std::vector<int16_t>& stereo, size_t from, size_t to) {
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i)
    if ((stereo[2 * (i - 1)] < 0) != (stereo[2 * i] < 0)) ++crossings;
  return crossings / 2.0 / ((to - from) / 22050.0);
}

int Loudest(const std::vector<int16_t>& stereo) {
  int peak = 0;
  for (int16_t s : stereo) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

TEST_F(MovieTest, SoundPlaysTheRecipesToneAndStopsWithTheMovie) {
  StartMovies(16, true);
  MovieRecipe r = StandInRecipe();
  r.frames = 12;  // 0.8 s
  Offport* port = nullptr;
  GLMovie* m = OpenWithPort(r, 16, &port);
  ASSERT_NE(m, nullptr);
  plat::null::StartSoundCapture();
  ASSERT_EQ(m->Play(m, 0), 1);
  for (int t = 0; t < 500; t += 10) {
    m->Poll(m);
    Step(10);
  }
  const std::vector<int16_t> playing = plat::null::TakeSoundCapture();
  ASSERT_GE(playing.size(), 2u * 22050 * 4 / 10);
  EXPECT_GT(Loudest(playing), 8000);
  EXPECT_NEAR(ToneOf(playing, 2205, 2205 * 4), 440.0, 8.0);
  // Paused, the movie is silent.
  ASSERT_EQ(m->Pause(m), 1);
  Step(100);
  plat::null::TakeSoundCapture();
  for (int t = 0; t < 300; t += 10) {
    m->Poll(m);
    Step(10);
  }
  EXPECT_LT(Loudest(plat::null::TakeSoundCapture()), 50);
  // Played on, the tone comes back.
  ASSERT_EQ(m->Play(m, 0), 1);
  for (int t = 0; t < 200; t += 10) {
    m->Poll(m);
    Step(10);
  }
  const std::vector<int16_t> resumed = plat::null::TakeSoundCapture();
  EXPECT_NEAR(ToneOf(resumed, 220, 2205 * 1), 440.0, 25.0);
}


// An AVI of one ZMBV stream declaring width x height, holding one raw key frame of a 16 x 16
// picture (palette, then indices): a playable movie at 16 x 16.
Bytes ZmbvAvi(uint32_t width, uint32_t height) {
  Bytes b;
  auto u8 = [&](uint32_t v) { b.push_back(static_cast<uint8_t>(v)); };
  auto u16 = [&](uint32_t v) { u8(v & 0xFF); u8(v >> 8); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  // Opens a chunk and gives where its size goes; Close fills it in.
  auto open = [&](const char* t) {
    tag(t);
    const size_t at = b.size();
    u32(0);
    return at;
  };
  auto close = [&](size_t at) {
    const auto n = static_cast<uint32_t>(b.size() - at - 4);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(n >> (8 * i));
    if (n % 2 != 0) u8(0);
  };
  const size_t riff = open("RIFF");
  tag("AVI ");
  const size_t hdrl = open("LIST");
  tag("hdrl");
  const size_t avih = open("avih");
  u32(66666), u32(0), u32(0), u32(0x10), u32(1), u32(0), u32(1), u32(0), u32(width), u32(height);
  for (int i = 0; i < 4; ++i) u32(0);
  close(avih);
  const size_t strl = open("LIST");
  tag("strl");
  const size_t strh = open("strh");
  tag("vids"), tag("ZMBV");
  u32(0), u16(0), u16(0), u32(0), u32(1), u32(15), u32(0), u32(1), u32(0), u32(0xFFFFFFFF), u32(0);
  u16(0), u16(0), u16(width & 0xFFFF), u16(height & 0xFFFF);
  close(strh);
  const size_t strf = open("strf");
  u32(40), u32(width), u32(height), u16(1), u16(8), tag("ZMBV");
  for (int i = 0; i < 5; ++i) u32(0);
  close(strf);
  close(strl);
  close(hdrl);
  const size_t movi = open("LIST");
  tag("movi");
  const size_t frame = open("00dc");
  const size_t frameAt = frame - 4;
  u8(1);                                  // a key frame
  u8(0), u8(1), u8(0), u8(4), u8(16), u8(16);  // version 0.1, raw, 8 bits, 16 x 16 blocks
  for (int i = 0; i < 256; ++i) u8(i), u8(i), u8(i);
  for (int i = 0; i < 16 * 16; ++i) u8(i);
  close(frame);
  const auto frameBytes = static_cast<uint32_t>(b.size() - frame - 4);
  close(movi);
  const size_t idx1 = open("idx1");
  tag("00dc"), u32(0x10), u32(static_cast<uint32_t>(frameAt - (movi + 4))), u32(frameBytes);
  close(idx1);
  close(riff);
  return b;
}

Smack* OpenFromMemory(const Bytes& b) {
  const BReadStreamDesc desc{BREAD_MEMORY, b.data(), static_cast<int32_t>(b.size())};
  return SmackOpen(&desc, 0, 0);
}

// A movie declaring a picture far beyond what the player shows is refused from its header, in
// little time and memory, not after its decoder has sized its buffers by the declared picture.
TEST(MoviePlayer, AHugeDeclaredPictureIsRefusedBeforeAnyDecoderSizesItsBuffers) {
  const Bytes small = ZmbvAvi(16, 16);
  Smack* playable = OpenFromMemory(small);
  ASSERT_NE(playable, nullptr) << "the hand-made movie must play at a size the player shows";
  EXPECT_EQ(playable->Width, 16u);
  EXPECT_EQ(SmackDoFrame(playable), 0u);
  SmackClose(playable);

  const Bytes huge = ZmbvAvi(16000, 16000);
  Smack* refused = nullptr;
  const CallCost cost = MeasureCall([&] { refused = OpenFromMemory(huge); });
  EXPECT_EQ(refused, nullptr);
  SmackClose(refused);
  EXPECT_LE(cost.peakGrowthBytes, 64 << 20);
  EXPECT_LE(cost.cpuSeconds, 0.05 * kSanitizerSlowdown);

  // A picture at the limit still opens.
  Smack* atLimit = OpenFromMemory(ZmbvAvi(kSmackMaxSide, kSmackMaxSide));
  ASSERT_NE(atLimit, nullptr);
  EXPECT_EQ(atLimit->Width, kSmackMaxSide);
  SmackClose(atLimit);
}

}  // namespace
