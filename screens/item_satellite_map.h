// A small map of the planet in a menu item (the launch site picker's, the event log's): the
// satellite picture scaled to the item and drawn clipped to it. Hot spot 1 stands at the map
// while it shows: the overlay is placed from it and the satellite map's tile lookup reads its
// size.
#pragma once

#include <vector>

#include "platform/windows.h"
#include "presentation/satellite_map.h"

struct SMenuItem;
struct SMPressInfo;

struct ItemSatelliteMap {
  SatelliteScale scale;        // size 0: no map
  RECT rect{};                 // the item on the screen
  std::vector<char> picture;   // the scaled planet, item width x height bytes; empty: no map

  // Takes the item's place and makes the picture at its size. A world with more tiles than the
  // item has pixels has no map.
  void Make(SMenuItem* item);
  void Free();
  // The picture and the overlay of `mode`, clipped to the item's menu frame and to the map.
  void Draw(SMenuItem* item, int mode);
  // The tile under a press (it may lie off the planet); false with no press or no map.
  bool TileAt(const SMPressInfo* press, int* tx, int* ty);
  // Puts hot spot 1 at the map and switches it on.
  void PlaceHotSpot() const;
};
