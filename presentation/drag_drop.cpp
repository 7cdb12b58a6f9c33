#include "presentation/drag_drop.h"

#include <algorithm>
#include <cstring>

#include "engine/game/profile.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/image_sets.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/game_drawing.h"
#include "presentation/game_library.h"
#include "presentation/play_window.h"
#include "presentation/relief_map.h"
#include "presentation/window_hooks.h"
#include "presentation/world_view.h"

DRAG_DROP dragDrop = {};
int32_t startTerr = 0;
int32_t dragLeftTerritory = 0;

namespace {

// The under-buffer is never smaller than this across and down.
constexpr int kMinSaveSize = 16;

// The picture's top-left for a mouse point.
void Place(int mx, int my) {
  dragDrop.sx = mx - dragDrop.w / 2;
  switch (dragDrop.basePoint) {
    case kDragAnchorLow: dragDrop.sy = my - (dragDrop.h - 25); break;
    case kDragAnchorHigh: dragDrop.sy = my - (dragDrop.h - 50); break;
    default: dragDrop.sy = my - dragDrop.h / 2; break;
  }
}

bool OnWorldMapScreens() { return curDialog == DLG_WORLD || curDialog == DLG_ARMY; }

// The territory of the map tile under a play-window point, or -1 off the map area and the
// planet.
int TerritoryUnder(int x, int y) {
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  if (x < m.x || y < m.y || x >= m.x + m.w || y >= m.y + m.h) return -1;
  int tx = -1, ty = -1;
  if (worldMapMode == 1) {
    Get3DWorldTile(x - m.x, y - m.y, &tx, &ty);
  } else {
    GetWorldTile(x - m.x, y - m.y, &tx, &ty);
  }
  return TileOwner(tx, ty);
}

// The play surface's port, or null while it is not built.
Offport* PlayPort() { return dib[kPlaySurface].pOffport; }

// The part of the picture's rectangle at (x, y) that lies on the play surface, as a rectangle
// of the surface; false when none does.
bool OnSurface(int x, int y, RECT* r) {
  const SURFACE& s = dib[kPlaySurface];
  if (s.pOffport == nullptr || s.pixels == nullptr) return false;
  r->left = std::max(x, 0);
  r->top = std::max(y, 0);
  r->right = std::min(x + dragDrop.w, s.w);
  r->bottom = std::min(y + dragDrop.h, s.h);
  return r->left < r->right && r->top < r->bottom;
}

// Copies the visible part of the picture's rectangle at (x, y) between the play surface and the
// under-buffer (whose (0, 0) is the rectangle's top-left).
void CopyUnder(int x, int y, bool save) {
  Offport* buffer = dragDrop.saveBuffer;
  RECT r{};
  if (buffer == nullptr || !OnSurface(x, y, &r)) return;
  const SURFACE& s = dib[kPlaySurface];
  const int bytes = std::max(s.pOffport->depth / 8, 1);
  if (buffer->depth != s.pOffport->depth || LockOffport(buffer) == 0) return;
  const size_t run = static_cast<size_t>(r.right - r.left) * static_cast<size_t>(bytes);
  for (int row = r.top; row < r.bottom; ++row) {
    uint8_t* screen = s.pixels + static_cast<ptrdiff_t>(row) * s.pOffport->rowBytes +
                      static_cast<ptrdiff_t>(r.left) * bytes;
    uint8_t* under = buffer->base + static_cast<ptrdiff_t>(row - y) * buffer->rowBytes +
                     static_cast<ptrdiff_t>(r.left - x) * bytes;
    if (save) {
      std::memcpy(under, screen, run);
    } else {
      std::memcpy(screen, under, run);
    }
  }
  UnlockOffport(buffer);
}

void InvalidatePicture(int x, int y) {
  if (dragDrop.hwnd == 0) return;
  const RECT r{x, y, x + dragDrop.w, y + dragDrop.h};
  plat::InvalidateRect(dragDrop.hwnd, &r, false);
}

// A buffer that holds w by h pixels of the play surface's depth, the one there when it is large
// enough.
bool MakeSaveBuffer(int w, int h) {
  Offport* play = PlayPort();
  const int depth = play != nullptr ? play->depth : 8;
  Offport* old = dragDrop.saveBuffer;
  if (old != nullptr && old->width >= w && old->height >= h && old->depth == depth) return true;
  if (old != nullptr) DisposeOffport2(old);
  dragDrop.saveBuffer = AllocateOffport2(std::max(w, kMinSaveSize), std::max(h, kMinSaveSize), depth);
  return dragDrop.saveBuffer != nullptr;
}

void EndRunningVideo() { RunHookOr(windowHooks.endVideo, [] { EndVideo(); }); }

// The common start of both kinds of drag, after which the caller fills in the picture.
bool Start(plat::HWND hwnd, int mx, int my, int w, int h, int basePoint, DragDropCallback callback) {
  if (w <= 0 || h <= 0) return false;
  EndRunningVideo();
  if (DragDropActive() != 0) DragDropCancel();
  if (!MakeSaveBuffer(w, h)) return false;
  dragDrop.saveBufferFull = 0;
  dragDrop.w = w;
  dragDrop.h = h;
  dragDrop.basePoint = basePoint;
  dragDrop.hwnd = hwnd;
  dragDrop.callback = callback;
  Place(mx, my);
  if (OnWorldMapScreens()) {
    dragLeftTerritory = 0;
    startTerr = TerritoryUnder(mx, my);
  }
  return true;
}

}  // namespace

