// The settlement and research screens' pictures, read back from the library the build writes:
// the building pictures (BU01 set 9000) every building type and builder can ask for, the colonist
// figures of the pools (BU01 1008, 1009, 1011, 1012 by race), the technology icons (TT01) and
// pictures (TP01), the research tree's item backgrounds (TI01) and the colony assistant's task
// faces (CA01), and the help browser's technology and building pages' pictures (TT01, BU01 by
// technology and building type). Each exists with its size, is drawn (not blank, not one flat colour), and the
// variants a player must tell apart differ. The recipe reader refuses recipes that do not hold
// together. A contact sheet of everything is written for looking at the art.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/economy/building_tables.h"
#include "gamelib/gfx_art_fixture.h"
#include "presentation/game_drawing.h"
#include "presentation/game_library.h"
#include "screens/building_list.h"
#include "screens/help_tree.h"
#include "support/sheet_png.h"
#include "tools/settlement_art.h"
#include "tools/sprite_art.h"

namespace settlement_art_test {

const std::string kMainLibrary = KESTRANE_BINARY_DIR "/game/kestkav.cam";
constexpr int kRaces = 7;

bool InRamp(int c, int race) { return c >= 144 + 8 * race && c < 152 + 8 * race; }
bool IsGrey(int c) { return c >= sprite_art::kGreyFirst && c <= sprite_art::kGreyLast; }

// One picture read back from a tile: palette indices, -1 where transparent.
struct Pic {
  int w = 0, h = 0;
  std::vector<int> px;
  bool present = false;

  int At(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
  int Opaque() const { return static_cast<int>(std::count_if(px.begin(), px.end(), [](int c) { return c >= 0; })); }
  int Count(bool (*pred)(int)) const { return static_cast<int>(std::count_if(px.begin(), px.end(), pred)); }
  std::set<int> Colours() const {
    std::set<int> s(px.begin(), px.end());
    s.erase(-1);
    return s;
  }
  // The colour most pixels have.
  int Commonest() const {
    std::map<int, int> n;
    for (int c : px) ++n[c];
    return std::max_element(n.begin(), n.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  }
};

class SettlementArt : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    StartInMemory(8);
    ASSERT_NE(AddKvLibDesciptor(kMainLibrary.c_str()), nullptr) << "the build writes " << kMainLibrary;
    for (const char* id : {"BU01", "TT01", "TP01", "TI01", "CA01"}) {
      MPHandle h = LoadCountedResource(kResImageSet, KVLibCode(id[0], id[1], id[2], id[3]));
      ASSERT_NE(h, nullptr) << id;
      handles_[id] = h;
    }
  }
  void TearDown() override {
    for (auto& [id, h] : handles_) {
      LockMPHandle(h, 0);
      ReleaseResource(h);
    }
    ArtTest::TearDown();
  }

  // The tile a set's direction and frame names (null when none): sets may share a tile.
  MPHandle Tile(const char* id, uint32_t set, int dir, int frame = 0) {
    auto* image = static_cast<ImageDef*>(LockMPHandle(handles_.at(id), 1));
    MPHandle tile = ImgGetTileEx(image, set, dir, frame);
    LockMPHandle(handles_.at(id), 0);
    return tile;
  }

  Pic Read(const char* id, uint32_t set, int dir, int frame = 0) {
    Pic pic;
    auto* image = static_cast<ImageDef*>(LockMPHandle(handles_.at(id), 1));
    MPHandle tile = ImgGetTileEx(image, set, dir, frame);
    if (tile == nullptr) return pic;
    const auto* t = static_cast<const TileHdr*>(LockMPHandle(tile, 1));
    pic.present = true;
    pic.w = TileWidth(t);
    pic.h = TileHeight(t);
    EXPECT_EQ(TileXOrigin(t), 0);
    EXPECT_EQ(TileYOrigin(t), 0);
    for (int y = 0; y < pic.h; ++y)
      for (int x = 0; x < pic.w; ++x) {
        int32_t v = 0;
        pic.px.push_back(GetTilePixelValue(t, x, y, &v) ? v : -1);
      }
    LockMPHandle(tile, 0);
    return pic;
  }

