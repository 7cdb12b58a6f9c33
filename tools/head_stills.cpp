/*
 * Builds one 'IMAG' out of head 0 of every species. AddHeadStillSets reads the game palette, has
 * HeadInGamePalette recolour each head to it, makes a tile and a set of each picture, and lastly
 * adds the image that gathered those sets. The first step that fails ends the work with its reason
 * in *message.
 */
#include "tools/head_stills.h"

#include <vector>

#include "tools/art_writers.h"
#include "tools/head_faces.h"
#include "tools/palette_writer.h"
#include "tools/still_writer.h"

bool AddHeadStillSets(const std::string& gamePalettePath, uint32_t id, const std::string& name,
                      LibraryContents* contents, std::string* message) {
  std::vector<PaletteColor> colours;
  std::string error;
  if (!ReadPaletteSource(gamePalettePath, &colours, &error)) {
    *message = error + "\n";
    return false;
  }
  if (colours.size() != 256) {
    *message = gamePalettePath + ": the game palette has 256 entries\n";
    return false;
  }
  std::array<uint32_t, 256> palette{};
  // Packed as 0x00RRGGBB, the layout HeadInGamePalette takes: red 255, green 128, blue 0 becomes
  // 0xFF8000.
  for (size_t k = 0; k < 256; ++k)
    palette[k] = static_cast<uint32_t>(colours[k].red) << 16 | static_cast<uint32_t>(colours[k].green) << 8 | colours[k].blue;
  ImageSpec image;
  image.id = id;
  for (int species = 0; species < kHeadSpecies; ++species) {
    // Species 2, letter H, gets set 1002 and a name ending in -H.
    const uint32_t set = kHeadStillFirstSet + static_cast<uint32_t>(species);
    const HeadPicture p = HeadInGamePalette(species, palette);
    TileImage tile;
    tile.width = kHeadSize;
    tile.height = kHeadSize;
    tile.pixels.assign(p.pixels.begin(), p.pixels.end());
    if (!AddSingleTileImageSet(tile, colours, set, kHeadStillTileBase, name + "-" + std::string(1, kHeadLetters[species]),
                               &image, contents)) {
      *message = "the still of head " + std::string(1, kHeadLetters[species]) + "0 cannot be made a tile\n";
      return false;
    }
  }
  if (!AddImageResource(image, name, contents)) {
    *message = "the heads' image set cannot be built\n";
    return false;
  }
  return true;
}
