/*
 * Creates, locks, activates, copies and recolours rectangles of pixels that live in DirectDraw
 * surfaces, DIB sections or plain memory. Allocation dispatches on the kind bits of
 * sgOffportAllocMode, and the record's type then steers locking, copying, palette changes and
 * disposal. Drawing goes through globals such as _dbase and _dincr, which mirror the active port
 * and must be reloaded whenever its base moves. Copies are cropped first, then go to a surface
 * blit, a GDI blit or the table-driven software blitters. A surface's pixel address holds only
 * between lock and unlock, so pixel access must sit inside that pair.
 */
#include "gamelib/gfx/drawing_ports.h"

#include <algorithm>
#include <cstring>

#include "gamelib/core/byte_utils.h"
#include "gamelib/core/error_log.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/palettes.h"
#include "platform/windows.h"

Offport* gpActiveOffport = nullptr;
int32_t sgOffportAllocMode = 0;
// Extra caps bits ORed into the request for a new surface; 0 states no preference between system
// and video memory.
uint32_t sgOffscreenModifier = 0;

namespace {

constexpr int32_t kKindBits = 12;
constexpr int32_t kKindDIB = 4;
constexpr int32_t kKindMemory = 8;
constexpr int32_t kKindVidMemStandIn = 12;
constexpr int64_t kMaxPixelBytes = 0x7FFFFFFF;
constexpr int32_t kCursorMargin = 32;

// Bare pointers with no reference count: a port saved here must stay alive until the pop that
// reactivates it.
Offport* offportStack[kOffportStackDepth];
int32_t offportDepth = 0;

OffportPictureCloseProc pictureClose = nullptr;
OffportResourceReleaseProc resourceRelease = nullptr;

// Rounds up to whole bytes: depth 24 gives 31 / 8 = 3.
int32_t BytesPer(int32_t depth) { return (depth + 7) / 8; }

bool SupportedDepth(int32_t depth) { return depth == 8 || depth == 16 || depth == 24 || depth == 32; }

// Sizes a port can hold: positive, and a pixel block within 2^31 bytes.
bool AcceptableSize(int32_t width, int32_t height, int64_t rowBytes) {
  // The product is taken in 64 bits, so 40000 by 60000 at one byte per pixel is seen as
  // 2,400,000,000 and refused instead of wrapping to a negative 32-bit size.
  return width > 0 && height > 0 && rowBytes > 0 && rowBytes * height <= kMaxPixelBytes;
}

// Rounds a row up to a multiple of 4 bytes: 5 pixels at depth 24 are 15 bytes, and (15 + 3) & ~3
// gives 16.
int64_t MemoryRowBytes(int32_t width, int32_t depth) {
  return (static_cast<int64_t>(BytesPer(depth)) * width + 3) & ~int64_t{3};
}

// Windows pads DIB rows to 32 bits, and CreateDIBSection does not return the pitch, so it is
// computed here: 5 pixels at depth 24 are 120 bits, (120 + 31) / 32 = 4 words, 16 bytes.
int64_t DIBRowBytes(int32_t width, int32_t depth) { return (static_cast<int64_t>(width) * depth + 31) / 32 * 4; }

// Compares all three masks; allocators treat a 16-bit display with any other layout as 5-5-5.
bool Display565() {
  return glPixDepth == 16 && glRedMask == 0xF800 && glGreenMask == 0x07E0 && glBlueMask == 0x001F;
}

void ZeroRecord(Offport* p) { std::memset(p, 0, sizeof(*p)); }

// Reads width and height, so they must be set first.
void FullClip(Offport* p) { p->clipRect = RECT{0, 0, p->width, p->height}; }

// OFFPORT_SURFACE is 0, so a merely zeroed record has that type too; the pointer test tells a real
// surface from an empty record.
bool IsSurface(const Offport* p) { return p->type == OFFPORT_SURFACE && p->surface != nullptr; }

// Locks the surface itself and points base at the port's pixel (0, 0).
bool LockSurface(Offport* p) {
  std::memset(&p->ddsd, 0, sizeof(p->ddsd));
  // DirectDraw checks the size field on entry, so it is set after the clear and before the lock.
  p->ddsd.dwSize = 108;
  RECT whole = {0, 0, p->width, p->height};
  const plat::HRESULT hr = p->surface->Lock(&whole, &p->ddsd, plat::DDLOCK_WAIT, nullptr);
  if (plat::FAILED(hr)) {
    if (GLErrLogLevel & GL_LOG_PORT_LOCKS) {
      WriteErrLog("Unable to lock offport: Error =      %#08x\r\n", static_cast<uint32_t>(hr));
      WriteErrLog("               Offport: Primary =    %s\r\n", (p->info & OFFPORT_INFO_SCREEN) ? "TRUE" : "FALSE");
      WriteErrLog("                        Size =       %d, &d\r\n", p->width);
      WriteErrLog("                        Lock Count = %d, &d\r\n", p->lockCount);
    }
    return false;
  }
  // The pitch must be stored before base is worked out from it. With dx 10, dy 2, depth 16 and a
  // pitch of 1024, base lies 2 * 1024 + 10 * 2 = 2068 bytes into the surface.
  p->rowBytes = p->ddsd.lPitch;
  p->base = static_cast<uint8_t*>(p->ddsd.lpSurface) + static_cast<ptrdiff_t>(p->dy) * p->rowBytes +
            static_cast<ptrdiff_t>(p->dx) * BytesPer(p->depth);
  return true;
}

// The drawing state follows the active port.
void LoadDrawingState(Offport* p) {
  if (p == nullptr) {
    _dbase = nullptr;
    _dincr = 0;
    _dbytesper = 0;
    return;
  }
  // These are copies, not references: after a new lock changes base or rowBytes, drawing goes to
  // the old address until this runs again.
  _dbase = p->base;
  _dincr = p->rowBytes;
  _dbytesper = BytesPer(p->depth);
}

// A surface blit needs both surfaces unlocked; ports that hold a lock get it back afterwards,
// with base refreshed (the surface may come back at another address).
void SurfaceBlt(Offport* dest, RECT* dr, Offport* src, RECT* sr, uint32_t flags, plat::DDBLTFX* fx) {
  const bool destLocked = dest->lockCount > 0;
  // When a port is blitted onto itself the surface holds one lock, so it is released and taken
  // back once, through dest.
  const bool srcLocked = src->lockCount > 0 && src != dest;
  // Works on the surface directly and leaves lockCount alone, so the nesting seen by callers is
  // unchanged by the blit.
  if (destLocked) dest->surface->Unlock(nullptr);
  if (srcLocked) src->surface->Unlock(nullptr);
  dest->surface->Blt(dr, src->surface, sr, flags, fx);
  if (srcLocked) LockSurface(src);
  if (destLocked) LockSurface(dest);
  if (gpActiveOffport == dest || gpActiveOffport == src) LoadDrawingState(gpActiveOffport);
}

RECT DrawClip() { return RECT{_dcleft, _dctop, _dcright, _dcbottom}; }

// Does not check for an empty result. On a port 640 wide, a span of 700 to 800 becomes 700 to 640,
// a width of -60, which callers must reject.
void CropToPort(RECT* r, const Offport* p) {
  r->left = std::max(r->left, 0);
  r->top = std::max(r->top, 0);
  r->right = std::min(r->right, p->width);
  r->bottom = std::min(r->bottom, p->height);
}

// The colour table rows for a port's palette: at most 256 entries and what the block holds.
int32_t PaletteQuads(MPRefHandle h, plat::RGBQUAD quads[256]) {
  KVRGB rgb[KV_PALETTE_MAX_COLORS];
  const int32_t count = ReadKVPaletteEntries(h, rgb);
  // RGBQUAD stores blue first, so the channels swap ends here.
  for (int32_t i = 0; i < KV_PALETTE_MAX_COLORS; ++i) quads[i] = plat::RGBQUAD{rgb[i].blue, rgb[i].green, rgb[i].red, 0};
  return count;
}

void SetDIBColors(Offport* p, MPRefHandle h) {
  plat::RGBQUAD quads[256];
  const int32_t count = PaletteQuads(h, quads);
  // A DIB section's colour table is reached through a DC that has the bitmap selected, so a
  // temporary memory DC is made for it.
  plat::HDC screen = plat::GetDC(0);
  plat::HDC dc = plat::CreateCompatibleDC(screen);
  plat::ReleaseDC(0, screen);
  if (dc == nullptr) return;
  plat::HGDIOBJ old = plat::SelectObject(dc, p->bitmap);
  // Writes just the rows the palette holds; later rows keep their earlier colours, at first the
  // grey ramp from AllocateDIBOffport.
  if (count > 0) plat::SetDIBColorTable(dc, 0, static_cast<uint32_t>(count), quads);
  // The bitmap has to be out of the DC before the DC is deleted, since a selected bitmap cannot be
  // freed or selected elsewhere.
  plat::SelectObject(dc, old);
  plat::DeleteDC(dc);
}

// The 8-to-16 colour words of a source port's palette in the scratch palette: a copy of its
// record (at most 256 entries) collapsed to the destination's format, unless it holds pixel
// words already; words past its entries are black.
const uint16_t* LoadScratchColours(const Offport* src, const Offport* dest) {
  if (gpScratchPalette == nullptr) return nullptr;
  // The words must match the destination's layout, as the blitter stores them unchanged; anything
  // not marked 5-5-5 gets 5-6-5.
  const int32_t type = dest->pixFormat == PIXFORMAT_555 ? KV_COLLAPSE_555 : KV_COLLAPSE_565;
  if (src->palette != nullptr) {
    const int32_t count = CopyKVPaletteRecord(src->palette, gpScratchPalette);
    CollapseKVPalette(gpScratchPalette, type);
    KVRGB16* words = KVPaletteWords(gpScratchPalette);
    // Source pixels may use all 256 indices, so words left by an earlier, longer palette are
    // blanked.
    std::fill(words + count, words + KV_PALETTE_MAX_COLORS, KVRGB16{0});
  }
  // Without a palette the words are what the last 8-to-16 drawing left.
  return KVPaletteWords(gpScratchPalette);
}

}  // namespace

