/*
 * Turns the 256 colours of pfinalPal into what the display and the sprites need, and draws clipped
 * shapes and 8-bit art into one numbered surface at a time. A new palette goes first to the system
 * palette object, which also fixes its two ends, and then to the sprite palette. Surfaces are
 * built into a slot, and SetActiveSurface copies the slot into globals that the primitives read.
 * Most clipped primitives cut their shape to clipArea, push the surface's port for the length of
 * the call and let the library draw. The column runs and ShadeClipLine write straight to the
 * pixels through yTable.
 */
#include "presentation/game_drawing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/game/debug_aids.h"
#include "engine/game/message_pump.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/tiles.h"
#include "gamelib/text/fonts.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/presentation_services.h"

// --- palette data -----------------------------------------------------------------------------

const std::array<plat::PALETTEENTRY, 20> kSystemStaticColours = {{
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
}};

namespace {

// Takes red first, while the record is stored blue first; the swap happens here so that the tables
// can be written in the usual order.
constexpr PLANET_RGBQUAD Quad(int r, int g, int b) {
  return PLANET_RGBQUAD{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 0};
}

// The ramps between the planet colours and the seat colours (80 to 143), which the narrators'
// pictures overwrite: eight shades of each hue, from three tenths of it up to the hue itself.
constexpr int kPictureRampHues[8][3] = {
    {120, 170, 230}, {230, 180, 140}, {150, 100, 60}, {150, 90, 190},
    {240, 150, 60},  {60, 170, 160},  {150, 160, 70}, {150, 160, 180},
};

// Fills the table piece by piece: the static colours at both ends, the low fixed block, planet
// palette 0, the picture ramps, then the upper fixed block.
std::array<PLANET_RGBQUAD, 256> MakePlanetsPal() {
  std::array<PLANET_RGBQUAD, 256> pal{};
  for (int i = 0; i < kStaticColoursLow; ++i) {
    const plat::PALETTEENTRY lo = kSystemStaticColours[static_cast<size_t>(i)];
    const plat::PALETTEENTRY hi = kSystemStaticColours[static_cast<size_t>(10 + i)];
    pal[static_cast<size_t>(i)] = Quad(lo.peRed, lo.peGreen, lo.peBlue);
    pal[static_cast<size_t>(kStaticColoursHighFirst + i)] = Quad(hi.peRed, hi.peGreen, hi.peBlue);
  }
  for (int i = 0; i < FIXED_PALETTE_LOW_SIZE; ++i)
    pal[static_cast<size_t>(FIXED_PALETTE_LOW_FIRST + i)] = fixedPalLow[static_cast<size_t>(i)];
  const auto planet = PlanetPalette(0);
  for (int i = 0; i < PLANET_PALETTE_SIZE; ++i)
    pal[static_cast<size_t>(PLANET_PALETTE_FIRST_ENTRY + i)] = planet[static_cast<size_t>(i)];
  // The eight ramps of eight shades fill the 64 entries after the planet colours. Shade 0 is 3/10
  // of the hue and shade 7 is 10/10, so {120, 170, 230} runs from {36, 51, 69} up to itself.
  int e = PLANET_PALETTE_FIRST_ENTRY + PLANET_PALETTE_SIZE;
  for (const auto& hue : kPictureRampHues) {
    for (int shade = 0; shade < 8; ++shade) {
      const int k = 3 + shade;
      pal[static_cast<size_t>(e++)] = Quad(hue[0] * k / 10, hue[1] * k / 10, hue[2] * k / 10);
    }
  }
  // fixedPal counts from FIXED_PALETTE_FIRST, hence the subtraction; stopping before 246 keeps the
  // static colours written above.
  for (int i = FIXED_PALETTE_FIRST; i < kStaticColoursHighFirst; ++i)
    pal[static_cast<size_t>(i)] = fixedPal[static_cast<size_t>(i - FIXED_PALETTE_FIRST)];
  return pal;
}

}  // namespace

// Built from tables that are constant-initialised, so reading them here is safe at any time.
const std::array<PLANET_RGBQUAD, 256> planetsPal = MakePlanetsPal();

// --- palette state ----------------------------------------------------------------------------

LogPalette256 logicalPalette = {};
plat::PALETTEENTRY SysPal[20] = {};
plat::HPALETTE hPalApp = nullptr;
// The palette mainWndHDC held before hPalApp was selected; it has to go back in before hPalApp can
// be deleted.
plat::HPALETTE hPalOld = nullptr;
plat::HDC mainWndHDC = nullptr;
KVPalette* gpKestraneSpritePalette = nullptr;

