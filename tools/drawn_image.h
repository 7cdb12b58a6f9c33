// Builds an 'IMAG' image set and its 'TILE' frames from a picture drawn in text: one character a
// pixel, each character a colour, and each frame the picture with some characters recoloured
// (a pulsing tip, a blinking light). One set, one direction; the frames animate at the set's rate.
//
// A drawing is text, one statement a line ('#' starts a comment line):
//   set TYPE rate MS          the set type (a number below 2^24) and the time between frames
//   tiles ID                  frame f is the 'TILE' of id ID + f (ids below 2^24)
//   origin X Y                the picture's point that is drawn at the image's position
//   colour C none             character C is transparent
//   colour C INDEX R G B      character C is palette index INDEX (0 to 254) on 8-bit ports and
//                             RGB (R, G, B) on deeper ones
//   picture                   the rows follow, all of one width, up to a line "end"
//   frame [C=D]...            one frame: the picture with each character C drawn as D
// Tiles are 8-bit packed runs (index 255 marks what is left out) holding a 256-entry palette
// with every index's colour, so that they draw alike on 8- and 16-bit ports.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/drawn_text.h"
#include "tools/resource_library_writer.h"

struct DrawnImage {
  uint32_t setType = 0;
  int32_t rate = 0;
  uint32_t firstTile = 0;
  int16_t originX = 0;
  int16_t originY = 0;
  std::map<char, DrawnColour> colours;
  std::vector<std::string> rows;
  std::vector<std::map<char, char>> frames;  // each frame's recolouring
};

// False with a message naming the line for a drawing that does not read or does not hold
// together (an unknown character, rows of different widths, no frame).
bool ParseDrawnImage(const std::string& text, DrawnImage* drawing, std::string* error);
// The palette indices of frame f, row by row (255 where transparent).
std::vector<uint16_t> DrawnFramePixels(const DrawnImage& drawing, size_t frame);
// Adds the image set `id` named `name` and its tiles to contents; false with the reason.
bool AddDrawnImage(const DrawnImage& drawing, uint32_t id, const std::string& name, LibraryContents* contents,
                   std::string* error);
// Reads a drawing from a file and adds it; false with a message naming the file.
bool AddDrawnImageFile(const std::string& path, uint32_t id, const std::string& name, LibraryContents* contents,
                       std::string* message);