void SetOffportPictureCloseProc(OffportPictureCloseProc proc) { pictureClose = proc; }
void SetOffportResourceReleaseProc(OffportResourceReleaseProc proc) { resourceRelease = proc; }

// --- allocation and disposal ---------------------------------------------------------------------

int32_t AllocateMemoryOffport(Offport* pOffport, int32_t width, int32_t height, int32_t depth) {
  if (pOffport == nullptr) return 0;
  if (depth == 0) depth = glUsePixDepth;
  // The record is cleared before the size checks, so a refusal leaves it empty. Pixels it already
  // owned are forgotten, not freed: dispose of a used port before allocating into it again.
  ZeroRecord(pOffport);
  // A record without pixels skips the size checks and keeps base null and rowBytes 0.
  if (depth == -1) {
    pOffport->width = width;
    pOffport->height = height;
    pOffport->depth = -1;
    pOffport->type = OFFPORT_MEMORY;
    FullClip(pOffport);
    return 1;
  }
  const int64_t rowBytes = MemoryRowBytes(width, depth);
  if (!SupportedDepth(depth) || !AcceptableSize(width, height, rowBytes)) return 0;
  pOffport->width = width;
  pOffport->height = height;
  pOffport->depth = depth;
  pOffport->type = OFFPORT_MEMORY;
  FullClip(pOffport);
  pOffport->pixFormat = depth == 16   ? (Display565() ? PIXFORMAT_565 : PIXFORMAT_555)
                        : depth >= 24 ? PIXFORMAT_TRUECOLOR
                                      : PIXFORMAT_INDEXED8;
  pOffport->rowBytes = static_cast<int32_t>(rowBytes);
  pOffport->base = static_cast<uint8_t*>(AllocMPPtr(static_cast<int32_t>(rowBytes * height)));
  // On a failed allocation the size and type stay set with a null base, so the return value has to
  // be checked.
  return pOffport->base != nullptr;
}

