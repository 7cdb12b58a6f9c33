// planet_picture: generates a planet from a seed and writes it as a PNG picture, for looking at
// what world generation makes of a set of options.
//
//   planet_picture [-s seed] [-z size 0..3] [-c side] [-t territory size] [-p players]
//                  [-k planet type] [-m relief|map] [-o file.png]
//
// A number out of its range, or anything that is not a whole number, is refused with the usage.
//
// "relief" (the default) is the planet picture in the planet's own colours with the territory
// borders drawn over it; "map" paints each territory flat by its base terrain, 16 pixels a tile.
// The PNG is written here: unfiltered scanlines deflated by zlib's compress, chunks checked with
// its crc32.
#include <zlib.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game/random.h"
#include "engine/state/game_limits.h"
#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"
#include "engine/world/planet_palettes.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"

namespace {

struct Options {
  uint32_t seed = 1;
  int size = 1;
  int side = 0;  // 0: the size's side
  int terSize = 0;
  int players = 3;
  int type = -1;  // -1: drawn as for a standard planet
  bool relief = true;
  std::string out = "planet.png";
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
};

void Usage() {
  std::fprintf(stderr,
               "usage: planet_picture [-s seed 0..4294967295 or 0x...] [-z size 0..%d] "
               "[-c side %d..%d] [-t territory size %d..%d] [-p players 2..%d] "
               "[-k planet type 0..%d] [-m relief|map] [-o file.png]\n",
               NUM_STANDARD_SIZES - 1, MIN_WORLD_SIDE, MAX_WORLD_SIZE, MIN_TERRITORY_TILES,
               MAX_TERRITORY_TILES, NUM_SEATS, NUM_PLANET_COLORS - 1);
}

// The whole of `text` as a number within [lo, hi]: decimal digits, or 0x and hexadecimal digits
// where `hex` allows. No sign, blank or trailing character is taken.
bool ParseNumber(const char* text, int64_t lo, int64_t hi, bool hex, int64_t* out) {
  std::string_view s(text);
  int base = 10;
  if (hex && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "-h" || word == "--help") return false;
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    int64_t v = 0;
    if (word == "-s") {
      if (!ParseNumber(value, 0, 0xFFFFFFFF, true, &v)) return false;
      o->seed = static_cast<uint32_t>(v);
    } else if (word == "-z") {
      if (!ParseNumber(value, 0, NUM_STANDARD_SIZES - 1, false, &v)) return false;
      o->size = static_cast<int>(v);
    } else if (word == "-c") {
      if (!ParseNumber(value, MIN_WORLD_SIDE, MAX_WORLD_SIZE, false, &v)) return false;
      o->side = static_cast<int>(v);
    } else if (word == "-t") {
      if (!ParseNumber(value, MIN_TERRITORY_TILES, MAX_TERRITORY_TILES, false, &v)) return false;
      o->terSize = static_cast<int>(v);
    } else if (word == "-p") {
      if (!ParseNumber(value, 2, NUM_SEATS, false, &v)) return false;
      o->players = static_cast<int>(v);
    } else if (word == "-k") {
      if (!ParseNumber(value, 0, NUM_PLANET_COLORS - 1, false, &v)) return false;
      o->type = static_cast<int>(v);
    } else if (word == "-m") {
      if (std::strcmp(value, "relief") != 0 && std::strcmp(value, "map") != 0) return false;
      o->relief = std::strcmp(value, "relief") == 0;
    } else if (word == "-o") {
      if (value[0] == '\0') return false;
      o->out = value;
    } else {
      return false;
    }
  }
  return true;
}

// Sets up the planet record and runs generation as a new game does.
bool Generate(const Options& o) {
  LocalSrand(o.seed);
  SetStandardPlanet(o.size);
  if (o.side != 0) world.w = world.h = static_cast<int8_t>(o.side);
  if (o.terSize != 0) world.terSize = static_cast<int8_t>(o.terSize);
  if (o.type >= 0) world.color = static_cast<int8_t>(o.type);
  numPlayers = o.players;
  gameSeed = static_cast<int32_t>(o.seed);
  MySrand(o.seed);
  world.randSeed1 = MyRand();
  world.randSeed2 = MyRand();
  GenWorld();
  return gameOver == 0;
}

