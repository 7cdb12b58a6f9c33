/*
 * Runs a scroll bar from two numbers kept in its item: value, the position within rangeLow to
 * rangeHigh, and floatValue, the thumb's offset in pixels from the start of the track. No
 * rectangle is stored; Measure works them out afresh for drawing, hit tests and dragging. A press
 * on the thumb, or beside it in slider style, goes through TrackSBThumb, which turns pixels into a
 * value. Other presses go out as line or page messages, which DefaultScrollBarEventProc turns into
 * a new value through SetSMenuScrollbarInfo. Whoever changes value or the range must then call
 * SBValueToThumbRect, or the thumb stays at its old place. A linked list box hears of changes
 * through SMM_UPDATE_LINK.
 */
#include "gamelib/ui/scroll_bar.h"

#include <algorithm>

#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/rectangles.h"
#include "gamelib/input/clock_and_random.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"

namespace {

// Pixels along the bar for plain arrows and thumbs; with 'IMAG' art the tiles give these lengths
// instead.
constexpr int32_t kPlainArrow = 20;
constexpr int32_t kPlainThumb = 20;
constexpr int32_t kSlop = 20;

// The art set k after the item's first: set numbers wrap as the unsigned set types they are.
int32_t ArtSet(const SMenuItem* item, int32_t k) {
  return static_cast<int32_t>(static_cast<uint32_t>(item->part) + static_cast<uint32_t>(k));
}

bool Vertical(const SMenuItem* item) { return (item->style & SM_STYLE_HORIZONTAL) == 0; }
int32_t ArtKind(const SMenuItem* item) { return item->style & SM_ART_MASK; }

// Length along the bar of an art tile: its height on a vertical bar, its width on a horizontal one.
int32_t TileLength(SMenuItem* item, int32_t set) {
  int32_t w = 0, h = 0;
  // A missing tile counts as length 0, so its arrow gets an empty rectangle and the track grows
  // into the space.
  if (!GetSMenuItemArtSize(item, 0, set, 0, &w, &h)) return 0;
  return Vertical(item) ? h : w;
}

// Everything the geometry derives from the item: the bar, its arrows, track and thumb, in port
// coordinates.
struct Geometry {
  RECT bar;
  RECT arrow1;
  RECT arrow2;
  RECT track;
  // Placed from floatValue, not from value, so during a drag it can stand between two values.
  RECT thumb;
  int32_t trackStart;  // along
  // Negative when the arrows together outgrow the bar: a plain bar 30 long gives 30 - 20 - 20 =
  // -10, so users of it must allow for no free travel.
  int32_t trackLength;
  int32_t thumbLength;
};

// Cuts the arrows off both ends, takes what is left as the track and sets the thumb floatValue
// pixels into it. A plain vertical bar from 100 to 300 has arrows at 100-120 and 280-300 and a
// track of 160; with floatValue 70 the thumb lies at 190-210, out of 140 pixels of free travel.
Geometry Measure(SMenuItem* item) {
  Geometry g;
  GetSMenuItemGlobalRect(item, &g.bar);
  const bool vertical = Vertical(item);
  const int32_t kind = ArtKind(item);
  int32_t a1 = 0, a2 = 0;
  if ((item->style & SM_STYLE_NO_ARROWS) == 0) {
    if (kind == SM_ART_PLAIN) a1 = a2 = kPlainArrow;
    else if (kind == SM_ART_IMAG) {
      a1 = TileLength(item, item->part);
      a2 = TileLength(item, ArtSet(item, 1));
    }
  }
  const RECT& b = g.bar;
  if (vertical) {
    g.arrow1 = RECT{b.left, b.top, b.right, b.top + a1};
    g.arrow2 = RECT{b.left, b.bottom - a2, b.right, b.bottom};
    g.track = RECT{b.left, g.arrow1.bottom, b.right, g.arrow2.top};
    g.trackStart = g.track.top;
    g.trackLength = g.track.bottom - g.track.top;
  } else {
    g.arrow1 = RECT{b.left, b.top, b.left + a1, b.bottom};
    g.arrow2 = RECT{b.right - a2, b.top, b.right, b.bottom};
    g.track = RECT{g.arrow1.right, b.top, g.arrow2.left, b.bottom};
    g.trackStart = g.track.left;
    g.trackLength = g.track.right - g.track.left;
  }
  const int32_t across = vertical ? b.right - b.left : b.bottom - b.top;
  int32_t thumbAlong = 0, thumbAcross = 0;
  if (kind == SM_ART_PLAIN) {
    thumbAlong = kPlainThumb;
    thumbAcross = across;
  } else if (kind == SM_ART_IMAG) {
    int32_t w = 0, h = 0;
    GetSMenuItemArtSize(item, 0, ArtSet(item, 2), 0, &w, &h);
    thumbAlong = vertical ? h : w;
    thumbAcross = vertical ? w : h;
  }
  // With no length the thumb's rectangle is empty and the whole track is free travel; the parts
  // before and after the thumb then meet at one line.
  if (item->style & SM_STYLE_NO_THUMB_LENGTH) {
    thumbAlong = 0;
    thumbAcross = across;
  }
  g.thumbLength = thumbAlong;
  const int32_t lead = g.trackStart + item->floatValue;
  if (vertical) {
    // Centres the thumb across the bar: a 10 pixel tile in a 16 pixel bar starts 3 pixels in, and
    // a 20 pixel one overhangs by 2 on each side.
    const int32_t left = b.left + (across - thumbAcross) / 2;
    g.thumb = RECT{left, lead, left + thumbAcross, lead + thumbAlong};
  } else {
    const int32_t top = b.top + (across - thumbAcross) / 2;
    g.thumb = RECT{lead, top, lead + thumbAlong, top + thumbAcross};
  }
  return g;
}

RECT PartRect(const Geometry& g, const SMenuItem* item, int32_t part) {
  const bool vertical = Vertical(item);
  const RECT& b = g.bar;
  switch (part) {
    case SB_PART_ARROW1: return g.arrow1;
    case SB_PART_ARROW2: return g.arrow2;
    case SB_PART_THUMB: return g.thumb;
    case SB_PART_TRACK: return g.track;
    // The two stretches beside the thumb span the bar's full width and shrink to nothing as the
    // thumb reaches that end of the track.
    case SB_PART_BEFORE_THUMB:
      return vertical ? RECT{b.left, g.arrow1.bottom, b.right, g.thumb.top}
                      : RECT{g.arrow1.right, b.top, g.thumb.left, b.bottom};
    case SB_PART_AFTER_THUMB:
      return vertical ? RECT{b.left, g.thumb.bottom, b.right, g.arrow2.top}
                      : RECT{g.thumb.right, b.top, g.arrow2.left, b.bottom};
    default: return RECT{0, 0, 0, 0};
  }
}

// The thumb offset of a value: F x (value - low) / R in 64 bits, so wide ranges cannot overflow.
int32_t ThumbOffset(const SMenuItem* item, int32_t free) {
  const int64_t range = static_cast<int64_t>(item->rangeHigh) - item->rangeLow;
  // An empty range would divide by zero and a bar without free travel has one place for the thumb,
  // so both give 0. Otherwise value 25 in 0 to 100 with 140 free pixels gives 35.
  if (free <= 0 || range == 0) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(free) * (static_cast<int64_t>(item->value) - item->rangeLow) / range);
}

