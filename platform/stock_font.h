// The GDI's stock fonts: small bitmap fonts of the Windows-1252 characters 32 to 255, drawn by
// DrawTextA and TextOutA (gdi_text.cpp).
#pragma once
#include <cstdint>

namespace plat {

// One character: its advance in pixels and its rows, the leftmost pixel in bit 15. Pixels at or
// beyond the advance are not drawn.
struct StockGlyph {
  uint8_t advance;
  uint16_t rows[16];
};

struct StockFont {
  int height;  // rows of a character cell
  int ascent;  // rows above the baseline
  int externalLeading;
  int weight;  // 400 regular, 700 bold
  bool fixedPitch;
  const StockGlyph* glyphs;  // characters 32 to 255

  // The glyph of a character; characters the font lacks (controls, unassigned codes) show as
  // the default character '?'.
  const StockGlyph& Glyph(uint8_t c) const;
  int Advance(uint8_t c) const { return Glyph(c).advance; }
  int AverageWidth() const;  // of the lower-case letters, as Windows reports it
  int MaxWidth() const;
};

// The system font (bold, 16 rows), the variable-pitch one (14 rows) and the fixed-pitch one
// (16 rows, 7 pixels a character).
const StockFont& SystemStockFont();
const StockFont& VariableStockFont();
const StockFont& FixedStockFont();

}  // namespace plat
