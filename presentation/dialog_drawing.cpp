/*
 * Paints dialogs and their controls through GDI: tiled paper backgrounds, bevelled outlines,
 * progress bars, list rows, pictures and buttons. It also turns packed bitmap resources into
 * bitmap handles coloured by the game palette. Sprite frames arrive as palette indices, from
 * memory or the sprite file, and go out through ShowPixels, while bitmap handles are copied
 * through a memory DC that BitmapSource lends out. Resource loading runs from lookup through
 * ParseDIBResource, which checks sizes, to bitmap creation. The paper, memory DC, brush, palette
 * and frame buffer are shared state, so the palette must be filled before a bitmap is loaded.
 */
#include "presentation/dialog_drawing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/world/world_generation.h"
#include "gamelib/core/file_layer.h"
#include "platform/program_resources.h"
#include "platform/windows.h"
#include "presentation/game_drawing.h"
#include "presentation/presentation_services.h"
#include "presentation/surface_windows.h"

plat::HBITMAP dialogPaper = nullptr;
plat::HDC compatHDC = nullptr;
plat::HBRUSH hGrayBrush = nullptr;

namespace {

// kNavy's blue of 128 is repeated as a plain number in NavyIndex's search, so the two must change
// together.
constexpr plat::COLORREF kDarkGrey = plat::RGB(75, 75, 75);
constexpr plat::COLORREF kWhite = plat::RGB(255, 255, 255);
constexpr plat::COLORREF kBlack = plat::RGB(0, 0, 0);
constexpr plat::COLORREF kNavy = plat::RGB(0, 0, 128);
// The largest frame read from the sprite file: a whole screen.
constexpr int kMaxFrameBytes = 640 * 480;

// Holds the last frame read from the sprite file. A pointer into it, as FramePixels returns, is
// good only until the next frame is read from the file.
std::vector<uint8_t> frameBuffer;
// While null, LoadDIB looks in the program's own resources; once set, it replaces that lookup
// entirely.
ProgramBitmapFinder programBitmapFinder = nullptr;

// Remainder that stays in 0 to m - 1 for negative v as well, where % alone would go negative:
// Mod(-3, 64) is 61. m must be positive.
int Mod(int v, int m) { return ((v % m) + m) % m; }

// A memory DC for copies out of bitmaps: compatHDC, or one of our own while start-up has made
// none.
class BitmapSource {
 public:
  BitmapSource(plat::HDC like, plat::HBITMAP bitmap) {
    dc_ = compatHDC;
    if (dc_ == nullptr) {
      dc_ = plat::CreateCompatibleDC(like);
      own_ = true;
    }
    // The bitmap selected before is kept because compatHDC is shared: the destructor must hand it
    // back as it was found.
    if (dc_ != nullptr) old_ = plat::SelectObject(dc_, bitmap);
  }
  ~BitmapSource() {
    if (dc_ == nullptr) return;
    // The old bitmap goes back first, since GDI will not delete a bitmap that is still selected
    // into a DC; the caller can then delete its own.
    plat::SelectObject(dc_, old_);
    if (own_) plat::DeleteDC(dc_);
  }
  BitmapSource(const BitmapSource&) = delete;
  BitmapSource& operator=(const BitmapSource&) = delete;
  plat::HDC dc() const { return dc_; }

