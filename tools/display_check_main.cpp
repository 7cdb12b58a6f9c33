// Opens the display as the game does and shows a test card, printing every press it gets, so
// that a person (or a test under a virtual X server) can check the picture and the input.
//   display_check [-w] [-8 | -16] [-t seconds] [--null]
// -w: a 640 by 480 window instead of full screen; -8: the 8-bit palette mode; -t: end after
// that many seconds; --null: no window system (prints the screen's hash). Escape ends it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gamelib/gfx/display_startup.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/null/null_backend.h"
#include "platform/windows.h"
#include "tools/display_card.h"

namespace {

// Cleared by CheckWndProc on Escape or when the window is destroyed; the message loop in main
// tests it before each pass.
bool running = true;

// Handled messages are printed, flushed and answered with 0; the rest return straight from
// DefWindowProcA. x and y are unpacked for every message but mean a position only for the mouse
// ones.
plat::LRESULT CheckWndProc(plat::HWND hwnd, uint32_t message, plat::WPARAM wParam,
                           plat::LPARAM lParam) {
  const int x = plat::GET_X_LPARAM(lParam), y = plat::GET_Y_LPARAM(lParam);
  switch (message) {
    case plat::WM_LBUTTONDOWN: std::printf("left press %d %d\n", x, y); break;
    case plat::WM_RBUTTONDOWN: std::printf("right press %d %d\n", x, y); break;
    case plat::WM_LBUTTONDBLCLK: std::printf("left double %d %d\n", x, y); break;
    case plat::WM_RBUTTONDBLCLK: std::printf("right double %d %d\n", x, y); break;
    case plat::WM_KEYDOWN:
    // Keys pressed with Alt held arrive as WM_SYSKEYDOWN, so both messages are needed to report
    // every key press.
    case plat::WM_SYSKEYDOWN:
      std::printf("key %u\n", static_cast<unsigned>(wParam));
      if (wParam == plat::VK_ESCAPE) running = false;
      break;
    case plat::WM_CHAR: std::printf("char %u\n", static_cast<unsigned>(wParam)); break;
    case plat::WM_DESTROY: running = false; break;
    default: return plat::DefWindowProcA(hwnd, message, wParam, lParam);
  }
  // Output to a pipe is block buffered, so without the flush a test reading it would not see a
  // press when it happens.
  std::fflush(stdout);
  return 0;
}

// The card goes to the screen the way the game's pictures do: a DIB section copied to the
// window with BitBlt, through a realised palette at 8 bits.
void ShowCard(plat::HWND hwnd, int depth) {
  // BITMAPINFO declares a single bmiColors entry, so the block is sized by hand for the header and
  // 256 colours; the three 16-bit masks fit in the same space.
  std::vector<uint8_t> storage(sizeof(plat::BITMAPINFOHEADER) + 256 * sizeof(plat::RGBQUAD));
  auto* info = reinterpret_cast<plat::BITMAPINFO*>(storage.data());
  // The negative height makes the DIB top-down, matching the row order of DisplayCardPixels.
  info->bmiHeader = plat::BITMAPINFOHEADER{sizeof(plat::BITMAPINFOHEADER), 640, -480, 1,
                                           static_cast<uint16_t>(depth), plat::BI_RGB, 0, 0, 0, 0, 0};
  plat::RGBQUAD colours[256];
  DisplayCardColours(colours);
  if (depth == 8) {
    std::memcpy(info->bmiColors, colours, sizeof colours);
  } else {
    // With BI_RGB a 16-bit DIB is 5-5-5. BI_BITFIELDS makes it 5-6-5, with the red, green and blue
    // masks standing where the colour table would be.
    info->bmiHeader.biCompression = plat::BI_BITFIELDS;
    const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(info->bmiColors, masks, sizeof masks);
  }
  plat::HDC windowDC = plat::GetDC(hwnd);
  plat::HPALETTE palette = nullptr, old = nullptr;
  if (depth == 8) {
    std::vector<uint8_t> lp(sizeof(plat::LOGPALETTE) + 256 * sizeof(plat::PALETTEENTRY));
    auto* log = reinterpret_cast<plat::LOGPALETTE*>(lp.data());
    log->palVersion = 0x300;
    log->palNumEntries = 256;
    // RGBQUAD stores blue first and PALETTEENTRY red first, so the fields are copied by name.
    // PC_NOCOLLAPSE asks for a slot of its own for each entry instead of a match with an existing
    // system colour.
    for (int i = 0; i < 256; ++i)
      log->palPalEntry[i] = plat::PALETTEENTRY{colours[i].rgbRed, colours[i].rgbGreen,
                                               colours[i].rgbBlue, plat::PC_NOCOLLAPSE};
    palette = plat::CreatePalette(log);
    // This has to come before RealizePalette: it gives up the reserved static colours, which would
    // otherwise hold slots the card's 256 entries need.
    plat::SetSystemPaletteUse(windowDC, plat::SYSPAL_NOSTATIC);
    old = plat::SelectPalette(windowDC, palette, false);
    plat::RealizePalette(windowDC);
  }
  void* bits = nullptr;
  plat::HBITMAP bitmap = plat::CreateDIBSection(windowDC, info, plat::DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) {
    const std::vector<uint8_t> card = DisplayCardPixels(depth);
    // The copy is one block, which relies on the card's rows having the DIB section's own stride.
    std::memcpy(bits, card.data(), card.size());
    plat::HDC memDC = plat::CreateCompatibleDC(windowDC);
    plat::HGDIOBJ previous = plat::SelectObject(memDC, bitmap);
    plat::BitBlt(windowDC, 0, 0, 640, 480, memDC, 0, 0, plat::SRCCOPY);
    // GDI does not delete a bitmap that is still selected into a DC, so the previous one goes back
    // first.
    plat::SelectObject(memDC, previous);
    plat::DeleteDC(memDC);
    plat::DeleteObject(bitmap);
  }
  if (palette) {
    // The palette likewise has to be out of the DC before it is deleted.
    plat::SelectPalette(windowDC, old, false);
    plat::DeleteObject(palette);
  }
  plat::ReleaseDC(hwnd, windowDC);
}

}  // namespace

