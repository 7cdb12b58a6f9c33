// The home town on the first turn's map of the real program on a virtual X server: a new game set
// up by hand (Human) reaches its first turn, once on the flat map and once on the relief. The view
// opens on the home territory, whose settlement shows the town picture of its size and the banner,
// both in the Human colours: each is found in the shot by its picture read from the sprite file
// the program ships (where the city centre, colonist and population drawn later leave it
// uncovered), the town at a settlement tile's point of the view's grid (the largest town picture
// that shows there, near the middle, as the view opens on the home territory; it may be clipped
// at the map's edge) and the banner at its place from the same point; the other races' pictures of
// the same shapes do not match there. KESTRANE_PNG_FOLDER keeps the shots. Skipped where the X
// tools are not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <utility>
#include <fstream>
#include <string>
#include <vector>

#include "engine/game/profile.h"
#include "engine/state/enums.h"
#include "engine/world/world_generation.h"
#include "presentation/sprite_tables.h"
#include "support/screenshot.h"
#include "support/temp_folder.h"
#include "support/xvfb_game.h"

namespace kestrane_xvfb_town_test {

using screenshot::Image;
using screenshot::ReadPng;

// The map area: 640 by 320 at the window's corner (the relief of any planet the setup makes is
// at least as large, so it fills the area too).
constexpr int kMapW = 640, kMapH = 320;
constexpr int kTownFrames[] = {0, 4, 8, 12};
constexpr int kBannerFrame = 20;

// A still of the sprite file as the play palette shows it: 0xRRGGBB a pixel, -1 transparent; and
// which pixels are of the race's own colour ramp.
struct Picture {
  int xOff = 0, yOff = 0, w = 0, h = 0;
  std::vector<int64_t> rgb;
  std::vector<bool> race;
  int Opaque() const {
    int n = 0;
    for (int64_t c : rgb) n += c >= 0 ? 1 : 0;
    return n;
  }
};

int64_t PaletteColour(int index) {
  // The loader turns the file's 0 into the transparent index and its 255 into 192.
  if (index == 0) return -1;
  if (index == 255) index = 192;
  PLANET_RGBQUAD q{};
  if (index >= FIXED_PALETTE_LOW_FIRST && index < FIXED_PALETTE_LOW_FIRST + FIXED_PALETTE_LOW_SIZE) {
    q = fixedPalLow[static_cast<size_t>(index - FIXED_PALETTE_LOW_FIRST)];
  } else if (index >= FIXED_PALETTE_FIRST) {
    q = fixedPal[static_cast<size_t>(index - FIXED_PALETTE_FIRST)];
  } else {
    return -1;
  }
  return (static_cast<int64_t>(q.rgbRed) << 16) | (static_cast<int64_t>(q.rgbGreen) << 8) | q.rgbBlue;
}

// Frame `frame` of sprite row `row`, its place and size from the generated tables and its pixels
// from the sprite file beside the program; false when either lacks it.
bool ReadPicture(int row, int frame, int race, Picture* out) {
  if (frame < 0 || frame >= CritterFrameCount(row)) return false;
  const objcel& cel = critters[row].baseObjcel[frame];
  if (cel.w <= 0 || cel.h <= 0) return false;
  std::ifstream in(std::string(KESTRANE_BINARY_DIR) + "/game/" + kSpriteFileName, std::ios::binary);
  in.seekg(cel.offset);
  std::vector<uint8_t> px(static_cast<size_t>(cel.w) * cel.h);
  in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
  if (!in) return false;
  out->xOff = cel.xOff;
  out->yOff = cel.yOff;
  out->w = cel.w;
  out->h = cel.h;
  out->rgb.clear();
  out->race.clear();
  const int ramp = FIXED_PALETTE_FIRST + 8 * race;
  for (uint8_t p : px) {
    out->rgb.push_back(PaletteColour(p));
    out->race.push_back(p >= ramp && p < ramp + 8);
  }
  return true;
}

// The 5-6-5 port rounds each channel.
bool Close(uint32_t a, int64_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -12 || d > 12) return false;
  }
  return true;
}