namespace {

// The sprite palette's block: an 8-byte head and 256 entries, 1032 bytes.
alignas(8) uint8_t spritePaletteBlock[KV_PALETTE_HEAD_BYTES + 4 * 256];

const plat::LOGPALETTE* AsLogPalette(const LogPalette256& p) {
  return reinterpret_cast<const plat::LOGPALETTE*>(&p);
}

// Copies pfinalPal into the sprite palette, making it on first use; leaves it uncollapsed.
KVPalette* RefreshSpritePalette() {
  // The record lives in the static block, so it is never freed. A null pointer, as at start or
  // after a state reset, makes the next call build the head again.
  if (gpKestraneSpritePalette == nullptr) {
    std::memset(spritePaletteBlock, 0, sizeof spritePaletteBlock);
    gpKestraneSpritePalette = reinterpret_cast<KVPalette*>(spritePaletteBlock);
    gpKestraneSpritePalette->colorCount = 256;
  }
  KVRGB* entries = KVPaletteEntries(gpKestraneSpritePalette);
  for (int i = 0; i < 256; ++i) {
    entries[i] = KVRGB{pfinalPal[i].rgbRed, pfinalPal[i].rgbGreen, pfinalPal[i].rgbBlue, 0};
  }
  // The low four bits of info tell whether pixel words have been made. Clearing them makes the
  // next draw on a deeper port collapse the new colours instead of using the old words.
  gpKestraneSpritePalette->info = 0;
  return gpKestraneSpritePalette;
}

// Does not pick up later changes to pfinalPal once the record exists; those arrive only through
// FixupKSPalette.
KVPalette* SpritePalette() {
  return gpKestraneSpritePalette != nullptr ? gpKestraneSpritePalette : RefreshSpritePalette();
}

// Colour depth is bits per pixel times planes, and only a total of 8 counts. Without a screen
// context the answer is false.
bool DisplayIsPalettised() {
  plat::HDC screen = plat::GetDC(0);
  if (screen == nullptr) return false;
  const int bits = plat::GetDeviceCaps(screen, plat::BITSPIXEL) * plat::GetDeviceCaps(screen, plat::PLANES);
  plat::ReleaseDC(0, screen);
  return bits == 8;
}

}  // namespace

// Realises 256 black entries on the screen. PC_NOCOLLAPSE keeps the equal blacks from being
// matched to one hardware entry, so that each asks for its own. The old palette is selected back
// before the black one is deleted, because a palette must not be deleted while a context holds it.
void ClearSystemPalette() {
  LogPalette256 black = {};
  black.palVersion = 0x300;
  black.palNumEntries = 256;
  for (plat::PALETTEENTRY& e : black.palPalEntry) e = plat::PALETTEENTRY{0, 0, 0, plat::PC_NOCOLLAPSE};
  plat::HPALETTE pal = plat::CreatePalette(AsLogPalette(black));
  if (pal == nullptr) return;
  plat::HDC screen = plat::GetDC(0);
  if (screen != nullptr) {
    plat::HPALETTE old = plat::SelectPalette(screen, pal, false);
    plat::RealizePalette(screen);
    plat::SelectPalette(screen, old, false);
    plat::ReleaseDC(0, screen);
  }
  plat::DeleteObject(pal);
}

// Reads system entries 0 to 9 and 246 to 255 into the 20 places of SysPal. It must run before
// MatchPalettes, which copies SysPal over both ends of the game palette; without a screen context
// SysPal keeps its old contents.
void GetSysColors() {
  plat::HDC screen = plat::GetDC(0);
  if (screen == nullptr) return;
  plat::GetSystemPaletteEntries(screen, 0, 10, SysPal);
  plat::GetSystemPaletteEntries(screen, kStaticColoursHighFirst, 10, SysPal + 10);
  plat::ReleaseDC(0, screen);
}

// Rebuilds logicalPalette from pfinalPal and also writes back to pfinalPal, whose first and last
// ten entries take the system's colours.
void MatchPalettes() {
  logicalPalette.palVersion = 0x300;
  logicalPalette.palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    logicalPalette.palPalEntry[i] = plat::PALETTEENTRY{pfinalPal[i].rgbRed, pfinalPal[i].rgbGreen,
                                                       pfinalPal[i].rgbBlue,
                                                       static_cast<uint8_t>(plat::PC_RESERVED | plat::PC_NOCOLLAPSE)};
  }
  // Writes one entry to both palettes so that they cannot disagree. The flags are cleared because
  // static colours are shared with the system and must not be reserved.
  auto put = [](int entry, plat::PALETTEENTRY c) {
    c.peFlags = 0;
    logicalPalette.palPalEntry[entry] = c;
    pfinalPal[entry] = PLANET_RGBQUAD{c.peBlue, c.peGreen, c.peRed, 0};
  };
  // For i = 3, entry 3 comes from SysPal[3] and entry 249 from SysPal[13].
  for (int i = 0; i < 10; ++i) {
    put(i, SysPal[i]);
    put(kStaticColoursHighFirst + i, SysPal[10 + i]);
  }
  // Without a hardware palette nothing keeps the ends of the palette black and white.
  if (!DisplayIsPalettised()) {
    put(0, plat::PALETTEENTRY{0, 0, 0, 0});
    put(255, plat::PALETTEENTRY{255, 255, 255, 0});
  }
}

