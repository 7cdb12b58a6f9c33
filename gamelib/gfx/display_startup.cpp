/*
 * Opens DirectDraw for the game window, works out the pixel format and describes the screen to the
 * drawing code as two ports. InitGLDirectDraw runs the steps in a fixed order: surfaces, format,
 * ports, window origin, clip. The ports copy the detected depth and format, so detection has to
 * come before them. Objects are kept in globals as they are created, which lets
 * ShutdownGLDirectDraw release a start-up that stopped half way. When the window moves,
 * AdjustMainOffportWindowLink shifts the port origins to follow it.
 */
#include "gamelib/gfx/display_startup.h"

#include <cstring>

#include "gamelib/core/error_log.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "platform/windows.h"

plat::IDirectDraw* lpDD = nullptr;
plat::IDirectDrawSurface* lpDDSPrimary = nullptr;
plat::IDirectDrawSurface* lpDDSBack = nullptr;
plat::IDirectDrawSurface* lpDDSOne = nullptr;
plat::IDirectDrawPalette* lpDDPal = nullptr;

plat::HWND GameHWnd = 0;
int32_t gWindowWidth = 0;
int32_t gWindowHeight = 0;

int32_t glPixDepth = 0;
uint32_t glRedMask = 0;
uint32_t glGreenMask = 0;
uint32_t glBlueMask = 0;
uint32_t glAlphaMask = 0;
int32_t glPixFormat = 0;
int32_t glUsePixDepth = 0;
int32_t glUsePixFormat = 0;

Offport GamelibOffport;
Offport GamelibOffport2;

int32_t bExclusive = 0;
plat::HPALETTE glhWinPalette = nullptr;

namespace {

const char kFailText[] = "DirectDraw Init FAILED";
const char kFailCaption[] = "Kavorheim Game";

// Only the exact 5-6-5 masks give format 3; any other 16-bit layout counts as 5-5-5.
void SetFormatFromMasks16() {
  glPixFormat = glRedMask == 0xF800 && glGreenMask == 0x07E0 && glBlueMask == 0x001F ? 3 : 2;
}

// Clearing first leaves the port unlocked and without a palette. The surface may be null, as it is
// for the back port in windowed mode.
void MakeScreenPort(Offport* port, plat::IDirectDrawSurface* surface, int32_t wx, int32_t wy, int16_t info) {
  std::memset(port, 0, sizeof(*port));
  port->surface = surface;
  port->width = wx;
  port->height = wy;
  port->depth = glPixDepth;
  port->pixFormat = static_cast<int16_t>(glPixFormat);
  port->type = OFFPORT_SURFACE;
  port->info = info;
  port->clipRect = RECT{0, 0, wx, wy};
}

void Release(plat::IDirectDrawSurface*& s) {
  if (s != nullptr) s->Release();
  s = nullptr;
}

// Every step of the start-up that can fail; false at the first failure.
bool OpenDisplay(plat::HWND hwnd, int32_t exclusive, int32_t wx, int32_t wy, int32_t depth) {
  if (plat::FAILED(plat::DirectDrawCreate(nullptr, &lpDD, nullptr)) || lpDD == nullptr) return false;
  const plat::HRESULT level = exclusive ? lpDD->SetCooperativeLevel(hwnd, plat::DDSCL_EXCLUSIVE | plat::DDSCL_FULLSCREEN)
                                        : lpDD->SetCooperativeLevel(0, plat::DDSCL_NORMAL);
  if (plat::FAILED(level)) return false;
  if (exclusive && plat::FAILED(lpDD->SetDisplayMode(static_cast<uint32_t>(wx), static_cast<uint32_t>(wy),
                                                     static_cast<uint32_t>(depth))))
    return false;
  plat::DDSURFACEDESC desc = {};
  // DirectDraw checks dwSize before it accepts the structure, so it must be set ahead of the call.
  desc.dwSize = 108;
  desc.dwFlags = plat::DDSD_CAPS;
  desc.ddsCaps.dwCaps = plat::DDSCAPS_PRIMARYSURFACE;
  // Only full screen asks for a flip chain. The back buffer is created together with the primary
  // and is then fetched from it, not created separately.
  if (exclusive) {
    desc.dwFlags |= plat::DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps |= plat::DDSCAPS_FLIP | plat::DDSCAPS_COMPLEX;
  }
  if (plat::FAILED(lpDD->CreateSurface(&desc, &lpDDSPrimary, nullptr)) || lpDDSPrimary == nullptr) return false;
  if (exclusive) {
    plat::DDSCAPS caps = {plat::DDSCAPS_BACKBUFFER};
    if (plat::FAILED(lpDDSPrimary->GetAttachedSurface(&caps, &lpDDSBack)) || lpDDSBack == nullptr) return false;
  }
  return true;
}

}  // namespace