// A tile edge pixel lies on a territory border when the tile across that edge belongs to
// another territory.
bool OnBorder(int tx, int ty, int px, int py, int tileSize) {
  const int t = worldMap[ty][tx].tNum;
  auto other = [t](int x, int y) {
    return x >= 0 && y >= 0 && x < world.w && y < world.h && worldMap[y][x].tNum != t;
  };
  return (px == 0 && other(tx - 1, ty)) || (py == 0 && other(tx, ty - 1)) ||
         (px == tileSize - 1 && other(tx + 1, ty)) || (py == tileSize - 1 && other(tx, ty + 1));
}

Picture DrawRelief() {
  Picture pic;
  pic.width = bitmapWidth;
  pic.height = bitmapHeight;
  pic.rgb.assign(static_cast<size_t>(pic.width) * pic.height * 3, 0);
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      const int tx = x / PIXELS_PER_TILE, ty = y / PIXELS_PER_TILE;
      if (OnBorder(tx, ty, x % PIXELS_PER_TILE, y % PIXELS_PER_TILE, PIXELS_PER_TILE)) {
        pic.Set(x, y, 0, 0, 0);
        continue;
      }
      const PLANET_RGBQUAD c = PlanetPixelColor(world.color, displayColor[y * bitmapWidth + x]);
      pic.Set(x, y, c.rgbRed, c.rgbGreen, c.rgbBlue);
    }
  }
  return pic;
}

Picture DrawMap() {
  constexpr int kTile = 16;
  static constexpr uint8_t kTerrain[6][3] = {
      {40, 80, 200}, {150, 200, 90}, {30, 120, 40}, {90, 110, 70}, {140, 120, 110},
      {190, 170, 120},
  };
  Picture pic;
  pic.width = world.w * kTile;
  pic.height = world.h * kTile;
  pic.rgb.assign(static_cast<size_t>(pic.width) * pic.height * 3, 0);
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      const int tx = x / kTile, ty = y / kTile;
      if (OnBorder(tx, ty, x % kTile, y % kTile, kTile)) continue;  // stays black
      const int t = worldMap[ty][tx].tNum;
      const int terrain = (t > 0 && t < NUM_TERRITORY_RECORDS) ? territory[t].baseTerrain : 0;
      const uint8_t* c = kTerrain[(terrain >= 0 && terrain < 6) ? terrain : 0];
      pic.Set(x, y, c[0], c[1], c[2]);
    }
  }
  return pic;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
  PutU32(out, static_cast<uint32_t>(crc));
}

bool WritePng(const Picture& pic, const std::string& path) {
  // Each scanline starts with filter type 0 (none).
  const size_t stride = static_cast<size_t>(pic.width) * 3;
  std::vector<uint8_t> raw;
  raw.reserve((stride + 1) * pic.height);
  for (int y = 0; y < pic.height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), pic.rgb.begin() + y * stride, pic.rgb.begin() + (y + 1) * stride);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
    return false;
  }
  packed.resize(packedSize);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutU32(header, static_cast<uint32_t>(pic.width));
  PutU32(header, static_cast<uint32_t>(pic.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});

  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) {
    Usage();
    return 2;
  }
  if (!Generate(o)) {
    std::fprintf(stderr, "planet_picture: no planet was generated\n");
    return 1;
  }
  const bool relief = o.relief && displayColor != nullptr;
  const Picture pic = relief ? DrawRelief() : DrawMap();
  if (!WritePng(pic, o.out)) {
    std::fprintf(stderr, "planet_picture: cannot write %s\n", o.out.c_str());
    return 1;
  }
  int real = 0;
  int land = 0;
  for (int t = 1; t <= world.numTerritories && t < NUM_TERRITORY_RECORDS; ++t) {
    if (territory[t].numTiles == 0) continue;
    ++real;
    if (territory[t].baseTerrain != TERRAIN_SEA) ++land;
  }
  std::printf("%s: %d by %d tiles, type %d, %d territories (%d land), seeds %08X %08X\n",
              o.out.c_str(), world.w, world.h, world.color, real, land,
              static_cast<unsigned>(world.randSeed1), static_cast<unsigned>(world.randSeed2));
  return 0;
}
