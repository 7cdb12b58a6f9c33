#include "gamelib/gfx/update_rectangles.h"

#include <algorithm>
#include <cstdint>

#include "gamelib/gfx/debug_aids.h"
#include "gamelib/gfx/draw_clip.h"
#include "platform/state_reset.h"

RECT _URList[kURPageCount][kURPageSize];
int32_t _URCount[kURPageCount];
RECT _URMax = {0, 0, 640, 480};
int32_t _UROriginX = 0;
int32_t _UROriginY = 0;
RECT _URMaxO = {0, 0, 640, 480};

namespace {

// Frame colours of the debugging aid: rectangles as they are added, and as they are handed out.
constexpr uint32_t kAddedRectColor = 0x8000FF00u;
constexpr uint32_t kHandedOutRectColor = 0x80FF00FFu;

bool ValidPage(int page) { return page >= 0 && page < kURPageCount; }

// Shared edges count as touching throughout this module.
bool Touches(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int64_t HalfArea(const RECT& r) {
  return (static_cast<int64_t>(r.right) - r.left) * (static_cast<int64_t>(r.bottom) - r.top) / 2;
}

// Callers' coordinates to screen coordinates, clipped to the area. Done in 64 bits so that a
// wild caller rectangle cannot overflow before the clip.
RECT ToScreenClipped(const RECT& r) {
  const int64_t dx = static_cast<int64_t>(_URMax.left) - _UROriginX;
  const int64_t dy = static_cast<int64_t>(_URMax.top) - _UROriginY;
  RECT s;
  s.left = Clamp32(std::max<int64_t>(r.left + dx, _URMax.left));
  s.top = Clamp32(std::max<int64_t>(r.top + dy, _URMax.top));
  s.right = Clamp32(std::min<int64_t>(r.right + dx, _URMax.right));
  s.bottom = Clamp32(std::min<int64_t>(r.bottom + dy, _URMax.bottom));
  return s;
}

RECT ToCaller(const RECT& s) {
  RECT r = s;
  OffsetGLRect(&r, _UROriginX - _URMax.left, _UROriginY - _URMax.top);
  return r;
}

void RemoveSlot(int page, int slot) {
  int32_t& count = _URCount[page];
  _URList[page][slot] = _URList[page][count - 1];
  --count;
}

enum class Placed { kDone, kMergedAgain };

// One pass of the addition over the page; N is in screen coordinates. On a merge, N is
// replaced by the union (in callers' coordinates) and the caller starts again.
Placed PlaceOnPage(RECT& n, int page) {
  RECT* list = _URList[page];
  int32_t& count = _URCount[page];
  if (count == 0) {
    list[0] = n;
    count = 1;
    return Placed::kDone;
  }
  if (count >= kURPageSize) {
    list[0] = _URMax;
    count = 1;
    return Placed::kDone;
  }
  int i = 0;
  while (i < count) {
    const RECT e = list[i];
    if (!Touches(e, n)) {
      ++i;
      continue;
    }
    // Overlap extents, measured from the edge of whichever rectangle starts later.
    const int64_t h = n.top < e.top ? static_cast<int64_t>(n.bottom) - e.top
                                    : static_cast<int64_t>(e.bottom) - n.top;
    const int64_t w = n.left < e.left ? static_cast<int64_t>(n.right) - e.left
                                      : static_cast<int64_t>(e.right) - n.left;
    const int64_t overlap = w * h;
    if (HalfArea(e) <= overlap || HalfArea(n) <= overlap) {
      RECT merged = {std::min(n.left, e.left), std::min(n.top, e.top), std::max(n.right, e.right),
                     std::max(n.bottom, e.bottom)};
      RemoveSlot(page, i);
      n = ToCaller(merged);
      return Placed::kMergedAgain;
    }
    const bool tl = PtOnGLRect(&e, n.left, n.top) != 0;
    const bool tr = PtOnGLRect(&e, n.right, n.top) != 0;
    const bool bl = PtOnGLRect(&e, n.left, n.bottom) != 0;
    const bool br = PtOnGLRect(&e, n.right, n.bottom) != 0;
    bool trimmed = true;
    if (tl && tr) {
      n.top = e.bottom;
    } else if (tr && br) {
      n.right = e.left;
    } else if (bl && br) {
      n.bottom = e.top;
    } else if (tl && bl) {
      n.left = e.right;
    } else {
      trimmed = false;
    }
    if (trimmed) {
      if (EmptyGLRect(&n)) return Placed::kDone;  // it lay inside E
      ++i;
      continue;
    }
    const bool eInside = PtOnGLRect(&n, e.left, e.top) && PtOnGLRect(&n, e.right, e.top) &&
                         PtOnGLRect(&n, e.left, e.bottom) && PtOnGLRect(&n, e.right, e.bottom);
    if (eInside) {
      RemoveSlot(page, i);  // the moved-in rectangle is visited next
      continue;
    }
    ++i;
  }
  list[count++] = n;
  ShowGLUpdateRects(&n, kAddedRectColor);
  return Placed::kDone;
}

}  // namespace

void URSetMax(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  _URMax = {left, top, right, bottom};
}

void URSetOrigin(int32_t originX, int32_t originY) {
  _UROriginX = originX;
  _UROriginY = originY;
  _URMaxO = {originX, originY, originX + (_URMax.right - _URMax.left),
             originY + (_URMax.bottom - _URMax.top)};
}

void URAdd(const RECT* r, int page) {
  if (!ValidPage(page)) return;
  RECT n = r ? *r : _URMaxO;
  // Each merge removes one stored rectangle before starting again, so this ends.
  for (;;) {
    if (!Touches(n, _URMaxO)) return;
    RECT s = ToScreenClipped(n);
    if (PlaceOnPage(s, page) == Placed::kDone) return;
    n = s;
  }
}

void URClear(int page) {
  if (ValidPage(page)) _URCount[page] = 0;
}

int URCount(int page) { return ValidPage(page) ? _URCount[page] : 0; }

void URGetRect(int num, int page, RECT* r) {
  if (!ValidPage(page) || num < 0 || num >= _URCount[page] || r == nullptr) return;
  *r = _URList[page][num];
  ShowGLUpdateRects(r, kHandedOutRectColor);
}

int32_t URClipRect(int num, int page) {
  if (!ValidPage(page) || num < 0 || num >= _URCount[page]) return SetDClip(nullptr);
  RECT r = _URList[page][num];
  if (!Touches(r, _URMax)) return SetDClip(nullptr);
  // Whole groups of four pixels, the coordinates taken as 16-bit values.
  r.left = static_cast<int16_t>(r.left) & ~3;
  r.right = (static_cast<int16_t>(r.right) + 3) & ~3;
  ClipGLRect(&r, &_URMax);
  return SetDClip(&r);
}

int URScroll(int page, int32_t dx, int32_t dy) {
  if (!ValidPage(page)) return 0;
  int i = 0;
  while (i < _URCount[page]) {
    RECT& e = _URList[page][i];
    e = {Clamp32(static_cast<int64_t>(e.left) + dx), Clamp32(static_cast<int64_t>(e.top) + dy),
         Clamp32(static_cast<int64_t>(e.right) + dx), Clamp32(static_cast<int64_t>(e.bottom) + dy)};
    if (!Touches(e, _URMax)) {
      RemoveSlot(page, i);
      continue;
    }
    ClipGLRect(&e, &_URMax);
    ++i;
  }
  return _URCount[page];
}

KESTRANE_STATE_RESET(kResetDevices, [] {
  // The update list's area, origin and pages as the library starts them.
  URSetMax(0, 0, 640, 480);
  URSetOrigin(0, 0);
  for (int page = 0; page < kURPageCount; ++page) URClear(page);
});
