// The intro on a virtual X server with SDL writing its sound to a file: the program in a window
// plays the first intro video centred on black, a click moves on to the second, a click ends it
// and the last card shows, and a click brings up the start menu; the sound file is not silent.
// The videos are movies of a red and of a green field with a tone, written here into the CD
// folder's cinematics library beside a yellow last card. Skipped where the X tools are missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gamelib/gfx/pictures.h"
#include "support/temp_folder.h"
#include "support/xvfb_game.h"
#include "tools/art_writers.h"
#include "tools/movie_writer.h"
#include "tools/resource_library_writer.h"
#include "tools/still_writer.h"

namespace intro_video_under_x_test {

struct Rgb {
  int r, g, b;
};
constexpr Rgb kFirstField{200, 32, 32};
constexpr Rgb kSecondField{32, 176, 64};
constexpr Rgb kCard{224, 200, 40};
constexpr Rgb kBlack{0, 0, 0};

// Ten seconds of a field with a small square crossing its top left, and a tone.
MovieRecipe IntroMovie(Rgb field, uint32_t toneHz) {
  MovieRecipe r;
  r.width = 160;
  r.height = 120;
  r.rate = 15;
  r.frames = 150;
  r.background = 1;
  r.palette[1] = static_cast<uint32_t>(field.r << 16 | field.g << 8 | field.b);
  r.palette[2] = 0xF0F0F0;
  r.shapes = {MovieShape{2, 4, 4, 8, 8, 1, 0}};
  r.toneHz = toneHz;
  r.toneRate = 22050;
  r.toneChannels = 1;
  return r;
}

bool WriteCinematics(const std::filesystem::path& path, std::string* why) {
  LibraryContents contents;
  const std::pair<const char*, MovieRecipe> movies[] = {{"INT1", IntroMovie(kFirstField, 440)},
                                                        {"INT2", IntroMovie(kSecondField, 660)}};
  for (const auto& [code, recipe] : movies) {
    std::vector<uint8_t> movie, pict;
    if (!BuildMovie(recipe, &movie, why)) return false;
    BuildPictureResource(PICT_MOVIE, movie, &pict);
    AddLibraryResource(&contents, PICT_TYPE_CODE, LibraryResource{FourCharCode(code), code, pict});
  }
  std::vector<StillPicture> stills;
  const std::string card = "still I005 640 480\ncolour 5 " + std::to_string(kCard.r) + " " +
                           std::to_string(kCard.g) + " " + std::to_string(kCard.b) + "\nfill 5\n";
  if (!ReadStillRecipe(card, &stills, why)) return false;
  std::vector<uint8_t> pict;
  BuildPictureResource(PICT_TGA, BuildStillTga(stills[0]), &pict);
  AddLibraryResource(&contents, PICT_TYPE_CODE, LibraryResource{FourCharCode("I005"), "I005", pict});
  std::filesystem::create_directories(path.parent_path());
  return WriteResourceLibrary(path.string(), contents, kLibraryVersion1_1);
}

// Prints "NAME=#RRGGBB", the window's pixel at (x, y).
std::string Probe(const std::string& name, int x, int y) {
  return "echo " + name + "=$(timeout 30 import -window $wid png:- | convert - -crop 1x1+" + std::to_string(x) + "+" +
         std::to_string(y) + " -depth 8 txt:- 2>/dev/null | grep -o \"#[0-9A-F]\\{6\\}\" | head -1); ";
}

// The colour a probe printed; black when it printed none.
Rgb Probed(const std::string& out, const std::string& name) {
  const size_t at = out.find(name + "=#");
  if (at == std::string::npos) return Rgb{-999, -999, -999};
  const unsigned long v = std::stoul(out.substr(at + name.size() + 2, 6), nullptr, 16);
  return Rgb{static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v & 0xFF)};
}

// Within what a 5-6-5 display keeps of a colour.
::testing::AssertionResult Near(const Rgb& got, const Rgb& want) {
  if (std::abs(got.r - want.r) <= 10 && std::abs(got.g - want.g) <= 10 && std::abs(got.b - want.b) <= 10)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ") is not near ("
                                       << want.r << ", " << want.g << ", " << want.b << ")";
}

TEST(IntroVideoUnderX, TheIntroVideosPlayAndAreDismissedWithTheirSoundInTheFile) {
  const std::string missing = xvfb_game::MissingTool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
  TempFolder dir;
  std::string why;
  ASSERT_TRUE(WriteCinematics(std::filesystem::path(dir / "gamedata/KESTRANE/kestcine.cam"), &why)) << why;
  const std::string game = std::string(KESTRANE_BINARY_DIR) + "/game";
  const std::string audio = dir / "audio.raw";
  const std::string log = dir / "program.log";
  // The window centre lies in either movie's field; (20, 20) is outside the movies.
  const std::string script =
      "cd " + dir.path() + "; SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + audio +
      " ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 " + game + "/kestrane -w > " + log +
      " 2>&1 & pid=$!; "
      "for i in $(seq 1200); do wid=$(xdotool search --onlyvisible --name Kestrane 2>/dev/null | head -1); "
      "[ -n \"$wid\" ] && break; sleep 0.1; done; sleep 2; " +
      Probe("first", 320, 240) + Probe("outside", 20, 20) + xvfb_game::Click(320, 240) + "sleep 2; " +
      Probe("second", 320, 240) + xvfb_game::Click(320, 240) + "sleep 1.5; " + Probe("card", 320, 240) +
      xvfb_game::Click(320, 240) + "sleep 2; " + Probe("menu", 320, 240) + "echo colours=" +
      xvfb_game::Colours(640, 480, 0, 0) + "; kill -9 $pid; wait $pid 2>/dev/null; ";
  const std::string out = xvfb_game::RunUnderXvfb(script, dir / "run.out");
  SCOPED_TRACE(out);
  EXPECT_TRUE(Near(Probed(out, "first"), kFirstField)) << "the first video";
  EXPECT_TRUE(Near(Probed(out, "outside"), kBlack)) << "centred on black";
  EXPECT_TRUE(Near(Probed(out, "second"), kSecondField)) << "a click: the second video";
  EXPECT_TRUE(Near(Probed(out, "card"), kCard)) << "a click: the last card";
  const Rgb menu = Probed(out, "menu");
  EXPECT_FALSE(Near(menu, kCard) || Near(menu, kSecondField) || Near(menu, kFirstField)) << "the start menu";
  const size_t colours = out.find("colours=");
  ASSERT_NE(colours, std::string::npos);
  EXPECT_GT(std::stoi(out.substr(colours + 8)), 40) << "the start menu's many colours";

  // 16-bit stereo: the tones are heard.
  std::ifstream f(audio, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 4u * 22050) << "at least a second of sound";
  size_t loud = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int16_t s = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    if (s > 2000 || s < -2000) ++loud;
  }
  EXPECT_GT(loud, 22050u) << "not silent: a second's worth of loud samples";
}

}  // namespace intro_video_under_x_test