int32_t initFail(plat::HWND hwnd) {
  // Full screen is given up before the box appears. The box is owned by hwnd, so the window can be
  // destroyed only after it closes.
  ShutdownGLDirectDraw();
  plat::MessageBoxA(hwnd, kFailText, kFailCaption, plat::MB_OK);
  plat::DestroyWindow(hwnd);
  return 0;
}

int32_t InitGLDirectDraw(plat::HWND hwnd, int32_t exclusive, int32_t wx, int32_t wy, int32_t depth) {
  GameHWnd = hwnd;
  if (!OpenDisplay(hwnd, exclusive, wx, wy, depth)) return initFail(hwnd);
  SetupPixFormat();
  if (GLErrLogLevel & GL_LOG_SERVICES) {
    WriteErrLog("DirectDraw started:\r\n");
    WriteErrLog("Pixel Depth: %d\r\n", glPixDepth);
    // The logged number is not glPixFormat: it is 1 for 5-5-5 and 2 for every other format.
    WriteErrLog("Pixel Format: %d\r\n", glPixFormat == 2 ? 1 : 2);
    WriteErrLog("Pixel masks: %#08x %#08x %#08x %#08x\r\n", glRedMask, glGreenMask, glBlueMask, glAlphaMask);
  }
  gWindowWidth = wx;
  gWindowHeight = wy;
  MakeScreenPort(&GamelibOffport, lpDDSPrimary, wx, wy, OFFPORT_INFO_SCREEN | OFFPORT_INFO_FRONT);
  MakeScreenPort(&GamelibOffport2, lpDDSBack, wx, wy, OFFPORT_INFO_SCREEN);

  RECT window = {};
  plat::GetWindowRect(hwnd, &window);
  // GetWindowRect gives the outer corner, so a framed window needs its border and caption added. A
  // corner at 100, 50 with a 4-pixel frame and a 20-pixel caption gives the origin 104, 74.
  if (!exclusive) {
    window.left += plat::GetSystemMetrics(plat::SM_CXFRAME);
    window.top += plat::GetSystemMetrics(plat::SM_CYCAPTION) + plat::GetSystemMetrics(plat::SM_CYFRAME);
  }
  AdjustMainOffportWindowLink(hwnd, window.left, window.top);
  // The clip must cover the port before the DRect below, because drawing is cut to it.
  SetDClip(&GamelibOffport.clipRect);
  if (exclusive) {
    ActivateOffport(&GamelibOffport);
    DRect(0, 0, wx, wy, 0);
    CloseOffport(nullptr);
  }
  return 1;
}

void ShutdownGLDirectDraw() {
  // lpDD marks a started display, so a second call, or one after DirectDrawCreate failed, does
  // nothing.
  if (lpDD == nullptr) return;
  // The screen ports hold locks on the surfaces released below; no port may keep drawing into them.
  if (gpActiveOffport == &GamelibOffport || gpActiveOffport == &GamelibOffport2) ActivateOffport(nullptr);
  for (Offport* port : {&GamelibOffport, &GamelibOffport2}) {
    while (port->lockCount > 0) UnlockOffport(port);
    DeallocMPRefHandle(port->palette);
    std::memset(port, 0, sizeof(*port));
  }
  Release(lpDDSBack);  // the reference taken by GetAttachedSurface; the primary holds its own
  Release(lpDDSPrimary);
  Release(lpDDSOne);
  if (lpDDPal != nullptr) lpDDPal->Release();
  lpDDPal = nullptr;
  // The DirectDraw object goes last, after the surfaces and the palette made from it.
  lpDD->Release();
  lpDD = nullptr;
}

void SetupPixFormat() {
  if (lpDD != nullptr && lpDDSPrimary != nullptr) {
    SetupDDPixelFormat();
  } else {
    SetupDIBPixelFormat();
  }
  // Each detection overwrites these defaults, so a caller that wants another depth must set it
  // afterwards.
  glUsePixDepth = glPixDepth;
  glUsePixFormat = glPixFormat;
}

