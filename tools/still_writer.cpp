/*
 * Turns a text recipe into indexed pictures and packs them as library resources. ReadStillRecipe
 * splits the text into lines, starts a StillPicture at each still statement and hands each other
 * statement to Draw, which paints the newest picture through Put. From there two paths part:
 * RunStillsCommand encodes each picture with BuildStillTga and writes a library of 'PICT'
 * resources, while AddStillImageSets turns each into a tile and an image set. On that second path
 * the tiles go into the library contents one by one, and the 'IMAG' that refers to them is built
 * last, when its sets are complete.
 */
#include "tools/still_writer.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "gamelib/gfx/pictures.h"
#include "tools/art_writers.h"
#include "tools/asset_command.h"
#include "tools/resource_library_writer.h"

namespace {

// Bounds the index buffer of a picture to 1024 x 1024 bytes, and keeps both sides within the
// 16-bit size fields that BuildStillTga writes.
constexpr int32_t kMaxSide = 1024;

// Drops points outside the picture, so the shapes in Draw compute their pixels without clipping. A
// shape may start at negative coordinates or run past an edge and still has its inner part
// painted.
void Put(StillPicture* p, int x, int y, int index) {
  if (x < 0 || y < 0 || x >= p->width || y >= p->height) return;
  p->pixels[static_cast<size_t>(y) * p->width + x] = static_cast<uint8_t>(index);
}

// Takes a long so that a number such as 256 or -1 is refused before it is narrowed to a byte.
// Colour channels have the same range and use the same test.
bool InIndex(long v) { return v >= 0 && v <= 255; }

// Block letters for titles: 5 by 7 cells a character, '#' set.
struct Glyph {
  char c;
  // Each string needs its five characters, blanks included, because the text statement reads
  // columns 0 to 4 without checking the length.
  const char* rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
};

// Gives null for a character without a glyph, which the text statement reports as an error. The
// table holds capitals and digits, so the caller raises small letters first and handles '_'
// itself.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

// Carries out one statement whose first word, op, the caller has already taken from in. A branch
// reads its operands and checks them before it paints, and leaves further words in the stream for
// ReadStillRecipe to judge. Later statements paint over earlier ones, so the order of the recipe
// matters.
bool Draw(StillPicture* p, const std::string& op, std::istringstream& in, std::string* why) {
  auto fail = [&](const char* what) {
    *why = std::string(what);
    return false;
  };
  if (op == "colour") {
    long i, r, g, b;
    // The read comes first in the condition: when it fails, the operands after the bad one are
    // unset, and the short circuit keeps them from being tested.
    if (!(in >> i >> r >> g >> b) || !InIndex(i) || !InIndex(r) || !InIndex(g) || !InIndex(b))
      return fail("colour takes I R G B, each 0 to 255");
    p->palette[static_cast<size_t>(i)] = static_cast<uint32_t>((r << 16) | (g << 8) | b);
  } else if (op == "ramp") {
    long i0, i1, c[6];
    if (!(in >> i0 >> i1 >> c[0] >> c[1] >> c[2] >> c[3] >> c[4] >> c[5]) || !InIndex(i0) ||
        !InIndex(i1) || i1 < i0)
      return fail("ramp takes I0 I1 R0 G0 B0 R1 G1 B1");
    for (long i = i0; i <= i1; ++i) {
      // t runs from 0 to 256 along the ramp, so the last entry gets exactly the second colour. A
      // ramp of one entry takes the first colour, which also avoids a division by zero. For
      // entries 0 to 4 and a channel from 0 to 255, entry 1 has t = 64 and the value 255 * 64 /
      // 256 = 63.
      const long t = i1 == i0 ? 0 : (i - i0) * 256 / (i1 - i0);
      long rgb[3];
      // The channel operands are not checked when read, so the blended value is clamped here to
      // fit its byte in the palette word.
      for (int k = 0; k < 3; ++k) rgb[k] = std::clamp(c[k] + (c[k + 3] - c[k]) * t / 256, 0L, 255L);
      p->palette[static_cast<size_t>(i)] = static_cast<uint32_t>((rgb[0] << 16) | (rgb[1] << 8) | rgb[2]);
    }
  } else if (op == "fill") {
    long i;
    if (!(in >> i) || !InIndex(i)) return fail("fill takes I");
    std::fill(p->pixels.begin(), p->pixels.end(), static_cast<uint8_t>(i));
  } else if (op == "rows") {
    long i0, i1, y0, y1;
    if (!(in >> i0 >> i1 >> y0 >> y1) || !InIndex(i0) || !InIndex(i1) || y1 < y0)
      return fail("rows takes I0 I1 Y0 Y1");
    for (long y = y0; y <= y1; ++y) {
      // Blends the index, not the colour, so the look depends on the palette entries between I0
      // and I1. I1 may be below I0. With indices 10 to 20 over rows 0 to 100, row 50 gets 10 + 10
      // * 50 / 100 = 15.
      const long i = y1 == y0 ? i0 : i0 + (i1 - i0) * (y - y0) / (y1 - y0);
      for (int x = 0; x < p->width; ++x) Put(p, x, static_cast<int>(y), static_cast<int>(i));
    }
  } else if (op == "rect") {
    long i, x0, y0, w, h;
    if (!(in >> i >> x0 >> y0 >> w >> h) || !InIndex(i)) return fail("rect takes I X Y W H");
    // The far edges are excluded: X 10 with W 3 paints columns 10 to 12. A width or height of zero
    // or less paints nothing.
    for (long y = y0; y < y0 + h; ++y)
      for (long x = x0; x < x0 + w; ++x) Put(p, static_cast<int>(x), static_cast<int>(y), static_cast<int>(i));
  } else if (op == "disc" || op == "ring") {
    // A disc is handled as a ring with no hole and no squash, so the defaults of r0 and squash
    // must stay 0 and 1 for the shared loop below.
    long i, cx, cy, r0 = 0, r1, squash = 1;
    if (op == "disc") {
      if (!(in >> i >> cx >> cy >> r1) || !InIndex(i) || r1 < 0) return fail("disc takes I CX CY R");
    } else if (!(in >> i >> cx >> cy >> r0 >> r1 >> squash) || !InIndex(i) || r1 < r0 || squash < 1) {
      return fail("ring takes I CX CY R0 R1 SQUASH [front]");
    }
    // "front" keeps the near half only (below the centre), to lay over what the band goes round.
    bool frontOnly = false;
    if (op == "ring") {
      std::string word;
      // The word after SQUASH is optional. If it is not "front", the stream goes back to this
      // position so that ReadStillRecipe sees the word and either accepts it as a comment or
      // refuses it. At the end of the line the failed read must be cleared.
      const std::streampos at = in.tellg();
      if (in >> word) {
        if (word == "front") {
          frontOnly = true;
        } else {
          in.clear();
          in.seekg(at);
        }
      } else {
        in.clear();
      }
    }
    // The loop walks the unsquashed circle and divides only the row offset, so several dy share a
    // row. With R1 20 and SQUASH 4, dy from -20 to 20 lands on rows CY - 5 to CY + 5. The division
    // truncates towards zero, so dy 1 to 3 falls on row CY itself.
    for (long dy = frontOnly ? 1 : -r1; dy <= r1; ++dy)
      for (long dx = -r1; dx <= r1; ++dx) {
        const long d = dx * dx + dy * dy;
        if (d <= r1 * r1 && d >= r0 * r0)
          Put(p, static_cast<int>(cx + dx), static_cast<int>(cy + dy / squash), static_cast<int>(i));
      }
  } else if (op == "shaded") {
    long i0, i1, cx, cy, r;
    if (!(in >> i0 >> i1 >> cx >> cy >> r) || !InIndex(i0) || !InIndex(i1) || r <= 0)
      return fail("shaded takes I0 I1 CX CY R");
    // Light from the upper left: the distance from a point up and left of the centre.
    const long lx = cx - r / 2, ly = cy - r / 2;
    for (long dy = -r; dy <= r; ++dy)
      for (long dx = -r; dx <= r; ++dx) {
        if (dx * dx + dy * dy > r * r) continue;
        const long ex = cx + dx - lx, ey = cy + dy - ly;
        // s counts up to the distance from the light, rounded up to a whole number, which keeps
        // the shading in integers.
        long d2 = ex * ex + ey * ey, s = 0;
        while (s * s < d2) ++s;
        // The distance is scaled against the diameter. With I0 0, I1 100 and R 100, the centre is
        // 50 right of and 50 below the light, so s = 71 and the index is 100 * 71 / 200 = 35. The
        // bounds are sorted because I0 may be above I1.
        const long i = std::clamp(i0 + (i1 - i0) * s / (2 * r), std::min(i0, i1), std::max(i0, i1));
        Put(p, static_cast<int>(cx + dx), static_cast<int>(cy + dy), static_cast<int>(i));
      }
  } else if (op == "ellipse") {
    long i, cx, cy, rx, ry;
    if (!(in >> i >> cx >> cy >> rx >> ry) || !InIndex(i) || rx <= 0 || ry <= 0)
      return fail("ellipse takes I CX CY RX RY");
    for (long dy = -ry; dy <= ry; ++dy)
      for (long dx = -rx; dx <= rx; ++dx)
        if (dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry)
          Put(p, static_cast<int>(cx + dx), static_cast<int>(cy + dy), static_cast<int>(i));
  } else if (op == "poly") {
    long i;
    std::vector<long> xy;
    if (!(in >> i) || !InIndex(i)) return fail("poly takes I and three or more corners X Y");
    long v;
    while (in >> v) xy.push_back(v);
    // Reading corners ends with a failed read, at the end of the line or at a word that is no
    // number. Clearing the state lets ReadStillRecipe look at what follows, such as a trailing
    // comment.
    in.clear();
    if (xy.size() < 6 || xy.size() % 2 != 0) return fail("poly takes I and three or more corners X Y");
    const size_t n = xy.size() / 2;
    long top = xy[1], bottom = xy[1];
    for (size_t k = 0; k < n; ++k) {
      top = std::min(top, xy[2 * k + 1]);
      bottom = std::max(bottom, xy[2 * k + 1]);
    }
    // Even-odd fill along each row through the pixel centres.
    for (long y = top; y <= bottom; ++y) {
      std::vector<long> cuts;
      for (size_t k = 0; k < n; ++k) {
        const long x0 = xy[2 * k], y0 = xy[2 * k + 1];
        const long x1 = xy[2 * ((k + 1) % n)], y1 = xy[2 * ((k + 1) % n) + 1];
        if (y0 == y1) continue;
        const long lo = std::min(y0, y1), hi = std::max(y0, y1);
        // An edge owns its upper end but not its lower one, so a corner where one edge ends and
        // the next begins going down is counted once and the cuts pair up. Level edges are skipped
        // above, since they have no single crossing and would divide by zero.
        if (y < lo || y >= hi) continue;
        // An edge from (0, 0) to (10, 4) crosses row 1 at 10 * 1 / 4 = 2. Edges going up work too,
        // as both differences in y change sign together.
        cuts.push_back(x0 + (x1 - x0) * (y - y0) / (y1 - y0));
      }
      std::sort(cuts.begin(), cuts.end());
      for (size_t k = 0; k + 1 < cuts.size(); k += 2)
        for (long x = cuts[k]; x <= cuts[k + 1]; ++x) Put(p, static_cast<int>(x), static_cast<int>(y), static_cast<int>(i));
    }
  } else if (op == "line") {
    long i, x0, y0, x1, y1, w;
    if (!(in >> i >> x0 >> y0 >> x1 >> y1 >> w) || !InIndex(i) || w < 1) return fail("line takes I X0 Y0 X1 Y1 W");
    // Steps one pixel at a time along the longer axis, which leaves no gaps. The minimum of 1
    // prevents a division by zero when both ends coincide, and a dot is drawn.
    const long steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0), 1L});
    // The brush reaches r pixels each way from the middle, so W 1 gives a single pixel and W 3
    // gives three across. The extra r in the test below fills out the rounding: at r 2 the offset
    // (2, 1) is included and (2, 2) is not.
    const long r = w / 2;
    for (long k = 0; k <= steps; ++k) {
      const long x = x0 + (x1 - x0) * k / steps, y = y0 + (y1 - y0) * k / steps;
      for (long dy = -r; dy <= r; ++dy)
        for (long dx = -r; dx <= r; ++dx)
          if (dx * dx + dy * dy <= r * r + r) Put(p, static_cast<int>(x + dx), static_cast<int>(y + dy), static_cast<int>(i));
    }
  } else if (op == "text") {
    long i, x0, y0, scale;
    std::string word;
    if (!(in >> i >> x0 >> y0 >> scale >> word) || !InIndex(i) || scale < 1 || scale > 64)
      return fail("text takes I X Y SCALE WORD");
    // A character is 5 by 7 cells of SCALE pixels, one empty column between characters; '_' is
    // a space.
    long x = x0;
    for (char c : word) {
      const char upper = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      if (upper != '_') {
        const Glyph* g = FindGlyph(upper);
        if (g == nullptr) return fail("text holds letters, digits and '_'");
        for (int row = 0; row < 7; ++row)
          for (int col = 0; col < 5; ++col) {
            if (g->rows[row][col] != '#') continue;
            for (long dy = 0; dy < scale; ++dy)
              for (long dx = 0; dx < scale; ++dx)
                Put(p, static_cast<int>(x + col * scale + dx), static_cast<int>(y0 + row * scale + dy),
                    static_cast<int>(i));
          }
      }
      // Five columns and the empty one, also for '_'. At SCALE 2 a word starting at X 10 has its
      // second character at 22.
      x += 6 * scale;
    }
  } else if (op == "stars") {
    long i, n;
    unsigned long seed;
    if (!(in >> i >> n >> seed) || !InIndex(i) || n < 0) return fail("stars takes I N SEED");
    uint32_t x = static_cast<uint32_t>(seed);
    for (long k = 0; k < n; ++k) {
      // The 32-bit arithmetic wraps, so a seed gives the same sequence on each run. The column is
      // drawn before the row, and the low 8 bits, which repeat soonest in such a generator, are
      // dropped. Both are reduced by the picture's size, so another size moves the stars.
      x = x * 1103515245u + 12345u;
      const int px = static_cast<int>((x >> 8) % static_cast<uint32_t>(p->width));
      x = x * 1103515245u + 12345u;
      const int py = static_cast<int>((x >> 8) % static_cast<uint32_t>(p->height));
      Put(p, px, py, static_cast<int>(i));
    }
  } else {
    return fail("unknown statement");
  }
  return true;
}

