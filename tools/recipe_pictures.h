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
// A picture is set SET of the image; its tile has id TILE, W by H pixels, filled with colour
// BACK inside a two-pixel border EDGE, with SHAPE (none, disc, ring, diamond, square, cross,
// bars, triangle, bang, query) drawn in colour INK. Colours are palette indices (0 to 255).
#pragma once

#include <string>
#include <string_view>

#include "tools/resource_library_writer.h"

// Adds the image and its tiles to contents; false with "line N: reason" in *error.
bool CompileRecipePictures(std::string_view text, LibraryContents* contents, std::string* error);
// Reads a recipe file and compiles it; false with the file, line and reason in *error.
bool ReadRecipePictures(const std::string& path, LibraryContents* contents, std::string* error);
