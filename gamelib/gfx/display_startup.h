// Display start-up: opens the display object for the game window (full screen with a chosen mode,
// or windowed on the desktop's mode), finds the display's pixel format, and makes the two screen
// ports through which everything drawn reaches the screen. Nothing here flips: the screen changes
// only when a rectangle is copied into GamelibOffport.
#pragma once

#include <cstdint>

#include "gamelib/gfx/drawing_ports.h"
#include "platform/ddraw.h"
#include "platform/gdi.h"
#include "platform/messages.h"

extern plat::IDirectDraw* lpDD;
extern plat::IDirectDrawSurface* lpDDSPrimary;
extern plat::IDirectDrawSurface* lpDDSBack;  // exclusive mode only; never shown
// Released at shutdown when set.
extern plat::IDirectDrawSurface* lpDDSOne;
extern plat::IDirectDrawPalette* lpDDPal;

extern plat::HWND GameHWnd;
extern int32_t gWindowWidth;
extern int32_t gWindowHeight;

// The display's pixel format. glPixFormat: 1 8-bit palette, 2 5-5-5, 3 5-6-5, 4 24 or 32 bits.
extern int32_t glPixDepth;
extern uint32_t glRedMask;
extern uint32_t glGreenMask;
extern uint32_t glBlueMask;
extern uint32_t glAlphaMask;
extern int32_t glPixFormat;
// Defaults for new ports, copied from the display's format; callers may replace the depth.
extern int32_t glUsePixDepth;
extern int32_t glUsePixFormat;

// The primary surface (info 0x6) and the back buffer (info 0x2).
extern Offport GamelibOffport;
extern Offport GamelibOffport2;

// Set only by a window start-up of the library's own, which this program does not have; stays 0.
extern int32_t bExclusive;
// A GDI palette selected for copies to the screen when set (never set here).
extern plat::HPALETTE glhWinPalette;

// 1 on success; 0 after the failure box ("DirectDraw Init FAILED"), with the window destroyed.
int32_t InitGLDirectDraw(plat::HWND hwnd, int32_t exclusive, int32_t wx, int32_t wy, int32_t depth);
void ShutdownGLDirectDraw();
// Detects the display format and copies depth and format to the port defaults.
void SetupPixFormat();
void SetupDDPixelFormat();
void SetupDIBPixelFormat();
// Moves both screen ports to the window's client origin; 0 (nothing changed) in exclusive mode.
int32_t AdjustMainOffportWindowLink(plat::HWND hWnd, int32_t x, int32_t y);
int32_t BWidth();
int32_t BHeight();
int32_t initFail(plat::HWND hwnd);