// Replaces the application palette. The old one is first deselected from the window's context,
// then deleted, and only then is the new one made from the current pfinalPal. If creation fails,
// hPalApp stays null and ReloadCurrentPalette returns 0.
void SetMainPalette() {
  if (mainWndHDC == nullptr && hMainWnd != 0) mainWndHDC = plat::GetDC(hMainWnd);
  if (hPalApp != nullptr) {
    if (mainWndHDC != nullptr) plat::SelectPalette(mainWndHDC, hPalOld, false);
    plat::DeleteObject(hPalApp);
    hPalApp = nullptr;
  }
  MatchPalettes();
  hPalApp = plat::CreatePalette(AsLogPalette(logicalPalette));
  if (hPalApp != nullptr && mainWndHDC != nullptr) {
    hPalOld = plat::SelectPalette(mainWndHDC, hPalApp, false);
    plat::RealizePalette(mainWndHDC);  // a failure leaves the old colours up; nothing to undo
  }
}

int ReloadCurrentPalette(plat::HDC dc) {
  if (dc == nullptr || hPalApp == nullptr) return 0;
  plat::HPALETTE old = plat::SelectPalette(dc, hPalApp, false);
  plat::RealizePalette(dc);
  plat::SelectPalette(dc, old, false);
  return 1;
}

int LoadPalette(plat::HDC dc) {
  SetMainPalette();
  return ReloadCurrentPalette(dc);
}

// Always copies pfinalPal afresh before handing the record to the library; 1 when FSetPalette
// returns a palette.
int FixupKSPalette() {
  KVPalette* pal = RefreshSpritePalette();
  return FSetPalette(pal) != nullptr ? 1 : 0;
}

const KVRGB16* SpritePaletteWords(const Offport* port) {
  if (gpKestraneSpritePalette == nullptr) FixupKSPalette();
  KVPalette* pal = gpKestraneSpritePalette;
  if (pal == nullptr) return nullptr;
  // The words are made once after each refresh, in the format of the port passed then, so port
  // must not be null.
  if ((pal->info & 0xF) == 0) {
    CollapseKVPalette(pal, port->pixFormat == PIXFORMAT_555 ? KV_COLLAPSE_555 : KV_COLLAPSE_565);
  }
  return KVPaletteWords(pal);
}

// LoadPalette has to come before FixupKSPalette: by way of MatchPalettes it changes the ends of
// pfinalPal, which the sprite palette then copies.
int SetRGBPalette() {
  const int loaded = LoadPalette(mainWndHDC);
  if (hMainWnd != 0) plat::InvalidateRect(hMainWnd, nullptr, false);
  FixupKSPalette();
  return loaded;
}

void DebugDrawPalette(int x, int y) {
  if (gpActiveOffport == nullptr) return;
  const KVPalette* pal = SpritePalette();
  // Sixteen cells of 4 by 4 pixels to a row, 64 by 64 in all. Index 37 is column 5 of row 2, so it
  // starts at x + 20, y + 8.
  for (int i = 0; i < 256; ++i) {
    const int left = x + (i % 16) * 4;
    const int top = y + (i / 16) * 4;
    const uint32_t colour = gpActiveOffport->depth == 8 ? static_cast<uint32_t>(i) : GetKVPaletteColor(pal, i);
    DRect(left, top, left + 4, top + 4, colour);
  }
}

// --- surfaces ---------------------------------------------------------------------------------

SURFACE dib[kSurfaceSlots] = {};
int32_t yTables[kSurfaceSlots][kYTableRows] = {};
// 0 means no active surface. This and the values down to surfaceHeight are copies of the active
// slot, so a slot refilled in place needs another SetActiveSurface.
int32_t activeSurface = 0;
uint8_t* surfacePtr = nullptr;
int32_t* yTable = nullptr;
int32_t nextLine = 0;
int32_t surfaceWidth = 0;
int32_t surfaceHeight = 0;
RECT clipArea = {0, 0, 0, 0};
// The clip of the column runs, separate from clipArea; SetClipRect does not change it. While all
// four are 0, ColumnRun rejects every column.
int32_t fastClpX1 = 0;
int32_t fastClpY1 = 0;
int32_t fastClpX2 = 0;
int32_t fastClpY2 = 0;
// For each column, the topmost row drawn so far in a relief pass. It must start below the picture:
// at 0, no run ending at row 0 or lower passes a fast clip whose top is 0.
int32_t highestY[kHighestYColumns] = {};
Offport* gpPlayOffport = nullptr;
const uint8_t* DIBits = nullptr;

