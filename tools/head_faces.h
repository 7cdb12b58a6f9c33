// The talking heads' faces: 200 by 200 pictures of 256 colours, painted from a few shaded shapes
// per species. Every head has a colour table of its own; a picture is one head with one of five
// mouth shapes (0 closed, 1 to 4 ever wider) and its eyes open or shut.
//
// Species letters, in race order: C ChCh't, Y Cyth, H Human, M Maug, R Re'lu, T Tarth,
// U Uva Mosk, O the narrator, S the black-market dealers; heads 0 to 8 of each. Head 0 is a
// race's leader (and the one face of the narrator and of the dealers' spokesman); heads 1 to 3 are
// its advisors.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kHeadSize = 200;
inline constexpr int kHeadMouthShapes = 5;
inline constexpr char kHeadLetters[] = "CYHMRTUOS";
inline constexpr int kHeadSpecies = 9;
inline constexpr int kHeadsPerSpecies = 9;
// Bytes of a head picture in the bitmap file layout: headers, colour table, pixels.
inline constexpr size_t kHeadBitmapBytes = 14 + 40 + 1024 + kHeadSize * kHeadSize;

struct HeadPicture {
  std::array<uint32_t, 256> palette{};  // 0x00RRGGBB
  std::vector<uint8_t> pixels;           // 200 x 200 indices, top row first
};

// Species index of a letter of kHeadLetters, or -1.
int HeadSpeciesOf(char letter);
// Paints head `head` (0..8) of species `species` (0..8).
HeadPicture PaintHead(int species, int head, int mouth, bool eyesShut);
// The picture in the bitmap file layout of 8 bits a pixel, bottom row first.
std::vector<uint8_t> HeadBitmapBytes(const HeadPicture& picture);
// A difference of `frame` against `neutral` (both bitmap files of one size): a 32-bit count of
// the bytes it covers, then per 8 positions a mask byte (bit 7 the first position) followed by
// the replacement byte of each set bit. The count stops after the last byte that differs.
std::vector<uint8_t> HeadDifferenceBytes(const std::vector<uint8_t>& neutral, const std::vector<uint8_t>& frame);

// Game-palette entries that stay put whatever planet is shown: the still pictures of the heads
// use only these.
bool IsSteadyGamePaletteEntry(int index);
// Head 0 of `species` with each colour replaced by the nearest steady entry of `gamePalette`
// (256 entries, 0x00RRGGBB); the picture's palette becomes the game palette.
HeadPicture HeadInGamePalette(int species, const std::array<uint32_t, 256>& gamePalette);