// Pixels of the map area that pictures drawn later may cover.
struct Cover {
  std::vector<const Picture*> pictures;
  std::vector<std::pair<int, int>> at;  // each picture's top-left pixel
  int boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;  // a text box
  bool Covers(int x, int y) const {
    if (x >= boxLeft && x < boxRight && y >= boxTop && y < boxBottom) return true;
    for (size_t i = 0; i < pictures.size(); ++i) {
      const Picture& p = *pictures[i];
      const int i0 = x - at[i].first, j0 = y - at[i].second;
      if (i0 >= 0 && j0 >= 0 && i0 < p.w && j0 < p.h && p.rgb[static_cast<size_t>(j0 * p.w + i0)] >= 0) return true;
    }
    return false;
  }
};

// How a picture whose top-left pixel is at (x, y) agrees with the shot, over its opaque pixels
// inside the map area (the views clip to it) that nothing drawn later covers: how many those are
// (and how many of the race's ramp), the share of them that show the picture's colour, and the
// same share over its race-ramp pixels.
struct Agreement {
  int opaque = 0;
  int inside = 0;
  int race = 0;
  double share = 0;
  double raceShare = 0;
};

Agreement Compare(const Image& shot, const Picture& p, int x, int y, const Cover& cover) {
  Agreement a;
  int same = 0, raceSame = 0;
  for (int j = 0; j < p.h; ++j)
    for (int i = 0; i < p.w; ++i) {
      const size_t k = static_cast<size_t>(j * p.w + i);
      const int sx = x + i, sy = y + j;
      if (p.rgb[k] < 0 || cover.Covers(sx, sy)) continue;
      ++a.opaque;
      if (sx < 0 || sy < 0 || sx >= kMapW || sy >= kMapH) continue;
      ++a.inside;
      const bool ok = Close(shot.At(sx, sy), p.rgb[k]);
      same += ok ? 1 : 0;
      if (p.race[k]) {
        ++a.race;
        raceSame += ok ? 1 : 0;
      }
    }
  if (a.inside > 0) a.share = static_cast<double>(same) / a.inside;
  if (a.race > 0) a.raceShare = static_cast<double>(raceSame) / a.race;
  return a;
}

// A picture shows at (x, y): most of its uncovered part inside the map area, with some of the
// race's colours, and nearly all of it in its colours.
bool Shows(const Agreement& a) {
  return a.inside * 2 >= a.opaque && a.inside >= 30 && a.race >= 10 && a.share >= 0.9 && a.raceShare >= 0.9;
}

// Shots the first turn's map is taken in, a second and a half apart: on a busy machine the map
// may still be drawing when the turn is up.
constexpr int kTurnShots = 6;

std::string TurnShot(const std::string& prefix, int k) { return prefix + "turn-" + std::to_string(k); }

// One run of the program with the profile's map choice through the setup to the first turn, shot
// "<prefix>turn-<k>" kTurnShots times with the pointer resting on the panel. What the shell
// printed.
std::string RunToFirstTurn(const std::string& dir, const std::string& prefix, int mapMode) {
  using namespace xvfb_game;
  WriteMapProfile(dir, mapMode);
  std::string shots;
  for (int k = 0; k < kTurnShots; ++k) shots += (k > 0 ? "sleep 1.5; " : "") + Shot(dir + "/" + TurnShot(prefix, k));
  const std::string script = StartGame(dir, dir + "/" + prefix + "program.txt") + PlayToFirstTurn() +
                             "xdotool mousemove --window $wid 20 470; sleep 1; " + shots + EndGame();
  const std::string printed = RunUnderXvfb(script, dir + "/" + prefix + "out.txt");
  if (const char* keep = std::getenv("KESTRANE_PNG_FOLDER")) {
    std::error_code ignored;
    for (int k = 0; k < kTurnShots; ++k)
      std::filesystem::copy_file(dir + "/" + TurnShot(prefix, k) + ".png",
                                 std::string(keep) + "/town-" + TurnShot(prefix, k) + ".png",
                                 std::filesystem::copy_options::overwrite_existing, ignored);
  }
  return printed;
}