int main(int argc, char** argv) {
  plat::DisplayConfig config;
  bool useNull = false;
  double seconds = 0;
  // If both -8 and -16 are given, the later one wins. A -t with no value after it falls through to
  // the usage message and exit code 2.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-w")) {
      config.windowed = true;
    } else if (!std::strcmp(argv[i], "-8")) {
      config.depth = 8;
    } else if (!std::strcmp(argv[i], "-16")) {
      config.depth = 16;
    } else if (!std::strcmp(argv[i], "-t") && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--null")) {
      useNull = true;
    } else {
      std::fprintf(stderr, "usage: display_check [-w] [-8 | -16] [-t seconds] [--null]\n");
      return 2;
    }
  }
  config.virtualClock = useNull;
  if (!plat::OpenBackend(useNull ? "null" : "sdl2", config)) return 1;

  plat::WNDCLASSEXA wc;
  // Without CS_DBLCLKS the window would get a second plain press in place of the double-click
  // messages that CheckWndProc prints.
  wc.style = plat::CS_DBLCLKS | plat::CS_OWNDC;
  wc.lpfnWndProc = CheckWndProc;
  wc.lpszClassName = "DisplayCheck";
  plat::RegisterClassExA(&wc);
  const plat::HWND hwnd = plat::CreateWindowExA(0, "DisplayCheck", "Display check",
                                                plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 640, 480,
                                                0, 0, 0, nullptr);
  // The window test comes first, so the display is not started on a null handle.
  if (!hwnd || !InitGLDirectDraw(hwnd, config.windowed ? 0 : 1, 640, 480, config.depth)) {
    std::fprintf(stderr, "display_check: the display did not start\n");
    plat::CloseBackend();
    return 1;
  }
  AdjustMainOffportWindowLink(hwnd, 0, 0);
  std::printf("display %d bits, format %d\n", glPixDepth, glPixFormat);
  ShowCard(hwnd, config.depth);
  std::printf("card shown\n");
  std::fflush(stdout);

  // The null backend prints its hash and goes straight to the shutdown, so -t has no effect with
  // --null.
  if (useNull) {
    std::printf("hash %016llx\n", static_cast<unsigned long long>(plat::null::FramebufferHash()));
  } else {
    const uint32_t start = plat::GetTickCount();
    plat::MSG msg;
    while (running) {
      // The unsigned subtraction stays right when the tick count wraps past 2^32. With -t 2.5 the
      // loop ends once 2500 ms have passed; with 0 there is no time limit.
      if (seconds > 0 && plat::GetTickCount() - start >= static_cast<uint32_t>(seconds * 1000)) break;
      if (!plat::PeekMessage(&msg, plat::PM_REMOVE)) {
        // An empty queue yields for 5 ms, which keeps the loop from spinning while still testing
        // the time limit often.
        plat::SleepMs(5);
        continue;
      }
      if (msg.message == plat::WM_QUIT) break;
      // TranslateMessage is what turns key presses into the WM_CHAR messages that CheckWndProc
      // prints.
      plat::TranslateMessage(&msg);
      plat::DispatchMessage(&msg);
    }
  }
  ShutdownGLDirectDraw();
  // The window may already be gone, since WM_DESTROY is one of the ways the loop ends. The backend
  // closes last because the two steps before it still use it.
  if (plat::IsWindow(hwnd)) plat::DestroyWindow(hwnd);
  plat::CloseBackend();
  return 0;
}
