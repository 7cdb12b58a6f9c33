// The data set's sprites as the game animates and draws them: one scene per family of rows (the
// frames read from the sprite file the build draws, their own scripts run for 10 steps from
// LocalSrand(3)), drawn onto a 640 by 480 surface, copied to the null screen and compared by
// hash at 8 bits and at 5-6-5. A scene that differs fails with a PNG of the screen in the test's
// working folder; KESTRANE_SCREENSHOT_DIR=<folder> keeps a PNG of every scene there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx_display_fixture.h"
#include "presentation/dialog_drawing.h"
#include "presentation/game_drawing.h"
#include "presentation/sprite_animation.h"
#include "presentation/sprite_tables.h"
#include "game_surfaces_teardown.h"

namespace sprite_animation_golden_test {

constexpr int kSteps = 10;
constexpr int kBackground = 206;  // a dark grey, so that left-out pixels show

// The sprite file the build wrote beside the program.
const std::vector<uint8_t>& SpriteFile() {
  static std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b;
    if (FILE* f = std::fopen(KESTRANE_BINARY_DIR "/game/SPRITENW.DAT", "rb")) {
      uint8_t chunk[65536];
      size_t n;
      while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) b.insert(b.end(), chunk, chunk + n);
      std::fclose(f);
    }
    return b;
  }();
  return bytes;
}

// One sprite of a scene: its row, where its anchor stands, and what the game would set first.
struct Placed {
  int row;
  int x;
  int y;
  int maneuver = 0;
  int facing = 0;
  int var1 = 0;
  int frame = -1;  // >= 0: shown still at that frame instead of running the script
};

struct Scene {
  const char* name;
  std::function<std::vector<Placed>()> sprites;
  uint64_t hash8;
  uint64_t hash16;
};

// Cells of a grid over the surface, left to right and top to bottom; the anchor stands at the
// cell's bottom centre, a margin above its lower edge.
Placed Cell(int row, int index, int columns, int cellW, int cellH, int margin) {
  return Placed{row, (index % columns) * cellW + cellW / 2, (index / columns) * cellH + cellH - margin};
}

class SpriteGolden : public GfxDisplayTest {
 protected:
  void TearDown() override {
    // The frames loaded here point at this test's buffers: unload them before the buffers go.
    for (objcel* c : loaded_) c->pixelData = nullptr;
    loaded_.clear();
    DestroyGameSurfaces();
    GfxDisplayTest::TearDown();
  }

  // Points every frame of row at its bytes of the sprite file, translated for drawing.
  void Load(int row) {
    objcel* cels = critters[row].baseObjcel;
    ASSERT_NE(cels, nullptr) << "row " << row;
    const std::vector<uint8_t>& file = SpriteFile();
    for (objcel* c = cels; c->w != 0; ++c) {
      const size_t bytes = static_cast<size_t>(c->w) * static_cast<size_t>(c->h);
      ASSERT_LE(static_cast<size_t>(c->offset) + bytes, file.size()) << "row " << row;
      pixels_.emplace_back(file.begin() + c->offset, file.begin() + c->offset + static_cast<ptrdiff_t>(bytes));
      c->pixelData = pixels_.back().data();
      loaded_.push_back(c);
      TranslateSprite(c);
    }
  }