  // Present, of its size, and drawn: many colours over most of it.
  void ExpectDrawn(const Pic& p, int w, int h, int minColours) {
    ASSERT_TRUE(p.present);
    EXPECT_EQ(p.w, w);
    EXPECT_EQ(p.h, h);
    EXPECT_GE(static_cast<int>(p.Colours().size()), minColours);
  }

  std::map<std::string, MPHandle> handles_;
};

bool RaceStyled(int type) {
  return type == HOUSING || type == HOUSING2 || type == HOUSING3 || type == CULTURE3 || type == GOVERNMENT ||
         type == SEA_HOUSING;
}

TEST_F(SettlementArt, EveryBuildingTypeAndBuilderHasADrawnPictureWithinTheBox) {
  std::map<int, int> typeOfFrame;  // race 0's frame -> type
  for (int type = 1; type < TOTAL_BUILDINGS; ++type) {
    SCOPED_TRACE(buildingStats[type].name);
    std::set<std::vector<int>> byRace;
    for (int race = 0; race < kRaces; ++race) {
      const int frame = BuildingListFrame(type, race);
      ASSERT_GE(frame, 0);
      ASSERT_LT(frame, sprite_art::kBuildingPictures);
      const Pic p = Read("BU01", 9000, 0, frame);
      ExpectDrawn(p, 77, 63, 8);
      // The building stands on its plate: much of the middle is not the plate's colour.
      int off = 0;
      for (int y = 16; y < 48; ++y)
        for (int x = 20; x < 57; ++x) off += p.At(x, y) != p.At(2, 2) ? 1 : 0;
      EXPECT_GT(off, 300) << "frame " << frame;
      byRace.insert(p.px);
      if (RaceStyled(type)) {
        // Drawn in the builder's colours.
        EXPECT_GT(std::count_if(p.px.begin(), p.px.end(), [&](int c) { return InRamp(c, race); }), 40) << race;
      }
    }
    EXPECT_EQ(byRace.size(), RaceStyled(type) ? 7u : (type == SEA_PLATFORM ? 7u : 1u)) << "race variants";
    typeOfFrame.emplace(BuildingListFrame(type, 0), type);
  }
  // Every frame the numbering can give is there, and none past it.
  for (int frame = 0; frame < sprite_art::kBuildingPictures; ++frame) EXPECT_TRUE(Read("BU01", 9000, 0, frame).present) << frame;
  EXPECT_FALSE(Read("BU01", 9000, 0, sprite_art::kBuildingPictures).present);
  EXPECT_FALSE(Read("BU01", 9000, 1, 0).present);
  // Different buildings look different (the Sea Platform shares the SeaHab's frames).
  std::map<std::vector<int>, int> seen;
  for (const auto& [frame, type] : typeOfFrame) {
    const auto [at, fresh] = seen.emplace(Read("BU01", 9000, 0, frame).px, type);
    EXPECT_TRUE(fresh) << buildingStats[type].name << " looks like " << buildingStats[at->second].name;
  }
}

TEST_F(SettlementArt, ColonistFiguresShowWorkerOpenOffAndMarkedInEveryRace) {
  for (int race = 0; race < kRaces; ++race) {
    SCOPED_TRACE(race);
    const Pic worker = Read("BU01", 1008, race), open = Read("BU01", 1009, race), off = Read("BU01", 1011, race),
              marked = Read("BU01", 1012, race);
    for (const Pic* p : {&worker, &open, &off, &marked}) {
      ASSERT_TRUE(p->present);
      EXPECT_EQ(p->w, 20);
      EXPECT_EQ(p->h, 20);
      EXPECT_GT(p->Opaque(), 20);
      EXPECT_LT(p->Opaque(), 20 * 20 * 3 / 4) << "a figure, transparent around it";
    }
    auto ramp = [&](const Pic& p) { return std::count_if(p.px.begin(), p.px.end(), [&](int c) { return InRamp(c, race); }); };
    EXPECT_GT(ramp(worker), 20) << "a worker wears the race's colours";
    EXPECT_LT(open.Opaque(), worker.Opaque() / 2) << "an open place is only an outline";
    EXPECT_GT(off.Count(IsGrey), off.Opaque() / 2) << "a switched-off place is grey";
    EXPECT_LT(ramp(off), ramp(worker) / 3);
    EXPECT_GT(std::count(marked.px.begin(), marked.px.end(), int{sprite_art::kGold}), 20) << "marked: highlighted";
    EXPECT_GT(marked.Opaque(), worker.Opaque());
    for (uint32_t set : {1008u, 1009u, 1011u, 1012u}) {
      if (race > 0) {
        EXPECT_NE(Read("BU01", set, race).px, Read("BU01", set, 0).px) << set;
      }
    }
  }
  for (uint32_t set : {1008u, 1009u, 1011u, 1012u}) EXPECT_FALSE(Read("BU01", set, kRaces).present) << set;
}

TEST_F(SettlementArt, EveryTechnologyHasItsOwnIconAndALargerPictureOfTheSameSubject) {
  std::set<std::vector<int>> icons, pictures;
  for (int tech = 1; tech <= kTechnologies; ++tech) {
    SCOPED_TRACE(tech);
    const Pic icon = Read("TT01", 9015, tech - 1);
    ExpectDrawn(icon, 46, 46, 5);
    EXPECT_EQ(icon.Opaque(), 46 * 46) << "a full plate";
    // The subject covers a good part of the plate, not a speck on it.
    int subject = 0;
    const int back[2] = {icon.At(4, 4), icon.At(4, 41)};
    for (int c : icon.px) subject += c != back[0] && c != back[1] && c != sprite_art::kBlack ? 1 : 0;
    EXPECT_GT(subject, 200);
    EXPECT_TRUE(icons.insert(icon.px).second) << "looks like another technology's icon";

    const Pic picture = Read("TP01", 1000 + static_cast<uint32_t>(tech) - 1, 0);
    ExpectDrawn(picture, 120, 90, 6);
    EXPECT_TRUE(pictures.insert(picture.px).second);
    // The same subject: the icon's colours are the picture's too.
    for (int c : icon.Colours()) EXPECT_TRUE(picture.Colours().count(c)) << "colour " << c;
    // Every art state of the popup's picture item shows it.
    for (int state = 1; state < 6; ++state) EXPECT_EQ(Read("TP01", 999 + static_cast<uint32_t>(tech), state).px, picture.px);
  }
  EXPECT_FALSE(Read("TT01", 9015, kTechnologies).present);
  EXPECT_FALSE(Read("TP01", 1000 + kTechnologies, 0).present);
}

// Every technology and building page of the help browser names a picture that is there, drawn,
// and is the very tile of the technology's icon or of the building's picture as the first race
// builds it (direction and frame as the browser asks for them).
TEST_F(SettlementArt, EveryHelpPagePictureIsTheTechnologyIconOrTheBuildingPicture) {
  std::set<std::vector<int>> seen;
  for (int page = 0; page < kHelpResourcePages; ++page) {
    const HELP_ART& art = resourceHelp[page].art;
    SCOPED_TRACE(page);
    ASSERT_NE(art.code, nullptr);
    const bool tech = page < kHelpTechnologyPages;
    ASSERT_STREQ(art.code, tech ? "TT01" : "BU01");
    const int number = tech ? page + 1 : page - kHelpTechnologyPages + 1;
    ASSERT_EQ(art.number, number);
    const uint32_t set = static_cast<uint32_t>(art.number);
    const Pic p = Read(art.code, set, 0, art.frame);
    if (tech) {
      ExpectDrawn(p, 46, 46, 5);
      EXPECT_EQ(Tile("TT01", set, 0, art.frame), Tile("TT01", 9015, number - 1)) << "the icon's own tile";
      EXPECT_TRUE(seen.insert(p.px).second) << "technology " << number << " shows another's picture";
    } else {
      SCOPED_TRACE(buildingStats[number].name);
      ExpectDrawn(p, 77, 63, 8);
      EXPECT_EQ(Tile("BU01", set, 0, art.frame), Tile("BU01", 9000, 0, BuildingListFrame(number, 0)));
      // The Sea Platform shows the SeaHab on its deck, as the building table gives them one icon.
      if (number != SEA_PLATFORM) {
        EXPECT_TRUE(seen.insert(p.px).second) << "building " << number << " shows another's picture";
      }
    }
    EXPECT_GT(p.Opaque(), p.w * p.h / 2);
    EXPECT_LT(std::count(p.px.begin(), p.px.end(), p.Commonest()), p.w * p.h * 3 / 4) << "not one flat colour";
  }
  // Nothing past the tables.
  EXPECT_FALSE(Read("TT01", kTechnologies + 1, 0).present);
  EXPECT_FALSE(Read("BU01", TOTAL_BUILDINGS, 0).present);
  EXPECT_FALSE(Read("TT01", 0, 0).present);
}

TEST_F(SettlementArt, ResearchTreeItemsTellTheirStateByColourAndCarryTheWellAtTheirSide) {
  std::set<int> body;
  for (int k = 0; k < 8; ++k) {
    const uint32_t set = 9004 + static_cast<uint32_t>(k);
    SCOPED_TRACE(set);
    const Pic item = Read("TI01", set, 0);
    ExpectDrawn(item, 242, 54, 4);
    const bool right = k >= 4;
    // The icon's well (46 by 46 at left + 4 or left + 191, top + 4) is dark; the body is not.
    const int wellX = right ? 191 : 4;
    EXPECT_TRUE(IsGrey(item.At(wellX + 23, 27)) && item.At(wellX + 23, 27) <= sprite_art::Grey(3));
    const int bodyColour = item.At(right ? 100 : 140, 40);
    EXPECT_NE(bodyColour, item.At(wellX + 23, 27));
    if (!right) {
      body.insert(bodyColour);
    } else {  // left and right items of a state share the body's colours
      EXPECT_EQ(bodyColour, Read("TI01", set - 4, 0).At(140, 40));
    }
    for (int state = 1; state < 6; ++state) EXPECT_EQ(Read("TI01", set, state).px, item.px);
  }
  EXPECT_EQ(body.size(), 4u) << "queued, known, available and not available look different";
  EXPECT_FALSE(Read("TI01", 9003, 0).present);
  EXPECT_FALSE(Read("TI01", 9012, 0).present);
}

// Where a research tree item is opaque: the full-height square of the icon's well at its end
// and the band of the name between, nothing above or below the band.
TEST_F(SettlementArt, ResearchTreeItemsAreAWellAndABandWithClearCorners) {
  for (int k = 0; k < 8; ++k) {
    const uint32_t set = 9004 + static_cast<uint32_t>(k);
    SCOPED_TRACE(set);
    const Pic item = Read("TI01", set, 0);
    ASSERT_TRUE(item.present);
    const bool right = k >= 4;
    const int squareLeft = right ? 188 : 0;
    for (int y = 0; y < 54; ++y)
      for (int x = 0; x < 242; ++x) {
        const bool shouldShow = (x >= squareLeft && x < squareLeft + 54) || (y >= 13 && y <= 41);
        ASSERT_EQ(item.At(x, y) >= 0, shouldShow) << "at " << x << "," << y;
      }
    // The shape has a black rim; the state's sign sits on the band at the far end.
    EXPECT_EQ(item.At(right ? 100 : 140, 13), sprite_art::kBlack);
    EXPECT_EQ(item.At(right ? 100 : 140, 41), sprite_art::kBlack);
    EXPECT_EQ(item.At(right ? 188 : 53, 12), sprite_art::kBlack) << "the square's side above the band";
    std::set<int> sign;
    for (int y = 33; y <= 39; ++y)
      for (int x = 0; x < 7; ++x) sign.insert(item.At((right ? 9 : 225) + x, y));
    EXPECT_TRUE(sign.count(sprite_art::kWhite) > 0 || sign.count(sprite_art::Grey(20)) > 0);
  }
}

// A tree item as the template places it: its rectangle, the name's rectangle and which end the
// picture is at.
struct TreeItemPlace {
  int x = 0, y = 0;
  int textX = 0, textY = 0, textW = 0, textH = 0;
  bool right = false;
  std::string name;
};

std::vector<TreeItemPlace> ReadTreeTemplate() {
  std::vector<TreeItemPlace> out;
  std::ifstream in(KESTRANE_SOURCE_DIR "/assets/menus/D002.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("picture ", 0) != 0 || line.find("art TI01") == std::string::npos) continue;
    std::istringstream words(line);
    std::string w;
    TreeItemPlace p;
    int part = 0, width = 0, height = 0;
    while (words >> w) {
      if (w == "part") words >> part;
      if (w == "rect") words >> p.x >> p.y >> width >> height;
      if (w == "textrect") words >> p.textX >> p.textY >> p.textW >> p.textH;
      if (w == "text") words >> std::quoted(p.name);
    }
    EXPECT_EQ(width, 242) << p.name;
    EXPECT_EQ(height, 54) << p.name;
    p.right = part >= 9008;
    out.push_back(p);
  }
  return out;
}

// On the tree as laid out, no item's picture covers any part of another, and each item's name
// and its two queue-number boxes lie on its own picture.
TEST_F(SettlementArt, ResearchTreeItemsLeaveTheirNeighboursNamesInSight) {
  const std::vector<TreeItemPlace> items = ReadTreeTemplate();
  ASSERT_EQ(items.size(), 47u);
  const Pic left = Read("TI01", 9007, 0), right = Read("TI01", 9011, 0);
  ASSERT_TRUE(left.present && right.present);
  std::map<std::pair<int, int>, int> owner;  // tree pixel -> the item whose picture covers it
  for (size_t i = 0; i < items.size(); ++i) {
    const TreeItemPlace& p = items[i];
    const Pic& pic = p.right ? right : left;
    for (int y = 0; y < pic.h; ++y)
      for (int x = 0; x < pic.w; ++x) {
        if (pic.At(x, y) < 0) continue;
        auto [it, fresh] = owner.emplace(std::make_pair(p.x + x, p.y + y), static_cast<int>(i));
        ASSERT_TRUE(fresh) << p.name << " covers " << items[static_cast<size_t>(it->second)].name << " at "
                           << p.x + x << "," << p.y + y;
      }
    // The name is centred in its rectangle; all but its outer rows lie on the band.
    for (int y = p.textY + 1; y < p.textY + p.textH - 1; ++y)
      for (int x = p.textX; x < p.textX + p.textW; ++x) ASSERT_GE(pic.At(x, y), 0) << p.name << " " << x << "," << y;
    for (int boxX : p.right ? std::vector<int>{172, 5} : std::vector<int>{55, 221})
      for (int y = 21; y < 31; ++y)
        for (int x = boxX; x < boxX + 15; ++x) ASSERT_GE(pic.At(x, y), 0) << p.name << " queue box " << x << "," << y;
  }
}

TEST_F(SettlementArt, TaskFacesDifferByRaceKindAndButtonState) {
  for (int race = 0; race < kRaces; ++race) {
    SCOPED_TRACE(race);
    std::set<std::vector<int>> faces;
    for (uint32_t first : {1002u, 1009u}) {
      for (int state = 0; state < 6; ++state) {
        const Pic face = Read("CA01", first + static_cast<uint32_t>(race), state);
        ExpectDrawn(face, 40, 40, 6);
        EXPECT_TRUE(faces.insert(face.px).second) << first << " state " << state;
        const auto ramp = std::count_if(face.px.begin(), face.px.end(), [&](int c) { return InRamp(c, race); });
        if (state % 3 == 2) {
          EXPECT_EQ(face.Count(IsGrey), 40 * 40) << "disabled: greyed";
        } else {
          EXPECT_GT(ramp, 250) << "the race's button";
          EXPECT_EQ(std::count_if(face.px.begin(), face.px.end(), [&](int c) { return c >= 144 && c < 200 && !InRamp(c, race); }), 0)
              << "and no other race's colours";
        }
        if (state == 3 || state == 4) {
          EXPECT_GT(std::count(face.px.begin(), face.px.end(), int{sprite_art::kGold}), 100) << "checked";
        }
      }
    }
    if (race > 0) {
      EXPECT_NE(Read("CA01", 1002 + static_cast<uint32_t>(race), 0).px, Read("CA01", 1002, 0).px);
    }
  }
  EXPECT_FALSE(Read("CA01", 1001, 0).present);
  EXPECT_FALSE(Read("CA01", 1016, 0).present);
  EXPECT_FALSE(Read("CA01", 1002, 6).present);
}

// A contact sheet of every picture, twice the size, on the build folder: building pictures, the
// figures by race, the icons, the pictures, the tree items and the task faces.
TEST_F(SettlementArt, AContactSheetIsWritten) {
  constexpr int kScale = 2, kW = 1320;
  struct Place {
    Pic pic;
    int x, y;
  };
  std::vector<Place> places;
  int x = 0, y = 0, rowH = 0;
  auto add = [&](const Pic& p) {
    ASSERT_TRUE(p.present);
    if (x + p.w > kW / kScale) {
      x = 0;
      y += rowH + 2;
      rowH = 0;
    }
    places.push_back({p, x, y});
    x += p.w + 2;
    rowH = std::max(rowH, p.h);
  };
  auto newRow = [&] {
    x = kW;
  };
  for (int f = 0; f < sprite_art::kBuildingPictures; ++f) add(Read("BU01", 9000, 0, f));
  newRow();
  for (uint32_t set : {1008u, 1009u, 1011u, 1012u})
    for (int r = 0; r < kRaces; ++r) add(Read("BU01", set, r));
  newRow();
  for (int t = 0; t < kTechnologies; ++t) add(Read("TT01", 9015, t));
  newRow();
  for (int t = 0; t < kTechnologies; ++t) add(Read("TP01", 1000 + static_cast<uint32_t>(t), 0));
  newRow();
  for (uint32_t set = 9004; set <= 9011; ++set) add(Read("TI01", set, 0));
  newRow();
  for (uint32_t set = 1002; set <= 1015; ++set)
    for (int s = 0; s < 6; ++s) add(Read("CA01", set, s));
  const int h = (y + rowH + 2) * kScale;
  std::vector<uint32_t> rgb(static_cast<size_t>(kW) * static_cast<size_t>(h), 0x5A6E82u);
  for (const Place& pl : places)
    for (int py = 0; py < pl.pic.h; ++py)
      for (int px = 0; px < pl.pic.w; ++px) {
        const int c = pl.pic.At(px, py);
        if (c < 0) continue;
        const auto& q = planetsPal[static_cast<size_t>(c)];
        const uint32_t v = uint32_t{q.rgbRed} << 16 | uint32_t{q.rgbGreen} << 8 | q.rgbBlue;
        for (int sy = 0; sy < kScale; ++sy)
          for (int sx = 0; sx < kScale; ++sx)
            rgb[static_cast<size_t>(((pl.y + py) * kScale + sy) * kW + (pl.x + px) * kScale + sx)] = v;
      }
  const std::string folder = std::string(KESTRANE_BINARY_DIR) + "/sprite_sheets";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/settlement_art.png";
  ASSERT_TRUE(sheet_png::WriteRgbPng(path, kW, h, rgb)) << path;
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

TEST(SettlementArtRecipe, RecipesThatDoNotHoldTogetherAreRefusedAtTheirLine) {
  struct Case {
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"buildings 9000 77 63\n", "no tiles statement"},
      {"tiles 100\n", "no set"},
      {"tiles 100\nbuildings 9000 77\n", "line 2: cannot read"},
      {"tiles 100\ncolonists 1008 sleeping\n", "line 2: cannot read"},
      {"tiles 100\ncolonists 1008 worker\ncolonists 1008 open\n", "line 3: set 1008 is given twice"},
      {"tiles 100\ntech-pictures 1000 120 90\ntask-faces 1010 queue 40 40\n", "line 3: set 1010 is given twice"},
      {"tiles 100\ntree-item 9004 middle queued 242 54\n", "line 2: cannot read"},
      {"tiles 100\ntech 48\nend\n", "line 2: cannot read"},
      {"tiles 100\ntech 3\nback gold\nend\n", "line 3: back takes two colours"},
      {"tiles 100\ntech 3\ndisc 50 50 pink\nend\n", "line 3: disc takes 3 numbers and a colour"},
      {"tiles 100\ntech 3\ndisc 50 50 10 pink\nend\n", "line 3: disc takes 3 numbers and a colour"},
      {"tiles 100\ntech 3\nstar 50 50 10 gold\nend\n", "line 3: unknown shape"},
      {"tiles 100\ntech 3\npoly gold 1 2 3 4\nend\n", "line 3: poly takes a colour and three or more points"},
      {"tiles 100\ntech 3\nend\ntech 3\nend\n", "line 4: technology 3 is drawn twice"},
      {"tiles 100\ntech 3\ndisc 50 50 10 gold\n", "a tech drawing without its end"},
      // Picks come from a drawn set given before them, at a direction or frame it has.
      {"tiles 100\npicks 1 9000 frame 3\nbuildings 9000 77 63\n", "line 2: set 9000 is not drawn before the picks"},
      {"tiles 100\nbuildings 9000 77 63\npicks 1 9000 frame 82\n", "line 3: set 9000 has no frame 82"},
      {"tiles 100\nbuildings 9000 77 63\npicks 1 9000 direction 1\n", "line 3: set 9000 has no direction 1"},
      {"tiles 100\ncolonists 1008 worker\npicks 1 1008 direction 0-7\n", "line 3: set 1008 has no direction 7"},
      {"tiles 100\nstates 3\ntree-item 9004 left queued 242 54\npicks 1 9004 direction 3\n",
       "line 4: set 9004 has no direction 3"},
      {"tiles 100\ncolonists 1008 worker\npicks 1 1008 direction 0\npicks 5 1 direction 0\n",
       "line 4: set 1 is not drawn before the picks"},
      {"tiles 100\ncolonists 1008 worker\npicks 1 1008 direction 3-1\n", "line 3: cannot read the pick \"3-1\""},
      {"tiles 100\ncolonists 1008 worker\npicks 1 1008 side 0\n", "line 3: cannot read"},
      {"tiles 100\ncolonists 1008 worker\npicks 1007 1008 direction 0 1\n", "line 3: set 1007 is given twice"},
  };
  for (const Case& c : cases) {
    SettlementArtRecipe recipe;
    std::string error;
    EXPECT_FALSE(ReadSettlementArtRecipe(c.text, &recipe, &error)) << c.text;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
  }
  // Colours by name, grey, race shade and index all read.
  SettlementArtRecipe recipe;
  std::string error;
  ASSERT_TRUE(ReadSettlementArtRecipe("tiles 100\ntech-icons 9015 46\ntech 5\nback grey3 race6.7\nrect 0 0 10 10 150\n"
                                      "disc 5 5 2 cyan\nend\n",
                                      &recipe, &error))
      << error;
  const TechDrawing& d = recipe.drawings[4];
  EXPECT_TRUE(d.given);
  EXPECT_EQ(d.backTop, sprite_art::Grey(3));
  EXPECT_EQ(d.backBottom, sprite_art::RaceShade(6, 7));
  ASSERT_EQ(d.shapes.size(), 2u);
  EXPECT_EQ(d.shapes[0].colour, 150);
  EXPECT_EQ(d.shapes[1].colour, sprite_art::kCyan);
}

// The shapes land where their numbers say, at any size: a disc in the middle of a plate.
TEST(SettlementArtRecipe, ShapesScaleWithThePicture) {
  SettlementArtRecipe recipe;
  std::string error;
  ASSERT_TRUE(ReadSettlementArtRecipe("tiles 100\ntech-icons 9015 46\ntech 1\nback black black\ndisc 50 50 20 gold\n"
                                      "line 0 90 100 90 4 white\nend\n",
                                      &recipe, &error))
      << error;
  for (int side : {46, 92}) {
    SCOPED_TRACE(side);
    const ArtPicture p = DrawTechnology(recipe.drawings[0], side, side, false);
    ASSERT_EQ(p.w, side);
    auto at = [&](int x, int y) { return p.px[static_cast<size_t>(y * p.w + x)]; };
    EXPECT_EQ(at(side / 2, side / 2), sprite_art::kGold);
    EXPECT_EQ(at(side / 2, side / 4), sprite_art::kBlack) << "outside the disc";
    const int lineY = 3 + (side - 6) * 90 / 100;
    EXPECT_EQ(at(side / 2, lineY), sprite_art::kWhite);
    const auto gold = std::count(p.px.begin(), p.px.end(), sprite_art::kGold);
    const double expected = 3.14159 * (0.2 * (side - 6)) * (0.2 * (side - 6));
    EXPECT_NEAR(static_cast<double>(gold), expected, expected * 0.15);
  }
}

}  // namespace settlement_art_test