namespace {

bool ValidSlot(int n) { return n >= 1 && n < kSurfaceSlots; }

void ClearActiveSurface() {
  activeSurface = 0;
  surfacePtr = nullptr;
  yTable = nullptr;
  nextLine = 0;
  surfaceWidth = 0;
  surfaceHeight = 0;
  clipArea = RECT{0, 0, 0, 0};
  fastClpX1 = fastClpY1 = fastClpX2 = fastClpY2 = 0;
}

// The port of the active surface, or null when there is none.
Offport* ActivePort() {
  if (!ValidSlot(activeSurface)) return nullptr;
  return dib[activeSurface].pOffport;
}

// A palette colour as a pixel of the port.
uint32_t PixelOf(const Offport* port, int colour) {
  // The cast wraps the colour into 0 to 255, so -1 would come out as 255. Callers that give -1
  // another meaning must test for it first.
  const auto index = static_cast<int32_t>(static_cast<uint8_t>(colour));
  if (port == nullptr || port->depth == 8) return static_cast<uint32_t>(index);
  return GetKVPaletteColor(SpritePalette(), index);
}

// Draws into the active surface's port for the life of the object.
class SurfacePortScope {
 public:
  // The port is looked up once and kept, so the destructor pops exactly when the constructor
  // pushed, even if the active surface changes in between.
  SurfacePortScope() : port_(ActivePort()) {
    if (port_ != nullptr) PushActiveOffport(port_);
  }
  ~SurfacePortScope() {
    if (port_ != nullptr) PopActiveOffport();
  }
  // A copy would pop the library's port a second time.
  SurfacePortScope(const SurfacePortScope&) = delete;
  SurfacePortScope& operator=(const SurfacePortScope&) = delete;
  Offport* port() const { return port_; }

 private:
  Offport* port_;
};

// Cuts a run to the clip along one axis; false when nothing is left.
bool CutRun(int& start, int& length, int lo, int hi) {
  // With start 5, length 10 and the range 8 to 12, the left cut gives start 8 and length 7, then
  // the right cut gives length 4. A run wholly outside ends with a length of 0 or less.
  if (start < lo) {
    length -= lo - start;
    start = lo;
  }
  length = std::min(length, hi - start);
  return length > 0;
}

void FillRun(Offport* port, int left, int top, int right, int bottom, int colour) {
  DRect(left, top, right, bottom, PixelOf(port, colour));
}

}  // namespace

int32_t CreateYTable(int32_t* table, int32_t rowStep, int32_t height, int32_t orientation) {
  // The entry at height itself is filled too, when the table has room. With a rowStep of 640 and a
  // height of 480, row 2 is at 1280 top-down and at 477 * 640 = 305280 bottom-up.
  const int32_t last = std::clamp(height, 0, kYTableRows - 1);
  std::fill(table, table + kYTableRows, 0);
  if (orientation >= 65535) {
    for (int32_t y = 0; y <= last; ++y) table[y] = y * rowStep;
    return rowStep;
  }
  for (int32_t y = 0; y <= last; ++y) table[y] = (height - 1 - y) * rowStep;
  return -rowStep;
}

// Overwrites the slot without releasing a port already in it, and n must be a valid slot.
// BuildWinGSurface empties the slot first.
void FillSurfaceSlot(int n, Offport* port, int32_t isCustom) {
  SURFACE s = {};
  s.pOffport = port;
  s.isCustom = isCustom;
  s.yTable = yTables[n];
  s.nextLine = CreateYTable(s.yTable, port->rowBytes, port->height, 65535);
  s.pixels = port->base;
  s.w = port->width;
  s.h = port->height;
  dib[n] = s;
}

int BuildWinGSurface(int n, int w, int h, Offport* port) {
  if (!ValidSlot(n)) return 0;
  // The old surface goes before any check of the new one, so a failure leaves the slot free. If it
  // was the active surface, nothing is active until SetActiveSurface is called again.
  if (dib[n].pOffport != nullptr) DestroyWinGSurface(n);
  // The line table has 1024 rows: a taller surface would be drawn through entries it lacks. A
  // caller's port brings its own height; the size asked for is only that of a new port.
  SURFACE s = {};
  if (port != nullptr) {
    s.isCustom = 1;
    if (port->height >= kYTableRows) return 0;
  } else {
    if (w <= 0 || h <= 0 || h >= kYTableRows) return 0;
    // Rounds the width up to a multiple of 4: 637 becomes 640, and 640 stays.
    port = AllocateOffport2((w + 3) & ~3, h, 0);
    if (port == nullptr) return 0;
  }
  if (!LockOffport(port)) {
    // Only a port allocated here is disposed of; a caller's port stays with the caller.
    if (s.isCustom == 0) DisposeOffport2(port);
    return 0;
  }
  FillSurfaceSlot(n, port, s.isCustom);
  // The palette is optional: the surface is built and 1 returned even when there is none to
  // attach.
  if (hPalApp != nullptr) {
    MPRefHandle pal = HPALETTEToKVPalette(hPalApp);
    if (pal != nullptr) SetOffportPalette(port, pal);
  }
  return 1;
}

