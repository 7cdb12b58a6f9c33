/*
 * Lays out art resources as little-endian bytes in memory and parses the text form of image sets.
 * The builders append fields in order and refer to later parts by offset: the tile and group
 * builders work out their offsets before writing them, while BuildImage reserves space and patches
 * it once a part's position is known. ParseImageSource fills the ImageSpec that BuildImage takes,
 * including the frame count that BuildImage checks. Each builder clears its output first and does
 * no file access; those that can refuse their input report it by returning false.
 */
#include "tools/art_writers.h"

#include <charconv>
#include <sstream>

#include "tools/little_endian_writer.h"
#include "tools/resource_library_writer.h"

namespace {

// Size of the fixed head BuildTile writes: eight 16-bit fields, the 32-bit key, the 16-bit palette
// count and the 32-bit palette offset, 16 + 4 + 2 + 4. Change it together with those fields, or
// the palette offset will point to the wrong place.
constexpr int32_t kTileHead = 26;
constexpr int32_t kMaxSide = 0x7FFF;

// Writes an 8-byte head and then room entries of 4 bytes, filling up with default colours past the
// given ones. The head holds the real colour count, not room, so room must be at least
// colors.size(). With 256 entries the record takes 8 + 4 * 256 = 1032 bytes, the figure
// BuildTileGroup relies on.
void PutPalette(std::vector<uint8_t>& out, const std::vector<PaletteColor>& colors, size_t room) {
  PutU16(out, 0);
  PutU16(out, static_cast<uint32_t>(colors.size()));
  PutU16(out, 0);
  PutU16(out, 0);
  for (size_t i = 0; i < room; ++i) {
    const PaletteColor c = i < colors.size() ? colors[i] : PaletteColor{};
    out.insert(out.end(), {c.red, c.green, c.blue, c.flags});
  }
}

void PutPixel(std::vector<uint8_t>& out, uint16_t v, int32_t bytesPer) {
  if (bytesPer == 1) {
    PutU8(out, v);
  } else {
    PutU16(out, v);
  }
}

}  // namespace

// The pixel data is built in a separate buffer because the head, which comes first, needs its
// final size for the palette offset. All checks run before anything is written.
bool BuildTile(const TileImage& image, const TileSpec& spec, std::vector<uint8_t>* out) {
  out->clear();
  const int32_t w = image.width, h = image.height, bpp = image.bytesPer;
  // The row size has to fit the same limit as the sides, so a 16-bit tile can be at most 16383
  // pixels wide. Negative sides are refused before the casts to size_t.
  if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide || (bpp != 1 && bpp != 2) || spec.type < 1 || spec.type > 3 ||
      image.pixels.size() != static_cast<size_t>(w) * h || w * bpp > kMaxSide)
    return false;
  for (const auto& p : spec.palettes)
    if (p.size() > kMaxPaletteColors) return false;

  std::vector<uint8_t> data;
  if (spec.type != 3) {
    for (uint16_t v : image.pixels) PutPixel(data, v, bpp);
  } else {
    const uint16_t key = static_cast<uint16_t>(bpp == 1 ? spec.keyColor & 0xFF : spec.keyColor & 0xFFFF);
    std::vector<uint8_t> runs;
    std::vector<uint32_t> offsets;
    for (int32_t y = 0; y < h; ++y) {
      // Offsets count from the start of the data, after the head, and the row table of 4 bytes per
      // row comes first. With two rows the first row therefore starts at 8; if it packs to 11
      // bytes, the second starts at 19.
      offsets.push_back(static_cast<uint32_t>(4 * h + runs.size()));
      const uint16_t* row = image.pixels.data() + static_cast<size_t>(y) * w;
      std::vector<std::pair<int32_t, int32_t>> spans;  // start, end
      // Collects the stretches of pixels that differ from the key. For a row K a b K c, with K the
      // key, the spans are (1, 3) and (4, 5).
      for (int32_t x = 0; x < w;) {
        if (row[x] == key) {
          ++x;
          continue;
        }
        const int32_t start = x;
        while (x < w && row[x] != key) ++x;
        spans.emplace_back(start, x);
      }
      if (spans.empty()) spans.emplace_back(0, 0);  // every row holds a run header
      for (size_t s = 0; s < spans.size(); ++s) {
        const auto [start, end] = spans[s];
        PutU16(runs, static_cast<uint32_t>(end));
        // A run stores its end column and then its length, with the top bit set on the last run of
        // the row; widths stay below 0x8000, so the length never reaches that bit. The 8-bit row K
        // a b K c gives 3, 2, a, b, 5, 0x8001, c, which is 11 bytes. A row of key pixels only
        // gives 0, 0x8000.
        PutU16(runs, static_cast<uint32_t>(end - start) | (s + 1 == spans.size() ? 0x8000u : 0));
        for (int32_t x = start; x < end; ++x) PutPixel(runs, row[x], bpp);
      }
    }
    for (uint32_t o : offsets) PutU32(data, o);
    data.insert(data.end(), runs.begin(), runs.end());
  }
  // The head's 26 bytes are even, so making the data even is enough. The added byte is part of
  // data.size() and thus of the palette offset below.
  if (data.size() & 1) data.push_back(0);  // palettes start at an even offset

  // Gives 0 for 8-bit tiles, 1 for 5-5-5 and 5 for 5-6-5; is565 has no effect on 8-bit tiles.
  const int32_t info = (bpp - 1) | (bpp == 2 && image.is565 ? 4 : 0);
  PutU16(*out, static_cast<uint32_t>(spec.type));
  PutU16(*out, static_cast<uint32_t>(h));
  PutU16(*out, static_cast<uint32_t>(w));
  // Packed rows differ in length and are found through the row table, so they have no common row
  // size and 0 is written.
  PutU16(*out, static_cast<uint32_t>(spec.type == 3 ? 0 : w * bpp));
  PutU16(*out, static_cast<uint32_t>(info));
  PutU16(*out, static_cast<uint16_t>(spec.xorigin));
  PutU16(*out, static_cast<uint16_t>(spec.yorigin));
  PutU16(*out, static_cast<uint16_t>(spec.blitEffect));
  PutU32(*out, spec.keyColor);
  PutU16(*out, static_cast<uint32_t>(spec.palettes.size()));
  // Counted from the start of the resource, with 0 for no palettes. A solid 8-bit tile of 3 by 3
  // has 9 bytes of data, padded to 10, so its palettes start at 36.
  PutU32(*out, spec.palettes.empty() ? 0 : static_cast<uint32_t>(kTileHead + data.size()));
  out->insert(out->end(), data.begin(), data.end());
  for (const auto& p : spec.palettes) PutPalette(*out, p, p.size());
  return true;
}