  void Draw(const Scene& scene, int depth) {
    SCOPED_TRACE(std::string(scene.name) + " " + std::to_string(depth));
    Start(depth);
    UseGamePalette(window);
    ASSERT_EQ(BuildWinGSurface(1, 640, 480, nullptr), 1);
    SetActiveSurface(1);
    ClipRect(0, 0, 640, 480, kBackground, 1);

    InitAnimArray();
    LocalSrand(3);
    const std::vector<Placed> placed = scene.sprites();
    ASSERT_LE(placed.size(), static_cast<size_t>(kMaxLiveAnims));
    for (const Placed& p : placed) {
      if (critters[p.row].baseObjcel != nullptr && critters[p.row].baseObjcel[0].pixelData == nullptr) {
        ASSERT_NO_FATAL_FAILURE(Load(p.row));
      }
      tagAnim* a = BirthCritter(p.row, p.x, p.y, nullptr);
      ASSERT_NE(a, nullptr);
      a->vars[0] = static_cast<int16_t>(p.maneuver);
      a->vars[1] = static_cast<int16_t>(p.var1);
      a->vars[2] = static_cast<int16_t>(p.facing);
      if (p.frame >= 0) {
        a->script = nullptr;
        SetFrame(a, p.frame);
        ASSERT_EQ(a->objcel - a->celBase, p.frame) << "row " << p.row << " has no frame " << p.frame;
      }
    }
    for (int i = 0; i < kSteps; ++i) AnimDriver(1);
    DrawSpritesToPriority(liveHead, 32767);
    const RECT src = {0, 0, 640, 480};
    OffportToOffportEx(dib[1].pOffport, &GamelibOffport, &src, &src, &dib[1].pOffport->clipRect,
                       &GamelibOffport.clipRect, 0);
    const std::string label = std::string(scene.name) + "-" + std::to_string(depth);
    // KESTRANE_SCREENSHOT_DIR keeps every scene, to look at.
    if (const char* dir = std::getenv("KESTRANE_SCREENSHOT_DIR")) plat::null::WritePng(std::string(dir) + "/sprites-" + label + ".png");
    ExpectHash(depth == 8 ? scene.hash8 : scene.hash16, label);
    InitAnimArray();
    for (int n = 1; n < kSurfaceSlots; ++n) DestroyWinGSurface(n);
    ResetDrawingState();
  }

  std::vector<std::vector<uint8_t>> pixels_;
  std::vector<objcel*> loaded_;  // the frames whose pixels are in pixels_
};

// Colonists of every race, three working and three idle each.
std::vector<Placed> Colonists() {
  std::vector<Placed> out;
  for (int race = 0; race < kNumRaces; ++race)
    for (int j = 0; j < 6; ++j) {
      Placed p = Cell(kCritterCitiz + race, race * 6 + j, 6, 100, 40, 8);
      p.x += (j >= 3 ? 10 : 0);
      p.maneuver = j < 3 ? 0 : 1;
      out.push_back(p);
    }
  return out;
}

// The road vehicle at each of its eight values of variable 0.
std::vector<Placed> Vehicles() {
  std::vector<Placed> out;
  for (int k = 0; k < 8; ++k) {
    Placed p = Cell(137, k, 4, 160, 120, 50);
    p.maneuver = k;
    out.push_back(p);
  }
  return out;
}

// Unit rows at each facing, walking (maneuver 0), one sprite set per line.
std::vector<Placed> Units(const std::vector<int>& rows) {
  std::vector<Placed> out;
  for (size_t r = 0; r < rows.size(); ++r)
    for (int f = 0; f < 8; ++f) {
      Placed p = Cell(rows[r], static_cast<int>(r) * 8 + f, 8, 80, 48, 8);
      p.facing = f;
      out.push_back(p);
    }
  return out;
}

// The Human row of each of the 28 unit sets, from set `first` to before `last`.
std::vector<int> HumanUnitRows(int first, int last) {
  std::vector<int> rows;
  for (int set = first; set < last; ++set) rows.push_back(207 + 7 * set + 2);
  return rows;
}

// Explosions, blasts, smoke, sparks, mine blasts, mind casts and hits, missiles and muzzle
// flashes, each shown at frame 3.
std::vector<Placed> Effects() {
  std::vector<Placed> out;
  std::vector<int> rows;
  for (int r = 181; r <= 206; ++r) rows.push_back(r);
  for (int r = 411; r <= 433; ++r) rows.push_back(r);
  for (size_t i = 0; i < rows.size(); ++i) {
    Placed p = Cell(rows[i], static_cast<int>(i), 8, 80, 68, 22);
    p.frame = 3;
    out.push_back(p);
  }
  return out;
}