// Where each view puts the town layer's pictures from the settlement tile's point (sx, sy), in
// the order drawn: the town picture, the city centre over it, the banner, the colonist and the
// population's text box; and the grid the tile points lie on (the map area at the window's corner).
struct Layout {
  const char* name;
  int mapMode;
  int townDx, townDy;
  int centreDx, centreDy;
  int bannerDx, bannerDy;
  int colonistDx, colonistDy;
  int textDx, textDy, textW;
  int gridX, gridY;
};
constexpr Layout kLayouts[] = {
    {"flat", 0, 0, 32, 16, 40, -14, 40, 42, 24, 32, 2, 28, 32, 32},
    {"relief", 1, 0, 0, 0, 0, -28, -4, 32, 6, 0, -6, 56, 32, 16},
};
constexpr int kTextH = 12;
constexpr int kCityCentreFrame = 16;

// A race's pictures of the town layer: the four town sizes, the city centre, the banner, the
// colonist.
struct RacePictures {
  std::vector<Picture> towns;
  Picture centre, banner, colonist;
};

bool ReadRace(int race, RacePictures* out) {
  out->towns.assign(std::size(kTownFrames), Picture{});
  for (size_t f = 0; f < std::size(kTownFrames); ++f)
    if (!ReadPicture(kCritterTset + race, kTownFrames[f], race, &out->towns[f])) return false;
  return ReadPicture(kCritterSet + race, kCityCentreFrame, race, &out->centre) &&
         ReadPicture(kCritterSet + race, kBannerFrame, race, &out->banner) &&
         ReadPicture(kCritterCitiz + race, 0, race, &out->colonist);
}

// The town layer of one race at the settlement tile's point (sx, sy) of a view: where the town
// picture of size f and the banner lie, and what may cover each.
struct TownLayer {
  int townX, townY, bannerX, bannerY;
  Cover overTown, overBanner;
};

TownLayer Place(const Layout& v, const RacePictures& r, size_t f, int sx, int sy) {
  TownLayer t{};
  const Picture& town = r.towns[f];
  t.townX = sx + v.townDx + town.xOff;
  t.townY = sy + v.townDy + town.yOff;
  t.bannerX = sx + v.bannerDx + r.banner.xOff;
  t.bannerY = sy + v.bannerDy + r.banner.yOff;
  const std::pair<int, int> centre{sx + v.centreDx + r.centre.xOff, sy + v.centreDy + r.centre.yOff};
  const std::pair<int, int> colonist{sx + v.colonistDx + r.colonist.xOff, sy + v.colonistDy + r.colonist.yOff};
  for (Cover* c : {&t.overTown, &t.overBanner}) {
    c->boxLeft = sx + v.textDx;
    c->boxTop = sy + v.textDy;
    c->boxRight = c->boxLeft + v.textW;
    c->boxBottom = c->boxTop + kTextH;
    c->pictures.push_back(&r.colonist);
    c->at.push_back(colonist);
  }
  t.overTown.pictures.push_back(&r.centre);
  t.overTown.at.push_back(centre);
  t.overTown.pictures.push_back(&r.banner);
  t.overTown.at.push_back({t.bannerX, t.bannerY});
  return t;
}

int Mod(int a, int m) { return ((a % m) + m) % m; }

struct Found {
  bool any = false;
  size_t frame = 0;
  int sx = 0, sy = 0;
};

