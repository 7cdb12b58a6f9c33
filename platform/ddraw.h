// A DirectDraw-like display object over the framebuffer (display.h).
//
// The display is 640 by 480 at 8 bits (palette) or 16 bits (5-6-5; the null backend also
// offers 5-5-5). The primary surface is the framebuffer itself; the back buffer of the
// exclusive flip chain exists and is never shown (nothing here flips); off-screen surfaces are
// plain system memory. Blt copies between surfaces of the same depth without scaling, with an
// optional source colour key. Results keep their documented numbers.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/messages.h"
#include "platform/win_types.h"

namespace plat {

constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = MakeHresult(0x80004005u);
constexpr HRESULT DDERR_UNSUPPORTED = MakeHresult(0x80004001u);
constexpr HRESULT DDERR_OUTOFMEMORY = MakeHresult(0x8007000Eu);
constexpr HRESULT DDERR_INVALIDPARAMS = MakeHresult(0x80070057u);
constexpr HRESULT DDERR_INVALIDMODE = MakeHresult(0x88760078u);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeHresult(0x88760082u);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeHresult(0x88760091u);
constexpr HRESULT DDERR_INVALIDRECT = MakeHresult(0x88760096u);
constexpr HRESULT DDERR_NOTFOUND = MakeHresult(0x887600FFu);
constexpr HRESULT DDERR_SURFACEBUSY = MakeHresult(0x887601AEu);
constexpr HRESULT DDERR_SURFACELOST = MakeHresult(0x887601C2u);
constexpr HRESULT DDERR_NOPALETTEATTACHED = MakeHresult(0x8876023Cu);
constexpr HRESULT DDERR_NOTLOCKED = MakeHresult(0x88760248u);
constexpr HRESULT DDERR_UNSUPPORTEDMODE = MakeHresult(0x8876024Eu);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeHresult(0x887600E1u);

// Surface description flags.
constexpr uint32_t DDSD_CAPS = 0x00000001;
constexpr uint32_t DDSD_HEIGHT = 0x00000002;
constexpr uint32_t DDSD_WIDTH = 0x00000004;
constexpr uint32_t DDSD_PITCH = 0x00000008;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr uint32_t DDSD_LPSURFACE = 0x00000800;
constexpr uint32_t DDSD_PIXELFORMAT = 0x00001000;
constexpr uint32_t DDSD_CKSRCBLT = 0x00010000;

// Capabilities.
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x00000004;
constexpr uint32_t DDSCAPS_COMPLEX = 0x00000008;
constexpr uint32_t DDSCAPS_FLIP = 0x00000010;
constexpr uint32_t DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr uint32_t DDSCAPS_PALETTE = 0x00000100;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x00004000;

// Pixel format flags.
constexpr uint32_t DDPF_ALPHAPIXELS = 0x00000001;
constexpr uint32_t DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr uint32_t DDPF_RGB = 0x00000040;

// Cooperative levels.
constexpr uint32_t DDSCL_FULLSCREEN = 0x00000001;
constexpr uint32_t DDSCL_NORMAL = 0x00000008;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x00000010;

constexpr uint32_t DDLOCK_WAIT = 0x00000001;

// Blt flags.
constexpr uint32_t DDBLT_COLORFILL = 0x00000400;
constexpr uint32_t DDBLT_KEYSRC = 0x00008000;
constexpr uint32_t DDBLT_KEYSRCOVERRIDE = 0x00010000;
constexpr uint32_t DDBLT_WAIT = 0x01000000;

constexpr uint32_t DDCKEY_SRCBLT = 0x00000008;

// Palette capabilities.
constexpr uint32_t DDPCAPS_8BIT = 0x00000004;
constexpr uint32_t DDPCAPS_ALLOW256 = 0x00000040;

struct DDCOLORKEY {
  uint32_t dwColorSpaceLowValue;
  uint32_t dwColorSpaceHighValue;
};

struct DDPIXELFORMAT {
  uint32_t dwSize;
  uint32_t dwFlags;
  uint32_t dwFourCC;
  uint32_t dwRGBBitCount;
  uint32_t dwRBitMask;
  uint32_t dwGBitMask;
  uint32_t dwBBitMask;
  uint32_t dwRGBAlphaBitMask;
};

struct DDSCAPS {
  uint32_t dwCaps;
};

struct DDSURFACEDESC {
  uint32_t dwSize;
  uint32_t dwFlags;
  uint32_t dwHeight;
  uint32_t dwWidth;
  int32_t lPitch;
  uint32_t dwBackBufferCount;
  uint32_t dwRefreshRate;
  uint32_t dwAlphaBitDepth;
  uint32_t dwReserved;
  void* lpSurface;
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS ddsCaps;
};

struct DDBLTFX {
  uint32_t dwSize;
  uint32_t dwFillColor;
  DDCOLORKEY ddckDestColorkey;
  DDCOLORKEY ddckSrcColorkey;
};

class IDirectDrawPalette;
class IDirectDrawSurface;
class IDirectDraw;

// Reference counted as COM objects are: Release frees at 0.
class IDirectDrawPalette {
 public:
  uint32_t AddRef();
  uint32_t Release();
  HRESULT GetEntries(uint32_t flags, uint32_t base, uint32_t count, PALETTEENTRY* entries);
  // Entries of a palette set on the primary surface go to the hardware palette at once.
  HRESULT SetEntries(uint32_t flags, uint32_t start, uint32_t count, const PALETTEENTRY* entries);

