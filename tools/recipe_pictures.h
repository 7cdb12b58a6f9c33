// Small pictures drawn by recipe: an 'IMAG' image whose sets each show one 8-bit 'TILE' (a
// framed panel with a shape on it), for screens that show a picture chosen by number.
//
// The recipe is text, one line a record ('#' starts a comment):
//
//   image ID                        the image's id: four characters
//   colours N                       the colours the tiles are drawn in are the first N entries of
//   colour INDEX RED GREEN BLUE     ... this palette, embedded in every tile for deep screens
//   picture SET TILE W H BACK EDGE SHAPE INK
//
//   band GROUND FIRST R G B         (planets) GROUND is drawn in entries FIRST..FIRST+7
//   planet SET TILE SIDE RADIUS SEED SEA ICE [grid]
//
// A picture is set SET of the image; its tile has id TILE, W by H pixels, filled with colour
// BACK inside a two-pixel border EDGE, with SHAPE (none, disc, ring, diamond, square, cross, plus,
// bars, triangle, bang) drawn in colour INK. Colours are palette indices (0 to 255).
//
// A planet is a globe of RADIUS pixels in the middle of a SIDE by SIDE tile of night sky (colour
// 0, stars in 255), lit from the upper left. Its ground comes from a height field that SEED draws:
// the lowest SEA percent of it is water, the rest climbs through marsh, land, wood, meadow, dry,
// steep and peak; the ICE percent of latitudes nearest the poles is peak (ice). Each ground is
// drawn in the eight entries its band record names, shaded from dark to lit: entry FIRST + 3 is
// the colour (R, G, B) itself, lower entries darken it towards 40 percent and higher ones whiten
// it, as the planet palettes do. "grid" draws meridians and parallels over the globe in the peak's
// entries. A band record sets those eight colours, so a planet needs colours 256.
#pragma once

#include <string>
#include <string_view>

#include "tools/resource_library_writer.h"

// Adds the image and its tiles to contents; false with "line N: reason" in *error.
bool CompileRecipePictures(std::string_view text, LibraryContents* contents, std::string* error);
// Reads a recipe file and compiles it; false with the file, line and reason in *error.
bool ReadRecipePictures(const std::string& path, LibraryContents* contents, std::string* error);
