/*
 * Shows the opening sequence and runs the window it appears in. Each picture is drawn into a child
 * window, then messages are pumped until its time is up, fullScreenVideoMode is cleared or the
 * session ends. The window procedure keeps hIntroWnd current, and pictures use that window as
 * parent when it exists, else the main window. The code also hands the player over to a web
 * browser, which ends the session through the sessionDone flag the picture loop watches.
 */
#include "engine/game/intro.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/game/allocation_registry.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/startup.h"
#include "engine/save/saved_game_format.h"
#include "engine/state/globals.h"
#include "engine/world/planet_palettes.h"
#include "engine/world/world_generation.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/input/event_pump.h"
#include "gamelib/res/resource_library.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/presentation_services.h"
#include "screens/message_box.h"

std::string halvorenNetworkAddress = "http://www.halvoren.net/";

namespace {

constexpr uint32_t kIntroVideo = 0xFFFFFFFFu;  // the first intro video, "INT1"
constexpr uint32_t kSecondVideo = KVLibCode('I', 'N', 'T', '2');
constexpr int32_t kIntroPictureMs = 3000;
constexpr int32_t kLastPictureMs = 7000;
constexpr int kIntroFont = 0;
constexpr uint32_t kTimerId = 1;
constexpr uint32_t kTickMs = 66;
constexpr uint32_t kWmHScroll = 0x0114;
constexpr uint32_t kWmVScroll = 0x0115;
constexpr int kTextColour = 255;
constexpr int kTextBottomMargin = 24;
constexpr int kFirstGameColour = 10;
constexpr int kLastGameColour = 245;
// The window data long that holds a surface window's surface number.
constexpr int kSurfaceNumberLong = 12;
constexpr const char* kSpriteFileName = "SPRITENW.DAT";
constexpr int kPlaySurface = 1;

// Reads four characters, so the string must have at least that many.
constexpr uint32_t Code(const char* c) { return KVLibCode(c[0], c[1], c[2], c[3]); }

bool IsScroll(uint32_t m) { return m == kWmHScroll || m == kWmVScroll; }

bool IsMouse(uint32_t m) {
  return m == plat::WM_MOUSEMOVE || m == plat::WM_LBUTTONDOWN || m == plat::WM_LBUTTONUP ||
         m == plat::WM_RBUTTONDOWN || m == plat::WM_RBUTTONUP || m == plat::WM_LBUTTONDBLCLK;
}

}  // namespace

std::string IntroVersionText(int version) {
  char text[64];
  std::snprintf(text, sizeof(text), "KESTRANE 2 DEMO v%d.%d%d", version >> 8,
                static_cast<int>(static_cast<int8_t>(version >> 4)), version & 0xF);
  return text;
}

int Intro() {
  LoadProfile();
  SetFont(kIntroFont);
  if (!PlayFullScreenVideo(kIntroVideo, 0, nullptr)) {
    const std::string version = IntroVersionText(SAVE_FILE_VERSION);
    PlayStillPic(Code("I003"), kIntroPictureMs, version.c_str());
  }
  if (!PlayFullScreenVideo(kSecondVideo, 0, nullptr)) {
    PlayStillPic(Code("I004"), kIntroPictureMs, nullptr);
  }
  PlayStillPic(Code("I005"), kLastPictureMs, nullptr);
  SetFont(defaultFont);
  fullScreenVideoMode = 0;
  return 0;
}