 private:
  plat::HDC dc_ = nullptr;
  plat::HGDIOBJ old_ = nullptr;
  bool own_ = false;
};

void FillSolid(plat::HDC dc, const RECT& r, plat::COLORREF colour) {
  plat::HBRUSH brush = plat::CreateSolidBrush(colour);
  plat::FillRect(dc, &r, brush);
  plat::DeleteObject(brush);
}

// The frame's pixels: in memory, or read from the sprite file into the frame buffer. Null when
// the frame has no size, is larger than the buffer or cannot be read whole.
const uint8_t* FramePixels(const objcel* cel) {
  if (cel == nullptr || cel->w <= 0 || cel->h <= 0) return nullptr;
  // Frames already in memory skip the size limit, which only guards the read from the file.
  if (cel->pixelData != nullptr) return cel->pixelData;
  const int bytes = cel->w * cel->h;
  if (bytes > kMaxFrameBytes || cel->offset < 0) return nullptr;
  const int32_t fd = POpenData(kSpriteFileName);
  if (fd < 0) return nullptr;
  frameBuffer.assign(static_cast<size_t>(bytes), 0);
  // Both the seek and the byte count must match, so a truncated file gives null and not a
  // half-filled frame. The file is closed either way.
  const bool whole = PLSeek(fd, cel->offset, 0) == cel->offset && PRead(fd, frameBuffer.data(), bytes) == bytes;
  PClose(fd);
  return whole ? frameBuffer.data() : nullptr;
}

// Palette index closest to navy, for filling a selected list cell. Without an application palette,
// or when the query fails, it searches pfinalPal for the least squared RGB distance; on a tie the
// lowest index wins.
uint8_t NavyIndex() {
  if (hPalApp != nullptr) {
    const uint32_t i = plat::GetNearestPaletteIndex(hPalApp, kNavy);
    if (i != plat::CLR_INVALID) return static_cast<uint8_t>(i);
  }
  int best = 0;
  int bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const int dr = pfinalPal[i].rgbRed;
    const int dg = pfinalPal[i].rgbGreen;
    const int db = pfinalPal[i].rgbBlue - 128;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return static_cast<uint8_t>(best);
}

// Assembled byte by byte, so p needs no alignment and the result does not depend on the machine's
// byte order.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Draws one connected line through the points. GDI's LineTo leaves out the end pixel, so the last
// point itself stays unpainted unless another line covers it.
void GDILines(plat::HDC dc, plat::COLORREF colour, std::initializer_list<plat::POINT> points) {
  plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, colour);
  plat::HGDIOBJ old = plat::SelectObject(dc, pen);
  bool first = true;
  for (const plat::POINT& p : points) {
    if (first) {
      plat::MoveToEx(dc, p.x, p.y, nullptr);
      first = false;
    } else {
      plat::LineTo(dc, p.x, p.y);
    }
  }
  plat::SelectObject(dc, old);
  plat::DeleteObject(pen);
}

void GDIOutlineDraw(plat::HDC dc, const RECT* rect, int sunken) {
  if (dc == nullptr || rect == nullptr) return;
  const plat::COLORREF topLeft = sunken != 0 ? kDarkGrey : kWhite;
  const plat::COLORREF bottomRight = sunken != 0 ? kWhite : kDarkGrey;
  plat::HGDIOBJ oldBrush = plat::SelectObject(dc, plat::GetStockObject(plat::NULL_BRUSH));
  // Right and bottom are exclusive in a RECT, so the last painted column and row are one less: a
  // rectangle 0, 0, 10, 10 is outlined from 0 to 9.
  const int l = rect->left, t = rect->top, r = rect->right - 1, b = rect->bottom - 1;
  GDILines(dc, topLeft, {{l, b}, {l, t}, {r, t}});
  // Starts where the first line ended and ends where it began, so each line paints the corner
  // pixel the other leaves out.
  GDILines(dc, bottomRight, {{r, t}, {r, b}, {l, b}});
  plat::SelectObject(dc, oldBrush);
}

void PatternFill(plat::HDC dc, plat::HBITMAP pattern, const RECT* rect, int pw, int ph) {
  if (dc == nullptr || rect == nullptr) return;
  // Without a usable pattern, or with patterns switched off, the area becomes plain light grey.
  if (allowPatternFill == 0 || pattern == nullptr || pw <= 0 || ph <= 0) {
    const RECT grey = {rect->left, rect->top, rect->right + 1, rect->bottom + 1};
    plat::FillRect(dc, &grey, reinterpret_cast<plat::HBRUSH>(plat::GetStockObject(plat::LTGRAY_BRUSH)));
    return;
  }
  BitmapSource source(dc, pattern);
  if (source.dc() == nullptr) return;
  for (int y = rect->top; y < rect->bottom;) {
    // Tiles are anchored to the DC's origin, not to the rectangle, so areas painted separately
    // join without a seam. With pw 64 and left 70, the first piece takes 58 columns from sx 6, and
    // the next starts at 128 with sx 0.
    const int sy = Mod(y, ph);
    const int bh = std::min(ph - sy, static_cast<int>(rect->bottom) - y);
    for (int x = rect->left; x < rect->right;) {
      const int sx = Mod(x, pw);
      const int bw = std::min(pw - sx, static_cast<int>(rect->right) - x);
      plat::BitBlt(dc, x, y, bw, bh, source.dc(), sx, sy, plat::SRCCOPY);
      x += bw;
    }
    y += bh;
  }
}

