// Still pictures drawn by recipe: the intro and closing cards of the cinematics library. Each
// becomes a 'PICT' resource holding a colour-mapped TGA (run-length packed, top row first), so the
// library's picture reader shows it as it shows any still.
//
// A recipe is text, one statement a line ('#' starts a comment line). Each picture begins with
//   still CODE W H           four characters, 1 to 1024 pixels each way
// and is drawn by the statements after it, in order, cut to the picture:
//   colour I R G B           palette entry I (entries not given are black)
//   ramp I0 I1 R0 G0 B0 R1 G1 B1   entries I0..I1 blend from the first colour to the second
//   fill I                   the whole picture
//   rows I0 I1 Y0 Y1         rows Y0..Y1 step through indices I0..I1 (a sky or a glow)
//   rect I X Y W H           a filled rectangle
//   disc I CX CY R           a filled circle
//   ring I CX CY R0 R1 SQUASH  an ellipse band between radii R0 and R1, its height divided by SQUASH
//                            (a last word "front" draws only its near half, below CY)
//   stars I N SEED           N single pixels where a fixed generator puts them
//   shaded I0 I1 CX CY R     a disc lit from the upper left through indices I0..I1
//   ellipse I CX CY RX RY    a filled ellipse
//   poly I X1 Y1 X2 Y2 X3 Y3 ...   a filled polygon of three or more corners
//   line I X0 Y0 X1 Y1 W     a line W pixels wide with round ends
//
// The same recipes also make image sets (AddStillImageSets): each still, its code a set number,
// becomes one set of an 'IMAG' showing one 8-bit 'TILE' with the still's palette.
//   text I X Y SCALE WORD    block letters (A-Z, 0-9, '_' a space), 5 by 7 cells of SCALE pixels
//                            each, the top left corner of the first at (X, Y)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/art_writers.h"
#include "tools/resource_library_writer.h"

struct StillPicture {
  std::string code;
  int32_t width = 0;
  int32_t height = 0;
  std::array<uint32_t, 256> palette{};  // 0x00RRGGBB
  std::vector<uint8_t> pixels;           // width x height indices, top row first
};

// Reads every picture of a recipe; false with the line and the reason.
bool ReadStillRecipe(const std::string& text, std::vector<StillPicture>* pictures, std::string* why);
// The TGA file of one picture (colour-mapped, run-length packed).
std::vector<uint8_t> BuildStillTga(const StillPicture& picture);

// stills OUT RECIPE: a resource library of one 'PICT' per picture, id and name its code.
int RunStillsCommand(const std::vector<std::string>& args, std::string* message);

// Adds the 'IMAG' `id` named `name` whose set N shows still "N" of the recipe file (codes of four
// digits), and its tiles with ids tileBase + N; false with the reason in *message.
bool AddStillImageSets(const std::string& path, uint32_t id, const std::string& name, uint32_t tileBase,
                       LibraryContents* contents, std::string* message);

// Adds `tile` as the 8-bit 'TILE' tileBase + set named tileName, with `palette` (its flags
// cleared), and to *image the set `set` of one frame showing it; false when it cannot be a tile.
bool AddSingleTileImageSet(const TileImage& tile, std::vector<PaletteColor> palette, uint32_t set,
                           uint32_t tileBase, const std::string& tileName, ImageSpec* image,
                           LibraryContents* contents);
// Adds *image as the 'IMAG' named `name`; false when it cannot be built.
bool AddImageResource(const ImageSpec& image, const std::string& name, LibraryContents* contents);