int32_t AllocateDIBOffport(Offport* pOffport, int32_t width, int32_t height, int32_t depth) {
  if (pOffport == nullptr) return 0;
  if (depth == 0) depth = glUsePixDepth;
  ZeroRecord(pOffport);
  const int64_t rowBytes = DIBRowBytes(width, depth);
  if (!SupportedDepth(depth) || !AcceptableSize(width, height, rowBytes)) return 0;

  struct {
    plat::BITMAPINFOHEADER header;
    plat::RGBQUAD colors[256];
  } info = {};
  info.header.biSize = 40;
  info.header.biWidth = width;
  info.header.biHeight = -height;  // top-down: row 0 first in memory
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<uint16_t>(depth);
  info.header.biCompression = plat::BI_RGB;
  // A grey ramp gives 8-bit ports usable colours until SetDIBColors replaces them.
  for (int32_t i = 0; i < 256; ++i) {
    const auto level = static_cast<uint8_t>(i);
    info.colors[i] = plat::RGBQUAD{level, level, level, 0};
  }
  int16_t format = PIXFORMAT_INDEXED8;
  if (depth == 8) {
    info.header.biClrUsed = 256;
  } else if (depth == 16) {
    // The display's 16-bit format when the port has the default depth, else 5-5-5.
    format = depth == glUsePixDepth && glUsePixFormat == PIXFORMAT_565 ? PIXFORMAT_565 : PIXFORMAT_555;
    // BI_RGB at 16 bits means 5-5-5, so the layout is spelled out with BI_BITFIELDS. GDI then
    // reads three 32-bit masks where the colour table would start, and the copy below overwrites
    // the first three grey entries, 12 bytes.
    const uint32_t masks[3] = {format == PIXFORMAT_555 ? 0x7C00u : 0xF800u, format == PIXFORMAT_555 ? 0x03E0u : 0x07E0u,
                               0x001Fu};
    info.header.biCompression = plat::BI_BITFIELDS;
    std::memcpy(info.colors, masks, sizeof(masks));
  } else {
    format = PIXFORMAT_TRUECOLOR;
  }

  plat::HDC dc = plat::GetDC(0);
  void* bits = nullptr;
  plat::HBITMAP bitmap = plat::CreateDIBSection(dc, reinterpret_cast<const plat::BITMAPINFO*>(&info),
                                                plat::DIB_RGB_COLORS, &bits, nullptr, 0);
  // The DC was needed just for the creation call; the section does not depend on it afterwards.
  plat::ReleaseDC(0, dc);
  if (bitmap == nullptr || bits == nullptr) {
    if (bitmap != nullptr) plat::DeleteObject(bitmap);
    return 0;
  }
  // Filled in only once the section exists, so a failure above leaves a zeroed record with nothing
  // to release.
  pOffport->width = width;
  pOffport->height = height;
  pOffport->depth = depth;
  pOffport->base = static_cast<uint8_t*>(bits);
  pOffport->rowBytes = static_cast<int32_t>(rowBytes);
  pOffport->type = OFFPORT_DIB;
  pOffport->bitmap = bitmap;
  pOffport->pixFormat = format;
  FullClip(pOffport);
  return 1;
}