// Closes and unlocks the port in either case, but disposes of it only when the slot owns it. An
// empty or invalid slot is ignored.
void DestroyWinGSurface(int n) {
  if (!ValidSlot(n) || dib[n].pOffport == nullptr) return;
  Offport* port = dib[n].pOffport;
  CloseOffport(port);
  if (port->lockCount > 0) UnlockOffport(port);
  if (dib[n].isCustom == 0) DisposeOffport2(port);
  dib[n] = SURFACE{};
  // Otherwise surfacePtr and yTable would still lead to the surface just given up.
  if (n == activeSurface) ClearActiveSurface();
}

// Reserves nothing: until the slot is filled, a second call returns the same number.
int GetFreeSurface() {
  for (int n = 1; n < kSurfaceSlots; ++n) {
    if (dib[n].pOffport == nullptr) return n;
  }
  return -1;
}

// An empty or invalid slot leaves no surface active, and the clipped primitives then draw nothing.
void SetActiveSurface(int n) {
  if (!ValidSlot(n) || dib[n].pOffport == nullptr) {
    ClearActiveSurface();
    return;
  }
  const SURFACE& s = dib[n];
  activeSurface = n;
  surfacePtr = s.pixels;
  yTable = s.yTable;
  nextLine = s.nextLine;
  surfaceWidth = s.w;
  surfaceHeight = s.h;
  // Must follow the assignment of surfaceWidth and surfaceHeight, which SetClipRect uses as
  // limits.
  SetClipRect(0, 0, s.w, s.h);
}

// Cuts the rectangle to the surface and gives the library the same clip. x = -10 with w = 50 gives
// 0 to 40. A rectangle off the surface leaves right below left, which the primitives treat as
// empty.
void SetClipRect(int x, int y, int w, int h) {
  clipArea = RECT{std::max(x, 0), std::max(y, 0), std::min(x + w, surfaceWidth), std::min(y + h, surfaceHeight)};
  SetDClip(&clipArea);
}

// --- primitives -------------------------------------------------------------------------------

void HLine(int x, int y, int w, int colour) { FillRun(gpActiveOffport, x, y, x + w, y + 1, colour); }

void VLine(int x, int y, int h, int colour) { FillRun(gpActiveOffport, x, y, x + 1, y + h, colour); }

// The run is cut before the port is pushed, so an invisible line costs only the tests. HLine draws
// into the library's current port, so the scope must live until it returns.
void ClipHLine(int x, int y, int w, int colour) {
  if (y < clipArea.top || y >= clipArea.bottom) return;
  if (!CutRun(x, w, clipArea.left, clipArea.right)) return;
  SurfacePortScope scope;
  if (scope.port() != nullptr) HLine(x, y, w, colour);
}

void ClipVLine(int x, int y, int h, int colour) {
  if (x < clipArea.left || x >= clipArea.right) return;
  if (!CutRun(y, h, clipArea.top, clipArea.bottom)) return;
  SurfacePortScope scope;
  if (scope.port() != nullptr) VLine(x, y, h, colour);
}

void ClipHighlightHLine(int x, int y, int w, int colour) {
  // -1 must be caught here, as PixelOf would turn it into index 255.
  if (colour != -1) {
    ClipHLine(x, y, w, colour);
    return;
  }
  if (y < clipArea.top || y >= clipArea.bottom) return;
  if (!CutRun(x, w, clipArea.left, clipArea.right)) return;
  SurfacePortScope scope;
  if (scope.port() != nullptr) DEffectRect(x, y, x + w, y + 1, 5, 0, 1);
}

void ClipHighlightVLine(int x, int y, int h, int colour) {
  if (colour != -1) {
    ClipVLine(x, y, h, colour);
    return;
  }
  if (x < clipArea.left || x >= clipArea.right) return;
  if (!CutRun(y, h, clipArea.top, clipArea.bottom)) return;
  SurfacePortScope scope;
  if (scope.port() != nullptr) DEffectRect(x, y, x + 1, y + h, 5, 0, 1);
}

