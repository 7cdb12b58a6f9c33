// The drag machine: a picture (8-bit pixels, or a frame of an image set) follows the mouse over
// the play window, the pixels under it saved and put back at each move, and the end of the drag
// calls the drop routine of whoever started it with the drop point. At most one drag exists.
#pragma once
#include <cstdint>

#include "gamelib/core/memory_handles.h"
#include "platform/messages.h"

struct Offport;

// Where the picture hangs from the mouse point (always centred across).
enum DragAnchor : int32_t {
  kDragAnchorCentre = 0,
  kDragAnchorLow = 1,   // the point 25 pixels above the bottom edge
  kDragAnchorHigh = 2,  // the point 50 pixels above the bottom edge
};

using DragDropCallback = void (*)(int x, int y);

struct DRAG_DROP {
  Offport* saveBuffer;     // the pixels under the picture; at least 16 by 16, reused while it fits
  int32_t saveBufferFull;  // 1 while saveBuffer holds pixels of the surface
  const uint8_t* s;        // a picture drag's pixels (w by h), null for a tile drag
  int32_t sx, sy;          // the picture's top-left in play-window pixels
  int32_t w, h;
  int32_t basePoint;       // DragAnchor
  plat::HWND hwnd;         // invalidated after each change
  DragDropCallback callback;
  MPHandle hTile;          // a tile drag's image set
  int32_t part, dir;       // the tile drag's image and frame
};

extern DRAG_DROP dragDrop;
// The territory under the point where a drag on the world map or the army screen began, and
// whether the mouse has since been over another territory.
extern int32_t startTerr;
extern int32_t dragLeftTerritory;

// Starts a picture drag; 1, or 0 when w or h is 0 or the under-buffer cannot be made. Ends a
// running video and a previous drag; nothing is drawn before the first move.
int DragDropBegin(plat::HWND hwnd, const uint8_t* pixels, int mx, int my, int w, int h,
                  int basePoint, DragDropCallback callback);
// The same with frame (part, dir) of the image set imageId; 0 when the set cannot be loaded.
int DragDropTileBegin(plat::HWND hwnd, uint32_t imageId, int part, int dir, int mx, int my,
                      int w, int h, int basePoint, DragDropCallback callback);
// Moves the picture; 1 when a drag took the move, else 0.
int DragDropMoveMouse(int mx, int my);
// Ends the drag (the pixels put back) and then calls its drop routine with (mx, my).
void DragDropEnd(int mx, int my);
// Puts the saved pixels back and forgets the drag.
void DragDropCancel();
int DragDropActive();
// Puts the saved pixels back on the play surface.
void DragDropEraseSprite();
// Saves the w by h pixels at (x, y) of the play surface, and draws the picture there.
void DragDropSaveSprite(int x, int y);
void DragDropDrawSprite(int x, int y);
// After the view under the picture was redrawn: saves and draws again where it is.
void DragDropRefreshSprite();
// Targets are not highlighted: does nothing.
void DragDropHighlightTarget();
