/*
 * Keeps one cursor's image, port, position and visibility in globals that the functions here
 * share. GLCursorUpdate polls the mouse, steps the frame and reports the old area through
 * GLCursorRemove; the new picture appears when the owner calls GLCursorDraw. That draw needs a
 * port from GLCursorActivate, an image from GLSetCursorIMAG and a positive count from
 * GLCursorShow, and does nothing until all three are there. When it also saved the pixels
 * underneath, GLCursorErase can put them back once.
 */
#include "gamelib/gfx/software_cursor.h"

#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/input/clock_and_random.h"
#include "gamelib/input/mouse.h"

int32_t gGLCursorOn = 0;
// Counts nested shows; it may fall below zero, and then as many extra shows are needed before the
// cursor draws again.
int32_t gGLCursorVisible = 0;
MPHandle sghCursorIMAG = nullptr;
ImageDef* sgpCursorIMAG = nullptr;
uint32_t sgCursorSet = kDefaultCursorSet;
int32_t sgCursorFrame = 0;
uint32_t sgCursorTimer = 0;
int32_t sgCursorX = 0;
int32_t sgCursorY = 0;
// Set when the cursor is drawn or its image set changes, not when it moves, so the removal after a
// move still names the area that was covered.
RECT sgCursorRect = {0, 0, 0, 0};
Offport* sgpCursorOffport = nullptr;
Offport* sgpCursorBits = nullptr;
int32_t sgCursorBitsFull = 0;

namespace {

GLCursorProc sgGLCursorProc = nullptr;
intptr_t sgGLCursorUserData = 0;

void CursorRectAt(RECT* r) {
  *r = RECT{0, 0, 0, 0};
  if (sgpCursorIMAG == nullptr) return;
  ImgGetRect(sgpCursorIMAG, sgCursorSet, 0, sgCursorFrame, r);
  OffsetGLRect(r, sgCursorX, sgCursorY);
}

}  // namespace

int32_t GLCursorActivate(Offport* pOffport) {
  if (!gGLCursorOn) {
    MSHide();
    gGLCursorOn = 1;
    gGLCursorVisible = 0;
  }
  sgpCursorOffport = pOffport;
  return 1;
}

int32_t GLCursorDeactivate() {
  if (gGLCursorOn) {
    // The removal comes before the flags are cleared, because GLCursorRemove returns early once
    // the cursor is off or hidden.
    GLCursorRemove();
    gGLCursorOn = 0;
    gGLCursorVisible = 0;
  }
  return 1;
}

MPHandle GLSetCursorIMAG(MPHandle hImg) {
  const MPHandle previous = sghCursorIMAG;
  if (hImg == sghCursorIMAG) return previous;
  // The old image's area is reported while that image is still set; the new one is locked below so
  // that sgpCursorIMAG stays valid.
  GLCursorRemove();
  if (sghCursorIMAG != nullptr) LockMPHandle(sghCursorIMAG, 0);
  sghCursorIMAG = hImg;
  sgpCursorIMAG = hImg != nullptr ? static_cast<ImageDef*>(LockMPHandle(hImg, 1)) : nullptr;
  sgCursorSet = kDefaultCursorSet;
  sgCursorFrame = 0;
  return previous;
}

uint32_t GLSetCursorImageSet(uint32_t imageSet) {
  GLCursorRemove();
  sgCursorSet = imageSet;
  sgCursorFrame = 0;
  if (sgpCursorIMAG != nullptr) {
    // The new set may cover more: report its area too.
    CursorRectAt(&sgCursorRect);
    GLCursorRemove();
  }
  return imageSet;
}

uint32_t GLGetCursorImageSet() { return sgCursorSet; }

void GLCursorSetCallback(GLCursorProc proc, intptr_t userData) {
  sgGLCursorProc = proc;
  sgGLCursorUserData = userData;
}

int32_t GLCursorShow(int32_t stateChange) {
  if (stateChange) {
    if (++gGLCursorVisible == 1) GLCursorDraw(0, 0);
  } else {
    // Removal needs a positive count, so the last hide calls it before the decrement; inner hides
    // only count down.
    if (gGLCursorVisible == 1) GLCursorRemove();
    --gGLCursorVisible;
  }
  return gGLCursorVisible;
}