int32_t ClampToRange(const SMenuItem* item, int32_t v) {
  // The high end is applied last, so if rangeLow is above rangeHigh the result is rangeHigh.
  if (v < item->rangeLow) v = item->rangeLow;
  if (v > item->rangeHigh) v = item->rangeHigh;
  return v;
}

int32_t Repeat(const SMenuItem* item) { return item->delay != 0 ? item->delay : 10; }

// In slider style these parts drag the thumb to the pointer instead of paging.
bool IsSliderPart(const SMenuItem* item, int32_t part) {
  return (item->style & SM_STYLE_SLIDER) && (part == SB_PART_BEFORE_THUMB || part == SB_PART_AFTER_THUMB);
}

}  // namespace

// Writes the flagged fields, then makes value and thumb agree with them. Only a real change
// redraws the bar and tells the link, yet the result is 1 either way.
int32_t SetSMenuScrollbarInfo(SMenu* menu, SMenuItem* item, const SMScrollBarInfo* info) {
  if (item == nullptr || info == nullptr || item->type != SM_SCROLLBAR) return 0;
  bool changed = false;
  auto set = [&](uint32_t flag, int32_t* field, int32_t v) {
    if ((info->flags & flag) && *field != v) {
      *field = v;
      changed = true;
    }
  };
  set(SB_INFO_MIN, &item->rangeLow, info->min);
  set(SB_INFO_MAX, &item->rangeHigh, info->max);
  set(SB_INFO_POS, &item->value, info->pos);
  set(SB_INFO_PAGE, &item->page, info->page);
  // Needed even when only the range was given: with value 50, a new maximum of 30 pulls value down
  // to 30.
  const int32_t inRange = ClampToRange(item, item->value);
  if (inRange != item->value) {
    item->value = inRange;
    changed = true;
  }
  SBValueToThumbRect(menu, item, 0);
  if (changed) {
    InvalidateSMenuItemDisplayRect(item);
    SendItemMessage(item, SMM_UPDATE_LINK, 0, 0);
  }
  return 1;
}

