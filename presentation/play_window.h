// The play window: the child of the main window on which every map view and every interface
// screen is composed from the play port. It records input for the screens' polls, hands keys to
// the current screen, routes mouse input through the hot-spot table to the map views and the
// screens that own parts of the play area, scrolls the map at the screen edges and runs the
// per-screen work of the 66 ms tick.
#pragma once
#include <cstdint>
#include <string>

#include "platform/messages.h"
#include "platform/windows.h"
#include "presentation/presentation_services.h"

struct objcel;

// One clickable rectangle of the play window.
struct HOTSPOT {
  int32_t active;  // 1: the rectangle takes mouse input
  int32_t border;  // 1 in every entry; not read
  int32_t x, y;    // top-left corner in play-window pixels
  int32_t w, h;
  const char* helpText;  // the entry's fixed label; not shown
};

inline constexpr int kNumHotSpots = 40;
inline constexpr int kMapHotSpot = 0;
inline constexpr int kSatelliteHotSpot = 1;
// Where the satellite map sits in every layout.
inline constexpr int kSatelliteX = 486;
inline constexpr int kSatelliteY = 325;
inline constexpr int kSatelliteSize = 145;

// Screens rewrite entries while they are open.
extern HOTSPOT hotSpot[kNumHotSpots];

// The play window's tick: the main window's tick, then the current screen's timed work.
void BackWndTimer();
// Scrolls the map one step towards each screen edge the cursor touches.
void AutoScroll();
// Scrolls the research tree towards the left or right edge the cursor touches.
void AutoScrollTech();
// Scroll-bar messages (the scroll code in the low word, a thumb position in the high word).
void BackWndHScroll(plat::WPARAM wParam);
void BackWndVScroll(plat::WPARAM wParam);
// Mouse messages of the play window (lParam: client position; keys: the MK_ flags).
void BackWndLButtonDown(plat::LPARAM lParam, plat::WPARAM keys);
void BackWndMouseMove(plat::LPARAM lParam, plat::WPARAM keys);
void BackWndLButtonUp(plat::LPARAM lParam, plat::WPARAM keys);
void BackWndLButtonDblClk(plat::LPARAM lParam, plat::WPARAM keys);
void BackWndRButtonDown(plat::LPARAM lParam, plat::WPARAM keys);

// The hot spot under play-window point (x, y), tested in index order, or -1; only on the world
// map, the settlement view, the buildings, colony assistant, taxes and army screens. *rx, *ry get
// the point relative to the hot spot, or the point itself when none was hit.
int GetMousePos(int x, int y, int* rx, int* ry);
// Places the satellite map and lays out the current map view.
void SetupHotSpots(int layout);
// Makes surface 1 active with the clip on the map area (hot spot 0 less the scroll bars).
void SetWorldMapClip();

// Partial redraws. RedrawBackWnd and RedrawWorldMap are in presentation_services.h.
void RedrawSatellite();
void RedrawProduction();
void RedrawMorale();
void RedrawResearch();
void RedrawSettlement();

// Opens the settlement of the territory owning world tile (tx, ty) when the local seat sees it
// well enough; a tile off the map, unowned, or a territory without a settlement does nothing.
void ChangeSettlementTerritory(int tx, int ty);
// The play window's hover text for a point: on the satellite map, while the world map or the
// settlement view is up, the terrain and the owner of the territory there ("Nobody" for no owner,
// "Unknown" when the local seat has not seen it); "" anywhere else.
std::string BackWndMouseOnWhat(plat::POINT pt);
// Reads a frame's pixels from the sprite file into buffer (bufferSize bytes) and copies them
// centred into (x, y, w, h) of the active surface. 0, with nothing drawn, when the frame has no
// size, does not fit the buffer or cannot be read whole.
int ShowFrame(int x, int y, int w, int h, const objcel* frame, uint8_t* buffer,
              int32_t bufferSize);
// Happy and sad colonists over every territory the seat owns.
void CountPeople(int seat, int* happy, int* sad);
