// The software mouse cursor: a frame of an image set drawn at the mouse position into a port,
// optionally saving the pixels under it, animated at the set's frame rate. One cursor for the
// program; its owner learns through a callback when the cursor's area needs repair and where
// the cursor moved, calls GLCursorUpdate from its timer and GLCursorDraw when it repaints.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/image_sets.h"

// Callback ops.
enum : int32_t {
  GL_CURSOR_REMOVE = 1,  // a = 0, b = the address of the cursor rectangle; non-zero: owner repairs
  GL_CURSOR_MOVED = 2,   // a = x, b = y
};
using GLCursorProc = int32_t (*)(intptr_t userData, int32_t op, intptr_t a, intptr_t b);

// The set drawn after a new image is set.
constexpr uint32_t kDefaultCursorSet = 1000;

extern int32_t gGLCursorOn;
extern int32_t gGLCursorVisible;
extern MPHandle sghCursorIMAG;
extern ImageDef* sgpCursorIMAG;
extern uint32_t sgCursorSet;
extern int32_t sgCursorFrame;
extern uint32_t sgCursorTimer;
extern int32_t sgCursorX;
extern int32_t sgCursorY;
extern RECT sgCursorRect;
extern Offport* sgpCursorOffport;
extern Offport* sgpCursorBits;
extern int32_t sgCursorBitsFull;

int32_t GLCursorActivate(Offport* pOffport);
int32_t GLCursorDeactivate();
// The previous image handle; the image stays locked until it is replaced.
MPHandle GLSetCursorIMAG(MPHandle hImg);
uint32_t GLSetCursorImageSet(uint32_t imageSet);
uint32_t GLGetCursorImageSet();
void GLCursorSetCallback(GLCursorProc proc, intptr_t userData);
// Non-zero shows (nesting), zero hides; returns the new count.
int32_t GLCursorShow(int32_t stateChange);
void GLCursorDraw(int32_t useClip, int32_t saveUnderBits);
void GLCursorGetRect(RECT* r);
void GLCursorRemove();
void GLCursorErase();
// 1 when the cursor moved or stepped its frame.
int32_t GLCursorUpdate();
// Drops the image, callback and save-under port (the program's shutdown; tests).
void ShutdownGLCursor();