int32_t GetSMenuScrollbarInfo(SMenu* menu, SMenuItem* item, SMScrollBarInfo* info) {
  if (item == nullptr || info == nullptr || item->type != SM_SCROLLBAR) return 0;
  info->min = item->rangeLow;
  info->max = item->rangeHigh;
  info->pos = item->value;
  info->page = item->page;
  return 1;
}

// The rectangle is written to r even when it is empty and the result is 0.
int32_t GetSMenuScrollbarPartRect(SMenu* menu, SMenuItem* item, int32_t partCode, RECT* r) {
  if (item == nullptr || r == nullptr) return 0;
  *r = PartRect(Measure(item), item, partCode);
  return EmptyGLRect(r) ? 0 : 1;
}

void GetSMenuScrollbarThumbSize(SMenu* menu, SMenuItem* item, RECT* r) {
  const Geometry g = Measure(item);
  *r = RECT{0, 0, g.thumb.right - g.thumb.left, g.thumb.bottom - g.thumb.top};
}

int32_t GetSMenuScrollbarPart(SMenu* menu, SMenuItem* item, int32_t x, int32_t y) {
  if (item == nullptr) return 0;
  const Geometry g = Measure(item);
  // SB_PART_TRACK is left out because it overlaps the thumb and both sides of it. A point beside a
  // thumb narrower than the bar lies in no part and gives 0.
  for (int32_t part : {SB_PART_ARROW1, SB_PART_ARROW2, SB_PART_THUMB, SB_PART_BEFORE_THUMB, SB_PART_AFTER_THUMB}) {
    const RECT r = PartRect(g, item, part);
    if (!EmptyGLRect(&r) && PtInGLRect(&r, x, y)) return part;
  }
  return 0;
}

int32_t IsXYInSBRect(SMenu* menu, SMenuItem* item, int32_t x, int32_t y) {
  if (item == nullptr) return 0;
  const RECT t = Measure(item).track;
  // The margin applies along the bar only, and the edges count as inside: a vertical track from
  // 120 to 280 takes y from 100 to 300.
  if (Vertical(item)) return t.top - kSlop <= y && y <= t.bottom + kSlop && t.left <= x && x <= t.right ? 1 : 0;
  return t.left - kSlop <= x && x <= t.right + kSlop && t.top <= y && y <= t.bottom ? 1 : 0;
}