// Paints the paper straight into the control and returns a hollow brush, so filling with that
// brush afterwards leaves the paper visible. Transparent text mode keeps the letters from getting
// solid boxes.
plat::HBRUSH FillStatic(plat::HDC dc, plat::HWND control, plat::HBITMAP pattern) {
  RECT r = {};
  plat::GetClientRect(control, &r);
  PatternFill(dc, pattern, &r, kPaperWidth, kPaperHeight);
  plat::SetBkMode(dc, plat::TRANSPARENT);
  return reinterpret_cast<plat::HBRUSH>(plat::GetStockObject(plat::NULL_BRUSH));
}

plat::HBRUSH ColorButton(plat::HDC dc, plat::HWND control) {
  // Controls with ids up to 9 get null and their DC is left unchanged.
  if (plat::GetDlgCtrlID(control) <= 9) return nullptr;
  plat::SetBkMode(dc, plat::TRANSPARENT);
  return hGrayBrush;
}

int PatternErase(plat::HWND dialog) {
  RECT r = {};
  // With no pending update area, the whole client area is painted and invalidated instead.
  if (!plat::GetUpdateRect(dialog, &r, false) || r.left >= r.right || r.top >= r.bottom) {
    plat::GetClientRect(dialog, &r);
    plat::InvalidateRect(dialog, nullptr, false);
  }
  plat::HDC dc = plat::GetDC(dialog);
  if (dc == nullptr) return 1;
  PatternFill(dc, dialogPaper, &r, kPaperWidth, kPaperHeight);
  // Invalidated without erasing, so the area is still due for painting but the paper just laid
  // down is not wiped.
  plat::InvalidateRect(dialog, &r, false);
  RECT client = {};
  plat::GetClientRect(dialog, &client);
  // The outline follows the full client area even when only part was repapered, otherwise a bevel
  // would appear around the repainted patch.
  GDIOutlineDraw(dc, &client, 1);
  plat::ReleaseDC(dialog, dc);
  return 1;
}