void GLCursorDraw(int32_t useClip, int32_t saveUnderBits) {
  if (sgpCursorIMAG == nullptr || gGLCursorVisible <= 0 || !gGLCursorOn || sgpCursorOffport == nullptr) return;
  Offport* previous = gpActiveOffport;
  if (!ActivateOffport(sgpCursorOffport)) {
    ActivateOffport(previous);
    return;
  }
  if (!useClip) {
    PushDClip();
    SetDClip(&sgpCursorOffport->clipRect);
  }
  CursorRectAt(&sgCursorRect);
  if (saveUnderBits) {
    sgCursorBitsFull = 0;
    const int32_t w = sgCursorRect.right - sgCursorRect.left, h = sgCursorRect.bottom - sgCursorRect.top;
    if (sgpCursorBits != nullptr &&
        (sgpCursorBits->width < w || sgpCursorBits->height < h || sgpCursorBits->depth != sgpCursorOffport->depth)) {
      DisposeOffport2(sgpCursorBits);
      sgpCursorBits = nullptr;
    }
    if (sgpCursorBits == nullptr && w > 0 && h > 0) sgpCursorBits = AllocateOffport2(w, h, sgpCursorOffport->depth);
    if (sgpCursorBits != nullptr && w > 0 && h > 0) {
      const RECT dest = {0, 0, sgpCursorBits->width, sgpCursorBits->height};
      OffportToOffportEx(sgpCursorOffport, sgpCursorBits, &sgCursorRect, &dest, nullptr, nullptr, 0);
      sgCursorBitsFull = 1;
    }
    // The copy may have used its own port: draw into the cursor's port again.
    ActivateOffport(sgpCursorOffport);
  }
  ImgDraw(sgpCursorIMAG, sgCursorSet, 0, sgCursorFrame, sgCursorX, sgCursorY, -1);
  if (!useClip) PopDClip();
  ActivateOffport(previous);
}

void GLCursorGetRect(RECT* r) {
  if (r != nullptr) CursorRectAt(r);
}

void GLCursorRemove() {
  if (sgpCursorIMAG == nullptr || !gGLCursorOn || gGLCursorVisible <= 0) return;
  // A non-zero answer means the owner repairs the area itself; without a callback, or on 0, the
  // rectangle goes to URAdd.
  const int32_t repaired = sgGLCursorProc != nullptr
                               ? sgGLCursorProc(sgGLCursorUserData, GL_CURSOR_REMOVE, 0,
                                                reinterpret_cast<intptr_t>(&sgCursorRect))
                               : 0;
  if (!repaired) URAdd(&sgCursorRect, 0);
  sgCursorTimer = 0;
}

void GLCursorErase() {
  if (!sgCursorBitsFull || sgpCursorBits == nullptr || sgpCursorOffport == nullptr) return;
  const int32_t w = sgCursorRect.right - sgCursorRect.left, h = sgCursorRect.bottom - sgCursorRect.top;
  const RECT src = {0, 0, w, h};
  OffportToOffportEx(sgpCursorBits, sgpCursorOffport, &src, &sgCursorRect, nullptr, nullptr, 0);
  sgCursorBitsFull = 0;
}

int32_t GLCursorUpdate() {
  if (!gGLCursorOn) return 0;
  int32_t x = 0, y = 0;
  MSPos(&x, &y);
  bool stepped = false;
  if (sgpCursorIMAG != nullptr) {
    if (ImageSetDef* set = ImgGetSetDef(sgpCursorIMAG, sgCursorSet)) {
      const uint32_t now = CFineTime();
      // With the timer at 1000 and a rate of 100 the next step falls at 1100. The timer restarts
      // from now, so a late update steps one frame rather than catching up.
      if (now >= sgCursorTimer + static_cast<uint32_t>(ImgSetAnimBaseRate(set))) {
        sgCursorTimer = now;
        if (ImageFrameListHeader* fl = ImgGetFrameList(sgpCursorIMAG, sgCursorSet, 0)) {
          // Four frames run 0, 1, 2, 3, 0. A one-frame list returns to 0 yet still counts as a
          // step, so the removal below still happens.
          if (++sgCursorFrame >= ImgFrameListFrames(fl)) sgCursorFrame = 0;
          stepped = true;
        }
      }
    }
  }
  if (x == sgCursorX && y == sgCursorY && !stepped) return 0;
  sgCursorX = x;
  sgCursorY = y;
  const uint32_t stepTime = sgCursorTimer;
  GLCursorRemove();
  // The removal that reports a step keeps its time, so frames follow the set's rate rather than
  // every update; other removals (a move, a hide) still make the next update step at once.
  if (stepped) sgCursorTimer = stepTime;
  if (sgGLCursorProc != nullptr) sgGLCursorProc(sgGLCursorUserData, GL_CURSOR_MOVED, x, y);
  return 1;
}

void ShutdownGLCursor() {
  // Releases the lock taken by GLSetCursorIMAG; the image handle itself is not freed here, and the
  // callback is dropped without being called.
  if (sghCursorIMAG != nullptr) LockMPHandle(sghCursorIMAG, 0);
  sghCursorIMAG = nullptr;
  sgpCursorIMAG = nullptr;
  DisposeOffport2(sgpCursorBits);
  sgpCursorBits = nullptr;
  sgCursorBitsFull = 0;
  sgpCursorOffport = nullptr;
  sgGLCursorProc = nullptr;
  sgGLCursorUserData = 0;
  gGLCursorOn = gGLCursorVisible = 0;
  sgCursorSet = kDefaultCursorSet;
  sgCursorFrame = 0;
  sgCursorTimer = 0;
  sgCursorX = sgCursorY = 0;
  sgCursorRect = RECT{0, 0, 0, 0};
}
