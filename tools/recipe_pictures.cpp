#include "tools/recipe_pictures.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "tools/art_writers.h"
#include "tools/asset_command.h"

namespace {

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  const size_t hash = line.find('#');
  if (hash != std::string_view::npos) line = line.substr(0, hash);
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool Number(const std::string& s, int64_t low, int64_t high, int64_t* v) {
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n < low || n > high) return false;
  *v = n;
  return true;
}

// Which pixels of a w by h field a shape covers, the field's middle at (cx, cy).
bool Covers(const std::string& shape, int x, int y, int w, int h) {
  const int cx2 = w - 1, cy2 = h - 1;  // doubled centre
  const int dx2 = 2 * x - cx2, dy2 = 2 * y - cy2;
  const int r2 = std::min(w, h) / 2 - 8;  // radius in pixels of the shape
  const int ax = std::abs(dx2), ay = std::abs(dy2);
  const int rr = 2 * r2;
  if (shape == "disc") return dx2 * dx2 + dy2 * dy2 <= rr * rr;
  if (shape == "ring") {
    const int d = dx2 * dx2 + dy2 * dy2;
    return d <= rr * rr && d >= (rr - 8) * (rr - 8);
  }
  if (shape == "diamond") return ax + ay <= rr;
  if (shape == "square") return ax <= rr * 3 / 4 && ay <= rr * 3 / 4;
  if (shape == "cross") return (ax <= 5 && ay <= rr) || (ay <= 5 && ax <= rr);
  if (shape == "plus") return (ax <= 9 && ay <= rr) || (ay <= 9 && ax <= rr);
  if (shape == "bars") return ay <= rr && ax <= rr && ((dy2 + rr) / 6) % 2 == 0;
  if (shape == "triangle") return dy2 <= rr && dy2 >= -rr && ax <= (dy2 + rr) / 2;
  if (shape == "bang") return (ax <= 4 && dy2 >= -rr && dy2 <= rr / 3) || (ax <= 4 && dy2 >= rr * 2 / 3 && dy2 <= rr);
  return false;  // none
}

const char* const kShapes[] = {"none", "disc", "ring", "diamond", "square", "cross", "plus", "bars", "triangle", "bang"};

}  // namespace

bool CompileRecipePictures(std::string_view text, LibraryContents* contents, std::string* error) {
  ImageSpec image;
  std::vector<PaletteColor> palette;
  std::vector<LibraryResource> tiles;
  int lineNo = 0;
  const auto fail = [&](const std::string& why) {
    error->assign("line ");
    error->append(std::to_string(lineNo));
    error->append(": ");
    error->append(why);
    return false;
  };
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::vector<std::string> w = Words(text.substr(at, end - at));
    at = end + 1;
    ++lineNo;
    if (w.empty()) continue;
    if (w[0] == "image") {
      if (w.size() != 2 || w[1].size() != 4) return fail("image takes a four-character id");
      image.id = FourCharCode(w[1]);
    } else if (w[0] == "colours") {
      int64_t n = 0;
      if (w.size() != 2 || !Number(w[1], 1, 256, &n)) return fail("colours takes a count from 1 to 256");
      palette.assign(static_cast<size_t>(n), PaletteColor{});
    } else if (w[0] == "colour") {
      int64_t i = 0, r = 0, g = 0, b = 0;
      if (w.size() != 5 || !Number(w[1], 0, static_cast<int64_t>(palette.size()) - 1, &i) ||
          !Number(w[2], 0, 255, &r) || !Number(w[3], 0, 255, &g) || !Number(w[4], 0, 255, &b)) {
        return fail("colour takes an index below the colour count and red, green, blue from 0 to 255");
      }
      palette[static_cast<size_t>(i)] = PaletteColor{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
    } else if (w[0] == "picture") {
      int64_t set = 0, tile = 0, width = 0, height = 0, back = 0, edge = 0, ink = 0;
      if (w.size() != 9 || !Number(w[1], 0, 0xFFFFFF, &set) || !Number(w[2], 1, 0xFFFFFF, &tile) ||
          !Number(w[3], 8, 256, &width) || !Number(w[4], 8, 256, &height) || !Number(w[5], 0, 255, &back) ||
          !Number(w[6], 0, 255, &edge) || !Number(w[8], 0, 255, &ink)) {
        return fail("picture takes SET TILE W H BACK EDGE SHAPE INK");
      }
      bool known = false;
      for (const char* s : kShapes) known = known || w[7] == s;
      if (!known) return fail(std::string("unknown shape ").append(w[7]));
      TileImage img;
      img.width = static_cast<int32_t>(width);
      img.height = static_cast<int32_t>(height);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
          const int64_t c = border ? edge : Covers(w[7], x, y, static_cast<int>(width), static_cast<int>(height)) ? ink : back;
          img.pixels.push_back(static_cast<uint16_t>(c));
        }
      }
      TileSpec spec;
      if (!palette.empty()) spec.palettes.push_back(palette);
      char name[16];
      std::snprintf(name, sizeof name, "p%lld", static_cast<long long>(set));
      LibraryResource r{static_cast<uint32_t>(tile), name, {}};
      if (!BuildTile(img, spec, &r.bytes)) return fail("the tile cannot be built");
      tiles.push_back(std::move(r));
      ImageSetSpec s;
      s.setType = static_cast<uint32_t>(set);
      ImageFrameListSpec list;
      list.parts = 1;
      list.frames = 1;
      list.frameList.push_back(ImageFrameSpec{0, 0, static_cast<uint32_t>(tile)});
      s.lists.push_back(list);
      image.sets.push_back(std::move(s));
    } else {
      return fail(std::string("unknown record ").append(w[0]));
    }
  }
  lineNo = 0;
  if (image.id == 0) return fail("no image id");
  if (image.sets.empty()) return fail("no pictures");
  LibraryResource imag{image.id, "pictures", {}};
  if (!BuildImage(image, 2, &imag.bytes)) return fail("the image cannot be built");
  AddLibraryResource(contents, FourCharCode("IMAG"), std::move(imag));
  for (LibraryResource& t : tiles) AddLibraryResource(contents, FourCharCode("TILE"), std::move(t));
  return true;
}

bool ReadRecipePictures(const std::string& path, LibraryContents* contents, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadInputFile(path, &bytes, &why)) {
    *error = std::string(path).append(": ").append(why);
    return false;
  }
  const std::string text(bytes.begin(), bytes.end());
  if (!CompileRecipePictures(text, contents, error)) {
    *error = std::string(path).append(": ").append(*error);
    return false;
  }
  return true;
}