// Returns the new child window, which the caller must destroy, or 0 when there are no cels or no
// window could be made. Frames are laid side by side from the left, and the text is drawn over
// them near the bottom.
plat::HWND ShowBigStillPict(plat::HWND parent, int x, int y, int w, const objcel* cels,
                            const PLANET_RGBQUAD* colors, int first, int count, const char* text) {
  if (cels == nullptr) return 0;
  if (colors != nullptr) {
    for (int i = 0; i < count; ++i) {
      // Entries outside the 256-colour palette are skipped: with first 250 and count 10, only 250
      // to 255 are written.
      if (first + i < 0 || first + i > 255) continue;
      pfinalPal[first + i] = colors[i];
    }
    SetRGBPalette();
  }
  int firstW = 0, height = 0;
  int32_t firstOffset = 0;
  // Without a readable first frame the window gets no height.
  if (!GetObjcelFrame(cels, 0, &firstW, &height, &firstOffset)) height = 0;
  const plat::HWND window = plat::CreateWindowExA(
      0, "QuonWinG", "", plat::WS_CHILD | plat::WS_VISIBLE, x, y, w, height, parent,
      kStillPictureId, thisInstance, nullptr);
  if (window == 0) return 0;
  // One buffer serves every frame, so it is as large as the largest of them.
  long largest = 0;
  int fw = 0, fh = 0;
  int32_t offset = 0;
  // For frames of 640 by 480 and 160 by 480 this gives 307200 bytes, the size of the first.
  for (int i = 0; GetObjcelFrame(cels, i, &fw, &fh, &offset); ++i) {
    if (fw > 0 && fh > 0) largest = std::max(largest, static_cast<long>(fw) * fh);
  }
  // With no drawable frame or no memory the buffer is null: drawing is skipped, but the window is
  // still returned.
  auto* buffer = largest > 0 ? static_cast<uint8_t*>(AllocMem("StillPic", largest)) : nullptr;
  char spriteFile[GL_MAX_PATH];
  PDataFilePath(kSpriteFileName, spriteFile);
  const int surface = static_cast<int>(plat::GetWindowLongA(window, kSurfaceNumberLong));
  if (buffer != nullptr) {
    if (surface != 0) SetActiveSurface(surface);
    int left = 0;
    for (int i = 0; GetObjcelFrame(cels, i, &fw, &fh, &offset); ++i) {
      if (fw > 0 && fh > 0 &&
          LoadData(spriteFile, buffer, offset, fw * fh, static_cast<int32_t>(largest))) {
        ClipBlit(buffer, left, 0, fw, fh, fw, 1);
      }
      // Advances even when a frame failed to load, so the frames after it keep their places.
      left += fw;
    }
    if (text != nullptr) {
      const int lineHeight = tallestChar + 1;
      // With a height of 480 and a tallest character of 15, the line is 16 high and starts at 480
      // - 24 - 16 = 440.
      CenteredTextOut(0, height - kTextBottomMargin - lineHeight, w, lineHeight, text, kTextColour);
    }
    // Later drawing expects the play surface, so it is made active again before leaving.
    SetActiveSurface(kPlaySurface);
    FreeMem(buffer);
  }
  plat::InvalidateRect(window, nullptr, false);
  return window;
}

// Blocks until the picture ends. A time of -1 sets no limit, so only a cleared fullScreenVideoMode
// or the end of the session stops it.
void PlayStaticPic(const objcel* cels, const PLANET_RGBQUAD* colors, int ms, const char* text) {
  if (cels == nullptr) return;
  int width = 0, height = 0, fw = 0, fh = 0;
  int32_t offset = 0;
  // The window is as wide as all frames together but only as high as the first.
  for (int i = 0; GetObjcelFrame(cels, i, &fw, &fh, &offset); ++i) {
    width += std::max(fw, 0);
    if (i == 0) height = fh;
  }
  // Two frames of 320 on a screen 800 wide give (800 - 640) / 2 = 80.
  const int x = (screenWidth - width) / 2;
  const int y = (screenHeight - height) / 2;
  const plat::HWND parent = hIntroWnd != 0 ? hIntroWnd : hMainWnd;
  // Colours 10 to 245 are replaced, 236 entries. The pointer is moved on by 10 because the callee
  // reads its colours from index 0, so each entry keeps its own number.
  const plat::HWND window =
      ShowBigStillPict(parent, x, y, width, cels, colors == nullptr ? nullptr : colors + kFirstGameColour,
                       kFirstGameColour, kLastGameColour - kFirstGameColour + 1, text);
  if (window == 0) return;
  // Set before the loop, which runs only while the flag holds; a message handler can end the
  // picture by clearing it.
  fullScreenVideoMode = 1;
  const uint32_t start = plat::GetTickCount();
  while (!sessionDone && fullScreenVideoMode) {
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps past 2^32.
    if (ms != -1 && plat::GetTickCount() - start >= static_cast<uint32_t>(ms)) break;
    // Sleeps only when no message waits, so the loop neither spins nor delays input.
    if (plat::QueuedMessageCount() == 0) plat::SleepMs(10);
    CheckMessages();
  }
  fullScreenVideoMode = 0;
  // Messages handled during the wait may already have destroyed the window.
  if (plat::IsWindow(window)) plat::DestroyWindow(window);
}

