/*
 * Renders TrueType faces into one-bit bitmap font records and adds them to a resource library as a
 * text list directs. AddListedFonts reads the whole list before rendering, finds the file of each
 * entry's face and has RenderFont fill the bytes of one 'FONT' resource. RenderFont copies the
 * glyphs out of FreeType first and measures them together, because the common ascent, kerning and
 * strike width must be known before a bit is placed. Failures return false with a reason, to which
 * AddListedFonts adds the list or face concerned.
 */
#include "tools/font_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <sstream>

#include "tools/asset_command.h"
#include "tools/little_endian_writer.h"
#include "tools/resource_library_writer.h"

namespace {

constexpr int kFirstChar = 32;
constexpr int kLastChar = 255;
constexpr int kGlyphs = kLastChar - kFirstChar + 1;

// One character copied out of FreeType, whose glyph slot the next load overwrites. A blank such as
// the space is present, with an advance but no ink.
struct GlyphImage {
  bool present = false;
  int advance = 0;
  int left = 0;  // image left of the pen
  int top = 0;   // rows above the baseline
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> bits;  // rows × width, 1 = ink
};

// The missing-character glyph: a box from the baseline up.
GlyphImage Box(int pixelSize) {
  GlyphImage g;
  g.present = true;
  // At pixel size 12 the box is 4 wide and 7 high, and its advance of 6 leaves one blank column on
  // either side.
  g.width = std::max(3, pixelSize * 2 / 5);
  g.rows = std::max(3, pixelSize * 3 / 5);
  g.left = 1;
  g.top = g.rows;
  g.advance = g.width + 2;
  g.bits.assign(static_cast<size_t>(g.width * g.rows), 0);
  for (int y = 0; y < g.rows; ++y)
    for (int x = 0; x < g.width; ++x)
      if (y == 0 || y == g.rows - 1 || x == 0 || x == g.width - 1) g.bits[static_cast<size_t>(y * g.width + x)] = 1;
  return g;
}

// The leftmost pixel is the highest bit of its byte: bit 10 sets 0x20 in the row's second byte.
void PutBit(std::vector<uint8_t>& strike, int rowBytes, int row, int bit) {
  strike[static_cast<size_t>(row * rowBytes + bit / 8)] |= static_cast<uint8_t>(0x80 >> (bit % 8));
}

}  // namespace

uint32_t Windows1252ToUnicode(uint8_t code) {
  static constexpr uint16_t k80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (code >= 0x80 && code < 0xA0) return k80[code - 0x80];
  if (code < 0x20 || code == 0x7F) return 0;
  return code;
}