// Writes a 24-byte head, a table of set types and offsets, then the sets one after another, each
// directly followed by its frame lists. Set offsets count from the start of the resource, but
// frame list offsets count from the start of their set. A false result can leave a partly written
// resource in out, which the caller must drop.
bool BuildImage(const ImageSpec& spec, int32_t version, std::vector<uint8_t>* out) {
  out->clear();
  const bool v2 = version == 2;
  PutU32(*out, static_cast<uint32_t>(version));
  PutU32(*out, spec.id);
  PutU32(*out, 0);  // dataEntry
  PutU32(*out, 0);  // lib
  PutU32(*out, static_cast<uint32_t>(spec.info));
  PutU32(*out, static_cast<uint32_t>(spec.sets.size()));
  const size_t listAt = out->size();
  // Reserves 8 bytes per set, patched in the loop once each set's position is known. With a single
  // set, that set starts at 32.
  out->resize(out->size() + 8 * spec.sets.size());
  for (size_t i = 0; i < spec.sets.size(); ++i) {
    const ImageSetSpec& s = spec.sets[i];
    const size_t setAt = out->size();
    PatchU32(*out, listAt + 8 * i, s.setType);
    PatchU32(*out, listAt + 8 * i + 4, static_cast<uint32_t>(setAt));
    PutU32(*out, static_cast<uint32_t>(s.lists.size()));
    PutU32(*out, s.parent);
    PutU32(*out, 0);  // pSetInfo
    // These 13 values add 52 bytes to the 12 above, making a set definition of 64 bytes. In a set
    // with one list, that list therefore starts at 68 in version 2 and at 16 in version 1.
    if (v2) {
      for (int32_t v : {s.info, s.subID, s.animType, s.animOptions, s.animBaseRate, s.animData1, s.animData2, 0,
                        s.attachVertexID, s.attachRotX, s.attachRotY, s.attachRotZ, s.layeringOffset})
        PutU32(*out, static_cast<uint32_t>(v));
    }
    const size_t offsetsAt = out->size();
    out->resize(out->size() + 4 * s.lists.size());
    for (size_t j = 0; j < s.lists.size(); ++j) {
      const ImageFrameListSpec& fl = s.lists[j];
      // The file stores only parts and frames, not the length of the list, so a mismatch would
      // make the frames run into the data that follows.
      if (fl.frameList.size() != static_cast<size_t>(fl.parts) * fl.frames) return false;
      PatchU32(*out, offsetsAt + 4 * j, static_cast<uint32_t>(out->size() - setAt));
      for (const auto& r : fl.rects)
        for (int16_t v : r) PutU16(*out, static_cast<uint16_t>(v));
      PutU16(*out, static_cast<uint16_t>(fl.dx));
      PutU16(*out, static_cast<uint16_t>(fl.dy));
      PutU16(*out, fl.parts);
      PutU16(*out, fl.frames);
      for (const ImageFrameSpec& f : fl.frameList) {
        PutU16(*out, static_cast<uint16_t>(f.xoff));
        PutU16(*out, static_cast<uint16_t>(f.yoff));
        PutU32(*out, f.word);
      }
    }
  }
  return true;
}

