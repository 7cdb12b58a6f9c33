// Plays one talking-head film as the head screen does: start-up's head set-up (the dictionary,
// the shared caches, the neutral pictures), the head screen's presenter, then the film at the
// screen's film position until it has played out, its subtitle then written under it in the
// game's small font. Prints the subtitle and what was shown, and keeps the voice as the sound
// device played it.
//
//   film_check FILM [--game DIR] [--voice OUT.WAV] [--picture OUT.PNG] [--window]
//
// DIR is the game folder (the program's, with the CD folder gamedata/KESTRANE inside; by default
// the build's). Without --window the film runs on the null display and the virtual clock, and
// --picture writes the screen at the end; with it, in a window at the film's own pace.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/game/profile.h"
#include "engine/game/startup.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/null/null_backend.h"
#include "platform/path_translation.h"
#include "platform/wave_out.h"
#include "platform/windows.h"
#include "presentation/headfilm/head_film.h"
#include "presentation/headfilm/head_presenter.h"
#include "presentation/game_drawing.h"
#include "presentation/text_output.h"
#include "tools/little_endian_writer.h"
#include "tools/wave_writer.h"

#ifndef KESTRANE_GAME_FOLDER
#define KESTRANE_GAME_FOLDER "game"
#endif

namespace {

constexpr uint32_t kLongestFilmMs = 120000;

plat::LRESULT CheckWndProc(plat::HWND hwnd, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam) {
  return plat::DefWindowProcA(hwnd, message, wParam, lParam);
}

void Pump() {
  plat::MSG msg;
  while (plat::PeekMessage(&msg, plat::PM_REMOVE)) {
    plat::TranslateMessage(&msg);
    plat::DispatchMessage(&msg);
  }
}

// The voice as played: each chunk once the device reports it done, in order.
struct VoiceRecorder {
  std::vector<uint8_t> samples;
  int recorded = 0;  // chunks taken so far

  void Take(const HeadFilm& film) {
    const plat::WAVEHDR* chunks = film.GetWaveChunks();
    if (chunks == nullptr) return;
    while (recorded <= film.GetLastChunk() && (chunks[recorded].dwFlags & plat::WHDR_DONE) != 0) {
      const auto* data = reinterpret_cast<const uint8_t*>(chunks[recorded].lpData);
      samples.insert(samples.end(), data, data + chunks[recorded].dwBufferLength);
      ++recorded;
    }
  }
};

// The subtitle under the film, in the game's small font from the main library, as the head
// screen's subtitle item stands beside it; false when the font cannot be had.
bool ShowSubtitle(const std::string& game, const char* text) {
  if (text == nullptr) return false;
  InitKvLibProcessing(10, 1);
  if (!InitGLFont(64, 64)) return false;
  if (AddKvLibDesciptor((game + "/kestkav.cam").c_str()) == nullptr || !InitKS2StaticFont(kSmallStaticFontID, 0)) return false;
  SetFont(0);
  // White from the game palette, as the screens' text has it.
  for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
  FixupKSPalette();
  // Words wrapped to the film's width, a line under the other.
  constexpr int kLeft = 390, kTop = 220, kWidth = 200;
  PushActiveOffport(&GamelibOffport);
  std::istringstream words(text);
  std::string line, word;
  int y = kTop;
  auto flush = [&] {
    if (line.empty()) return;
    TextOutA(kLeft, y, line.c_str(), 255);
    y += FindStringHeight(line.c_str()) + 2;
    line.clear();
  };
  while (words >> word) {
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && FindStringWidth(longer.c_str()) > kWidth) {
      flush();
      line = word;
    } else {
      line = longer;
    }
  }
  flush();
  PopActiveOffport();
  DisposeKS2StaticFont(0);
  return true;
}