// Low byte first, as TGA header fields are stored; bits above the sixteenth are dropped.
void Le16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v & 0xFF));
  out->push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

}  // namespace

// Stops at the first bad line and leaves the pictures read so far in *pictures, so a caller must
// not use them after false. Blank and comment lines count towards the line number in the message.
bool ReadStillRecipe(const std::string& text, std::vector<StillPicture>* pictures, std::string* why) {
  pictures->clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string op;
    if (!(in >> op) || op[0] == '#') continue;
    std::string reason;
    if (op == "still") {
      StillPicture p;
      if (!(in >> p.code >> p.width >> p.height) || p.code.size() != 4 || p.width < 1 ||
          p.height < 1 || p.width > kMaxSide || p.height > kMaxSide) {
        reason = "still takes a four-character code and a size of 1 to 1024 each way";
      } else {
        // A new picture is index 0 throughout, which shows palette entry 0 until a statement
        // paints over it.
        p.pixels.assign(static_cast<size_t>(p.width) * p.height, 0);
        pictures->push_back(std::move(p));
      }
    } else if (pictures->empty()) {
      reason = "a drawing statement before the first still";
    } else {
      // The result of Draw is not tested; a non-empty reason marks the failure, so each failing
      // branch there has to give a text.
      Draw(&pictures->back(), op, in, &reason);
    }
    std::string rest;
    if (reason.empty() && (in >> rest) && rest[0] != '#') reason = "more than the statement takes";
    if (!reason.empty()) {
      *why = "line " + std::to_string(number) + ": " + reason;
      return false;
    }
  }
  if (pictures->empty()) {
    *why = "no still in the recipe";
    return false;
  }
  return true;
}