// Puts the thumb's leading edge at the point, held within the track; a caller dragging by the
// thumb's middle must subtract the grip offset first. With the track at 120 and 140 free pixels, y
// 190 gives offset 70 and y 300 gives 140.
int32_t SetSBThumbRectToXY(SMenu* menu, SMenuItem* item, int32_t x, int32_t y) {
  if (!IsXYInSBRect(menu, item, x, y)) return 0;
  const Geometry g = Measure(item);
  // Never below 0, since std::clamp needs its lower bound not above its upper one.
  const int32_t free = std::max(0, g.trackLength - g.thumbLength);
  const int32_t offset = std::clamp((Vertical(item) ? y : x) - g.trackStart, 0, free);
  if (offset != item->floatValue) {
    InvalidateSMenuItemDisplayRect(item);
    item->floatValue = offset;
    InvalidateSMenuItemDisplayRect(item);
  }
  return 1;
}

// The way from value to pixels. Pass invalidate 0 when the caller marks the item for redrawing
// itself.
void SBValueToThumbRect(SMenu* menu, SMenuItem* item, int32_t invalidate) {
  if (item == nullptr) return;
  const Geometry g = Measure(item);
  const int32_t offset = ThumbOffset(item, g.trackLength - g.thumbLength);
  if (offset == item->floatValue) return;
  if (invalidate) InvalidateSMenuItemDisplayRect(item);
  item->floatValue = offset;
  if (invalidate) InvalidateSMenuItemDisplayRect(item);
}

int32_t SBThumbRectToValue(SMenu* menu, SMenuItem* item) {
  const Geometry g = Measure(item);
  const int32_t free = g.trackLength - g.thumbLength;
  const int64_t range = static_cast<int64_t>(item->rangeHigh) - item->rangeLow;
  // Both ends are settled before the division, so the thumb at either stop gives exactly rangeLow
  // or rangeHigh and the divisor below is above 0.
  if (range == 0 || item->floatValue <= 0) return item->rangeLow;
  if (item->floatValue >= free) return item->rangeHigh;
  // The offset as a share of the free travel, cut towards zero: with 0 to 100 over 140 pixels,
  // offset 35 gives 100 / 4 = 25 and offset 50 gives 100 / 2.8, so 35.
  const double step = static_cast<double>(free) / item->floatValue;
  return static_cast<int32_t>(item->rangeLow + static_cast<int64_t>(static_cast<double>(range) / step));
}

void TrackSBThumb(SMenu* menu, SMenuItem* item, int32_t x, int32_t y) {
  if (menu == nullptr || item == nullptr) return;
  const bool inside = SetSBThumbRectToXY(menu, item, x, y) != 0;
  // Out of reach, the bar goes back to where the press found it.
  const int32_t next = inside ? SBThumbRectToValue(menu, item) : menu->poll.restoreValue;
  if (next != item->value) {
    const int32_t old = item->value;
    item->value = next;
    // The new value is stored before the message and the old one goes along with it. A handler may
    // change item->value, so a non-zero answer has it brought back into range.
    if (SendItemMessage(item, SMM_SB_THUMB_MOVED, 0, old) != 0) item->value = ClampToRange(item, item->value);
  }
  // Outside, the offset was not touched by the pointer and must be rebuilt from the restored
  // value.
  if (!inside) SBValueToThumbRect(menu, item, 1);
}

int32_t DefaultScrollBarEventProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (item == nullptr) return 0;
  // A thumb move has already stored its value in TrackSBThumb, so only the link is told.
  if (item->type == SM_SCROLLBAR && message != SMM_SB_THUMB_MOVED) {
    SMScrollBarInfo info{SB_INFO_POS, item->value, 0, 0, 0};
    const int64_t v = item->value;
    int64_t next = v;
    switch (message) {
      case SMM_SB_LINE_UP: next = v - 1; break;
      case SMM_SB_LINE_DOWN: next = v + 1; break;
      case SMM_SB_PAGE_UP: next = v - item->page; break;
      // Any message not named above pages down, so only scroll messages may be routed here.
      default: next = v + item->page; break;
    }
    // The sum is made in 64 bits and cut to 32 before the narrowing cast; SetSMenuScrollbarInfo
    // then holds it to the item's range.
    info.pos = static_cast<int32_t>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX));
    SetSMenuScrollbarInfo(GetSMenuItemParent(item), item, &info);
  }
  SendItemMessage(item, SMM_UPDATE_LINK, 0, 0);
  return 1;
}