void ClipHollowRect(int x, int y, int w, int h, int colour, int style) {
  if (style != 0 && style != 2) return;
  // Kept uncut, to tell below which edges the clip has moved. If a frame from 10 to 30 is clipped
  // at 15, the left edge is left out and the top edge starts at 15.
  const RECT full = {x, y, x + w, y + h};
  RECT r = {std::max(full.left, clipArea.left), std::max(full.top, clipArea.top),
            std::min(full.right, clipArea.right), std::min(full.bottom, clipArea.bottom)};
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
  int topLeft = colour;
  int bottomRight = colour;
  if (style == 2) {
    // Colour 0 gives a white top and left with a black bottom and right; any other colour swaps
    // the two.
    topLeft = colour == 0 ? 255 : 0;
    bottomRight = colour == 0 ? 0 : 255;
  }
  SurfacePortScope scope;
  if (scope.port() == nullptr) return;
  const int rw = r.right - r.left;
  const int rh = r.bottom - r.top;
  if (r.top == full.top) HLine(r.left, r.top, rw, topLeft);
  if (r.left == full.left) VLine(r.left, r.top, rh, topLeft);
  // Drawn after the top and left edges, so the two corners they share take the bottomRight colour.
  if (r.bottom == full.bottom) HLine(r.left, r.bottom - 1, rw, bottomRight);
  if (r.right == full.right) VLine(r.right - 1, r.top, rh, bottomRight);
}

int ClipRect(int x, int y, int w, int h, int colour, int mode) {
  if (!CutRun(x, w, clipArea.left, clipArea.right) || !CutRun(y, h, clipArea.top, clipArea.bottom)) return 0;
  SurfacePortScope scope;
  if (scope.port() == nullptr) return 0;
  // Any other mode draws nothing but still returns 1, since part of the rectangle is inside the
  // clip.
  if (mode == 1) {
    FillRun(scope.port(), x, y, x + w, y + h, colour);
  } else if (mode == 0) {
    // The sign picks the effect and the size its strength: 3 lightens by 3, -4 darkens by 4.
    if (colour >= 0) {
      DEffectRect(x, y, x + w, y + h, static_cast<uint32_t>(colour), 0, 2);
    } else {
      DEffectRect(x, y, x + w, y + h, static_cast<uint32_t>(-colour), 0, 1);
    }
  }
  return 1;
}

// The end points are not cut to clipArea here; they go whole to the library, which holds the same
// clip from SetClipRect.
void ClipLine(int x1, int y1, int x2, int y2, int colour) {
  SurfacePortScope scope;
  if (scope.port() == nullptr) return;
  DLine(x1, y1, x2, y2, PixelOf(scope.port(), colour));
}

// The colour affects neither path. On an 8-bit surface the line lowers the shade bits of the
// pixels, on a deeper one the library's effect darkens them.
void ClipBorderLine(int x1, int y1, int x2, int y2, int colour) {
  Offport* port = ActivePort();
  if (port == nullptr) return;
  if (port->depth == 8) {
    ShadeClipLine(x1, y1, x2, y2, colour, clipArea.left, clipArea.top, clipArea.right, clipArea.bottom);
    return;
  }
  SurfacePortScope scope;
  DEffectLine(x1, y1, x2, y2, 3, 0, 1);
}

void DrawRoundBorder(int x, int y, int w, int h, int inside) {
  ClipHollowRect(x, y, w, h, 0, 0);
  constexpr int kRings[4] = {197, 203, 194, 201};
  // Each ring lies one pixel further in or out than the last. For x = 10 and w = 20, the first
  // starts at 11 and is 18 wide inside, or starts at 9 and is 22 wide outside. Inside a box of 8
  // by 8 three rings fit; the fourth would have width 0 and ends the loop.
  for (int i = 1; i <= 4; ++i) {
    const int d = inside != 0 ? i : -i;
    const int left = x + d;
    const int top = y + d;
    const int rw = w - 2 * d;
    const int rh = h - 2 * d;
    if (rw < 1 || rh < 1) break;
    const int c = kRings[i - 1];
    ClipHLine(left, top, rw, c);
    ClipHLine(left, top + rh - 1, rw, c);
    ClipVLine(left, top, rh, c);
    ClipVLine(left + rw - 1, top, rh, c);
  }
}

