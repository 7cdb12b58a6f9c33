// The game library as the command layer, the computer players, the presentation, the screens
// and the network glue use it: memory and resources, ports and drawing, images, tiles and fonts,
// input, the clock and the cursor, widget menus and tooltips, update rectangles, sound and
// movies, files, the checksum and fatal errors. One include in place of the library's many
// headers; the few operations whose callers here want a shorter form get one below.
//
// What callers must know beyond the library's own headers:
// - Rectangles have exclusive right and bottom edges. A colour with bit 31 set is an RGB value
//   (0x80RRGGBB) matched to the palette; otherwise a palette index on 8-bit ports and a pixel
//   word on 16-bit ports.
// - A port's DIB section bitmap is Offport::bitmap (type 1); a picture's port is KVPict::offport.
// - Mouse buttons are asked for by mask (0x1 left, 0x2 right), as the mouse ring's operations
//   take them; DEffectRect's effects and levels are the drawing primitives' own.
// - A menu click: PollSMenu answered 0, *result is not 0 and the menu's poll.init is 0
//   (SMenuClicked below).
// - Item message 13 (SMM_SET_RECT) with a left of kSMenuHiddenLeft moves the item out of sight;
//   a width or height that is not positive keeps the size.
// - Update rectangles of page 0 are presented from the last one added to the first.
#pragma once

#include <cstdint>

#include "gamelib/core/byte_utils.h"
#include "gamelib/core/crc32.h"
#include "gamelib/core/error_log.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/pictures.h"
#include "gamelib/gfx/software_cursor.h"
#include "gamelib/gfx/tiles.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/input/clock_and_random.h"
#include "gamelib/input/event_pump.h"
#include "gamelib/input/keyboard.h"
#include "gamelib/input/mouse.h"
#include "gamelib/movie/movies.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/sound/sound_driver.h"
#include "gamelib/sound/sound_manager.h"
#include "gamelib/text/fonts.h"
#include "gamelib/text/text_boxes.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_polling.h"
#include "gamelib/ui/smenu_types.h"
#include "gamelib/ui/tooltips.h"

// Resource types by their four characters.
inline constexpr uint32_t kResImageSet = IMAG_TYPE_CODE;      // "IMAG"
inline constexpr uint32_t kResFont = FONT_RESOURCE_TYPE;      // "FONT"
inline constexpr uint32_t kResPicture = KVLibCode('P', 'I', 'C', 'T');
inline constexpr uint32_t kResMenu = SMNU_TYPE_CODE;          // "SMNU"
inline constexpr uint32_t kResSound = KVLibCode('W', 'A', 'V', 'E');
inline constexpr uint32_t kResPalette = KVLibCode('P', 'A', 'L', 'T');

// Options of GetKvLibDataHandleEx.
inline constexpr int32_t kLoadAddRef = KVLIB_ADD_REF;

// A resource by four-character id from every open library, newest first, with a reference
// added; null when it is missing. Released with ReleaseResource.
inline MPHandle LoadCountedResource(uint32_t type, uint32_t id) {
  return KvLibMemHandle(GetKvLibDataHandleEx(nullptr, type, static_cast<intptr_t>(id), KVLIB_ID_VALUE,
                                             KVLIB_ADD_REF));
}
inline void ReleaseResource(MPHandle h) {
  if (h != nullptr) DisposeKvLibDataHandleEx(h, 1);
}

// The tile of frame (dir, frame) of an image set, the part 0 of its frame list; null for a
// missing or 3-D frame.
inline MPHandle ImgGetTileEx(ImageDef* image, uint32_t setType, int32_t dir, int32_t frame) {
  return ImgGetTileEx(image, setType, dir, 0, frame, nullptr, nullptr, nullptr);
}

// Item message 13's left edge that puts an item out of sight.
inline constexpr int32_t kSMenuHiddenLeft = 10000;

// Whether the poll that answered `answer` and stored `result` reported a completed click.
inline bool SMenuClicked(const SMenu* menu, int32_t answer, int32_t result) {
  return answer == 0 && result != 0 && menu->poll.init == 0;
}