// Finds the browser first and asks the player second, so nobody is asked to quit for a browser
// that was not found.
void RunHalvorenNetwork() {
  // The shell tells what opens a web page: ask it about an empty page of our own. A file of that
  // name that was already there is asked about as it stands, never emptied or deleted.
  static const char kProbe[] = "kestrane.htm";
  const plat::HANDLE probe = plat::CreateFileA(kProbe, plat::GENERIC_WRITE, 0, nullptr,
                                               plat::CREATE_NEW, plat::FILE_ATTRIBUTE_NORMAL, -1);
  const bool madeProbe = probe != plat::INVALID_HANDLE_VALUE;
  // The probe was opened without sharing, so it is closed before the shell is asked about it.
  if (madeProbe) plat::CloseHandle(probe);
  char browser[plat::MAX_PATH];
  const uint32_t found = plat::FindExecutableA(kProbe, nullptr, browser);
  if (madeProbe) plat::DeleteFileA(kProbe);

  static const char kTitle[] = "Error Starting Browser";
  char noBrowser[512];
  std::snprintf(noBrowser, sizeof(noBrowser),
                "Couldn't find a Web Browser on this computer.\n\nVisit us on the web at %s",
                halvorenNetworkAddress.c_str());
  // FindExecutable reports success with a value above 32.
  if (found <= 32) {
    UserMessage(kTitle, noBrowser, MB_STYLE_OK_ONLY, nullptr, 0);
    return;
  }
  // Any answer but 1 leaves the game running.
  if (UserMessage("Confirm Quitting Kestrane 2", "Quit Kestrane 2 and run your Web Browser?", 24,
                  nullptr, 0) != 1) {
    return;
  }
  // The browser gets the address as its one argument; no shell reads it.
  const uint32_t started = plat::StartProgram(browser, {halvorenNetworkAddress});
  if (started > 31) {
    // The browser takes the game's place: the program ends.
    gameOver = 1;
    sessionDone = 1;
    return;
  }
  // Of the failure values up to 31, 0 and 4 bring the advice to close other applications; the
  // others show the web address instead.
  if (started == 0 || started == 4) {
    UserMessage(kTitle,
                "Couldn't start your Web Browser. Try shutting down other applications and "
                "attempt to run it again.",
                MB_STYLE_OK_ONLY, nullptr, 0);
  } else {
    UserMessage(kTitle, noBrowser, MB_STYLE_OK_ONLY, nullptr, 0);
  }
}

// Marks the dialog invalid before drawing it. The window is invalidated without erasing its
// background.
void RedrawIntroWnd() {
  SetActiveSurface(kPlaySurface);
  if (hIntroWnd != 0) plat::InvalidateRect(hIntroWnd, nullptr, false);
  InvalidateInterfaceDialog();
  DrawInterfaceDialog();
}

// Messages with their own case return at once; the rest go through the input layer, if allowed,
// and then to the default handler.
plat::LRESULT IntroWndProc(plat::HWND window, uint32_t message, plat::WPARAM wParam,
                           plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_CREATE:
      plat::SetTimer(window, kTimerId, kTickMs, nullptr);
      return 0;
    case plat::WM_DESTROY:
      plat::KillTimer(window, kTimerId);
      WinGWndDestroy(window);
      // Cleared only by the window it names, so destroying another window leaves the current
      // handle alone.
      if (hIntroWnd == window) hIntroWnd = 0;
      return 0;
    case plat::WM_SIZE:
      // The handle is taken here and not at creation, so hIntroWnd is set only after WinGWndSize
      // has succeeded.
      if (WinGWndSize(window, lParam, gpPlayOffport)) {
        hIntroWnd = window;
        RedrawIntroWnd();
      }
      return 0;
    case plat::WM_PAINT:
      DrawInterfaceDialog();
      WinGWndPaint(window);
      // A window without a surface still counts as painted.
      plat::ValidateRect(window, nullptr);
      return 0;
    case plat::WM_TIMER:
      MainWndTimer();
      return 0;
    default:
      break;
  }
  // While dontProcessMessages is set, input is not passed on and mouse messages no longer check
  // the dialog, but scroll messages still do.
  if (!dontProcessMessages) {
    GLProcessWindowEvent(window, message, wParam, lParam);
    if (IsScroll(message) || IsMouse(message)) CheckInterfaceDialog();
  } else if (IsScroll(message)) {
    CheckInterfaceDialog();
  }
  return plat::DefWindowProcA(window, message, wParam, lParam);
}

// Must match the start value of the address above.
KESTRANE_STATE_RESET(kResetState, [] { halvorenNetworkAddress = "http://www.halvoren.net/"; });