void SetupDDPixelFormat() {
  plat::DDPIXELFORMAT pf = {};
  pf.dwSize = 32;
  // Palette modes report the RGB flag as well, so the palette flag needs its own test. This path
  // leaves the colour masks as they were.
  if (lpDDSPrimary == nullptr || plat::FAILED(lpDDSPrimary->GetPixelFormat(&pf)) || !(pf.dwFlags & plat::DDPF_RGB) ||
      (pf.dwFlags & plat::DDPF_PALETTEINDEXED8)) {
    glPixDepth = 8;
    glPixFormat = 1;
    return;
  }
  glPixDepth = static_cast<int32_t>(pf.dwRGBBitCount);
  glRedMask = pf.dwRBitMask;
  glGreenMask = pf.dwGBitMask;
  glBlueMask = pf.dwBBitMask;
  glAlphaMask = pf.dwRGBAlphaBitMask;
  if (glPixDepth == 16) {
    SetFormatFromMasks16();
  } else if (glPixDepth == 24 || glPixDepth == 32) {
    glPixFormat = 4;
  } else {
    // Any other count is treated as the palette mode, as when there is no usable answer.
    glPixDepth = 8;
    glPixFormat = 1;
  }
}

void SetupDIBPixelFormat() {
  plat::HDC screen = plat::GetDC(0);
  plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(screen, 1, 1);
  // The three masks and the 253 further entries together give room for a full 256-colour table
  // after the header, which GetDIBits may write.
  struct {
    plat::BITMAPINFOHEADER header;
    uint32_t masks[3];
    plat::RGBQUAD rest[253];
  } info = {};
  info.header.biSize = 40;
  // With a bit count of 0 and no buffer, GetDIBits only fills in the header, which reveals the
  // depth of a bitmap compatible with the screen.
  int32_t bits = 0;
  if (bitmap != nullptr &&
      plat::GetDIBits(screen, bitmap, 0, 0, nullptr, reinterpret_cast<plat::BITMAPINFO*>(&info), plat::DIB_RGB_COLORS) != 0)
    bits = info.header.biBitCount;
  glPixDepth = 8;
  glPixFormat = 1;
  if (bits == 16 || bits == 24 || bits == 32) {
    glPixDepth = bits;
    // The first query filled the header with its own values, so it is rebuilt before the masks are
    // requested.
    std::memset(&info, 0, sizeof(info));
    info.header.biSize = 40;
    info.header.biWidth = 1;
    info.header.biHeight = 1;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<uint16_t>(bits);
    info.header.biCompression = plat::BI_BITFIELDS;
    // Without bits the masks come back after the header.
    if (plat::GetDIBits(screen, bitmap, 0, 1, nullptr, reinterpret_cast<plat::BITMAPINFO*>(&info), plat::DIB_RGB_COLORS) != 0) {
      glRedMask = info.masks[0];
      glGreenMask = info.masks[1];
      glBlueMask = info.masks[2];
      glAlphaMask = 0;
    }
    if (bits == 16) {
      // The fallback is the reverse of the DirectDraw path: only exact 5-5-5 masks give 2, and
      // anything else gives 3.
      glPixFormat = glRedMask == 0x7C00 && glGreenMask == 0x03E0 && glBlueMask == 0x001F ? 2 : 3;
    } else {
      glPixFormat = 4;
    }
  }
  if (bitmap != nullptr) plat::DeleteObject(bitmap);
  plat::ReleaseDC(0, screen);
}

int32_t AdjustMainOffportWindowLink(plat::HWND hWnd, int32_t x, int32_t y) {
  // This tests the global, not the exclusive argument of InitGLDirectDraw.
  if (bExclusive) return 0;
  for (Offport* port : {&GamelibOffport, &GamelibOffport2}) {
    // A locked port's base already includes the old origin.
    if (port->lockCount > 0 && port->base != nullptr)
      port->base += static_cast<ptrdiff_t>(y - port->dy) * port->rowBytes +
                    static_cast<ptrdiff_t>(x - port->dx) * ((port->depth + 7) / 8);
    // The origin is stored after the base has moved, since the shift is measured from the old one.
    // With 1600 bytes a row at 16 bits, going from 0, 0 to 10, 5 adds 5 * 1600 + 10 * 2 = 8020
    // bytes.
    port->dx = x;
    port->dy = y;
  }
  // Activating the port again reloads the blitter's copy of the base, which would otherwise keep
  // the old origin.
  if (gpActiveOffport == &GamelibOffport || gpActiveOffport == &GamelibOffport2) ActivateOffport(gpActiveOffport);
  return 1;
}

int32_t BWidth() { return gWindowWidth; }

int32_t BHeight() { return gWindowHeight; }