int ClipBlit(const uint8_t* pixels, int x, int y, int w, int h, int rowBytes, int solid) {
  if (pixels == nullptr) {
    DebugMessage("Null Pointer in ClipBlit!");
    return 0;
  }
  // A cut at the top or left must also move the source, or the picture would slide instead of
  // being covered. With y = -3, a clip top of 0 and 640 bytes to a row, pixels moves on by 1920
  // and h loses 3. Cuts at the right and bottom only shorten the size.
  if (y < clipArea.top) {
    pixels += static_cast<ptrdiff_t>(clipArea.top - y) * rowBytes;
    h -= clipArea.top - y;
    y = clipArea.top;
  }
  if (x < clipArea.left) {
    pixels += clipArea.left - x;
    w -= clipArea.left - x;
    x = clipArea.left;
  }
  if (x >= clipArea.right || y >= clipArea.bottom || w < 1 || h < 1) return 0;
  w = std::min(w, static_cast<int>(clipArea.right) - x);
  h = std::min(h, static_cast<int>(clipArea.bottom) - y);

  SurfacePortScope scope;
  Offport* port = scope.port();
  if (port == nullptr) return 0;
  // The blit procedures take no position, so the clipped destination is set beforehand.
  BSetPoint(x, y);
  // The mode holds the port's depth in the high half and the source's 8 bits in the low half. It
  // is the library's shared state, so both ways out from here put the previous one back.
  const int32_t previous = InitKVBlitter(port->depth << 16 | 8);
  // The library did not take up this pair of depths, so nothing can be drawn.
  if (_kvBlitDepth != (port->depth << 16 | 8)) {
    InitKVBlitter(previous);
    return 0;
  }
  KVBlitProc* table = solid != 0 ? kvBlitSolid : kvBlitTransparent;
  if (port->depth == 8) {
    // The fourth argument is the gap from the end of one row to the start of the next, measured
    // with the clipped width: rows of 64 bytes drawn 40 wide give 24.
    table[0](pixels, h, w, rowBytes - w, nullptr);
  } else {
    KVPalette* pal = SpritePalette();
    if ((pal->info & 0xF) == 0)
      CollapseKVPalette(pal, port->pixFormat == PIXFORMAT_555 ? KV_COLLAPSE_555 : KV_COLLAPSE_565);
    table[0](pixels, h, w, rowBytes - w, KVPaletteWords(pal));
  }
  InitKVBlitter(previous);
  return 1;
}

int ClipGetBlock(Offport* destPort, int x, int y, int w, int h) {
  if (w < 0 || h < 0) return 0;
  Offport* port = ActivePort();
  // Having no surface or destination counts as success, though nothing is copied.
  if (port == nullptr || destPort == nullptr) return 1;
  const RECT src = {x, y, x + w, y + h};
  const RECT dst = {0, 0, w, h};
  // The copy is limited by the two ports' own clip rectangles, not by clipArea.
  OffportToOffportEx(port, destPort, &src, &dst, &port->clipRect, &destPort->clipRect, 0);
  return 1;
}

// Tiles are anchored at the surface's origin, not at the corner of rect, so neighbouring fills
// join without a seam. With pw = 64 and a left edge of 70, the first piece starts at pattern
// column 6 and is 58 wide; full tiles follow.
void WinGPatternFill(const uint8_t* pattern, const RECT* rect, int pw, int ph) {
  if (pattern == nullptr || rect == nullptr || pw <= 0 || ph <= 0) return;
  // Keeps the result from 0 to m - 1 for negative coordinates too: -5 with m = 64 gives 59, where
  // % alone gives -5.
  auto mod = [](int v, int m) { return ((v % m) + m) % m; };
  for (int y = rect->top; y < rect->bottom;) {
    const int sy = mod(y, ph);
    const int bh = std::min(ph - sy, static_cast<int>(rect->bottom) - y);
    for (int x = rect->left; x < rect->right;) {
      const int sx = mod(x, pw);
      const int bw = std::min(pw - sx, static_cast<int>(rect->right) - x);
      ClipBlit(pattern + static_cast<ptrdiff_t>(sy) * pw + sx, x, y, bw, bh, pw, 1);
      x += bw;
    }
    y += bh;
  }
}

namespace {

// The run of DrawColumnRun8/16 after the occlusion line and the fast clip: rows top..bottom
// of column x, or false when nothing is drawn. highestY takes the new top.
bool ColumnRun(int x, int y, int height, int* top, int* bottom) {
  // highestY has one entry per column up to 1280.
  if (x < fastClpX1 || x >= fastClpX2 || x < 0 || x >= kHighestYColumns) return false;
  int length = height;
  int low = y;
  // Cuts off the part hidden by what is already drawn. With y = 100, height 20 and highestY 90,
  // length becomes 9 and low 89; the top stays at row 80.
  if (y >= highestY[x]) {
    length = height - (y - highestY[x] + 1);
    low = highestY[x] - 1;
    if (length < 0) return false;
  }
  // Both end rows are drawn, so a length of 20 covers 21 rows and a length of 0 still covers one.
  int high = low - length;
  if (high < fastClpY1) {
    length -= fastClpY1 - high;
    high = fastClpY1;
    if (length < 0) return false;
  }
  // Nearer runs must come first, since later ones show only above this row. A run that ends above
  // the old line also hides the gap beneath it.
  highestY[x] = high;
  *top = high;
  *bottom = low;
  return true;
}

// Rows of the run that lie on the surface (the line table has no others).
bool OnSurface(int x, int* top, int* bottom) {
  // Only the right side needs a test, because ColumnRun has already refused negative columns.
  if (surfacePtr == nullptr || yTable == nullptr || x >= surfaceWidth) return false;
  *top = std::max(*top, 0);
  *bottom = std::min(*bottom, surfaceHeight - 1);
  return *top <= *bottom;
}

}  // namespace

