/*
 * Emulates a small 2D display interface in software over one framebuffer. DirectDrawCreate yields
 * the display object, which makes surfaces and palettes; each starts with one reference and frees
 * itself when Release brings the count to zero. The primary surface has no pixels of its own: Bits
 * and Pitch send its reads and writes to the framebuffer, while other surfaces use their own
 * vector. The primary and its back buffer remember the display mode generation they were made in,
 * and Lock and Blt refuse them after a mode change until Restore succeeds. The exclusive
 * cooperative level must be set before SetDisplayMode or a primary with a back buffer.
 */
#include "platform/ddraw.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/windows_internal.h"

namespace plat {
namespace {

// While this is set, Lock reports a lost surface for every kind of surface, off-screen ones
// included. It is atomic, so one thread may set it while another locks.
std::atomic<bool> failLocks{false};

// At 8 bits the colour masks stay zero, since pixels are palette indexes. At other depths the
// alpha flag is set only when the format has an alpha mask.
DDPIXELFORMAT FormatOf(const PixelFormat& f) {
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof(DDPIXELFORMAT);
  if (f.depth == 8) {
    pf.dwFlags = DDPF_PALETTEINDEXED8;
    pf.dwRGBBitCount = 8;
    return pf;
  }
  pf.dwFlags = DDPF_RGB | (f.alphaMask ? DDPF_ALPHAPIXELS : 0);
  pf.dwRGBBitCount = static_cast<uint32_t>(f.depth);
  pf.dwRBitMask = f.redMask;
  pf.dwGBitMask = f.greenMask;
  pf.dwBBitMask = f.blueMask;
  pf.dwRGBAlphaBitMask = f.alphaMask;
  return pf;
}

// Right and bottom are exclusive, so {0,0,640,480} fits a 640 by 480 surface and {0,0,641,480}
// does not. Empty and inverted rectangles fail too, which lets Blt count on a width and height of
// at least 1.
bool RectInside(const RECT& r, int w, int h) {
  return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left < r.right &&
         r.top < r.bottom;
}

}  // namespace

namespace detail {
void SetSurfaceLockFailure(bool fail) { failLocks.store(fail); }
}  // namespace detail

// --- palettes -------------------------------------------------------------------------------

uint32_t IDirectDrawPalette::AddRef() { return ++refs_; }

uint32_t IDirectDrawPalette::Release() {
  // The count is kept in a local because the member is gone once the object is deleted.
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT IDirectDrawPalette::GetEntries(uint32_t, uint32_t base, uint32_t count,
                                       PALETTEENTRY* entries) {
  // The base is tested first so that 256 - base cannot wrap below zero. Base 250 with count 6
  // passes, count 7 is refused.
  if (!entries || base >= 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
  std::memcpy(entries, entries_ + base, count * sizeof(PALETTEENTRY));
  return DD_OK;
}

HRESULT IDirectDrawPalette::SetEntries(uint32_t, uint32_t start, uint32_t count,
                                       const PALETTEENTRY* entries) {
  if (!entries || start >= 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
  std::memcpy(entries_ + start, entries, count * sizeof(PALETTEENTRY));
  // The whole table is sent, not just the changed range, and only if the palette is in use on the
  // primary.
  PushToHardwareIfPrimary();
  return DD_OK;
}

void IDirectDrawPalette::PushToHardwareIfPrimary() {
  // SetPalette and the surface destructor keep primaryUses_ in step. The depth test keeps a
  // palette off the hardware while the display runs at 16 bits.
  if (primaryUses_ > 0 && GetDisplayFormat().depth == 8) SetHardwarePalette(0, 256, entries_);
}

// --- surfaces -------------------------------------------------------------------------------

IDirectDrawSurface::~IDirectDrawSurface() {
  if (palette_) {
    // The use count must drop before Release, which may free the palette.
    if (IsPrimary()) --palette_->primaryUses_;
    palette_->Release();
  }
  // This gives up the primary's own reference. A back buffer that a caller obtained through
  // GetAttachedSurface lives on until that caller releases it.
  if (back_) back_->Release();
  // Hands back the screen locks that were never unlocked: after two Lock calls and one Unlock this
  // adds -1.
  if (IsPrimary()) AddScreenLock(-lockCount_);
}

uint32_t IDirectDrawSurface::AddRef() { return ++refs_; }

uint32_t IDirectDrawSurface::Release() {
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Callers must pair this with Pitch, as both switch to the framebuffer for the primary, whose own
// vector stays empty.
uint8_t* IDirectDrawSurface::Bits() {
  return IsPrimary() ? FramebufferBits() : pixels_.data();
}

int IDirectDrawSurface::Pitch() const { return IsPrimary() ? FramebufferPitch() : pitch_; }

void IDirectDrawSurface::FillDesc(DDSURFACEDESC* desc) {
  // The caller's dwSize survives the clearing. The full structure is cleared whatever that size
  // says, so desc must point to a complete DDSURFACEDESC.
  const uint32_t size = desc->dwSize;
  std::memset(desc, 0, sizeof *desc);
  desc->dwSize = size;
  desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<uint32_t>(width_);
  desc->dwHeight = static_cast<uint32_t>(height_);
  desc->lPitch = Pitch();
  desc->ddpfPixelFormat = format_;
  desc->ddsCaps.dwCaps = caps_;
  if (hasSrcKey_) {
    desc->dwFlags |= DDSD_CKSRCBLT;
    desc->ddckCKSrcBlt = srcKey_;
  }
}

HRESULT IDirectDrawSurface::Lock(RECT* rect, DDSURFACEDESC* desc, uint32_t, void*) {
  if (!desc) return DDERR_INVALIDPARAMS;
  // All refusals come before FillDesc, so a failed Lock leaves the caller's description untouched.
  if (failLocks.load()) return DDERR_SURFACELOST;
  if (IsLost() != DD_OK) return DDERR_SURFACELOST;
  if (rect && !(rect->left == 0 && rect->top == 0 && rect->right == width_ &&
                rect->bottom == height_))
    return DDERR_INVALIDRECT;
  FillDesc(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  desc->lpSurface = Bits();
  // Locks are counted, not exclusive: a second Lock succeeds, and each one needs its own Unlock.
  ++lockCount_;
  if (IsPrimary()) {
    AddScreenLock(1);
    // The caller writes its pixels after this returns, so Unlock marks the framebuffer dirty once
    // more.
    MarkFramebufferDirty();
  }
  return DD_OK;
}

HRESULT IDirectDrawSurface::Unlock(void*) {
  // A lost surface is not refused here, so a lock taken before a mode change can still be given
  // back and the counts stay balanced.
  if (lockCount_ <= 0) return DDERR_NOTLOCKED;
  --lockCount_;
  if (IsPrimary()) {
    AddScreenLock(-1);
    MarkFramebufferDirty();
  }
  return DD_OK;
}

HRESULT IDirectDrawSurface::Blt(RECT* destRect, IDirectDrawSurface* src, RECT* srcRect,
                                uint32_t flags, DDBLTFX* fx) {
  if (IsLost() != DD_OK) return DDERR_SURFACELOST;
  const RECT dr = destRect ? *destRect : RECT{0, 0, width_, height_};
  // Nothing is clipped: a rectangle that reaches outside the surface fails the whole call.
  if (!RectInside(dr, width_, height_)) return DDERR_INVALIDRECT;
  const int bpp = BytesPerPixel();
  const int w = dr.right - dr.left, h = dr.bottom - dr.top;

  if (flags & DDBLT_COLORFILL) {
    if (!fx) return DDERR_INVALIDPARAMS;
    // The mutex is deferred and taken only when the framebuffer is the target; off-screen fills
    // run without it.
    std::unique_lock<std::recursive_mutex> lock(FramebufferMutex(), std::defer_lock);
    if (IsPrimary()) lock.lock();
    for (int y = 0; y < h; ++y) {
      uint8_t* row = Bits() + (dr.top + y) * Pitch() + dr.left * bpp;
      // The first bpp bytes of the colour are copied, which on a little-endian machine are its low
      // ones: at 2 bytes per pixel 0x0000F800 writes 0xF800.
      for (int x = 0; x < w; ++x) std::memcpy(row + x * bpp, &fx->dwFillColor, static_cast<size_t>(bpp));
    }
    if (IsPrimary()) MarkFramebufferDirty();
    return DD_OK;
  }

  if (!src) return DDERR_INVALIDPARAMS;
  if (src->IsLost() != DD_OK) return DDERR_SURFACELOST;
  // Pixels are copied as raw values without conversion, so both surfaces need the same number of
  // bits per pixel.
  if (src->format_.dwRGBBitCount != format_.dwRGBBitCount) return DDERR_INVALIDPIXELFORMAT;
  const RECT sr = srcRect ? *srcRect : RECT{0, 0, src->width_, src->height_};
  if (!RectInside(sr, src->width_, src->height_)) return DDERR_INVALIDRECT;
  // No scaling here.
  if (sr.right - sr.left != w || sr.bottom - sr.top != h) return DDERR_UNSUPPORTED;

  bool keyed = false;
  uint32_t keyLow = 0, keyHigh = 0;
  // A key passed in fx wins over the one stored in the source. DDBLT_KEYSRC on a source without a
  // key falls through to a plain copy.
  if (flags & DDBLT_KEYSRCOVERRIDE) {
    if (!fx) return DDERR_INVALIDPARAMS;
    keyed = true;
    keyLow = fx->ddckSrcColorkey.dwColorSpaceLowValue;
    keyHigh = fx->ddckSrcColorkey.dwColorSpaceHighValue;
  } else if ((flags & DDBLT_KEYSRC) && src->hasSrcKey_) {
    keyed = true;
    keyLow = src->srcKey_.dwColorSpaceLowValue;
    keyHigh = src->srcKey_.dwColorSpaceHighValue;
  }
  // The key is an inclusive range. A reversed one shrinks to its low value, so low 5 and high 0
  // matches only 5.
  if (keyHigh < keyLow) keyHigh = keyLow;

  std::unique_lock<std::recursive_mutex> lock(FramebufferMutex(), std::defer_lock);
  // Either side may be the framebuffer. The lock comes before Bits and Pitch, so the pointers are
  // read and used under it.
  if (IsPrimary() || src->IsPrimary()) lock.lock();
  const uint8_t* sbits = src->Bits();
  uint8_t* dbits = Bits();
  const int spitch = src->Pitch(), dpitch = Pitch();
  // Overlapping copies within one surface go bottom-up when the source lies above.
  const bool backwards = src == this && sr.top < dr.top;
  // Moving rows 0-9 to rows 1-10 from the top would overwrite row 1 before it was read, hence the
  // reversed order.
  for (int i = 0; i < h; ++i) {
    const int y = backwards ? h - 1 - i : i;
    const uint8_t* s = sbits + (sr.top + y) * spitch + sr.left * bpp;
    uint8_t* d = dbits + (dr.top + y) * dpitch + dr.left * bpp;
    if (!keyed) {
      // memmove, not memcpy, because a sideways move within one surface overlaps inside the row.
      std::memmove(d, s, static_cast<size_t>(w * bpp));
      continue;
    }
    if (bpp == 1) {
      for (int x = 0; x < w; ++x)
        if (s[x] < keyLow || s[x] > keyHigh) d[x] = s[x];
    } else {
      for (int x = 0; x < w; ++x) {
        // Clearing p first makes the bytes that a 2- or 3-byte pixel does not fill compare as zero
        // against the key.
        uint32_t p = 0;
        std::memcpy(&p, s + x * bpp, static_cast<size_t>(bpp));
        if (p < keyLow || p > keyHigh) std::memcpy(d + x * bpp, &p, static_cast<size_t>(bpp));
      }
    }
  }
  if (IsPrimary()) MarkFramebufferDirty();
  return DD_OK;
}

HRESULT IDirectDrawSurface::IsLost() {
  // Only screen surfaces depend on the display mode; off-screen ones are never lost.
  if (IsPrimary() || (caps_ & DDSCAPS_BACKBUFFER))
    return generation_ == DisplayModeGeneration() ? DD_OK : DDERR_SURFACELOST;
  return DD_OK;
}

HRESULT IDirectDrawSurface::Restore() {
  if (!IsPrimary() && !(caps_ & DDSCAPS_BACKBUFFER)) return DD_OK;
  // A screen surface comes back only in the mode it was made for.
  const PixelFormat f = GetDisplayFormat();
  // A surface made at 16 bits stays lost while the display is at 8. Once the depth matches, the
  // masks are read afresh, since two 16-bit layouts can differ. The pixels are not redrawn.
  if (static_cast<uint32_t>(f.depth) != format_.dwRGBBitCount) return DDERR_SURFACELOST;
  format_ = FormatOf(f);
  generation_ = DisplayModeGeneration();
  return DD_OK;
}

HRESULT IDirectDrawSurface::GetPixelFormat(DDPIXELFORMAT* format) {
  if (!format) return DDERR_INVALIDPARAMS;
  *format = format_;
  return DD_OK;
}

HRESULT IDirectDrawSurface::GetSurfaceDesc(DDSURFACEDESC* desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  FillDesc(desc);
  return DD_OK;
}

HRESULT IDirectDrawSurface::GetCaps(DDSCAPS* caps) {
  if (!caps) return DDERR_INVALIDPARAMS;
  caps->dwCaps = caps_;
  return DD_OK;
}

HRESULT IDirectDrawSurface::GetPalette(IDirectDrawPalette** palette) {
  if (!palette) return DDERR_INVALIDPARAMS;
  *palette = palette_;
  // The caller's pointer has already been set to null at this point, so it is defined on this
  // failure too.
  if (!palette_) return DDERR_NOPALETTEATTACHED;
  palette_->AddRef();
  return DD_OK;
}

HRESULT IDirectDrawSurface::SetPalette(IDirectDrawPalette* palette) {
  if (format_.dwRGBBitCount != 8) return DDERR_INVALIDPIXELFORMAT;
  // The new palette gains its reference before the old one loses its own; otherwise setting the
  // same palette again could free it.
  if (palette) palette->AddRef();
  if (palette_) {
    if (IsPrimary()) --palette_->primaryUses_;
    palette_->Release();
  }
  palette_ = palette;
  if (palette_ && IsPrimary()) {
    ++palette_->primaryUses_;
    palette_->PushToHardwareIfPrimary();
  }
  return DD_OK;
}

HRESULT IDirectDrawSurface::SetColorKey(uint32_t flags, DDCOLORKEY* key) {
  if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
  // A null key removes the stored one, so later DDBLT_KEYSRC copies are plain.
  hasSrcKey_ = key != nullptr;
  if (key) srcKey_ = *key;
  return DD_OK;
}

HRESULT IDirectDrawSurface::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) {
  if (!caps || !out) return DDERR_INVALIDPARAMS;
  if (!(caps->dwCaps & DDSCAPS_BACKBUFFER) || !back_) return DDERR_NOTFOUND;
  // The caller gets its own reference and must release it.
  back_->AddRef();
  *out = back_;
  return DD_OK;
}

// --- the display object ---------------------------------------------------------------------

HRESULT DirectDrawCreate(void*, IDirectDraw** out, void*) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (!ActiveBackend()) return DDERR_GENERIC;  // no display is open
  *out = new IDirectDraw;
  return DD_OK;
}

uint32_t IDirectDraw::AddRef() { return ++refs_; }

uint32_t IDirectDraw::Release() {
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT IDirectDraw::SetCooperativeLevel(HWND hwnd, uint32_t flags) {
  const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
  // The exclusive level needs the fullscreen flag and a live window. Other levels accept any
  // handle, even none.
  if (exclusive && (!(flags & DDSCL_FULLSCREEN) || !IsWindow(hwnd))) return DDERR_INVALIDPARAMS;
  level_ = flags;
  window_ = hwnd;
  return DD_OK;
}

HRESULT IDirectDraw::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bpp) {
  if (!(level_ & DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
  if (!DisplayModeSupported(static_cast<int>(width), static_cast<int>(height),
                            static_cast<int>(bpp)))
    return DDERR_INVALIDMODE;
  const PixelFormat now = GetDisplayFormat();
  // When the depth already matches, the format is not set again, so a repeated call changes
  // nothing on the display.
  if (now.depth != static_cast<int>(bpp)) {
    // 16 bits means the backend's own 16-bit layout.
    PixelFormat next = bpp == 8 ? PixelFormat8() : NativeFormat16();
    if (!SetDisplayFormat(next)) return DDERR_INVALIDMODE;
  }
  modeSet_ = true;
  return DD_OK;
}

HRESULT IDirectDraw::RestoreDisplayMode() { return DD_OK; }

HRESULT IDirectDraw::GetDisplayMode(DDSURFACEDESC* desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  const uint32_t size = desc->dwSize;
  std::memset(desc, 0, sizeof *desc);
  desc->dwSize = size;
  desc->dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = kScreenWidth;
  desc->dwHeight = kScreenHeight;
  desc->lPitch = FramebufferPitch();
  desc->ddpfPixelFormat = FormatOf(GetDisplayFormat());
  return DD_OK;
}

HRESULT IDirectDraw::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void*) {
  if (!desc || !out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // Capabilities count only when flagged as present; without the flag the request is treated as an
  // off-screen surface.
  const uint32_t caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : 0;
  const PixelFormat display = GetDisplayFormat();
  if (caps & DDSCAPS_PRIMARYSURFACE) {
    auto* s = new IDirectDrawSurface;
    s->owner_ = this;
    s->caps_ = caps | DDSCAPS_FRONTBUFFER;
    s->width_ = kScreenWidth;
    s->height_ = kScreenHeight;
    s->format_ = FormatOf(display);
    s->generation_ = DisplayModeGeneration();
    if ((desc->dwFlags & DDSD_BACKBUFFERCOUNT) && desc->dwBackBufferCount > 0) {
      // A flip chain needs both the exclusive level and DDSCAPS_FLIP. Any back buffer count above
      // zero makes exactly one buffer.
      if (!(level_ & DDSCL_EXCLUSIVE) || !(caps & DDSCAPS_FLIP)) {
        delete s;
        return DDERR_INVALIDPARAMS;
      }
      // The idle back buffer of the flip chain.
      auto* b = new IDirectDrawSurface;
      b->owner_ = this;
      b->caps_ = DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
      b->width_ = kScreenWidth;
      b->height_ = kScreenHeight;
      b->format_ = s->format_;
      b->pitch_ = kScreenWidth * ((display.depth + 7) / 8);
      b->pixels_.assign(static_cast<size_t>(b->pitch_) * kScreenHeight, 0);
      // Sharing the primary's generation makes both surfaces lost at the same mode change. Each is
      // restored on its own.
      b->generation_ = s->generation_;
      s->back_ = b;
    }
    *out = s;
    return DD_OK;
  }
  if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
  // The limit keeps sizes within an int: 16384 pixels of 4 bytes by 16384 rows is 2^30 bytes.
  if (desc->dwWidth == 0 || desc->dwHeight == 0 || desc->dwWidth > 16384 ||
      desc->dwHeight > 16384)
    return DDERR_INVALIDPARAMS;
  DDPIXELFORMAT pf = FormatOf(display);
  if (desc->dwFlags & DDSD_PIXELFORMAT) {
    pf = desc->ddpfPixelFormat;
    pf.dwSize = sizeof(DDPIXELFORMAT);
    // The palette flag overrides whatever bit count the caller wrote.
    if (pf.dwFlags & DDPF_PALETTEINDEXED8) pf.dwRGBBitCount = 8;
    if (pf.dwRGBBitCount != 8 && pf.dwRGBBitCount != 16 && pf.dwRGBBitCount != 24 &&
        pf.dwRGBBitCount != 32)
      return DDERR_INVALIDPIXELFORMAT;
  }
  auto* s = new IDirectDrawSurface;
  s->owner_ = this;
  // A request for video memory is dropped, and GetCaps will report system memory.
  s->caps_ = (caps & ~DDSCAPS_VIDEOMEMORY) | DDSCAPS_SYSTEMMEMORY;
  s->width_ = static_cast<int>(desc->dwWidth);
  s->height_ = static_cast<int>(desc->dwHeight);
  s->format_ = pf;
  const int bytes = static_cast<int>((pf.dwRGBBitCount + 7) / 8);
  // For example, 101 pixels of 2 bytes take 202 bytes, rounded up to a pitch of 208.
  s->pitch_ = (s->width_ * bytes + 7) & ~7;  // rows start on 8 bytes
  s->pixels_.assign(static_cast<size_t>(s->pitch_) * static_cast<size_t>(s->height_), 0);
  s->generation_ = DisplayModeGeneration();
  if (desc->dwFlags & DDSD_CKSRCBLT) {
    s->hasSrcKey_ = true;
    s->srcKey_ = desc->ddckCKSrcBlt;
  }
  *out = s;
  return DD_OK;
}

HRESULT IDirectDraw::CreatePalette(uint32_t flags, const PALETTEENTRY* entries,
                                   IDirectDrawPalette** out, void*) {
  if (!out || !entries || !(flags & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
  auto* p = new IDirectDrawPalette;
  // The caller's array must hold all 256 entries, as the full table is copied.
  std::memcpy(p->entries_, entries, sizeof p->entries_);
  *out = p;
  return DD_OK;
}

}  // namespace plat