int32_t SendSMenuScrollbarHitMessage(SMenuItem* item, int32_t partCode, int32_t button) {
  switch (partCode) {
    case SB_PART_ARROW1: return SendItemMessage(item, SMM_SB_LINE_UP, partCode, button & 0x20);
    case SB_PART_ARROW2: return SendItemMessage(item, SMM_SB_LINE_DOWN, partCode, button & 0x20);
    case SB_PART_BEFORE_THUMB: return SendItemMessage(item, SMM_SB_PAGE_UP, partCode, button & 0x20);
    case SB_PART_AFTER_THUMB: return SendItemMessage(item, SMM_SB_PAGE_DOWN, partCode, button & 0x20);
    default: return SendItemMessage(item, SMM_PRESS, partCode, button);
  }
}

void SMenuScrollbarHit(SMenu* menu, SMenuItem* item, const SMPressInfo* press) {
  const int32_t part = press->partCode;
  const bool held = (press->button & 0x20) != 0;
  if (part == SB_PART_THUMB) {
    TrackSBThumb(menu, item, press->x - press->xOffset, press->y - press->yOffset);
  } else if (IsSliderPart(item, part)) {
    TrackSBThumb(menu, item, press->x, press->y);
  } else if (!held) {
    SendSMenuScrollbarHitMessage(item, part, press->button);
    // The first repeat waits twice the normal delay: with delay 0, that is 20 units of CTime and
    // then 10 between repeats.
    item->timer = CTime() + 2 * static_cast<uint32_t>(Repeat(item));
  } else if (CTime() >= item->timer) {
    SendSMenuScrollbarHitMessage(item, part, press->button);
    item->timer = CTime() + static_cast<uint32_t>(Repeat(item));
  }
}

// Snaps the thumb from the pointer's pixel to the pixel of its value. With 0 to 100 over 140
// pixels, a thumb let go at 50 holds value 35 and settles at 49.
void SMenuScrollbarRelease(SMenu* menu, SMenuItem* item, int32_t partCode) {
  if (partCode != SB_PART_THUMB && !IsSliderPart(item, partCode)) return;
  SBValueToThumbRect(menu, item, 0);
  InvalidateSMenuItemDisplayRect(item);
}

// Only drags follow the pointer; arrows and paging parts ignore its moves.
void SMenuScrollbarTrack(SMenu* menu, SMenuItem* item, int32_t x, int32_t y, int32_t partCode, int32_t xOffset,
                         int32_t yOffset) {
  if (partCode == SB_PART_THUMB) TrackSBThumb(menu, item, x - xOffset, y - yOffset);
  else if (IsSliderPart(item, partCode)) TrackSBThumb(menu, item, x, y);
}

void DrawSMenuPlainArrow(SMenu* menu, SMenuItem* item, int32_t dir, int32_t state, const RECT* r) {
  const uint32_t colour = menu->checkFillColor[std::clamp(state, 0, 2)];
  const int32_t w = r->right - r->left, h = r->bottom - r->top;
  if (dir == 0 || dir == 2) {
    // The arrow is a stack of one-pixel strips a third of the button deep. In a button 20 high
    // that is 6 rows starting 7 down, 1, 3, 5 up to 11 pixels wide, and in reverse order when
    // pointing down.
    const int32_t n = h / 3, start = r->top + (h - n) / 2, c = r->left + w / 2;
    for (int32_t j = 0; j < n; ++j) {
      const int32_t k = dir == 0 ? j : n - 1 - j;
      DRect(c - k, start + j, c + k + 1, start + j + 1, colour);
    }
  } else {
    const int32_t n = w / 3, start = r->left + (w - n) / 2, c = r->top + h / 2;
    for (int32_t j = 0; j < n; ++j) {
      const int32_t k = dir == 1 ? j : n - 1 - j;
      DRect(start + j, c - k, start + j + 1, c + k, colour);
    }
  }
}