std::vector<uint8_t> BuildStillTga(const StillPicture& p) {
  std::vector<uint8_t> out = {0, 1, 9};  // no id, a colour map, run-length colour-mapped
  Le16(&out, 0);
  Le16(&out, 256);
  out.push_back(24);
  Le16(&out, 0);
  Le16(&out, 0);
  Le16(&out, static_cast<uint32_t>(p.width));
  Le16(&out, static_cast<uint32_t>(p.height));
  out.push_back(8);
  out.push_back(0x20);  // the first row stored is the top one
  // The map is stored blue, green, red: an entry 0x00102030 becomes the bytes 30 20 10 in
  // hexadecimal.
  for (uint32_t c : p.palette) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>((c >> 16) & 0xFF));
  }
  // Packets never cross a row: runs of up to 128 equal pixels, raw packets of up to 128.
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* row = p.pixels.data() + static_cast<size_t>(y) * p.width;
    int x = 0;
    while (x < p.width) {
      int run = 1;
      while (x + run < p.width && run < 128 && row[x + run] == row[x]) ++run;
      if (run > 1) {
        // The top bit marks a run and the rest holds its length less one. A row of 300 equal
        // pixels becomes runs of 128, 128 and 44, with headers 0xFF, 0xFF and 0xAB.
        out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
        out.push_back(row[x]);
        x += run;
        continue;
      }
      int raw = 1;
      // A raw packet stops before a pixel that equals its successor, leaving the pair to a run
      // packet. The row 1 2 3 3 3 becomes the header 0x01 with 1 2, then 0x82 with 3.
      while (x + raw < p.width && raw < 128 &&
             !(x + raw + 1 < p.width && row[x + raw] == row[x + raw + 1]))
        ++raw;
      out.push_back(static_cast<uint8_t>(raw - 1));
      out.insert(out.end(), row + x, row + x + raw);
      x += raw;
    }
  }
  return out;
}