void GDIStatusBar(plat::HDC dc, const RECT* rect, plat::COLORREF colour, int percent, const char* text) {
  if (dc == nullptr || rect == nullptr) return;
  percent = std::clamp(percent, 0, 100);
  // The bar is measured from x 0, as the clip rectangles below are, so rect is expected to start
  // at the DC's origin.
  const int fill = (rect->right - 2) * percent / 100;
  RECT r = *rect;
  GDIOutlineDraw(dc, &r, 1);
  // Shrinking by one pixel between outlines gives a two-pixel sunken border, and the second shrink
  // leaves r as the area inside it.
  r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  GDIOutlineDraw(dc, &r, 1);
  r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  plat::SetBkMode(dc, plat::TRANSPARENT);
  struct Part {
    RECT clip;
    plat::COLORREF face;
    plat::COLORREF ink;
  };
  // The same face and centred text are drawn twice under different clips, so the ink changes
  // exactly at the bar's edge, even inside a letter. For right 202 and 50 percent, fill is 100:
  // the coloured clip runs from 2 to 100 and the grey one from 102 to 202.
  const Part parts[2] = {{{2, 2, fill, rect->bottom}, colour, kWhite},
                         {{fill + 2, 2, rect->right, rect->bottom}, plat::RGB(192, 192, 192), kBlack}};
  for (const Part& part : parts) {
    plat::HRGN clip = plat::CreateRectRgnIndirect(&part.clip);
    plat::SelectClipRgn(dc, clip);
    FillSolid(dc, r, part.face);
    if (text != nullptr) {
      RECT t = r;
      plat::SetTextColor(dc, part.ink);
      plat::DrawTextA(dc, text, -1, &t, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
    }
    // Clearing the clip leaves the DC unclipped for the caller; a clip region set before the call
    // is not brought back.
    plat::SelectClipRgn(dc, nullptr);
    plat::DeleteObject(clip);
  }
}

void ShowListBoxPic(const plat::DRAWITEMSTRUCT* dis, int state, objcel* cel, const char* caption, int cellW, int cellH,
                    uint32_t format) {
  if (dis == nullptr || dis->hDC == nullptr) return;
  plat::HDC dc = dis->hDC;
  plat::SelectObject(dc, plat::GetStockObject(plat::NULL_PEN));
  plat::SetBkMode(dc, plat::TRANSPARENT);
  // A state of -1 leaves background and text colour as the caller set them; otherwise bit 0
  // selects white on navy over black on white.
  if (state != -1) {
    const bool selected = (state & 1) != 0;
    FillSolid(dc, dis->rcItem, selected ? kNavy : kWhite);
    plat::SetTextColor(dc, selected ? kWhite : kBlack);
  }
  if (cel != nullptr) {
    // Rounds an odd width up to even, 33 to 34. The caption's offset below uses the rounded width
    // too, but only when a frame was given.
    cellW = (cellW + 1) & ~1;
    const uint8_t* pixels = FramePixels(cel);
    if (pixels != nullptr) {
      const int w = cel->w, h = cel->h;
      // A frame that fills the cell exactly is shown as it is, so its index 0 pixels are painted
      // and not treated as transparent.
      if (w == cellW && h == cellH && w >= 32) {
        ShowPixels(dc, &dis->rcItem, pixels, w, h);
      } else if (w * h <= kListCellBytes && cellW > 0 && cellH > 0 && cellW * cellH <= kListCellBytes) {
        uint8_t cell[kListCellBytes];
        // The backdrop follows the item's own selected bit, not the state argument.
        std::memset(cell, (dis->itemState & 1) != 0 ? NavyIndex() : 255, sizeof cell);
        // Centres the frame; a larger one gets a negative offset and loses both edges. A width of
        // 50 in a cell of 40 gives -5, so columns 5 to 44 show.
        const int ox = (cellW - w) / 2;
        const int oy = (cellH - h) / 2;
        // Only what lies inside the cell is copied, whatever size the caller gave.
        for (int y = 0; y < h; ++y) {
          const int cy = oy + y;
          if (cy < 0 || cy >= cellH) continue;
          for (int x = 0; x < w; ++x) {
            const int cx = ox + x;
            const uint8_t v = pixels[y * w + x];
            // Index 0 is transparent here and lets the backdrop through.
            if (cx >= 0 && cx < cellW && v != 0) cell[cy * cellW + cx] = v;
          }
        }
        ShowPixels(dc, &dis->rcItem, cell, cellW, cellH);
      }
    }
  }
  if (caption != nullptr) {
    RECT r = dis->rcItem;
    r.left += cellW + 8;
    plat::DrawTextA(dc, caption, -1, &r, format);
  }
}

void GDIShowPic(plat::HWND control, plat::HDC dc, objcel* cel) {
  RECT client = {};
  plat::GetClientRect(control, &client);
  const uint8_t* pixels = FramePixels(cel);
  // A null frame also ends here, so cel can be read freely below.
  if (pixels == nullptr) {
    PatternFill(dc, dialogPaper, &client, kPaperWidth, kPaperHeight);
    return;
  }
  const int w = cel->w, h = cel->h;
  const RECT pic = {0, 0, w, h};
  ShowPixels(dc, &pic, pixels, w, h);
  GDIOutlineDraw(dc, &pic, 1);
  if (w < client.right) {
    const RECT right = {w, 0, client.right, client.bottom};
    PatternFill(dc, dialogPaper, &right, kPaperWidth, kPaperHeight);
  }
  // The two strips overlap in the lower right corner, which does no harm because both take their
  // tiles from the same origin.
  if (h < client.bottom) {
    const RECT below = {0, h, client.right, client.bottom};
    PatternFill(dc, dialogPaper, &below, kPaperWidth, kPaperHeight);
  }
}

void GDIButtonDraw(const plat::DRAWITEMSTRUCT* dis, const uint8_t* pixels, int w, int h) {
  if (dis == nullptr || dis->hDC == nullptr) return;
  plat::HDC dc = dis->hDC;
  const RECT r = dis->rcItem;
  plat::HGDIOBJ oldPen = plat::SelectObject(dc, plat::GetStockObject(plat::BLACK_PEN));
  plat::HGDIOBJ oldBrush = plat::SelectObject(dc, plat::GetStockObject(plat::LTGRAY_BRUSH));
  plat::Rectangle(dc, r.left, r.top, r.right, r.bottom);
  plat::SelectObject(dc, oldPen);
  plat::SelectObject(dc, oldBrush);
  const int rw = r.right - r.left;
  const int rh = r.bottom - r.top;
  if (pixels != nullptr && w > 0 && h > 0) {
    // Leaves two pixels on each side for the black border and the bevel.
    const int sw = std::min(w, rw - 4);
    const int sh = std::min(h, rh - 4);
    if (sw > 0 && sh > 0) {
      // ShowPixels is given the cropped width, so the rows are repacked from a stride of w to one
      // of sw.
      std::vector<uint8_t> cut(static_cast<size_t>(sw) * static_cast<size_t>(sh));
      for (int y = 0; y < sh; ++y) std::memcpy(cut.data() + static_cast<size_t>(y) * sw, pixels + static_cast<size_t>(y) * w, static_cast<size_t>(sw));
      // Centred when it fits, otherwise held at the two-pixel margin and cropped on the right and
      // bottom: in a button 60 wide, a width of 40 starts at 10, one of 70 at 2 with 56 columns
      // shown.
      const RECT at = {r.left + std::max(2, (rw - w) / 2), r.top + std::max(2, (rh - h) / 2), 0, 0};
      ShowPixels(dc, &at, cut.data(), sw, sh);
    }
  }
  const RECT inner = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  // Drawn last, inside the black border; the selected bit turns the bevel inward, so the button
  // looks pressed.
  GDIOutlineDraw(dc, &inner, (dis->itemState & 1) != 0 ? 1 : 0);
}

void GDIBlit(plat::HDC dc, plat::HBITMAP bitmap, int x, int y, int w, int h) {
  BitmapSource source(dc, bitmap);
  if (source.dc() != nullptr) plat::BitBlt(dc, x, y, w, h, source.dc(), 0, 0, plat::SRCCOPY);
}

void GDIStretch(plat::HDC dc, plat::HBITMAP bitmap, int dw, int dh, int sw, int sh) {
  BitmapSource source(dc, bitmap);
  if (source.dc() != nullptr) plat::StretchBlt(dc, 0, 0, dw, dh, source.dc(), 0, 0, sw, sh, plat::SRCCOPY);
}

// --- bitmaps from resources -------------------------------------------------------------------

int ParseDIBResource(const uint8_t* data, size_t size, DIBResource* out) {
  // Checks an uncompressed 1, 4 or 8 bit DIB and finds its rows. out is written only on success,
  // and its bits point into data, which must outlive it.
  constexpr int32_t kMaxSide = 4096;
  if (data == nullptr || out == nullptr || size < 40) return 0;
  const uint32_t headerSize = Le32(data);
  // Longer headers are accepted: their extra bytes are skipped through headerSize, while the copy
  // is declared as the plain 40-byte form.
  if (headerSize < 40 || headerSize > size) return 0;
  plat::BITMAPINFOHEADER h = {};
  h.biSize = 40;
  h.biWidth = static_cast<int32_t>(Le32(data + 4));
  h.biHeight = static_cast<int32_t>(Le32(data + 8));
  h.biPlanes = Le16(data + 12);
  h.biBitCount = Le16(data + 14);
  h.biCompression = Le32(data + 16);
  h.biSizeImage = Le32(data + 20);
  h.biXPelsPerMeter = static_cast<int32_t>(Le32(data + 24));
  h.biYPelsPerMeter = static_cast<int32_t>(Le32(data + 28));
  h.biClrUsed = Le32(data + 32);
  h.biClrImportant = Le32(data + 36);
  // Negative heights are valid and mean rows stored top down. Bounding them here also keeps abs
  // from overflowing on the smallest integer.
  if (h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 || h.biHeight < -kMaxSide || h.biHeight > kMaxSide)
    return 0;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8) return 0;
  if (h.biCompression != plat::BI_RGB) return 0;
  const uint32_t maxColours = 1u << h.biBitCount;
  if (h.biClrUsed > maxColours) return 0;
  // Zero stands for a full table: 4 bits give 16 colours, so after a 40-byte header the rows begin
  // at byte 104.
  const size_t colours = h.biClrUsed != 0 ? h.biClrUsed : maxColours;
  const size_t tableEnd = headerSize + 4 * colours;
  if (tableEnd > size) return 0;
  const size_t rows = static_cast<size_t>(std::abs(h.biHeight));
  const size_t bitsBytes = static_cast<size_t>(plat::DibRowBytes(h.biWidth, h.biBitCount)) * rows;
  // Compared by subtraction, which cannot wrap because tableEnd was just checked against size.
  if (bitsBytes > size - tableEnd) return 0;
  out->header = h;
  out->bits = data + tableEnd;
  out->bitsBytes = bitsBytes;
  return 1;
}