void DrawColumnRun8(int x, int y, int height, int colour) {
  int top = 0, bottom = 0;
  // ColumnRun goes first and moves the occlusion line even when OnSurface then finds no row to
  // draw.
  if (!ColumnRun(x, y, height, &top, &bottom) || !OnSurface(x, &top, &bottom)) return;
  uint8_t* p = surfacePtr + yTable[top] + x;
  for (int row = top; row <= bottom; ++row, p += nextLine) *p = static_cast<uint8_t>(colour);
}

void DrawColumnRun16(int x, int y, int height, int colour) {
  int top = 0, bottom = 0;
  if (!ColumnRun(x, y, height, &top, &bottom) || !OnSurface(x, &top, &bottom)) return;
  // Two bytes to a pixel. The colour is written as a finished pixel word, without the palette
  // mapping of PixelOf.
  uint8_t* p = surfacePtr + yTable[top] + 2 * x;
  const auto word = static_cast<uint16_t>(colour);
  for (int row = top; row <= bottom; ++row, p += nextLine) std::memcpy(p, &word, 2);
}

void ShadeClipLine(int x1, int y1, int x2, int y2, int colour, int clipLeft, int clipTop, int clipRight,
                   int clipBottom) {
  (void)colour;
  Offport* port = ActivePort();
  if (port == nullptr || port->depth != 8 || surfacePtr == nullptr) return;
  // Never outside the surface, whatever clip the caller passes.
  clipLeft = std::max(clipLeft, 0);
  clipTop = std::max(clipTop, 0);
  clipRight = std::min(clipRight, surfaceWidth);
  clipBottom = std::min(clipBottom, surfaceHeight);
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  // One step per pixel of the longer axis, both ends included. From (0, 0) to (6, 3) that is 7
  // steps of 1 across and half a pixel down, giving rows 0, 1, 1, 2, 2, 3, 3.
  const int n = std::max(std::abs(dx), std::abs(dy)) + 1;
  // 16.16 fixed point, starting on the pixel centre.
  int64_t fx = (static_cast<int64_t>(x1) << 16) + 0x8000;
  int64_t fy = (static_cast<int64_t>(y1) << 16) + 0x8000;
  // n - 1 steps join n pixels; a single point would divide by zero and gets a step of 0.
  const int64_t stepX = n > 1 ? (static_cast<int64_t>(dx) << 16) / (n - 1) : 0;
  const int64_t stepY = n > 1 ? (static_cast<int64_t>(dy) << 16) / (n - 1) : 0;
  for (int i = 0; i < n; ++i, fx += stepX, fy += stepY) {
    const auto px = static_cast<int>(fx >> 16);
    const auto py = static_cast<int>(fy >> 16);
    // Testing each pixel, rather than moving the end points, keeps the slope the same under every
    // clip.
    if (px < clipLeft || px >= clipRight || py < clipTop || py >= clipBottom) continue;
    uint8_t* p = surfacePtr + yTable[py] + px;
    // The ramp is kept and only the shade falls: 0x56 becomes 0x52, and 0x53 stops at 0x50.
    const int shade = *p & kShadeBits;
    *p = static_cast<uint8_t>((*p & kRampBits) | std::max(shade - 4, 0));
  }
}

// The tables only: ports and GDI objects belong to the display the tests close themselves.
KESTRANE_STATE_RESET(kResetState, [] {
  logicalPalette = LogPalette256{};
  std::fill(std::begin(SysPal), std::end(SysPal), plat::PALETTEENTRY{});
  hPalApp = nullptr;
  hPalOld = nullptr;
  mainWndHDC = nullptr;
  // The next use of the sprite palette then builds it again from pfinalPal.
  gpKestraneSpritePalette = nullptr;
  std::fill(std::begin(dib), std::end(dib), SURFACE{});
  std::memset(yTables, 0, sizeof yTables);
  ClearActiveSurface();
  std::fill(std::begin(highestY), std::end(highestY), 0);
  gpPlayOffport = nullptr;
  DIBits = nullptr;
});