// Returns 2 for wrong usage, 1 for a failure and 0 on success. The output is written after the
// whole recipe has been read, so a bad recipe stops the command before OUT is touched.
int RunStillsCommand(const std::vector<std::string>& args, std::string* message) {
  if (args.size() != 3) {
    *message = "usage: stills OUT RECIPE\n";
    return 2;
  }
  std::vector<uint8_t> recipe;
  std::string why;
  if (!ReadInputFile(args[2], &recipe, &why)) {
    *message = "cannot read " + args[2] + ": " + why + "\n";
    return 1;
  }
  std::vector<StillPicture> pictures;
  if (!ReadStillRecipe(std::string(recipe.begin(), recipe.end()), &pictures, &why)) {
    *message = args[2] + ": " + why + "\n";
    return 1;
  }
  LibraryContents contents;
  for (const StillPicture& p : pictures) {
    std::vector<uint8_t> resource;
    BuildPictureResource(PICT_TGA, BuildStillTga(p), &resource);
    AddLibraryResource(&contents, FourCharCode("PICT"), {FourCharCode(p.code), p.code, resource});
  }
  if (!WriteResourceLibrary(args[1], contents, kLibraryVersion1_1)) {
    *message = "cannot write " + args[1] + "\n";
    return 1;
  }
  return 0;
}