int32_t DefaultSMenuDrawScrollBar(SMenu* menu, SMenuItem* item) {
  const int32_t kind = ArtKind(item);
  if (kind != SM_ART_PLAIN && kind != SM_ART_IMAG) return 1;
  const Geometry g = Measure(item);
  const int32_t s = (item->flags & SM_FLAG_DISABLED) ? 2 : 0;
  auto partState = [&](int32_t part) {
    // Only the part named by partCode lights up; the others keep the item's plain or disabled
    // state.
    return (item->flags & SM_FLAG_HIGHLIGHTED) && item->partCode == part ? 1 : s;
  };
  // The fill goes first so that arrows and thumb are drawn over it.
  if (item->style & SM_STYLE_SLIDER) {
    const RECT fill = PartRect(g, item, SB_PART_BEFORE_THUMB);
    DRect(fill.left, fill.top, fill.right, fill.bottom, SMenuItemColor(item, 0, s));
  } else if (kind == SM_ART_PLAIN) {
    DFrameRect(g.bar.left, g.bar.top, g.bar.right, g.bar.bottom, menu->buttonDarkEdgeColor[s]);
  }
  const bool vertical = Vertical(item);
  const struct {
    int32_t part;
    const RECT* r;
    int32_t dir;
  } parts[] = {{SB_PART_ARROW1, &g.arrow1, vertical ? 0 : 1},
               {SB_PART_ARROW2, &g.arrow2, vertical ? 2 : 3},
               {SB_PART_THUMB, &g.thumb, -1}};
  for (const auto& p : parts) {
    if (EmptyGLRect(p.r)) continue;
    const int32_t state = partState(p.part);
    if (kind == SM_ART_PLAIN) {
      DrawSMenuPlainButtonFace(menu, item, state, p.r);
      if (p.dir >= 0) DrawSMenuPlainArrow(menu, item, p.dir, state, p.r);
    } else {
      // The art sets follow the part codes: this relies on arrow 1, arrow 2 and thumb being parts
      // 1, 2 and 3, to match the sets Measure sizes them by.
      DrawSMenuItemArtCentred(item, ArtSet(item, p.part - 1), state, 0, p.r, &g.bar);
    }
  }
  return 1;
}

int32_t DefaultSMenuScrollbarUpdateLink(SMenuItem* item, int32_t init) {
  if (item == nullptr) return 0;
  SMenuItem* list = item->pLink;
  if (list == nullptr || list->type != SM_LISTBOX) return 0;
  list->pLink = nullptr;  // the list must not echo what it is told back to the bar
  if (init) {
    const int32_t count = SendItemMessage(list, SMM_SUB_COUNT, 0, 0);
    const int32_t rows = SendItemMessage(list, SMM_VIEW_SIZE, 0, 0);
    // The last position shows the final full view: 30 entries with 10 in view give a maximum of 20
    // and a page of 9, so one entry stays in sight across a page. A list that fits gives maximum
    // 0.
    SMScrollBarInfo info{SB_INFO_ALL, 0, 0, std::max(0, count - rows), std::max(1, rows - 1)};
    SendItemMessage(item, SMM_SB_SET_INFO, 0, reinterpret_cast<intptr_t>(&info));
  } else {
    SendItemMessage(list, SMM_SCROLL_VIEW, 1, item->value);
  }
  // Must run on every way out once the link was cut above, or the list stops telling the bar of
  // its changes.
  list->pLink = item;
  return 1;
}
