/*
 * Shows the 640 by 480 framebuffer in an SDL2 window and turns SDL's events into the platform's
 * input calls. Open must come first: it fetches the function table and builds window, renderer and
 * texture, which Close tears down again. Pump drains the event queue, then converts and presents
 * the framebuffer when it is due. Wait sleeps until an event arrives, and Wake posts one to end
 * that sleep. The window state lives in one file-wide struct, and kSdl2Backend hands the functions
 * to the rest of the program.
 */
#include "platform/sdl2/sdl2_backend.h"


#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/sdl2/sdl2_library.h"
#include "platform/windows.h"

namespace plat {
namespace {

// The least time between two frames drawn by Pump, about 60 a second. The renderer is created
// without asking for vsync, so this is what paces presentation.
constexpr uint32_t kPresentIntervalMs = 16;

// SDL's functions, from the first Open on; every other call of the backend follows an Open.
const Sdl2Functions* sdlApi = nullptr;

// Default values mean "not open": Present, WarpCursor and Wake return at once on them. Close and a
// failed renderer set-up assign a fresh Sdl to get back to this state.
struct Sdl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  uint32_t wakeEvent = 0;
  uint32_t lastPresent = 0;
  bool presentedOnce = false;
};
Sdl sdl;

// Maps SDL's layout-dependent key code to a Windows virtual key, or 0 when there is none, which
// makes Pump drop the key event. Ranges work by offset: SDLK_c is 2 past SDLK_a and gives 'A' + 2
// = 'C'.
uint32_t VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<uint32_t>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<uint32_t>('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + static_cast<uint32_t>(k - SDLK_F1);
  // SDL's codes for F13 to F24 do not follow on from F12, so they need a range of their own.
  if (k >= SDLK_F13 && k <= SDLK_F24) return VK_F1 + 12 + static_cast<uint32_t>(k - SDLK_F13);
  // SDL numbers keypad 0 after keypad 9, so only 1 to 9 form a range here and 0 has its own case
  // below.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + static_cast<uint32_t>(k - SDLK_KP_1);
  switch (k) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
  }
}

// Buttons other than right and middle, the side buttons included, count as left.
MouseButton ButtonOf(uint8_t b) {
  return b == SDL_BUTTON_RIGHT ? MouseButton::Right
         : b == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                  : MouseButton::Left;
}

// Keeps a coordinate inside 0 to hi - 1. Positions over the black bars fall outside the logical
// area: with hi 640, -5 becomes 0 and 650 becomes 639.
int Clamp(int v, int hi) { return std::clamp(v, 0, hi - 1); }

// Neither reads nor clears the dirty mark; Pump decides that. A failed lock returns before
// lastPresent is set, so the pacing interval is not restarted.
void Present() {
  if (!sdl.texture) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (sdlApi->SDL_LockTexture(sdl.texture, nullptr, &pixels, &pitch) != 0) return;
  // SDL gives the pitch in bytes and may pad rows; divided by 4 it is the row step in 32-bit
  // pixels.
  ConvertFramebuffer(static_cast<uint32_t*>(pixels), pitch / 4);
  sdlApi->SDL_UnlockTexture(sdl.texture);
  sdlApi->SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
  // Clearing the whole target to black also paints the letterbox bars, which the texture copy does
  // not cover.
  sdlApi->SDL_RenderClear(sdl.renderer);
  sdlApi->SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
  sdlApi->SDL_RenderPresent(sdl.renderer);
  sdl.lastPresent = GetTickCount();
  sdl.presentedOnce = true;
}