// When a later still fails, tiles of earlier ones have already been added to *contents, so a
// caller should not write the library after false.
bool AddStillImageSets(const std::string& path, uint32_t id, const std::string& name, uint32_t tileBase,
                       LibraryContents* contents, std::string* message) {
  std::vector<uint8_t> recipe;
  std::string why;
  if (!ReadInputFile(path, &recipe, &why)) {
    *message = "cannot read " + path + ": " + why + "\n";
    return false;
  }
  std::vector<StillPicture> pictures;
  if (!ReadStillRecipe(std::string(recipe.begin(), recipe.end()), &pictures, &why)) {
    *message = path + ": " + why + "\n";
    return false;
  }
  ImageSpec image;
  image.id = id;
  for (const StillPicture& p : pictures) {
    uint32_t set = 0;
    for (char c : p.code) {
      if (c < '0' || c > '9') {
        *message = path + ": still " + p.code + " is not a set number\n";
        return false;
      }
      // The code is read as a decimal number: "0012" is set 12, with tile id tileBase + 12.
      // ReadStillRecipe has ensured four characters, so the number is at most 9999.
      set = set * 10 + static_cast<uint32_t>(c - '0');
    }
    TileImage tile;
    tile.width = p.width;
    tile.height = p.height;
    tile.pixels.assign(p.pixels.begin(), p.pixels.end());
    std::vector<PaletteColor> colours(256);
    for (size_t k = 0; k < 256; ++k) {
      colours[k] = PaletteColor{static_cast<uint8_t>(p.palette[k] >> 16), static_cast<uint8_t>(p.palette[k] >> 8),
                                static_cast<uint8_t>(p.palette[k]), 0};
    }
    if (!AddSingleTileImageSet(tile, std::move(colours), set, tileBase, name + "-" + p.code, &image, contents)) {
      *message = path + ": still " + p.code + " cannot be made a tile\n";
      return false;
    }
  }
  if (!AddImageResource(image, name, contents)) {
    *message = path + ": the image set cannot be built\n";
    return false;
  }
  return true;
}

