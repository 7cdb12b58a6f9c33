// Hand-made 'FONT' resources for the text tests: every glyph's advance, image offset and bits
// chosen by the test, written in the resource's layout.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gamelib/core/memory_handles.h"
#include "gamelib/text/fonts.h"
#include "tools/little_endian_writer.h"

struct TestGlyph {
  int advance = 6;
  int offset = 0;     // the signed image offset stored in the entry
  int imageWidth = 5;
  bool missing = false;
  // Ink at (row, column) of the image; rows count from the top of the glyph box.
  std::function<bool(int row, int column)> ink = [](int, int) { return true; };
};

struct TestFont {
  std::string name = "TestFace";
  int first = 32;
  int last = 127;
  int ascent = 9;
  int descent = 3;
  int leading = 2;
  int kernMax = 0;
  int padWords = 3;  // words between the count word and the record
  TestGlyph plain;   // every glyph not listed
  std::map<int, TestGlyph> glyphs;
  TestGlyph missing{8, 0, 6};
};

// The resource's bytes, with the offsets of its tables (from the record) for tests that damage them.
struct BuiltFont {
  std::vector<uint8_t> bytes;
  size_t record = 0;
  size_t loc = 0;
  size_t ow = 0;
};

inline BuiltFont BuildTestFont(const TestFont& f) {
  const int count = f.last - f.first + 1;
  std::vector<TestGlyph> glyphs;
  for (int c = f.first; c <= f.last; ++c) {
    auto it = f.glyphs.find(c);
    TestGlyph g = it != f.glyphs.end() ? it->second : f.plain;
    if (c == 32 && it == f.glyphs.end()) g.imageWidth = 0;
    glyphs.push_back(g);
  }
  glyphs.push_back(f.missing);
  const int height = f.ascent + f.descent;
  int bits = 0;
  for (const TestGlyph& g : glyphs) bits += g.missing ? 0 : g.imageWidth;
  const int rowWords = std::max(1, (bits + 15) / 16);
  std::vector<uint8_t> strike(static_cast<size_t>(2 * rowWords * height));
  std::vector<uint16_t> loc, ow;
  int at = 0;
  for (const TestGlyph& g : glyphs) {
    loc.push_back(static_cast<uint16_t>(at));
    if (g.missing) {
      ow.push_back(0xFFFF);
      continue;
    }
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < g.imageWidth; ++c)
        if (g.ink(r, c)) strike[static_cast<size_t>(r * 2 * rowWords + (at + c) / 8)] |= static_cast<uint8_t>(0x80 >> ((at + c) % 8));
    at += g.imageWidth;
    ow.push_back(static_cast<uint16_t>((static_cast<uint8_t>(g.offset) << 8) | g.advance));
  }
  loc.push_back(static_cast<uint16_t>(at));
  ow.push_back(0xFFFF);
  (void)count;

  BuiltFont out;
  std::vector<uint8_t>& b = out.bytes;
  PutU8(b, static_cast<uint32_t>(f.name.size()));
  for (char c : f.name) b.push_back(static_cast<uint8_t>(c));
  PutU16(b, static_cast<uint32_t>(f.padWords));
  for (int i = 1; i < f.padWords; ++i) PutU16(b, 0xBEEF);
  out.record = b.size();
  const size_t owAt = 26 + strike.size() + 2 * loc.size();
  for (uint32_t v : {0x9000u, static_cast<uint32_t>(f.first), static_cast<uint32_t>(f.last), 40u,
                     static_cast<uint32_t>(static_cast<uint16_t>(f.kernMax)), 0u, 0u, static_cast<uint32_t>(height),
                     static_cast<uint32_t>((owAt - 16) / 2), static_cast<uint32_t>(f.ascent),
                     static_cast<uint32_t>(f.descent), static_cast<uint32_t>(f.leading),
                     static_cast<uint32_t>(rowWords)})
    PutU16(b, v);
  b.insert(b.end(), strike.begin(), strike.end());
  out.loc = 26 + strike.size();
  for (uint16_t v : loc) PutU16(b, v);
  out.ow = owAt;
  for (uint16_t v : ow) PutU16(b, v);
  return out;
}

// A loaded font as the resource library hands it out: a 16-bit count, then the bytes.
inline MPHandle FontHandle(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> block(2, 0);
  block.insert(block.end(), bytes.begin(), bytes.end());
  return CopyToMPHandle(block.data(), static_cast<int32_t>(block.size()));
}