namespace {

bool ParseInt(const std::string& s, int64_t* v) {
  const char* b = s.data();
  const auto [end, ec] = std::from_chars(b, b + s.size(), *v);
  return ec == std::errc() && end == b + s.size();
}

// Set types and the ids that frames name have 24 bits.
constexpr uint32_t kMax24 = 0xFFFFFF;

// Four characters make a code; otherwise a decimal number.
bool ParseCodeOrNumber(const std::string& s, uint32_t* v) {
  int64_t n = 0;
  // The number is tried first, so "1234" is the value 1234 and not a code of four characters.
  if (ParseInt(s, &n) && n >= 0 && n <= 0xFFFFFFFFll) {
    *v = static_cast<uint32_t>(n);
    return true;
  }
  if (s.size() != 4) return false;
  *v = FourCharCode(s);
  return true;
}

}  // namespace

// Works line by line with the last set and its last list as the current ones: a list line joins
// the newest set, a frame line the newest list. Parsing stops at the first bad line, and spec then
// holds whatever was read before it.
bool ParseImageSource(const std::string& text, ImageSpec* spec, std::string* error) {
  *spec = ImageSpec{};
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  const auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // The cut is made before the line is split into words, so a code of four characters cannot
    // contain '#'.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    // Named options after the fixed words: "name value" pairs.
    const auto options = [&](size_t from, auto apply) {
      // The bounds check runs before apply, which lets the callbacks read ws[i + 1] unchecked. A
      // last name without a value fails here.
      for (size_t i = from; i < w.size(); i += 2)
        if (i + 1 >= w.size() || !apply(w[i], w, i)) return false;
      return true;
    };
    if (w[0] == "image") {
      if (w.size() < 2 || !ParseCodeOrNumber(w[1], &spec->id)) return fail("image takes an id");
      const bool ok = options(2, [&](const std::string& name, const std::vector<std::string>& ws, size_t i) {
        int64_t v = 0;
        if (name != "info" || !ParseInt(ws[i + 1], &v)) return false;
        spec->info = static_cast<int32_t>(v);
        return true;
      });
      if (!ok) return fail("bad image option");
    } else if (w[0] == "set") {
      ImageSetSpec s;
      uint32_t type = 0;
      if (w.size() < 2 || !ParseCodeOrNumber(w[1], &type)) return fail("set takes a type");
      if (type > kMax24) return fail("a set type has 24 bits: " + w[1]);
      s.setType = type;
      const bool ok = options(2, [&](const std::string& name, const std::vector<std::string>& ws, size_t i) {
        int64_t v = 0;
        if (!ParseInt(ws[i + 1], &v)) return false;
        const auto as32 = static_cast<int32_t>(v);
        // The type was limited to 24 bits above, so the child index has the top byte to itself:
        // type 5 with child 2 gives 0x02000005. A child outside 0..255 matches no other name and
        // ends as a bad option.
        if (name == "child" && v >= 0 && v < 256) s.setType |= static_cast<uint32_t>(v) << 24;
        else if (name == "parent") s.parent = static_cast<uint32_t>(v);
        else if (name == "rate") s.animBaseRate = as32;
        else if (name == "info") s.info = as32;
        else if (name == "subid") s.subID = as32;
        else if (name == "animtype") s.animType = as32;
        else if (name == "animoptions") s.animOptions = as32;
        else if (name == "data1") s.animData1 = as32;
        else if (name == "data2") s.animData2 = as32;
        else if (name == "vertex") s.attachVertexID = as32;
        else if (name == "layering") s.layeringOffset = as32;
        else return false;
        return true;
      });
      if (!ok) return fail("bad set option");
      spec->sets.push_back(std::move(s));
    } else if (w[0] == "list") {
      int64_t parts = 0, frames = 0;
      if (spec->sets.empty()) return fail("list before any set");
      // Each count is limited before the two are multiplied, and the limit on the product bounds
      // the memory that one short line can claim.
      if (w.size() < 3 || !ParseInt(w[1], &parts) || !ParseInt(w[2], &frames) || parts < 0 || frames < 0 ||
          parts > 0xFFFF || frames > 0xFFFF || parts * frames > 1000000)
        return fail("list takes PARTS FRAMES");
      ImageFrameListSpec fl;
      fl.parts = static_cast<uint16_t>(parts);
      fl.frames = static_cast<uint16_t>(frames);
      // The full grid is created at once, so frames that no frame line names stay empty and the
      // count always matches what BuildImage checks.
      fl.frameList.resize(static_cast<size_t>(parts * frames));
      for (size_t i = 3; i < w.size();) {
        int64_t v = 0;
        if ((w[i] == "dx" || w[i] == "dy") && i + 1 < w.size() && ParseInt(w[i + 1], &v)) {
          (w[i] == "dx" ? fl.dx : fl.dy) = static_cast<int16_t>(v);
          i += 2;
        } else if (w[i] == "rect" && i + 5 < w.size() && ParseInt(w[i + 1], &v) && v >= 0 && v < 3) {
          for (int k = 0; k < 4; ++k) {
            int64_t e = 0;
            if (!ParseInt(w[i + 2 + k], &e)) return fail("bad rect");
            fl.rects[v][k] = static_cast<int16_t>(e);
          }
          i += 6;
        } else {
          return fail("bad list option " + w[i]);
        }
      }
      spec->sets.back().lists.push_back(std::move(fl));
    } else if (w[0] == "frame") {
      if (spec->sets.empty() || spec->sets.back().lists.empty()) return fail("frame before any list");
      ImageFrameListSpec& fl = spec->sets.back().lists.back();
      int64_t part = 0, frame = 0, x = 0, y = 0;
      if (w.size() != 6 || !ParseInt(w[1], &part) || !ParseInt(w[2], &frame) || !ParseInt(w[4], &x) ||
          !ParseInt(w[5], &y) || part < 0 || frame < 0 || part >= fl.parts || frame >= fl.frames)
        return fail("frame takes PART FRAME TILE XOFF YOFF inside the list");
      // With 8 frames per part, part 2 frame 3 is entry 2 * 8 + 3 = 19. Naming the same frame
      // again overwrites the earlier entry.
      ImageFrameSpec& f = fl.frameList[static_cast<size_t>(part * fl.frames + frame)];
      f.xoff = static_cast<int16_t>(x);
      f.yoff = static_cast<int16_t>(y);
      uint32_t id = 0;
      if (w[3] == "empty") {
        f.word = 0x40000000;
      } else if (w[3].rfind("3d:", 0) == 0 && ParseCodeOrNumber(w[3].substr(3), &id) && id <= kMax24) {
        // The id is at most 24 bits, so it cannot touch the flag bits: "3d:5" becomes 0x10000005.
        f.word = 0x10000000 | id;
      } else if (ParseCodeOrNumber(w[3], &id) && id <= kMax24) {
        f.word = id;
      } else {
        return fail("bad tile " + w[3] + " (frames name tiles by ids of 24 bits)");
      }
    } else {
      return fail("unknown item " + w[0]);
    }
  }
  return true;
}