bool AddSingleTileImageSet(const TileImage& tile, std::vector<PaletteColor> palette, uint32_t set,
                           uint32_t tileBase, const std::string& tileName, ImageSpec* image,
                           LibraryContents* contents) {
  for (PaletteColor& c : palette) c.flags = 0;
  TileSpec spec;
  spec.palettes.push_back(std::move(palette));
  LibraryResource r{tileBase + set, tileName, {}};
  // The tile is built before anything is added, so a failure here leaves *contents and *image as
  // they were.
  if (!BuildTile(tile, spec, &r.bytes)) return false;
  AddLibraryResource(contents, FourCharCode("TILE"), std::move(r));
  ImageSetSpec s;
  s.setType = set;
  ImageFrameListSpec list;
  list.parts = 1;
  list.frames = 1;
  // Must name the same id as the tile resource above, as this is what ties the set to its picture.
  list.frameList.push_back(ImageFrameSpec{0, 0, tileBase + set});
  s.lists.push_back(list);
  image->sets.push_back(std::move(s));
  return true;
}

// Call this once the image has its sets, since the resource bytes are built from it here and sets
// added later would not be in them.
bool AddImageResource(const ImageSpec& image, const std::string& name, LibraryContents* contents) {
  LibraryResource imag{image.id, name, {}};
  if (!BuildImage(image, 2, &imag.bytes)) return false;
  AddLibraryResource(contents, FourCharCode("IMAG"), std::move(imag));
  return true;
}
