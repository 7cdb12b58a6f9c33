// Drawing ports: the library's drawing targets. A port is a rectangle of pixels with a size,
// depth, pixel format, row pitch and optional palette, kept in a display surface, a DIB section
// or plain memory. Everything the library draws goes into the one active port; a stack of 20
// saves and restores it around nested drawing.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/rectangles.h"
#include "platform/ddraw.h"
#include "platform/gdi.h"

// Port kinds (type).
enum : int16_t {
  OFFPORT_SURFACE = 0,
  OFFPORT_DIB = 1,
  OFFPORT_MEMORY = 2,
  OFFPORT_VIDMEM_STANDIN = 3,  // memory standing in for video memory
};

// info bits.
enum : int16_t {
  OFFPORT_INFO_PICTURE = 0x1,  // head of a picture record that owns an animation
  OFFPORT_INFO_SCREEN = 0x2,
  OFFPORT_INFO_FRONT = 0x4,
  OFFPORT_INFO_RESOURCE = 0x8,  // released through the resource library
};

// Pixel formats.
enum : int16_t {
  PIXFORMAT_INDEXED8 = 1,
  PIXFORMAT_555 = 2,
  PIXFORMAT_565 = 3,
  PIXFORMAT_TRUECOLOR = 4,
};

struct Offport {
  // Pixel (0, 0). Surfaces: valid only while locked.
  uint8_t* base;
  int32_t width;
  int32_t height;
  int32_t depth;     // 8, 16, 24 or 32; -1 for a record without pixels
  int32_t rowBytes;  // surfaces: width until the first lock, then the lock's pitch
  // Position of pixel (0, 0) inside the surface (the screen ports: the window's client origin).
  int32_t dx;
  int32_t dy;
  int32_t originX;  // kept for the port's users
  int32_t originY;
  int16_t lockCount;
  int16_t pixFormat;
  int16_t info;
  int16_t type;
  RECT clipRect;
  MPRefHandle palette;  // one counted reference
  plat::IDirectDrawSurface* surface;  // type 0
  plat::HBITMAP bitmap;               // type 1
  plat::DDSURFACEDESC ddsd;           // filled by the last surface lock
};

// The port being drawn into, or null.
extern Offport* gpActiveOffport;
// Allocation mode: bits 0-1 the memory of new surfaces (1 system, 2 video), bits 2-3 the kind of
// new ports (0 surface, 4 DIB section, 8 memory, 12 memory standing in for video memory).
extern int32_t sgOffportAllocMode;
extern uint32_t sgOffscreenModifier;
constexpr int32_t kOffportStackDepth = 20;

// --- allocation and disposal -------------------------------------------------------------------

// A new record filled by AllocateOffport, or null. Depth 0 is the default depth.
Offport* AllocateOffport2(int32_t width, int32_t height, int32_t depth);
// Fills an existing record by the allocation mode; 1 or 0. Sizes of 0 or less are refused (a
// depth of -1 aside, which makes a record without pixels), and so are pixel blocks beyond 2^31
// bytes.
int32_t AllocateOffport(Offport* pOffport, int32_t width, int32_t height, int32_t depth);
int32_t AllocateDIBOffport(Offport* pOffport, int32_t width, int32_t height, int32_t depth);
int32_t AllocateMemoryOffport(Offport* pOffport, int32_t width, int32_t height, int32_t depth);
// A port of the same kind, size and depth with a copy of the pixels and palette.
Offport* DuplicateOffport(Offport* src);
// Frees the pixels and the palette reference; the record stays.
void DisposeOffport(Offport* pOffport);
// Frees a record made by AllocateOffport2 (a resource's record goes back to its library).
void DisposeOffport2(Offport* pOffport);
int32_t SetOffscreenAllocation(int32_t mode);
// The kind bits that make a port of the given type.
int32_t GetOffportAllocMode(int32_t type);
int32_t GetOffscreenAllocation();
// Null clip: the whole port.
void SetOffportClip(Offport* pOffport, const RECT* clip);
int32_t IsOffportInVidMem(const Offport* pOffport);

// Installed by the picture layer: closes the animation that a picture's port owns (info 0x1)
// when the port is disposed, and hands a resource's port record (info 0x8) back to its library.
// Without them such records are left alone.
using OffportPictureCloseProc = void (*)(Offport* pictureHead);
using OffportResourceReleaseProc = void (*)(Offport* resourceRecord);
void SetOffportPictureCloseProc(OffportPictureCloseProc proc);
void SetOffportResourceReleaseProc(OffportResourceReleaseProc proc);

// --- locking and activation ------------------------------------------------------------------

int32_t LockOffport(Offport* pOffport);
int32_t UnlockOffport(Offport* pOffport);
// Unlocks the active port and makes this one active (null: none); 0 when it cannot be locked.
int32_t ActivateOffport(Offport* pOffport);
// Null: the active port.
void CloseOffport(Offport* pOffport);
int32_t ResetScreenOffport();
// The 21st push without a pop, or a pop with none saved, is a fatal consistency check.
void PushActiveOffport(Offport* pOffport);
void PopActiveOffport();
int32_t InitOffportManager();
void ShutdownOffportManager();
// Address of pixel (x, y), without locking; records the blitter's source point.
uint8_t* BSetOffportPoint(Offport* pOffport, int32_t x, int32_t y);

// --- copying ----------------------------------------------------------------------------------

// Copies a rectangle between ports without scaling. Null rectangles take the draw clip; each is
// cropped to its port and cut by its clip, and a clip's cut moves the other rectangle with it.
// effect indexes the blitter tables (0: plain copy).
void OffportToOffportEx(Offport* pSrcOffport, Offport* pDestOffport, const RECT* srcRect, const RECT* destRect,
                        const RECT* pSrcClip, const RECT* pDestClip, int32_t effect);
// The software path; rectangles already clipped and offset. Depth pairs without blitter tables
// copy nothing.
void OffportToOffportGL(Offport* pSrc, Offport* pDest, const RECT* srcRect, const RECT* destRect, int32_t effect);
void OffportDIBToScreenDC(Offport* pSrcOffport, const RECT* srcRect, const RECT* destRect);
void GLBitmapBlt(plat::HBITMAP bitmap, plat::HDC destDC, const RECT* srcRect, const RECT* destRect, uint32_t mode);
// Surface blit from the source point onto the destination point, index 255 not copied. Leaves the
// active port unlocked by one level.
void OffportToOffportTranspSrc8(Offport* pSrcOffport, int32_t height, int32_t width, int32_t owidth);

// --- palettes -----------------------------------------------------------------------------------

void SetOffportPalette(Offport* pOffport, MPRefHandle h);
void ShareOffportPalette(Offport* src, Offport* dest);
void RefreshOffportPalette(Offport* pOffport);
void AttachOffportPalette(Offport* pOffport, MPRefHandle h);