namespace {

void SetMasks(plat::DDPIXELFORMAT* pf, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  // The alpha flag is set only for a nonzero mask; otherwise the surface is requested without an
  // alpha channel.
  pf->dwFlags = plat::DDPF_RGB | (alpha != 0 ? plat::DDPF_ALPHAPIXELS : 0);
  pf->dwRBitMask = red;
  pf->dwGBitMask = green;
  pf->dwBBitMask = blue;
  pf->dwRGBAlphaBitMask = alpha;
}

int32_t AllocateSurfaceOffport(Offport* pOffport, int32_t width, int32_t height, int32_t depth) {
  ZeroRecord(pOffport);
  // Depth 32 is refused here, although the memory and DIB allocators accept it.
  if (lpDD == nullptr || (depth != 8 && depth != 16 && depth != 24)) return 0;
  // The driver picks the real pitch, which is unknown until the first lock, so the limit is tested
  // on the unpadded row.
  if (!AcceptableSize(width, height, static_cast<int64_t>(width) * BytesPer(depth))) return 0;
  plat::DDSURFACEDESC desc = {};
  desc.dwSize = 108;
  desc.dwFlags = plat::DDSD_CAPS | plat::DDSD_HEIGHT | plat::DDSD_WIDTH | plat::DDSD_PIXELFORMAT;
  desc.ddsCaps.dwCaps = plat::DDSCAPS_OFFSCREENPLAIN | sgOffscreenModifier;
  desc.dwWidth = static_cast<uint32_t>(width);
  desc.dwHeight = static_cast<uint32_t>(height);
  plat::DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
  pf.dwSize = 32;
  int16_t format;
  pf.dwRGBBitCount = static_cast<uint32_t>(depth);
  if (depth == 8) {
    pf.dwFlags = plat::DDPF_RGB | plat::DDPF_PALETTEINDEXED8 | (glPixDepth == 8 && glAlphaMask != 0 ? plat::DDPF_ALPHAPIXELS : 0);
    format = PIXFORMAT_INDEXED8;
  } else if (glPixDepth == depth) {
    // The display's own layout for its own depth.
    SetMasks(&pf, glRedMask, glGreenMask, glBlueMask, glAlphaMask);
    format = depth == 24 ? PIXFORMAT_TRUECOLOR : Display565() ? PIXFORMAT_565 : PIXFORMAT_555;
  } else if (depth == 16) {
    SetMasks(&pf, 0x7C00, 0x03E0, 0x001F, 0x8000);
    format = PIXFORMAT_555;
  } else {
    SetMasks(&pf, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000u);
    format = PIXFORMAT_TRUECOLOR;
  }
  plat::IDirectDrawSurface* surface = nullptr;
  if (plat::FAILED(lpDD->CreateSurface(&desc, &surface, nullptr)) || surface == nullptr) return 0;
  pOffport->width = width;
  pOffport->height = height;
  pOffport->depth = depth;
  pOffport->rowBytes = width;
  pOffport->type = OFFPORT_SURFACE;
  // base stays null until LockSurface sets it, so BSetOffportPoint returns null for a port that
  // has never been locked.
  pOffport->surface = surface;
  pOffport->pixFormat = format;
  FullClip(pOffport);
  return 1;
}

}  // namespace

int32_t AllocateOffport(Offport* pOffport, int32_t width, int32_t height, int32_t depth) {
  if (pOffport == nullptr) return 0;
  if (depth == 0) depth = glUsePixDepth;
  // Handled before the mode is looked at, so a record without pixels has the memory type under
  // every allocation mode.
  if (depth == -1) return AllocateMemoryOffport(pOffport, width, height, -1);
  // The two low bits are masked away: mode 6 has kind 4 and makes a DIB section, its low value 2
  // affecting surfaces alone.
  switch (sgOffportAllocMode & kKindBits) {
    case kKindDIB:
      return AllocateDIBOffport(pOffport, width, height, depth);
    case kKindMemory:
      return AllocateMemoryOffport(pOffport, width, height, depth);
    case kKindVidMemStandIn: {
      const int32_t made = AllocateMemoryOffport(pOffport, width, height, depth);
      pOffport->type = OFFPORT_VIDMEM_STANDIN;
      return made;
    }
    default:
      return AllocateSurfaceOffport(pOffport, width, height, depth);
  }
}

Offport* AllocateOffport2(int32_t width, int32_t height, int32_t depth) {
  auto* port = static_cast<Offport*>(AllocMPPtr(static_cast<int32_t>(sizeof(Offport))));
  if (port == nullptr) return nullptr;
  if (!AllocateOffport(port, width, height, depth)) {
    DisposeOffport(port);  // a half-made port may hold a block
    DeallocMPPtr(port);
    return nullptr;
  }
  return port;
}

void DisposeOffport(Offport* pOffport) {
  if (pOffport == nullptr) return;
  // Must come before the release: it drops the active lock and clears _dbase, so the drawing state
  // does not keep pointing at freed pixels.
  if (pOffport == gpActiveOffport) ActivateOffport(nullptr);
  switch (pOffport->type) {
    case OFFPORT_SURFACE:
      if (pOffport->surface != nullptr) {
        // One Unlock is enough whatever the count, because LockOffport locks the surface for the
        // first level only.
        if (pOffport->lockCount > 0) pOffport->surface->Unlock(nullptr);
        pOffport->surface->Release();
      }
      pOffport->base = nullptr;
      break;
    case OFFPORT_DIB:
      if (pOffport->bitmap != nullptr) plat::DeleteObject(pOffport->bitmap);
      pOffport->base = nullptr;
      break;
    // Both memory kinds own a block from AllocMPPtr, and so take the same path.
    default:
      DeallocMPPtr(pOffport->base);
      pOffport->base = nullptr;
      break;
  }
  // With the handles cleared, a second disposal finds no surface, bitmap or palette to release.
  // Size, type and info stay as they were.
  pOffport->surface = nullptr;
  pOffport->bitmap = nullptr;
  pOffport->lockCount = 0;
  DeallocMPRefHandle(pOffport->palette);
  pOffport->palette = nullptr;
  // Runs last, when the port's own pixels and palette are already gone; the hook must not use
  // them.
  if ((pOffport->info & OFFPORT_INFO_PICTURE) && pictureClose != nullptr) pictureClose(pOffport);
}

