/*
 * Shows a scaled picture of the planet inside a menu item. Make measures the item and builds the
 * picture, Draw paints it, TileAt turns a press into a tile, and Free drops it; a scale size of 0
 * means there is no map.
 */
#include "screens/item_satellite_map.h"

#include "engine/world/map.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_types.h"
#include "presentation/play_window.h"

// The spot is a shared global, so Draw and TileAt set it again before relying on it.
void ItemSatelliteMap::PlaceHotSpot() const {
  HOTSPOT& spot = hotSpot[kSatelliteHotSpot];
  spot.active = 1;
  spot.x = rect.left;
  spot.y = rect.top;
  spot.w = rect.right - rect.left;
  spot.h = rect.bottom - rect.top;
}

void ItemSatelliteMap::Make(SMenuItem* item) {
  GetSMenuItemGlobalRect(item, &rect);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  PlaceHotSpot();
  scale = SatelliteScaleFor(w, h, PlanetWidth(), PlanetHeight());
  picture.clear();
  // Resetting the whole scale leaves no stale values behind.
  if (scale.size <= 0) {
    scale = SatelliteScale{};
    return;
  }
  picture.assign(static_cast<size_t>(w) * h, 0);
  ScaleSatellitePicture(picture.data(), w, h, scale);
}

void ItemSatelliteMap::Free() {
  picture.clear();
  picture.shrink_to_fit();
  scale = SatelliteScale{};
}

void ItemSatelliteMap::Draw(SMenuItem* item, int mode) {
  if (scale.size <= 0 || picture.empty()) return;
  PlaceHotSpot();
  PushDClip();
  RECT frame{};
  GetSMenuFrameRect(GetSMenuItemParent(item), &frame);
  if (SetSubDClip(&frame) && SetSubDClip(&rect)) {
    DrawSatelliteArea(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, picture.data(), scale,
                      mode);
  }
  // Balances PushDClip even when clipping left nothing to draw.
  PopDClip();
}

bool ItemSatelliteMap::TileAt(const SMPressInfo* press, int* tx, int* ty) {
  if (press == nullptr || scale.size <= 0) return false;
  PlaceHotSpot();
  *tx = -1;
  *ty = -1;
  GetSatelliteTile(press->x - rect.left, press->y - rect.top, tx, ty);
  return true;
}