bool RenderFont(const std::string& facePath, int pixelSize, const std::string& name, std::vector<uint8_t>* out,
                std::string* why) {
  // Filled only after the last check, so a failure leaves the output empty.
  out->clear();
  if (pixelSize < 4 || pixelSize > kFontMaxHeight) {
    *why = "a pixel size from 4 to " + std::to_string(kFontMaxHeight) + " is needed";
    return false;
  }
  // The name's length is stored in a single byte.
  if (name.size() > 255) {
    *why = "a font name is at most 255 characters";
    return false;
  }
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    *why = "FreeType cannot start";
    return false;
  }
  std::vector<GlyphImage> glyphs(kGlyphs);
  // From here errors travel in ok instead of returning at once, so that the face and the library
  // are released on one path.
  bool ok = FT_New_Face(library, facePath.c_str(), 0, &face) == 0 &&
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0;
  if (!ok) *why = "not a face FreeType reads at that size";
  int lineHeight = 0;
  for (int i = 0; ok && i < kGlyphs; ++i) {
    const uint32_t u = Windows1252ToUnicode(static_cast<uint8_t>(kFirstChar + i));
    const FT_UInt index = u == 0 ? 0 : FT_Get_Char_Index(face, u);
    // Index 0 is the face's own missing glyph; skipping it marks the character missing instead of
    // storing that picture.
    if (index == 0) continue;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.rows > 0) continue;
    GlyphImage& g = glyphs[static_cast<size_t>(i)];
    g.present = true;
    // FreeType gives advances in 64ths of a pixel; adding 32 rounds to the nearest, so 480 (7.5
    // pixels) becomes 8.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.bits.assign(static_cast<size_t>(g.width * g.rows), 0);
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.width; ++x)
        g.bits[static_cast<size_t>(y * g.width + x)] = (bm.buffer[y * bm.pitch + x / 8] >> (7 - x % 8)) & 1;
  }
  // Must be read before the face is closed.
  if (ok) lineHeight = static_cast<int>(face->size->metrics.height >> 6);
  if (face != nullptr) FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!ok) return false;

  glyphs.push_back(Box(pixelSize));  // the missing-character glyph
  int ascent = 0, descent = 0, kernMax = 0, widMax = 0, rectWidth = 0, bitsTotal = 0;
  // kernMax ends as zero or the most negative left offset. Descent counts rows below the baseline:
  // 9 rows with top 7 give 2.
  for (const GlyphImage& g : glyphs) {
    if (!g.present) continue;
    if (g.rows > 0) {
      ascent = std::max(ascent, g.top);
      descent = std::max(descent, g.rows - g.top);
    }
    kernMax = std::min(kernMax, g.left);
    widMax = std::max(widMax, g.advance);
    rectWidth = std::max(rectWidth, g.width);
    bitsTotal += g.width;
  }
  const int height = ascent + descent;
  if (height > kFontMaxHeight) {
    *why = "glyphs " + std::to_string(height) + " rows tall, more than " + std::to_string(kFontMaxHeight);
    return false;
  }
  for (const GlyphImage& g : glyphs) {
    // Offset and advance share a 16-bit entry, a byte each; an offset of at most 127 also keeps an
    // entry from equalling 0xFFFF, the missing mark.
    if (g.present && (g.advance > 255 || g.left - kernMax > 127 || g.advance + std::max(g.left, 0) > kFontMaxWidth)) {
      *why = "a glyph wider than " + std::to_string(kFontMaxWidth) + " pixels";
      return false;
    }
  }

  // Rows are padded to whole 16-bit words: 100 bits take 7 words, or 14 bytes.
  const int rowWords = std::max(1, (bitsTotal + 15) / 16);
  const int rowBytes = 2 * rowWords;
  std::vector<uint8_t> strike(static_cast<size_t>(rowBytes * height), 0);
  std::vector<uint16_t> loc, ow;
  int bit = 0;
  for (const GlyphImage& g : glyphs) {
    // Neighbouring entries differ by the image's width. A missing character takes no bits, so a
    // 5-wide glyph at bit 20 with a missing one after it gives 20, 25, 25.
    loc.push_back(static_cast<uint16_t>(bit));
    if (!g.present) {
      ow.push_back(0xFFFF);
      continue;
    }
    for (int y = 0; y < g.rows; ++y) {
      const int row = ascent - g.top + y;
      for (int x = 0; x < g.width; ++x)
        if (g.bits[static_cast<size_t>(y * g.width + x)]) PutBit(strike, rowBytes, row, bit + x);
    }
    bit += g.width;
    // With kernMax -2, left 1 and advance 7 the entry is 0x0307.
    ow.push_back(static_cast<uint16_t>((g.left - kernMax) << 8 | g.advance));
  }
  loc.push_back(static_cast<uint16_t>(bit));
  ow.push_back(0xFFFF);

  std::vector<uint8_t>& r = *out;
  PutU8(r, static_cast<uint32_t>(name.size()));
  r.insert(r.end(), name.begin(), name.end());
  PutU16(r, 1);  // the record follows at once
  // The 13 header words take 26 bytes. The offset to this table is stored in words counted from
  // its own field, at byte 16 of the record: with a strike of 140 bytes and 226 locations the
  // table is at 618 and the field holds 301.
  const size_t owAt = 26 + strike.size() + 2 * loc.size();
  PutU16(r, 0x9000);
  PutU16(r, kFirstChar);
  PutU16(r, kLastChar);
  PutU16(r, static_cast<uint32_t>(widMax));
  PutU16(r, static_cast<uint32_t>(static_cast<uint16_t>(kernMax)));
  PutU16(r, static_cast<uint32_t>(static_cast<uint16_t>(-descent)));
  PutU16(r, static_cast<uint32_t>(rectWidth));
  PutU16(r, static_cast<uint32_t>(height));
  PutU16(r, static_cast<uint32_t>((owAt - 16) / 2));
  PutU16(r, static_cast<uint32_t>(ascent));
  PutU16(r, static_cast<uint32_t>(descent));
  PutU16(r, static_cast<uint32_t>(std::max(0, lineHeight - height)));
  PutU16(r, static_cast<uint32_t>(rowWords));
  r.insert(r.end(), strike.begin(), strike.end());
  for (uint16_t v : loc) PutU16(r, v);
  for (uint16_t v : ow) PutU16(r, v);
  return true;
}

bool ReadFontList(const std::string& path, std::vector<FontListEntry>* fonts, std::string* why) {
  fonts->clear();
  std::vector<ListLine> lines;
  if (!ReadListLines(path, &lines, why)) return false;
  for (const ListLine& line : lines) {
    std::istringstream in(line.text);
    std::string id, extra;
    // A fifth word is refused, and the identifier must fill a four-character code exactly. The
    // size's range is left to RenderFont.
    FontListEntry f;
    if (!(in >> id >> f.name >> f.face >> f.pixelSize) || (in >> extra) || id.size() != 4) {
      *why = "line " + std::to_string(line.number) + " is not ID NAME FACE SIZE";
      return false;
    }
    f.id = FourCharCode(id);
    fonts->push_back(f);
  }
  return true;
}

bool AddListedFonts(const std::string& listPath, const std::map<std::string, std::string>& faces,
                    LibraryContents* contents, std::string* message) {
  std::vector<FontListEntry> fonts;
  std::string why;
  if (!ReadFontList(listPath, &fonts, &why)) {
    *message = "cannot read " + listPath + ": " + why + "\n";
    return false;
  }
  // Fonts added before a failing entry stay in contents.
  for (const FontListEntry& f : fonts) {
    const auto face = faces.find(f.face);
    if (face == faces.end()) {
      *message = listPath + ": no --face given for " + f.face + "\n";
      return false;
    }
    LibraryResource r{f.id, f.name, {}};
    if (!RenderFont(face->second, f.pixelSize, f.name, &r.bytes, &why)) {
      *message = "cannot render " + f.name + " from " + face->second + ": " + why + "\n";
      return false;
    }
    AddLibraryResource(contents, FourCharCode("FONT"), std::move(r));
  }
  return true;
}