void DisposeOffport2(Offport* pOffport) {
  if (pOffport == nullptr) return;
  // Tested first because such a record belongs to its library: neither its pixels nor its memory
  // are freed here.
  if (pOffport->info & OFFPORT_INFO_RESOURCE) {
    if (resourceRelease != nullptr) resourceRelease(pOffport);
    return;
  }
  DisposeOffport(pOffport);
  DeallocMPPtr(pOffport);
}

// Returns the old mode so that a caller can switch for one allocation and put it back, as
// DuplicateOffport does.
int32_t SetOffscreenAllocation(int32_t mode) {
  const int32_t previous = sgOffportAllocMode;
  sgOffportAllocMode = mode;
  switch (mode & 3) {
    case 1: sgOffscreenModifier = plat::DDSCAPS_SYSTEMMEMORY; break;
    case 2: sgOffscreenModifier = plat::DDSCAPS_VIDEOMEMORY; break;
    // Low values 0 and 3 both mean no preference.
    default: sgOffscreenModifier = 0; break;
  }
  return previous;
}

int32_t GetOffscreenAllocation() { return sgOffportAllocMode; }

int32_t GetOffportAllocMode(int32_t type) { return (type * 4) & kKindBits; }

void SetOffportClip(Offport* pOffport, const RECT* clip) {
  if (pOffport == nullptr) return;
  // A given clip is stored as it is, without cropping it to the port.
  pOffport->clipRect = clip != nullptr ? *clip : RECT{0, 0, pOffport->width, pOffport->height};
}

int32_t IsOffportInVidMem(const Offport* pOffport) {
  if (pOffport == nullptr || !IsSurface(pOffport)) return 0;
  plat::DDSCAPS caps = {};
  if (plat::FAILED(pOffport->surface->GetCaps(&caps))) return 0;
  // Tests for the absence of the system memory flag, so a surface counts as video memory unless it
  // is marked otherwise.
  return (caps.dwCaps & plat::DDSCAPS_SYSTEMMEMORY) == 0;
}

Offport* DuplicateOffport(Offport* src) {
  if (src == nullptr) return nullptr;
  // The mode is global, so it is changed just for this allocation. The memory bits become 0, so a
  // copied surface may land in a different memory from its source.
  const int32_t savedMode = SetOffscreenAllocation(GetOffportAllocMode(src->type));
  Offport* dest = AllocateOffport2(src->width, src->height, src->depth);
  if (dest != nullptr) {
    if (LockOffport(src)) {
      if (LockOffport(dest)) {
        // Read after both locks, since a surface's pitch is not known before. The two pitches can
        // differ, and copying the longer one would run past the other port's row.
        const int32_t bytes = std::min(src->rowBytes, dest->rowBytes);
        if (src->base != nullptr && dest->base != nullptr && bytes > 0) {
          for (int32_t y = 0; y < src->height; ++y)
            ExMove(BSetOffportPoint(src, 0, y), BSetOffportPoint(dest, 0, y), static_cast<uint32_t>(bytes));
        }
        UnlockOffport(dest);
      }
      UnlockOffport(src);
    }
    if (src->palette != nullptr) {
      MPRefHandle copy = DuplicateKVPalette(src->palette);
      // May leave the port without the copy, for instance when no DirectDraw palette can be
      // created.
      SetOffportPalette(dest, copy);
      // A copy that nothing took would be lost.
      if (copy != nullptr && dest->palette != copy) DeallocMPHandle(copy);
    }
  }
  // Reached on failure too, so the caller's mode survives a copy that could not be made.
  SetOffscreenAllocation(savedMode);
  return dest;
}

// --- locking and activation ----------------------------------------------------------------------

int32_t LockOffport(Offport* pOffport) {
  if (pOffport == nullptr) {
    if (GLErrLogLevel & GL_LOG_PORT_LOCKS) WriteErrLog("Tried to lock a NULL offport\r\n");
    return 0;
  }
  // Locks nest: the first level locks the surface and later ones just count. Other kinds have
  // fixed memory and merely keep the count.
  if (pOffport->type == OFFPORT_SURFACE && pOffport->lockCount == 0) {
    if (pOffport->surface == nullptr) return 0;
    // A lost surface cannot be locked until restored. Restoring brings back its memory, not its
    // former pixels.
    if (pOffport->surface->IsLost() != plat::DD_OK && plat::FAILED(pOffport->surface->Restore())) return 0;
    if (!LockSurface(pOffport)) return 0;
  }
  // Counted only after success, so a caller that got 0 must not unlock.
  ++pOffport->lockCount;
  return 1;
}

int32_t UnlockOffport(Offport* pOffport) {
  if (pOffport == nullptr || pOffport->lockCount <= 0) return 0;
  --pOffport->lockCount;
  // After two locks, the first unlock takes the count from 2 to 1 and leaves the pixels reachable;
  // the second reaches 0 and releases the surface.
  if (pOffport->lockCount == 0 && IsSurface(pOffport)) pOffport->surface->Unlock(nullptr);
  return 1;
}