// Rows laid out left to right in lines, each in a cell as large as the union of its frames,
// over as many 640 by 480 screens as they need.
std::vector<std::vector<Placed>> Flow(const std::vector<int>& rows) {
  std::vector<std::vector<Placed>> screens(1);
  int x = 0, top = 0, lineH = 0;
  for (int row : rows) {
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const objcel* c = critters[row].baseObjcel; c != nullptr && c->w != 0; ++c) {
      minX = std::min(minX, static_cast<int>(c->xOff));
      minY = std::min(minY, static_cast<int>(c->yOff));
      maxX = std::max(maxX, c->xOff + c->w);
      maxY = std::max(maxY, c->yOff + c->h);
    }
    const int cellW = maxX - minX + 6;
    const int cellH = maxY - minY + 6;
    if (x + cellW > 640) {
      x = 0;
      top += lineH;
      lineH = 0;
    }
    if (top + cellH > 480) {
      screens.emplace_back();
      x = top = lineH = 0;
    }
    screens.back().push_back(Placed{row, x + 3 - minX, top + 3 - minY});
    x += cellW;
    lineH = std::max(lineH, cellH);
  }
  return screens;
}

// Every building row, forts and construction stages included.
std::vector<int> BuildingRows() {
  std::vector<int> rows;
  for (int r = 22; r <= 104; ++r) rows.push_back(r);
  for (int r = 112; r <= 119; ++r) rows.push_back(r);
  return rows;
}

TEST_F(SpriteGolden, BuildingsAfterTenStepsHashAsStored) {
  ASSERT_FALSE(SpriteFile().empty()) << "no sprite file at " KESTRANE_BINARY_DIR "/game/SPRITENW.DAT";
  const std::vector<std::vector<Placed>> screens = Flow(BuildingRows());
  const std::vector<std::pair<uint64_t, uint64_t>> hashes = {
      {0x26541c37ea77068dull, 0x324eee926f01ef2dull},
      {0x36952a6f826237f7ull, 0x105395f8efff6513ull},
      {0x6fce03bb6f1dc2e6ull, 0xea98eefc6714b964ull},
      {0xcae3f39dea3a0cbeull, 0x9436f75b1dd02282ull},
      {0x241e6a868eed9c96ull, 0xbfc24010605e6cbfull},
      {0xb0f8acfb723a5f3ull, 0xa3463f37fed9f21dull},
      {0x71bdd6a745f79fbeull, 0xd9ec174a94cda90full},
  };
  EXPECT_EQ(screens.size(), hashes.size());
  for (size_t i = 0; i < screens.size(); ++i) {
    const std::string name = "buildings-" + std::to_string(i + 1);
    const std::pair<uint64_t, uint64_t> hash = i < hashes.size() ? hashes[i] : std::pair<uint64_t, uint64_t>{0, 0};
    const Scene scene{name.c_str(), [&screens, i] { return screens[i]; }, hash.first, hash.second};
    for (int depth : {8, 16}) Draw(scene, depth);
  }
}

TEST_F(SpriteGolden, FamiliesAfterTenStepsHashAsStored) {
  ASSERT_FALSE(SpriteFile().empty()) << "no sprite file at " KESTRANE_BINARY_DIR "/game/SPRITENW.DAT";
  const Scene scenes[] = {
      {"colonists", Colonists, 0xca3c7389247e0fcdull, 0xd956ed6ac7ed54ccull},
      {"vehicle", Vehicles, 0xa6b47a95a9bd5994ull, 0x2eb4d448105679d1ull},
      {"units-a", [] { return Units(HumanUnitRows(0, 10)); }, 0xbd1f41f839018233ull, 0x387467b3b0cc958ull},
      {"units-b", [] { return Units(HumanUnitRows(10, 20)); }, 0xf2ff8955d4769905ull, 0xd2448e74a649f534ull},
      {"units-c", [] { return Units(HumanUnitRows(20, 28)); }, 0x2ffae4db32ecc855ull, 0xf10f776fddcbbaebull},
      {"units-races", [] { return Units({270, 271, 272, 273, 274, 275, 276}); }, 0x1fd646ffae9322cull, 0xeec0bf11a34c13d1ull},
      {"units-berserk", [] { return Units({403, 404, 405, 406, 407, 408, 409, 410}); }, 0x6b1d31d24871e887ull, 0xb28ba876f4156c55ull},
      {"effects", Effects, 0xba058b9a3d23322bull, 0xa3339762d3e206eull},
  };
  for (const Scene& scene : scenes) {
    for (int depth : {8, 16}) Draw(scene, depth);
  }
}

}  // namespace sprite_animation_golden_test