bool Open(const DisplayConfig& config) {
  std::string why;
  sdlApi = Sdl2Library(&why);
  if (sdlApi == nullptr) {
    std::fprintf(stderr, "SDL2 cannot be loaded: %s\n", why.c_str());
    return false;
  }
  if (sdlApi->SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "SDL could not start its video: %s\n", sdlApi->SDL_GetError());
    return false;
  }
  // SDL reads the scale quality when a texture is created, so the hint has to be set before that;
  // "0" is nearest sampling.
  sdlApi->SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  sdlApi->SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  int w = kScreenWidth * std::max(1, config.windowScale);
  int h = kScreenHeight * std::max(1, config.windowScale);
  uint32_t flags = SDL_WINDOW_SHOWN;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (!config.windowed) {
    // Made at the desktop's size from the start: a window switched to full screen later keeps
    // showing only its old area on some X servers.
    SDL_DisplayMode desktop;
    if (sdlApi->SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
      w = desktop.w;
      h = desktop.h;
    }
    x = y = 0;
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
  }
  sdl.window = sdlApi->SDL_CreateWindow("Kestrane", x, y, w, h, flags);
  if (!sdl.window) {
    std::fprintf(stderr, "SDL could not open a window: %s\n", sdlApi->SDL_GetError());
    sdlApi->SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  sdl.renderer = sdlApi->SDL_CreateRenderer(sdl.window, -1, 0);
  // Falls back to SDL's software renderer when no default one can be made.
  if (!sdl.renderer) sdl.renderer = sdlApi->SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  if (sdl.renderer) {
    sdlApi->SDL_RenderSetLogicalSize(sdl.renderer, kScreenWidth, kScreenHeight);
    // Fractional scales are allowed, so a 1080-line desktop is filled at 2.25 instead of stopping
    // at 2.
    sdlApi->SDL_RenderSetIntegerScale(sdl.renderer, SDL_FALSE);
    sdl.texture = sdlApi->SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB888,
                                    SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  }
  if (!sdl.renderer || !sdl.texture) {
    std::fprintf(stderr, "SDL could not make a renderer: %s\n", sdlApi->SDL_GetError());
    if (sdl.renderer) sdlApi->SDL_DestroyRenderer(sdl.renderer);
    sdlApi->SDL_DestroyWindow(sdl.window);
    sdl = Sdl{};
    sdlApi->SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  sdl.wakeEvent = sdlApi->SDL_RegisterEvents(1);
  sdlApi->SDL_StartTextInput();
  if (sdlApi->SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_INPUT_FOCUS) InputFocus(true);
  MarkFramebufferDirty();
  Present();
  return true;
}

// Destroys the texture before its renderer and the renderer before its window. Only video and
// events are shut down, so audio started separately keeps running.
void Close() {
  if (sdlApi == nullptr) return;
  sdlApi->SDL_StopTextInput();
  if (sdl.texture) sdlApi->SDL_DestroyTexture(sdl.texture);
  if (sdl.renderer) sdlApi->SDL_DestroyRenderer(sdl.renderer);
  if (sdl.window) sdlApi->SDL_DestroyWindow(sdl.window);
  sdl = Sdl{};
  sdlApi->SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Pairs key-downs with their text, forwards the other input in queue order, then presents at most
// once.
void Pump() {
  SDL_Event e;
  // A key-down waits for the text it types, which SDL sends right after it.
  bool pending = false;
  uint32_t pendingVk = 0;
  auto flush = [&](std::string_view text) {
    if (pending) InputKey(pendingVk, true, text);
    pending = false;
  };
  while (sdlApi->SDL_PollEvent(&e)) {
    if (e.type == SDL_TEXTINPUT) {
      const std::string text = Utf8ToWindows1252(e.text.text);
      // Text after a held key-down completes it: pressing A sends one InputKey with 'A' and "a".
      // Text with no key waiting, as from an input method or an unmapped key, goes in alone.
      if (pending)
        flush(text);
      else
        InputText(text);
      continue;
    }
    // Any other event shows that the held key typed nothing, so it is sent now, ahead of that
    // event, to keep the order.
    flush({});
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const uint32_t vk = VirtualKey(e.key.keysym.sym);
        if (!vk) break;
        if (e.type == SDL_KEYDOWN) {
          pending = true;
          pendingVk = vk;
        } else {
          InputKey(vk, false);
        }
        break;
      }
      case SDL_MOUSEMOTION:
        InputMouseMove(Clamp(e.motion.x, kScreenWidth), Clamp(e.motion.y, kScreenHeight));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        InputMouseButton(ButtonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN,
                         Clamp(e.button.x, kScreenWidth), Clamp(e.button.y, kScreenHeight));
        break;
      case SDL_QUIT: InputClose(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) InputFocus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) InputFocus(false);
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          MarkFramebufferDirty();
        break;
      default: break;
    }
  }
  // The queue may end on a key-down; it must not be held past this call.
  flush({});
  const uint32_t now = GetTickCount();
  // Tested before the dirty mark is taken, so a frame that comes too early leaves the mark for a
  // later Pump. The unsigned difference stays right when the tick count wraps.
  if (sdl.presentedOnce && now - sdl.lastPresent < kPresentIntervalMs) return;
  if (TakeFramebufferDirty() || ScreenLockCount() > 0) Present();
}