void CloseOffport(Offport* pOffport) {
  if (pOffport == nullptr) pOffport = gpActiveOffport;
  if (pOffport == nullptr) return;
  // Gives up one level only. A port that was also locked elsewhere stays locked, though it is no
  // longer active.
  UnlockOffport(pOffport);
  if (pOffport == gpActiveOffport) {
    gpActiveOffport = nullptr;
    LoadDrawingState(nullptr);
  }
}

int32_t ActivateOffport(Offport* pOffport) {
  // The old port is closed before the new one is tried, so a failed lock leaves no port active.
  // Activating the current port again unlocks and relocks it.
  CloseOffport(nullptr);
  if (pOffport == nullptr) return 1;
  if (!LockOffport(pOffport)) return 0;
  gpActiveOffport = pOffport;
  LoadDrawingState(pOffport);
  return 1;
}

int32_t ResetScreenOffport() { return ActivateOffport(&GamelibOffport); }

int32_t InitOffportManager() { return 1; }

// Forgets the saved ports without reactivating one of them.
void ShutdownOffportManager() { offportDepth = 0; }

void PushActiveOffport(Offport* pOffport) {
  InitOffportManager();
  if (offportDepth >= kOffportStackDepth) debugfail(__LINE__, "drawing_ports");
  // Saved before ActivateOffport clears it. Null is a valid entry: the matching pop then leaves no
  // port active.
  offportStack[offportDepth++] = gpActiveOffport;
  ActivateOffport(pOffport);
}

void PopActiveOffport() {
  if (offportDepth <= 0) debugfail(__LINE__, "drawing_ports");
  ActivateOffport(offportStack[--offportDepth]);
}

uint8_t* BSetOffportPoint(Offport* pOffport, int32_t x, int32_t y) {
  if (pOffport == nullptr) return nullptr;
  // The source point changes even when the result is null, so a call made just for the address
  // still moves _sx and _sy.
  _sx = x;
  _sy = y;
  if (pOffport->base == nullptr) return nullptr;
  // No bounds check is made. For x 3, y 2, pitch 640 and depth 16 the offset is 2 * 640 + 3 * 2 =
  // 1286 bytes.
  return pOffport->base + static_cast<ptrdiff_t>(y) * pOffport->rowBytes +
         static_cast<ptrdiff_t>(x) * BytesPer(pOffport->depth);
}

// --- copying ----------------------------------------------------------------------------------

void OffportToOffportEx(Offport* pSrcOffport, Offport* pDestOffport, const RECT* srcRect, const RECT* destRect,
                        const RECT* pSrcClip, const RECT* pDestClip, int32_t effect) {
  if (pSrcOffport == nullptr || pDestOffport == nullptr) return;
  RECT sr = srcRect != nullptr ? *srcRect : DrawClip();
  RECT dr = destRect != nullptr ? *destRect : DrawClip();

  // Crops to the port bounds move only their own rectangle; clip cuts move the other one too.
  CropToPort(&dr, pDestOffport);
  // Taken after the crop, so the difference below measures the clip's cut alone.
  const int32_t dl = dr.left, dt = dr.top;
  if (pDestClip != nullptr && !ClipGLRect(&dr, pDestClip)) return;
  // Keeps the pixels paired: if the clip moves the destination's left edge from 100 to 120, the
  // source starts 20 pixels later as well.
  sr.left += dr.left - dl;
  sr.top += dr.top - dt;

  CropToPort(&sr, pSrcOffport);
  const int32_t sl = sr.left, st = sr.top;
  if (pSrcClip != nullptr && !ClipGLRect(&sr, pSrcClip)) return;
  dr.left += sr.left - sl;
  dr.top += sr.top - st;

  // Blt addresses the whole surface, so port coordinates are shifted by the position of pixel (0,
  // 0) within it.
  OffsetGLRect(&sr, pSrcOffport->dx, pSrcOffport->dy);
  OffsetGLRect(&dr, pDestOffport->dx, pDestOffport->dy);
  // Both rectangles take the smaller size; Blt would stretch the image if they differed. A source
  // 100 wide and a destination 80 wide copy 80 columns.
  const int32_t width = std::min(sr.right - sr.left, dr.right - dr.left);
  const int32_t height = std::min(sr.bottom - sr.top, dr.bottom - dr.top);
  if (width <= 0 || height <= 0) return;
  sr.right = sr.left + width;
  sr.bottom = sr.top + height;
  dr.right = dr.left + width;
  dr.bottom = dr.top + height;

  if (IsSurface(pSrcOffport) && IsSurface(pDestOffport) && pSrcOffport->depth == pDestOffport->depth &&
      effect == 0) {
    bool hidden = false;
    if ((pDestOffport->info & (OFFPORT_INFO_SCREEN | OFFPORT_INFO_FRONT)) == (OFFPORT_INFO_SCREEN | OFFPORT_INFO_FRONT)) {
      plat::POINT pt = {};
      // The pointer position is a single point while its image spreads around it, hence the
      // margin: a destination from 100 to 300 counts as touched for x from 68 to 331.
      if (plat::GetCursorPos(&pt) && pt.x >= dr.left - kCursorMargin && pt.x < dr.right + kCursorMargin &&
          pt.y >= dr.top - kCursorMargin && pt.y < dr.bottom + kCursorMargin) {
        plat::ShowCursor(false);
        hidden = true;
      }
    }
    SurfaceBlt(pDestOffport, &dr, pSrcOffport, &sr, plat::DDBLT_WAIT, nullptr);
    // ShowCursor keeps a counter, so it is raised only if it was lowered above; an unmatched call
    // would upset the cursor's visibility.
    if (hidden) plat::ShowCursor(true);
  } else if (pSrcOffport->type == OFFPORT_DIB && pDestOffport == &GamelibOffport && effect == 0) {
    // The GDI path draws through the window's client DC, whose origin is the client corner, so the
    // screen offset is taken off again.
    OffsetGLRect(&dr, -pDestOffport->dx, -pDestOffport->dy);
    OffportDIBToScreenDC(pSrcOffport, &sr, &dr);
  } else {
    OffportToOffportGL(pSrcOffport, pDestOffport, &sr, &dr, effect);
  }
}