plat::HBITMAP LoadDIBFromBytes(plat::HDC dc, const uint8_t* data, size_t size) {
  DIBResource dibRes;
  if (!ParseDIBResource(data, size, &dibRes)) return nullptr;
  // Header and table must stay adjacent in this order, as the struct is passed as a BITMAPINFO.
  struct {
    plat::BITMAPINFOHEADER header;
    plat::RGBQUAD colors[256];
  } info = {};
  info.header = dibRes.header;
  // The rows hold game palette indices: the whole of pfinalPal is their colour table, however
  // few colours the resource's own table had.
  info.header.biClrUsed = 0;
  info.header.biClrImportant = 0;
  for (int i = 0; i < 256; ++i)
    info.colors[i] = plat::RGBQUAD{pfinalPal[i].rgbBlue, pfinalPal[i].rgbGreen, pfinalPal[i].rgbRed, 0};
  // DIBits keeps pointing into the caller's bytes after the return, so it is valid only as long as
  // they are.
  DIBits = dibRes.bits;
  return plat::CreateDIBitmap(dc, &info.header, plat::CBM_INIT, dibRes.bits,
                              reinterpret_cast<const plat::BITMAPINFO*>(&info), plat::DIB_RGB_COLORS);
}

void SetProgramBitmapFinder(ProgramBitmapFinder finder) { programBitmapFinder = finder; }

plat::HBITMAP LoadDIB(plat::HWND window, int resourceId) {
  if (resourceId < 0) return nullptr;
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (programBitmapFinder != nullptr) {
    // A failed finder ends the load; the program's own resources are not tried afterwards.
    if (!programBitmapFinder(resourceId, &data, &size)) return nullptr;
  } else {
    const std::span<const uint8_t> bytes =
        plat::FindProgramResource(plat::RT_BITMAP, static_cast<uint32_t>(resourceId));
    data = bytes.data();
    size = bytes.size();
  }
  if (data == nullptr || size == 0) return nullptr;
  plat::HDC dc = plat::GetDC(window);
  if (dc == nullptr) return nullptr;
  // The DC is needed only while the bitmap is made, and is released whether or not that worked.
  // The caller owns the returned bitmap.
  plat::HBITMAP bitmap = LoadDIBFromBytes(dc, data, size);
  plat::ReleaseDC(window, dc);
  return bitmap;
}