bool BuildTileGroup(const std::vector<std::vector<uint8_t>>& tiles, const std::vector<PaletteColor>* palette,
                    std::vector<uint8_t>* out) {
  out->clear();
  if (tiles.size() > 0x7FFF || (palette != nullptr && palette->size() > kMaxPaletteColors)) return false;
  PutU16(*out, static_cast<uint32_t>(tiles.size()));
  PutU16(*out, palette != nullptr ? 1 : 0);
  // The first tile comes after the two counts, the offset table and the palette record if there is
  // one. Without a palette, two tiles of 40 and 30 bytes start at 4 + 4 * 3 = 16 and at 56.
  uint32_t at = static_cast<uint32_t>(4 + 4 * (tiles.size() + 1) + (palette != nullptr ? 1032 : 0));
  for (const auto& t : tiles) {
    PutU32(*out, at);
    at += static_cast<uint32_t>(t.size());
  }
  // One offset more than there are tiles marks the end, 86 in that example, so each tile's size is
  // the next offset minus its own.
  PutU32(*out, at);
  if (palette != nullptr) PutPalette(*out, *palette, kMaxPaletteColors);
  for (const auto& t : tiles) out->insert(out->end(), t.begin(), t.end());
  return true;
}

// The file's bytes are copied unchanged and unchecked, so the caller must pass the type that fits
// them. An empty file leaves just the 4-byte type.
void BuildPictureResource(uint32_t type, const std::vector<uint8_t>& file, std::vector<uint8_t>* out) {
  out->clear();
  PutU32(*out, type);
  out->insert(out->end(), file.begin(), file.end());
}