void OffportToOffportGL(Offport* pSrc, Offport* pDest, const RECT* srcRect, const RECT* destRect, int32_t effect) {
  if (pSrc == nullptr || pDest == nullptr || srcRect == nullptr || destRect == nullptr) return;
  const int32_t width = std::min(srcRect->right - srcRect->left, destRect->right - destRect->left);
  const int32_t height = std::min(srcRect->bottom - srcRect->top, destRect->bottom - destRect->top);
  if (width <= 0 || height <= 0 || pSrc->depth == -1 || pDest->depth == -1) return;
  // effect indexes kvBlitSolid directly, so values outside the table are refused here.
  if (effect < 0 || effect >= kBlitEffects) return;

  Offport* saved = gpActiveOffport;
  if (ActivateOffport(pDest)) {
    // Has to follow the activation, when the drawing state describes pDest.
    BSetPoint(destRect->left, destRect->top);
    if (LockOffport(pSrc)) {
      const uint8_t* p = BSetOffportPoint(pSrc, srcRect->left, srcRect->top);
      // Packs both depths into one key, destination in the high half: 8-bit onto 16-bit gives
      // 0x00100008.
      const int32_t pair = pDest->depth << 16 | pSrc->depth;
      const int32_t old = InitKVBlitter(pair);
      // A pair without tables keeps the previous tables, which do not fit it: nothing is copied.
      if (_kvBlitDepth == pair && p != nullptr && _dpoint != nullptr) {
        if (pair == KV_BLIT_8_16) {
          const uint16_t* colours = LoadScratchColours(pSrc, pDest);
          if (kvBlitSolid[effect] != nullptr && colours != nullptr)
            kvBlitSolid[effect](p, height, width, pSrc->rowBytes - width, colours);
        } else if (kvBlitSolid[effect] != nullptr) {
          const int32_t bytes = width * BytesPer(pSrc->depth);
          // The blitter takes the row length in bytes and the gap to the next row: 100 pixels at
          // depth 24 with a pitch of 304 give 300 and 4.
          kvBlitSolid[effect](p, height, bytes, pSrc->rowBytes - bytes, nullptr);
        }
      }
      // The tables are global, so the pair in use before the call is put back.
      InitKVBlitter(old);
      UnlockOffport(pSrc);
    }
  }
  // Needed even if pDest could not be locked, because trying to activate it already closed the
  // previous port.
  ActivateOffport(saved);
}

void GLBitmapBlt(plat::HBITMAP bitmap, plat::HDC destDC, const RECT* srcRect, const RECT* destRect, uint32_t mode) {
  if (bitmap == nullptr || destDC == nullptr || srcRect == nullptr || destRect == nullptr) return;
  plat::HDC memDC = plat::CreateCompatibleDC(destDC);
  if (memDC == nullptr) return;
  plat::HGDIOBJ old = plat::SelectObject(memDC, bitmap);
  int32_t w = destRect->right - destRect->left;
  int32_t h = destRect->bottom - destRect->top;
  // A zero width or height stands for the bitmap's own, each side on its own.
  if (w == 0 || h == 0) {
    plat::BITMAPINFO info = {};
    info.bmiHeader.biSize = 40;
    // With no buffer and a bit count of 0, GetDIBits fills in just the header, which is where the
    // size is read.
    if (plat::GetDIBits(memDC, bitmap, 0, 0, nullptr, &info, plat::DIB_RGB_COLORS) != 0) {
      if (w == 0) w = info.bmiHeader.biWidth;
      // Top-down bitmaps may report a negative height.
      if (h == 0) h = info.bmiHeader.biHeight < 0 ? -info.bmiHeader.biHeight : info.bmiHeader.biHeight;
    }
  }
  plat::BitBlt(destDC, destRect->left, destRect->top, w, h, memDC, srcRect->left, srcRect->top, mode);
  plat::SelectObject(memDC, old);
  plat::DeleteDC(memDC);
}

void OffportDIBToScreenDC(Offport* pSrcOffport, const RECT* srcRect, const RECT* destRect) {
  if (pSrcOffport == nullptr || GameHWnd == 0) return;
  plat::HDC dc = plat::GetDC(GameHWnd);
  if (dc == nullptr) return;
  plat::HPALETTE oldPalette = nullptr;
  if (glhWinPalette != nullptr) {
    // The palette must be selected and realized before the blit, as GDI maps colours through it
    // while drawing.
    oldPalette = plat::SelectPalette(dc, glhWinPalette, false);
    plat::RealizePalette(dc);
  }
  GLBitmapBlt(pSrcOffport->bitmap, dc, srcRect, destRect, plat::SRCCOPY);
  // The window's DC gets its earlier palette back before it is released.
  if (glhWinPalette != nullptr) plat::SelectPalette(dc, oldPalette, false);
  plat::ReleaseDC(GameHWnd, dc);
}