// With a null event pointer SDL leaves the event in the queue, where the next Pump finds it.
void Wait(uint32_t ms) { sdlApi->SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)); }

// Pump ignores this event type; its arrival alone ends Wait. The type is 0 while closed and -1
// when SDL had none left to register.
void Wake() {
  if (!sdl.wakeEvent || sdl.wakeEvent == static_cast<uint32_t>(-1)) return;
  SDL_Event e{};
  e.type = sdl.wakeEvent;
  sdlApi->SDL_PushEvent(&e);
}

void ShowCursorSdl(bool visible) { sdlApi->SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

// Turns logical coordinates into window ones. The viewport offset is in logical units, so it is
// added before scaling: at scale 2.25 with offset 106, x 320 becomes 426 * 2.25 = 958, mid-screen
// on a 1920-wide desktop.
void WarpCursor(int x, int y) {
  if (!sdl.renderer) return;
  SDL_Rect viewport;
  float sx = 1, sy = 1;
  sdlApi->SDL_RenderGetViewport(sdl.renderer, &viewport);
  sdlApi->SDL_RenderGetScale(sdl.renderer, &sx, &sy);
  sdlApi->SDL_WarpMouseInWindow(sdl.window, static_cast<int>((viewport.x + x) * sx),
                        static_cast<int>((viewport.y + y) * sy));
}

// The low four bits of type choose the buttons and the next four the icon: MB_YESNO | MB_ICONHAND
// gives Yes and No on an error box. Other button sets get a lone OK.
int Box(const char* text, const char* caption, uint32_t type) {
  SDL_MessageBoxButtonData buttons[2];
  int count = 1;
  buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
  if ((type & 0xF) == MB_OKCANCEL) {
    buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
    count = 2;
  } else if ((type & 0xF) == MB_YESNO) {
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
    buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
    count = 2;
  }
  const SDL_MessageBoxData data = {
      (type & 0xF0) == MB_ICONHAND ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION,
      sdl.window, caption, text, count, buttons, nullptr};
  int pressed = IDOK;
  if (sdlApi->SDL_ShowMessageBox(&data, &pressed) != 0) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return IDOK;
  }
  // SDL reports a negative button when the box is closed without a choice; that counts as No or
  // Cancel.
  return pressed < 0 ? ((type & 0xF) == MB_YESNO ? IDNO : IDCANCEL) : pressed;
}

bool ModeSupported(int width, int height, int depth) {
  return width == kScreenWidth && height == kScreenHeight && (depth == 8 || depth == 16);
}

}  // namespace

const Backend kSdl2Backend = {
    "sdl2", Open, Close, Pump, Wait, Wake, ShowCursorSdl, WarpCursor, Box, ModeSupported,
};

namespace sdl2 {
// Bypasses Pump's interval and dirty tests, but restarts the interval Pump measures from.
void PresentNow() { Present(); }
}  // namespace sdl2

}  // namespace plat
