// Shared by the screen tests: the null display at a chosen depth, the play window and play port
// that screens draw into, the stand-in library that the build writes (with the message box's
// template "D003" and its pictures), the font layer and scripted input that answers modal loops
// from inside the pump.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/game/startup.h"
#include "engine/state/globals.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/tooltips.h"
#include "platform/windows.h"
#include "presentation/game_drawing.h"
#include "presentation/screen_dispatch.h"
#include "screens/message_box.h"
#include "gamelib/gfx_display_fixture.h"
#include "gamelib/library_display_fixture.h"
#include "support/null_backend_harness.h"
#include "support/scripted_input.h"

namespace screen_fixture {

// The play palette as the application palette shows it: the game's colours between the system's
// static ones.
inline KVRGB PlayColour(int i) {
  if (i < kStaticColoursLow || i >= kStaticColoursHighFirst) {
    const plat::PALETTEENTRY e = kSystemStaticColours[static_cast<size_t>(i < kStaticColoursLow ? i : i - 236)];
    return KVRGB{e.peRed, e.peGreen, e.peBlue, 0};
  }
  const PLANET_RGBQUAD q = pfinalPal[static_cast<size_t>(i)];
  return KVRGB{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
}

// A screen palette: the static colours where every palette keeps them, a spread of colours in
// between.
inline KVRGB ScreenColor(int i) {
  static const uint8_t kLow[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},
                                      {0, 0, 128},   {128, 0, 128}, {0, 128, 128},   {192, 192, 192},
                                      {192, 220, 192}, {166, 202, 240}};
  static const uint8_t kHigh[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                       {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                       {0, 255, 255},   {255, 255, 255}};
  if (i < 10) return KVRGB{kLow[i][0], kLow[i][1], kLow[i][2], 0};
  if (i >= 246) return KVRGB{kHigh[i - 246][0], kHigh[i - 246][1], kHigh[i - 246][2], 0};
  return KVRGB{static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>((i * 53) & 0xFF), 0};
}

class ScreenTest : public LibraryDisplayTest {
 protected:
  static constexpr const char* kStandInLibrary = KESTRANE_BINARY_DIR "/game/kestkav.cam";

  // ExpectHash, the screen first left as "<label>.png" in KESTRANE_SCREENSHOT_DIR when that is
  // set, to look at.
  void ExpectScreen(uint64_t expected, const std::string& label) const {
    if (const char* dir = std::getenv("KESTRANE_SCREENSHOT_DIR")) plat::null::WritePng(std::string(dir) + "/" + label + ".png");
    ExpectHash(expected, label);
  }

  void TearDown() override {
    while (pCurMessage != nullptr) CloseMessage();
    ActivateOffport(nullptr);
    if (gpPlayOffport != nullptr) DisposeOffport2(gpPlayOffport);
    gpPlayOffport = nullptr;
    hWorldMap = hIntroWnd = 0;
    ShutdownTTipManager();
    StopLibraryDisplay();
    SetDClip(nullptr);
    ActivateOffport(nullptr);
    ShutdownOffportManager();
    ShutdownGLDirectDraw();
    ShutDownKVBlitter();
    SetOffscreenAllocation(0);
    glPixDepth = glPixFormat = glUsePixDepth = glUsePixFormat = 0;
    GameHWnd = 0;
    curDialog = DLG_NONE;
    sessionDone = 0;
    dontProcessMessages = 0;
    // The font library's tab stop, which screens change while they lay text out.
    gTabStopWidth = 48;
    NullBackendTest::TearDown();
  }

  // The display at the depth with a play window over it, the library manager (with the stand-in
  // library unless asked), the fonts, scripted input and a cleared play port; the settlement view
  // is the current screen.
  void Start(int depth, bool withLibrary = true) {
    ASSERT_NO_FATAL_FAILURE(StartLibraryDisplay(depth));
    if (withLibrary) {
      ASSERT_NE(AddKvLibDesciptor(kStandInLibrary), nullptr) << kStandInLibrary;
    }
    if (depth == 8) palette = MakeTestPalette(ScreenColor, 3);
    gpPlayOffport = MemoryPort(640, 480, depth, palette);
    ASSERT_NE(gpPlayOffport, nullptr);
    std::memset(gpPlayOffport->base, 0, static_cast<size_t>(gpPlayOffport->rowBytes) * gpPlayOffport->height);
    InitKVBlitter(depth);
    hWorldMap = window;
    curDialog = DLG_SETTLEMENT;
  }

  // An item's rectangle on the screen, as the current box shows it.
  static RECT ItemRect(SMenu* menu, int32_t id) {
    RECT r{};
    if (SMenuItem* item = FindSMenuItemID(menu, id)) GetSMenuItemGlobalRect(item, &r);
    return r;
  }
  // A click on an item of the box current when the action runs.
  std::function<void()> ClickOnCurrentBox(int32_t id) {
    return input->ClickAt([id] { return ItemRect(pCurMessage != nullptr ? pCurMessage->menu() : nullptr, id); });
  }
  // Runs a scripted action at the next poll, then polls the open screen (menu: null once it is
  // closed; check: its check routine) until it answers or eight polls pass: the answer, 0 for none.
  int PollAfter(std::function<void()> action, SMenu* (*menu)(), int (*check)()) {
    input->AfterPolls(1, std::move(action));
    int answer = 0;
    for (int i = 0; i < 8 && answer == 0 && menu() != nullptr; ++i) answer = check();
    EXPECT_EQ(input->pendingActions(), 0);
    return answer;
  }
  // A click on item `id` of the screen whose menu menu() gives when the click is made.
  std::function<void()> ClickItemOf(SMenu* (*menu)(), int32_t id) {
    return input->ClickAt([menu, id] { return ItemRect(menu(), id); });
  }
  static bool OnScreen(const RECT& r) { return r.left < 640 && r.top < 480 && r.right > 0 && r.bottom > 0; }
  // Line `line` of list item `id` of the box, on the screen (empty when the box has no such line).
  static RECT ListLineRect(SMenu* menu, int32_t id, int line) {
    RECT r{};
    SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SUB_RECT, line, reinterpret_cast<intptr_t>(&r));
    if (menu != nullptr) {
      r.left += menu->x;
      r.right += menu->x;
      r.top += menu->y;
      r.bottom += menu->y;
    }
    return r;
  }

  // A watchdog for the next modal loop: one still running after this many polls ends the session
  // and fails the test with `failure`. Each call disarms the watchdog set before it.
  void Watchdog(int polls = 300, const char* failure = "the screen was never answered") {
    const int loop = ++watchedLoops_;
    input->AfterPolls(polls, [this, loop, failure] {
      if (loop != watchedLoops_) return;
      ADD_FAILURE() << failure;
      sessionDone = 1;
    });
  }

  uint32_t PortPixel(int x, int y) const {
    return OffportPixel(gpPlayOffport, x, y);
  }
  void FillPort(uint32_t value) {
    ActivateOffport(gpPlayOffport);
    PushDClip();
    SetDClip(&gpPlayOffport->clipRect);
    DRect(0, 0, 640, 480, value);
    PopDClip();
    ActivateOffport(nullptr);
  }

 private:
  int watchedLoops_ = 0;
};

}  // namespace screen_fixture