void OffportToOffportTranspSrc8(Offport* pSrcOffport, int32_t height, int32_t width, int32_t owidth) {
  Offport* dest = gpActiveOffport;
  if (pSrcOffport == nullptr || dest == nullptr || !IsSurface(pSrcOffport) || !IsSurface(dest)) return;
  // The source corner is the point last recorded, for instance by BSetOffportPoint, so the caller
  // must set both points first. The rectangles are not cropped here.
  RECT sr = {_sx, _sy, _sx + width, _sy + height};
  RECT dr = {_dx, _dy, _dx + width, _dy + height};
  plat::DDBLTFX fx = {};
  fx.dwSize = sizeof(fx);
  // A key range from 255 to 255 selects that single index; the override flag makes the blit use
  // this key instead of one stored on the surface.
  fx.ddckSrcColorkey = plat::DDCOLORKEY{255, 255};
  // The active port keeps its lock level: SurfaceBlt gives the lock back after the blit.
  SurfaceBlt(dest, &dr, pSrcOffport, &sr, plat::DDBLT_KEYSRCOVERRIDE | plat::DDBLT_WAIT, &fx);
}

// --- palettes -----------------------------------------------------------------------------------

void AttachOffportPalette(Offport* pOffport, MPRefHandle h) {
  // Attaching the handle already held must do nothing: releasing it first could free the palette
  // before the new reference is counted.
  if (pOffport == nullptr || h == pOffport->palette) return;
  DeallocMPRefHandle(pOffport->palette);
  AddRefMPRefHandle(h);
  pOffport->palette = h;
}

void SetOffportPalette(Offport* pOffport, MPRefHandle h) {
  if (pOffport == nullptr || h == nullptr) return;
  if (IsSurface(pOffport)) {
    KVRGB rgb[KV_PALETTE_MAX_COLORS];
    ReadKVPaletteEntries(h, rgb);  // entries beyond the record are black
    plat::PALETTEENTRY entries[256];
    for (int32_t i = 0; i < 256; ++i)
      entries[i] = plat::PALETTEENTRY{rgb[i].red, rgb[i].green, rgb[i].blue, plat::PC_NOCOLLAPSE};
    // Unless bExclusive is set, the first and last entries are fixed at black and white, whatever
    // the palette holds there.
    if (!bExclusive) {
      entries[0] = plat::PALETTEENTRY{0, 0, 0, 0};
      entries[255] = plat::PALETTEENTRY{255, 255, 255, 0};
    }
    plat::IDirectDrawPalette* made = nullptr;
    if (lpDD == nullptr ||
        plat::FAILED(lpDD->CreatePalette(plat::DDPCAPS_8BIT | plat::DDPCAPS_ALLOW256, entries, &made, nullptr)) ||
        made == nullptr)
      return;
    plat::IDirectDrawPalette* old = nullptr;
    if (plat::FAILED(pOffport->surface->GetPalette(&old))) old = nullptr;
    pOffport->surface->SetPalette(made);
    made->Release();  // the surface holds it now
    if (old != nullptr) old->Release();
    AttachOffportPalette(pOffport, h);
  } else if (pOffport->type == OFFPORT_DIB) {
    SetDIBColors(pOffport, h);
    AttachOffportPalette(pOffport, h);
  } else {
    AttachOffportPalette(pOffport, h);
  }
}

void ShareOffportPalette(Offport* src, Offport* dest) {
  if (src == nullptr || dest == nullptr || !IsSurface(src) || !IsSurface(dest) || src->palette == nullptr) return;
  plat::IDirectDrawPalette* shared = nullptr;
  if (plat::FAILED(src->surface->GetPalette(&shared)) || shared == nullptr) return;
  plat::IDirectDrawPalette* old = nullptr;
  if (plat::FAILED(dest->surface->GetPalette(&old))) old = nullptr;
  dest->surface->SetPalette(shared);
  shared->Release();
  if (old != nullptr) old->Release();
  AttachOffportPalette(dest, src->palette);
}

void RefreshOffportPalette(Offport* pOffport) {
  if (pOffport == nullptr || pOffport->palette == nullptr) return;
  if (IsSurface(pOffport)) {
    plat::IDirectDrawPalette* pal = nullptr;
    if (plat::FAILED(pOffport->surface->GetPalette(&pal)) || pal == nullptr) return;
    KVRGB rgb[KV_PALETTE_MAX_COLORS];
    ReadKVPaletteEntries(pOffport->palette, rgb);  // at most what the record holds; the rest black
    plat::PALETTEENTRY entries[256];
    for (int32_t i = 0; i < 256; ++i)
      entries[i] = plat::PALETTEENTRY{rgb[i].red, rgb[i].green, rgb[i].blue, plat::PC_NOCOLLAPSE};
    pal->SetEntries(0, 0, 256, entries);
    pal->Release();
  } else if (pOffport->type == OFFPORT_DIB) {
    SetDIBColors(pOffport, pOffport->palette);
  }
}
