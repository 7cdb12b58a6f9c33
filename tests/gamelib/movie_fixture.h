// Shared by the movie tests: the null display with ports in memory, the movie layer and its
// driver started as the game starts them (optionally after the sound), stand-in movies made by
// the asset tool's writer, and the player's record of an open movie.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelib/movie/movies.h"
#include "gamelib/movie/smacker_movies.h"
#include "gamelib/sound/sound_manager.h"
#include "gfx_art_fixture.h"
#include "platform/null/null_audio.h"
#include "tools/movie_writer.h"

// The stand-in of assets/movie.txt, made here so that the tests say what they expect: a field
// of index 1, a strip of index 2 along the bottom, and a 10 x 10 square of index 3 that moves
// (7, 3) a frame.
inline MovieRecipe StandInRecipe() {
  MovieRecipe r;
  r.width = 64;
  r.height = 48;
  r.rate = 15;
  r.frames = 5;
  r.background = 1;
  r.palette[1] = 0x182878;
  r.palette[2] = 0xDCC83C;
  r.palette[3] = 0xF06E28;
  r.shapes = {MovieShape{2, 0, 40, 64, 8, 0, 0}, MovieShape{3, 4, 6, 10, 10, 7, 3}};
  r.toneHz = 440;
  r.toneRate = 11025;
  r.toneChannels = 1;
  return r;
}

// The square's area in frame k.
inline RECT SquareIn(const MovieRecipe& r, int k) {
  const MovieShape& s = r.shapes[1];
  return RECT{s.x + s.dx * k, s.y + s.dy * k, s.x + s.dx * k + s.w, s.y + s.dy * k + s.h};
}

class MovieTest : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    InitGLPict(0);
  }
  void TearDown() override {
    for (GLMovie* m : movies_) m->Close(m);
    movies_.clear();
    ShutdownGLMovie();
    if (soundStarted_) {
      plat::null::StopSoundCapture();
      ShutdownGLSnd();
    }
    ArtTest::TearDown();
  }

  // The layer and driver as the game starts them; with sound, after the sound set-up.
  void StartMovies(int depth, bool sound = false, bool rgb555 = false) {
    StartInMemory(depth, rgb555);
    if (sound) {
      const plat::WAVEFORMATEX preferred{plat::WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
      ASSERT_EQ(InitGLSnd(1, &preferred), 1);
      soundStarted_ = true;
    }
    ASSERT_EQ(InitGLMovie(), 1);
    ASSERT_EQ(SMK_InitGLMovie(), 1);
  }

  static Bytes MovieBytes(const MovieRecipe& r) {
    Bytes b;
    std::string why;
    EXPECT_TRUE(BuildMovie(r, &b, &why)) << why;
    return b;
  }

  std::string SaveFile(const std::string& name, const Bytes& b) {
    const std::string path = folder_ / name;
    WriteWholeFile(path, std::string(b.begin(), b.end()));
    return path;
  }

  // Opens a movie file by name (closed at the end of the test unless given back).
  GLMovie* OpenFile(const std::string& path, int32_t type = 0) {
    GLMovie* m = GLMovie_Open(path.c_str(), BREAD_FILE_NAME, type, 0, 0);
    if (m != nullptr) movies_.push_back(m);
    return m;
  }

  // The recipe as a movie file opened by name, decoding into a port of its own at the depth.
  GLMovie* OpenWithPort(const MovieRecipe& r, int depth, Offport** port) {
    GLMovie* m = OpenFile(SaveFile("clip" + std::to_string(files_++) + ".smk", MovieBytes(r)));
    if (m == nullptr) return nullptr;
    *port = AllocateOffport2(m->width, m->height, depth);
    if (*port != nullptr) ports_.push_back(*port);
    m->pOffport = *port;
    return m;
  }

  void Close(GLMovie* m) {
    movies_.erase(std::remove(movies_.begin(), movies_.end(), m), movies_.end());
    m->Close(m);
  }

  static Smack* PlayerOf(GLMovie* m) { return static_cast<tagSMKMovieMedia*>(m->pData)->pSMK; }
  static uint32_t FrameNum(GLMovie* m) { return PlayerOf(m)->FrameNum; }

  // Polls every `stepMs` of clock until the movie stops playing or `limitMs` have passed.
  void PollUntilStopped(GLMovie* m, uint32_t stepMs = 10, uint32_t limitMs = 5000) {
    for (uint32_t t = 0; t < limitMs && m->state == PLAYING; t += stepMs) {
      m->Poll(m);
      Step(stepMs);
    }
  }

  // Polls (stepping the clock) until the movie has moved on from frame `from`.
  void PollPast(GLMovie* m, uint32_t from, uint32_t limitMs = 2000) {
    for (uint32_t t = 0; t < limitMs && FrameNum(m) == from && m->state == PLAYING; ++t) {
      m->Poll(m);
      if (FrameNum(m) == from) Step(1);
    }
  }

  static uint32_t PortPixel(const Offport* p, int x, int y) {
    const uint8_t* at = p->base + static_cast<size_t>(y) * p->rowBytes + static_cast<size_t>(x) * (p->depth / 8);
    uint32_t v = 0;
    std::memcpy(&v, at, static_cast<size_t>(p->depth / 8));
    return v;
  }

  // What pixel (x, y) of frame `frame` must be on the port.
  static uint32_t Expected(const Offport* port, const MovieFrame& frame, int width, int x, int y) {
    const uint8_t index = frame.pixels[static_cast<size_t>(y) * width + x];
    return port->depth == 8 ? index : RGBToPixel(port, frame.palette[index]);
  }

  // The first pixel of the port that differs from frame `k` placed at (left, top), as text;
  // pixels outside the frame must still hold `outside`.
  static std::string PortMismatch(const Offport* port, const MovieRecipe& r, int k, int left = 0, int top = 0,
                                  uint32_t outside = 0) {
    const MovieFrame f = RenderMovieFrame(r, k);
    for (int y = 0; y < port->height; ++y)
      for (int x = 0; x < port->width; ++x) {
        const int mx = x - left, my = y - top;
        const bool in = mx >= 0 && my >= 0 && mx < r.width && my < r.height;
        const uint32_t want = in ? Expected(port, f, r.width, mx, my) : outside;
        const uint32_t got = PortPixel(port, x, y);
        if (got != want)
          return "frame " + std::to_string(k) + " pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                 std::to_string(got) + ", not " + std::to_string(want);
      }
    return "";
  }

  std::vector<GLMovie*> movies_;
  bool soundStarted_ = false;
  int files_ = 0;
};
