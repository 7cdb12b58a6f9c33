// game_palette OUT: writes the game palette, as the game holds it before any planet is coloured,
// as a palette source (palette_writer.h), for the data that is drawn in it.
#include <cstdio>
#include <string>
#include <vector>

#include "presentation/game_drawing.h"
#include "tools/little_endian_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: game_palette OUT\n", stderr);
    return 2;
  }
  std::string text = "# The game palette: one entry a line, red green blue.\n";
  for (const PLANET_RGBQUAD& q : planetsPal)
    text += std::to_string(q.rgbRed) + " " + std::to_string(q.rgbGreen) + " " + std::to_string(q.rgbBlue) + "\n";
  if (!WriteBytesToFile(argv[1], std::vector<uint8_t>(text.begin(), text.end()))) {
    std::fprintf(stderr, "game_palette: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