int Usage() {
  std::fputs("usage: film_check FILM [--game DIR] [--voice OUT.WAV] [--picture OUT.PNG] [--window]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string film, game = KESTRANE_GAME_FOLDER, voicePath, picturePath;
  bool window = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--game" && i + 1 < argc) game = argv[++i];
    else if (a == "--voice" && i + 1 < argc) voicePath = argv[++i];
    else if (a == "--picture" && i + 1 < argc) picturePath = argv[++i];
    else if (a == "--window") window = true;
    else if (film.empty() && a[0] != '-') film = a;
    else return Usage();
  }
  if (film.empty() || film.size() > 8) return Usage();

  plat::DisplayConfig config;
  config.windowed = true;
  config.depth = 16;
  config.virtualClock = !window;
  if (!plat::OpenBackend(window ? "sdl2" : "null", config)) {
    std::fprintf(stderr, "film_check: no display\n");
    return 1;
  }
  plat::WNDCLASSEXA wc;
  wc.style = plat::CS_OWNDC;
  wc.lpfnWndProc = CheckWndProc;
  wc.lpszClassName = "FilmCheck";
  plat::RegisterClassExA(&wc);
  const plat::HWND hwnd = plat::CreateWindowExA(0, "FilmCheck", "Film check", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0,
                                                640, 480, 0, 0, 0, nullptr);
  if (!hwnd || !InitGLDirectDraw(hwnd, 0, 640, 480, 16)) {
    std::fprintf(stderr, "film_check: the display did not start\n");
    plat::CloseBackend();
    return 1;
  }
  AdjustMainOffportWindowLink(hwnd, 0, 0);

  // Start-up's part: the data on the "CD", every switch on, the heads set up.
  plat::SetProgramFolder(game);
  std::snprintf(cdPath, sizeof cdPath, "%s/gamedata/KESTRANE/", game.c_str());
  cdFound = 1;
  videoOn = 1;
  soundOn = 1;
  subTitlesOn = 1;
  int rc = 0;
  if (!InitHeads()) {
    std::fprintf(stderr, "film_check: the heads cannot be set up from %s\n", game.c_str());
    rc = 1;
  }

  HeadPresenter presenter(HeadPresenterConfigFor(HeadScreen::kHeadScreen));
  presenter.SetScreenRace(HeadRaceOfId(film.c_str()));
  VoiceRecorder voice;
  if (rc == 0 && presenter.Prepare(film.c_str()) == 0) {
    std::fprintf(stderr, "film_check: nothing can be shown for %s\n", film.c_str());
    rc = 1;
  }
  if (rc == 0) {
    std::printf("subtitle: %s\n", presenter.text() != nullptr ? presenter.text() : "");
    if (presenter.isStill() || presenter.film() == nullptr) {
      std::printf("still: the film cannot play, the head screen shows the speaker's still\n");
      rc = 1;
    } else {
      const HeadFilm& f = *presenter.film();
      std::printf("film: %d frames, %s\n", f.GetNumFrames(), f.IsSilent() ? "silent" : "voiced");
      presenter.Play();
      const uint32_t start = plat::GetTickCount();
      while (presenter.IsPlaying() && plat::GetTickCount() - start < kLongestFilmMs) {
        voice.Take(f);
        plat::SleepMs(5);
        voice.Take(f);
        Pump();
      }
      presenter.Poll();
      std::printf("played: %u ms\n", plat::GetTickCount() - start);
      if (!ShowSubtitle(game, presenter.text())) std::printf("the subtitle cannot be drawn: no font\n");
      if (presenter.IsPlaying()) {
        std::fprintf(stderr, "film_check: the film did not end\n");
        rc = 1;
      }
    }
  }
  if (!voicePath.empty() && rc == 0) {
    if (voice.samples.empty()) {
      std::printf("voice: none\n");
    } else if (!WriteBytesToFile(voicePath, BuildWaveFile(22050, 8, 1, voice.samples))) {
      std::fprintf(stderr, "film_check: cannot write %s\n", voicePath.c_str());
      rc = 1;
    } else {
      std::printf("voice: %zu bytes in %d chunks to %s\n", voice.samples.size(), voice.recorded, voicePath.c_str());
    }
  }
  if (!picturePath.empty() && rc == 0) {
    if (window || !plat::null::WritePng(picturePath)) {
      std::fprintf(stderr, "film_check: the picture is written on the null display only\n");
      rc = 1;
    } else {
      std::printf("picture: %s\n", picturePath.c_str());
    }
  }
  presenter.Close();
  ShutdownGLDirectDraw();
  if (plat::IsWindow(hwnd)) plat::DestroyWindow(hwnd);
  plat::CloseBackend();
  return rc;
}