 private:
  friend class IDirectDraw;
  friend class IDirectDrawSurface;
  IDirectDrawPalette() = default;
  ~IDirectDrawPalette() = default;
  void PushToHardwareIfPrimary();
  uint32_t refs_ = 1;
  PALETTEENTRY entries_[256] = {};
  int primaryUses_ = 0;  // times set on the primary surface
};

class IDirectDrawSurface {
 public:
  uint32_t AddRef();
  uint32_t Release();
  // Only whole-surface locks (rect null or the whole surface) are offered.
  HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, uint32_t flags, void* event);
  HRESULT Unlock(void* rectOrPointer);
  HRESULT Blt(RECT* destRect, IDirectDrawSurface* src, RECT* srcRect, uint32_t flags,
              DDBLTFX* fx);
  HRESULT IsLost();
  HRESULT Restore();
  HRESULT GetPixelFormat(DDPIXELFORMAT* format);
  HRESULT GetSurfaceDesc(DDSURFACEDESC* desc);
  HRESULT GetCaps(DDSCAPS* caps);
  HRESULT GetPalette(IDirectDrawPalette** palette);
  HRESULT SetPalette(IDirectDrawPalette* palette);
  HRESULT SetColorKey(uint32_t flags, DDCOLORKEY* key);
  HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out);

 private:
  friend class IDirectDraw;
  IDirectDrawSurface() = default;
  ~IDirectDrawSurface();
  bool IsPrimary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
  uint8_t* Bits();
  int Pitch() const;
  int BytesPerPixel() const { return (format_.dwRGBBitCount + 7) / 8; }
  void FillDesc(DDSURFACEDESC* desc);
  uint32_t refs_ = 1;
  uint32_t caps_ = 0;
  int width_ = 0;
  int height_ = 0;
  DDPIXELFORMAT format_ = {};
  std::vector<uint8_t> pixels_;  // not used by the primary
  int pitch_ = 0;
  int lockCount_ = 0;
  uint32_t generation_ = 0;
  bool hasSrcKey_ = false;
  DDCOLORKEY srcKey_ = {};
  IDirectDrawPalette* palette_ = nullptr;
  IDirectDrawSurface* back_ = nullptr;  // the primary's idle back buffer
  IDirectDraw* owner_ = nullptr;
};

class IDirectDraw {
 public:
  uint32_t AddRef();
  uint32_t Release();
  HRESULT SetCooperativeLevel(HWND hwnd, uint32_t flags);
  // 640 by 480 at 8 or 16 bits (the backend's 16-bit format); anything else is
  // DDERR_INVALIDMODE. Needs the exclusive level.
  HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bpp);
  HRESULT RestoreDisplayMode();
  HRESULT GetDisplayMode(DDSURFACEDESC* desc);
  HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer);
  HRESULT CreatePalette(uint32_t flags, const PALETTEENTRY* entries, IDirectDrawPalette** out,
                        void* outer);

 private:
  friend HRESULT DirectDrawCreate(void* guid, IDirectDraw** out, void* outer);
  IDirectDraw() = default;
  ~IDirectDraw() = default;
  uint32_t refs_ = 1;
  uint32_t level_ = 0;
  HWND window_ = 0;
  bool modeSet_ = false;
};

HRESULT DirectDrawCreate(void* guid, IDirectDraw** out, void* outer);


}  // namespace plat