// The settlement tile's point, on the view's grid, where a Human town picture shows, nearest the
// map area's middle (the view opens on the home territory), and the town's size.
Found FindTown(const Image& shot, const Layout& v, const RacePictures& human) {
  Found best;
  long bestDistance = 0;
  for (int sy = -2 * v.gridY; sy < kMapH + 2 * v.gridY; sy += v.gridY)
    for (int sx = -2 * v.gridX; sx < kMapW + 2 * v.gridX; sx += v.gridX)
      // A smaller town's picture is part of a larger one's: the largest that shows is the one.
      for (size_t f = human.towns.size(); f-- > 0;) {
        const TownLayer t = Place(v, human, f, sx, sy);
        if (!Shows(Compare(shot, human.towns[f], t.townX, t.townY, t.overTown))) continue;
        const long dx = sx - kMapW / 2, dy = sy - kMapH / 2;
        if (!best.any || dx * dx + dy * dy < bestDistance) {
          best = Found{true, f, sx, sy};
          bestDistance = dx * dx + dy * dy;
        }
        break;
      }
  return best;
}

std::string Describe(const Agreement& a) {
  return std::to_string(a.inside) + " of " + std::to_string(a.opaque) + " pixels inside, " + std::to_string(a.share) +
         " alike, " + std::to_string(a.race) + " race pixels " + std::to_string(a.raceShare) + " alike";
}

TEST(KestraneTownUnderX, TheHomeTownAndItsBannerShowInTheHumanColoursWhereEachViewPutsThem) {
  if (const std::string tool = xvfb_game::MissingTool(); !tool.empty())
    GTEST_SKIP() << tool << " is not installed (cmake/install_deps.sh adds it)";
  std::vector<RacePictures> races(NUM_PLAYABLE_RACES);
  for (int race = 0; race < NUM_PLAYABLE_RACES; ++race)
    ASSERT_TRUE(ReadRace(race, &races[static_cast<size_t>(race)])) << "the sprite file's pictures of race " << race;
  const RacePictures& human = races[HUMAN];

  TempFolder here;
  const std::string dir = here.path();
  for (const Layout& view : kLayouts) {
    SCOPED_TRACE(view.name);
    const std::string prefix = std::string(view.name) + "-";
    const std::string printed = RunToFirstTurn(dir, prefix, view.mapMode);
    const std::string program = ReadWholeFile(dir + "/" + prefix + "program.txt");
    EXPECT_NE(printed.find("exit=0"), std::string::npos) << printed << program;
    // The first shot that shows the town; the rest of the checks read that shot.
    Image shot;
    Found town;
    for (int k = 0; k < kTurnShots && !town.any; ++k) {
      ASSERT_TRUE(ReadPng(dir + "/" + TurnShot(prefix, k) + ".png", &shot)) << printed << program;
      ASSERT_EQ(shot.width, 640);
      ASSERT_EQ(shot.height, 480);
      town = FindTown(shot, view, human);
    }
    ASSERT_TRUE(town.any) << "no Human town picture at a settlement point of the first turn's map\n" << printed << program;
    const TownLayer t = Place(view, human, town.frame, town.sx, town.sy);
    // The banner at its place from the same point, in the Human colours.
    const Agreement banner = Compare(shot, human.banner, t.bannerX, t.bannerY, t.overBanner);
    EXPECT_TRUE(Shows(banner)) << "banner of the town at " << town.sx << "," << town.sy << ": " << Describe(banner);
    // The other races' pictures of the same shapes do not match there: the race ramp is drawn.
    for (int race = 0; race < NUM_PLAYABLE_RACES; ++race) {
      if (race == HUMAN) continue;
      const RacePictures& other = races[static_cast<size_t>(race)];
      const TownLayer o = Place(view, other, town.frame, town.sx, town.sy);
      EXPECT_LT(Compare(shot, other.towns[town.frame], o.townX, o.townY, o.overTown).raceShare, 0.5) << "race " << race;
      EXPECT_LT(Compare(shot, other.banner, o.bannerX, o.bannerY, o.overBanner).raceShare, 0.5) << "race " << race;
    }
  }
}

}  // namespace kestrane_xvfb_town_test