int DragDropBegin(plat::HWND hwnd, const uint8_t* pixels, int mx, int my, int w, int h,
                  int basePoint, DragDropCallback callback) {
  if (pixels == nullptr) return 0;
  if (!Start(hwnd, mx, my, w, h, basePoint, callback)) return 0;
  dragDrop.s = pixels;
  return 1;
}

int DragDropTileBegin(plat::HWND hwnd, uint32_t imageId, int part, int dir, int mx, int my,
                      int w, int h, int basePoint, DragDropCallback callback) {
  if (w <= 0 || h <= 0) return 0;
  MPHandle set = LoadCountedResource(kResImageSet, imageId);
  if (set == nullptr) return 0;
  if (!Start(hwnd, mx, my, w, h, basePoint, callback)) {
    ReleaseResource(set);
    return 0;
  }
  dragDrop.hTile = set;
  dragDrop.part = part;
  dragDrop.dir = dir;
  return 1;
}

int DragDropMoveMouse(int mx, int my) {
  if (DragDropActive() == 0) return 0;
  DragDropEraseSprite();
  Place(mx, my);
  DragDropSaveSprite(dragDrop.sx, dragDrop.sy);
  DragDropDrawSprite(dragDrop.sx, dragDrop.sy);
  if (OnWorldMapScreens() && dragLeftTerritory == 0) {
    const int t = TerritoryUnder(mx, my);
    if (t >= 0 && t != startTerr) dragLeftTerritory = 1;
  }
  return 1;
}

void DragDropEnd(int mx, int my) {
  const DragDropCallback callback = dragDrop.callback;
  DragDropCancel();
  if (callback != nullptr) callback(mx, my);
}

void DragDropCancel() {
  DragDropEraseSprite();
  if (dragDrop.saveBuffer != nullptr) DisposeOffport2(dragDrop.saveBuffer);
  if (dragDrop.hTile != nullptr) ReleaseResource(dragDrop.hTile);
  dragDrop = DRAG_DROP{};
}

int DragDropActive() { return dragDrop.s != nullptr || dragDrop.hTile != nullptr ? 1 : 0; }

void DragDropEraseSprite() {
  if (dragDrop.saveBufferFull == 0) return;
  CopyUnder(dragDrop.sx, dragDrop.sy, false);
  dragDrop.saveBufferFull = 0;
  InvalidatePicture(dragDrop.sx, dragDrop.sy);
}

void DragDropSaveSprite(int x, int y) {
  if (dragDrop.saveBuffer == nullptr) return;
  CopyUnder(x, y, true);
  dragDrop.saveBufferFull = 1;
}

void DragDropDrawSprite(int x, int y) {
  if (PlayPort() == nullptr) return;
  SetActiveSurface(kPlaySurface);
  if (dragDrop.s != nullptr) {
    ClipBlit(dragDrop.s, x, y, dragDrop.w, dragDrop.h, dragDrop.w, 0);
  } else if (dragDrop.hTile != nullptr) {
    auto* image = static_cast<ImageDef*>(LockMPHandle(dragDrop.hTile, 1));
    if (image != nullptr) {
      PushActiveOffport(PlayPort());
      // The set is the part; the frame the direction, in the set's first frame list.
      ImgDraw(image, static_cast<uint32_t>(dragDrop.part), 0, dragDrop.dir, x, y, -1);
      PopActiveOffport();
      LockMPHandle(dragDrop.hTile, 0);
    }
  }
  InvalidatePicture(x, y);
}

void DragDropRefreshSprite() {
  if (DragDropActive() == 0) return;
  DragDropSaveSprite(dragDrop.sx, dragDrop.sy);
  DragDropDrawSprite(dragDrop.sx, dragDrop.sy);
}

void DragDropHighlightTarget() {}

KESTRANE_STATE_RESET(kResetViews, [] {
  // The under-buffer goes back to its pool before the pools are emptied; the image set's
  // reference is left to the libraries' own reset.
  if (dragDrop.saveBuffer != nullptr) DisposeOffport2(dragDrop.saveBuffer);
  dragDrop = DRAG_DROP{};
  startTerr = 0;
  dragLeftTerritory = 0;
});
