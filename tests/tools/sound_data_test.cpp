// The sound, music, segue and video data the build writes: the tool makes the same bytes again,
// every sound the game names loads through the library's sound layer and is what its recipe
// made, loops join without a step, and every video plays through the movie layer for its length
// and ends on the picture its recipe draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_chat.h"
#include "run_program.h"
#include "gamelib/gfx/pictures.h"
#include "gamelib/movie_fixture.h"
#include "gamelib/sound_fixture.h"
#include "support/temp_folder.h"
#include "tools/asset_command.h"
#include "tools/music_sequencer.h"
#include "tools/sound_data.h"
#include "tools/sound_data_segue.h"

namespace sound_data_test {

// The two directory macros must be string literals, since each is joined to the literal after it
// at compile time. kGame holds what the build produced, kAssets the recipes it was produced from.
// kCd is built from kGame, so it has to stay below it: globals in one source file are initialised
// in the order they are written.
const std::string kGame = KESTRANE_BINARY_DIR "/game";
const std::string kCd = kGame + "/gamedata/KESTRANE";
const std::string kAssets = KESTRANE_SOURCE_DIR "/assets";
const char* const kVideos[] = {"INT1", "INT2", "GDEF", "GVIC", "CDEF"};

// Reads exactly the first four characters, so id must have at least four; the codes passed here,
// such as S007 and INT1, have just that.
constexpr uint32_t Code(const std::string& id) { return KVLibCode(id[0], id[1], id[2], id[3]); }

// A parse failure is recorded with EXPECT and does not stop the caller, which goes on with
// whatever sounds were filled in.
std::vector<EffectRecipe> Effects() {
  std::vector<EffectRecipe> sounds;
  std::string why;
  EXPECT_TRUE(ParseEffectRecipes(ReadWholeFile(kAssets + "/sound/effects.txt"), &sounds, &why)) << why;
  return sounds;
}

// Pads to three digits, so 7 gives S007. The same four characters name the recipe file and the
// entry in the music library.
std::string Piece(int n) {
  char code[8];
  std::snprintf(code, sizeof code, "S%03d", n);
  return code;
}

std::vector<std::string> MusicFiles() {
  std::vector<std::string> files;
  // Kept in number order, because the loop test takes piece n from index n.
  for (int n = 0; n < 25; ++n) files.push_back(kAssets + "/sound/music/" + Piece(n) + ".txt");
  return files;
}

// Whether a loop runs on from its last sample into its first as it runs within itself: the step
// across the join is no bigger than the biggest step within 10 ms either side of it.
std::string JoinStep(const std::vector<int16_t>& s) {
  // A hundredth of the rate is 10 ms of samples. The cap at half the length keeps the two windows
  // from overlapping in a very short loop. s must not be empty, as its first and last samples are
  // read below.
  const size_t near = std::min<size_t>(s.size() / 2, kSoundDataRate / 100);
  int biggest = 0;
  for (size_t i = 1; i < near; ++i) {
    // One pass walks forward from the start and backward from the end. The samples widen to int
    // before the subtraction, so even a swing from -32768 to 32767 does not overflow.
    biggest = std::max({biggest, std::abs(s[i] - s[i - 1]), std::abs(s[s.size() - i] - s[s.size() - i - 1])});
  }
  const int join = std::abs(s.front() - s.back());
  // The join may be half as big again as the biggest step nearby, plus 64 so that a very quiet
  // loop is not failed for a tiny step. With a biggest step of 100, a join of up to 214 passes.
  if (join <= biggest * 3 / 2 + 64) return "";
  return "a step of " + std::to_string(join) + " at the join, at most " + std::to_string(biggest) + " near it";
}

TEST(SoundData, TheToolWritesTheBuildsSoundLibrariesAgain) {
  TempFolder f;
  std::string message;
  // The output path comes first and the recipes follow it, in piece order.
  std::vector<std::string> music = {"music", f / "ks2music.cam"};
  for (const std::string& m : MusicFiles()) music.push_back(m);
  ASSERT_EQ(RunAssetCommand({"sounds", f / "ks2sound.cam", kAssets + "/sound/effects.txt"}, &message), 0) << message;
  ASSERT_EQ(RunAssetCommand(music, &message), 0) << message;
  // The speech runs a process per passage: started from the small tool, not from this program.
  const ProgramRun spoken = RunProgram({KESTRANE_KASSET_PROGRAM, "segue", f / "ks2segue.cam",
                                       kAssets + "/heads/subtitles/30-campaign.txt", kAssets + "/heads/voices.txt"},
                                      std::chrono::seconds(60));
  ASSERT_TRUE(spoken.exited && spoken.exitCode == 0) << spoken.output;
  // The sound library lies in the game folder itself, the music and segue libraries in the data
  // folder below it.
  for (const auto& [made, built] : {std::pair{f / "ks2sound.cam", kGame + "/ks2sound.cam"},
                                    std::pair{f / "ks2music.cam", kCd + "/ks2music.cam"},
                                    std::pair{f / "ks2segue.cam", kCd + "/ks2segue.cam"}}) {
    SCOPED_TRACE(built);
    // Read by the tool's reader: the test's own code is built without optimisation.
    std::vector<uint8_t> a, b;
    std::string why;
    ASSERT_TRUE(ReadInputFile(made, &a, &why)) << why;
    ASSERT_TRUE(ReadInputFile(built, &b, &why)) << why;
    // Two empty files would compare equal, so this keeps the comparison below from passing on
    // nothing.
    ASSERT_FALSE(b.empty());
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the contents of
    // both vectors.
    EXPECT_TRUE(a == b) << "sizes " << a.size() << " and " << b.size();
  }
}

TEST(SoundData, LoopsJoinWithoutAStepAndOtherSoundsEndInSilence) {
  for (const EffectRecipe& r : Effects()) {
    SCOPED_TRACE(r.name);
    const std::vector<int16_t> s = SynthesizeEffect(r);
    // The looping ids are listed here independently of the recipes, so a recipe that gains or
    // loses its loop flag fails even if its samples are good. A new looping sound has to be added
    // to these ranges.
    const bool loops = r.id <= 39 || (r.id >= 107 && r.id <= 109);
    EXPECT_EQ(r.loop, loops);
    if (loops) {
      EXPECT_EQ(JoinStep(s), "");
    } else {
      // The limit is a second and a half, counted in samples.
      EXPECT_LE(s.size(), kSoundDataRate * 3 / 2) << "an effect is short";
      EXPECT_EQ(s.back(), 0);
    }
    // Not silent, not clipped flat.
    EXPECT_GT(*std::max_element(s.begin(), s.end()), 32767 / 20);
  }
  for (int n = 0; n < 25; ++n) {
    SCOPED_TRACE(Piece(n));
    MusicPiece piece;
    std::string why;
    ASSERT_TRUE(ReadMusicPiece(MusicFiles()[static_cast<size_t>(n)], &piece, &why)) << why;
    const std::vector<int16_t> s = RenderMusicPiece(piece, kSoundDataRate);
    // Between 8 and 20 seconds in samples; the library test holds the streamed pieces to the same
    // bounds.
    EXPECT_GE(s.size(), kSoundDataRate * 8);
    EXPECT_LE(s.size(), kSoundDataRate * 20);
    EXPECT_EQ(JoinStep(s), "");
  }
  // The measure tells a loop cut in mid-cycle from one that runs on.
  std::vector<int16_t> cut, whole;
  // One second of each tone. 220.25 cycles stop a quarter of the way through a cycle, near the
  // peak of 20000, so the jump back to the first sample, 0, is huge. 220 whole cycles stop one
  // sample short of a zero crossing, so the join is an ordinary step.
  for (size_t i = 0; i < kSoundDataRate; ++i) {
    cut.push_back(static_cast<int16_t>(20000 * std::sin(2 * M_PI * 220.25 * static_cast<double>(i) / kSoundDataRate)));
    whole.push_back(static_cast<int16_t>(20000 * std::sin(2 * M_PI * 220 * static_cast<double>(i) / kSoundDataRate)));
  }
  EXPECT_NE(JoinStep(cut), "");
  EXPECT_EQ(JoinStep(whole), "");
}

TEST(SoundData, RecipesThatCannotBeMadeAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* why;
  };
  // Most cases break one rule in otherwise good text: the 12000 case differs from an accepted
  // layer only in its end frequency, and gets the same message as a malformed layer. A sound
  // without layers is reported by its id and not by a line.
  const Case effects[] = {
      {"sine 0.5 440 440\n", "line 1: a layer before the first sound"},
      {"sound 1 a 100\nbuzz 0.5 440 440\n", "line 2: unknown statement or wave buzz"},
      {"sound 1 a 100\nsine 0.5 440 440 wobble=3\n", "line 2: unknown layer option wobble=3"},
      {"sound 1 a 100\nsine 0.5 440 12000\n", "line 2: a layer is WAVE AMP HZ0 HZ1"},
      {"sound 1 a 100\nsine 0.5 440 440\nsound 1 b 100\nsine 0.5 440 440\n", "line 3: sound 1 is already given"},
      {"sound 2 b 100 like=1\n", "line 1: like=1 names no sound before it"},
      {"sound 1 a_name_far_too_long 100\n", "line 1: expected sound ID NAME MS"},
      {"sound 1 a 100\n", "sound 1 has no layers"},
  };
  for (const Case& c : effects) {
    SCOPED_TRACE(c.text);
    std::vector<EffectRecipe> sounds;
    std::string why;
    EXPECT_FALSE(ParseEffectRecipes(c.text, &sounds, &why));
    // rfind from position 0 can match only at the start, so this asks whether the message begins
    // with the expected text; what follows it is free.
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
  }
  // Tuned voices take numbers as notes and drums take x, and each refuses the other's.
  const Case pieces[] = {
      {"notes 0 1 2\n", "line 1: notes before any voice"},
      {"voice sine 0.3 0\nnotes 0 x 2\n", "line 2: unknown note x"},
      {"drum kick 0.5\nnotes x 3\n", "line 2: unknown note 3"},
      {"voice kazoo 0.3 0\n", "line 1: cannot read the voice statement"},
      {"scale 60 2 4 7\n", "line 1: cannot read the scale statement"},
      {"tempo 500\n", "line 1: cannot read the tempo statement"},
      {"voice sine 0.3 0\n", "a sine voice without notes"},
  };
  for (const Case& c : pieces) {
    SCOPED_TRACE(c.text);
    MusicPiece piece;
    std::string why;
    EXPECT_FALSE(ParseMusicPiece(c.text, &piece, &why));
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
  }
  TempFolder f;
  WriteWholeFile(f / "pictures.txt", "still DOT1 4 4\ncolour 1 255 0 0\nfill 1\n");
  const Case videos[] = {
      {"size 800 600\n", ":1: cannot read the size statement"},
      {"pictures pictures.txt\nscene NONE 0 10\n", ":2: no picture NONE"},
      {"pictures pictures.txt\nscene DOT1 10 5\n", ":2: cannot read the scene statement"},
      {"fade sideways 0 5\n", ":1: cannot read the fade statement"},
      {"pictures missing.txt\n", ":1: "},
  };
  for (const Case& c : videos) {
    SCOPED_TRACE(c.text);
    WriteWholeFile(f / "V001.txt", c.text);
    VideoRecipe recipe;
    std::string why;
    EXPECT_FALSE(ReadVideoRecipe(f / "V001.txt", &recipe, &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

TEST(SoundData, ALikeSoundTakesTheLayersAtItsPitchWithItsOwnNoise) {
  std::vector<EffectRecipe> sounds;
  std::string why;
  ASSERT_TRUE(ParseEffectRecipes("sound 1 a 200\nsine 0.5 400 200 lp=1000\nnoise 0.2 0 0\nsaw 0.3 100 100 formant=400/900\n"
                                 "sound 2 b 300 like=1 pitch=1.5\n",
                                 &sounds, &why))
      << why;
  ASSERT_EQ(sounds.size(), 2u);
  ASSERT_EQ(sounds[1].layers.size(), 3u);
  // Formants move by the square root of the pitch, not by the pitch itself: at 1.5 the factor is
  // about 1.225, so 400 becomes about 490 and 900 about 1102. Both layer frequencies and the
  // low-pass limit below take the full 1.5.
  EXPECT_DOUBLE_EQ(sounds[1].layers[2].formant1, 400 * std::sqrt(1.5));
  EXPECT_DOUBLE_EQ(sounds[1].layers[2].formant2, 900 * std::sqrt(1.5));
  EXPECT_DOUBLE_EQ(sounds[1].layers[0].hz0, 600);
  EXPECT_DOUBLE_EQ(sounds[1].layers[0].hz1, 300);
  EXPECT_DOUBLE_EQ(sounds[1].layers[0].lowPass, 1500);
  EXPECT_NE(sounds[1].layers[1].seed, sounds[0].layers[1].seed);
  // The length comes from the sound's own 300 ms, not from the 200 ms of the sound it is like.
  EXPECT_EQ(SynthesizeEffect(sounds[1]).size(), kSoundDataRate * 3 / 10);
}

// --- through the game's own readers ---------------------------------------------------------------

class SoundLibraries : public SoundTest {};

TEST_F(SoundLibraries, EverySoundTheGameNamesLoadsAndIsWhatItsRecipeMade) {
  MPHandle sounds = AddKvLibDesciptor((kGame + "/ks2sound.cam").c_str());
  ASSERT_NE(sounds, nullptr);
  const std::vector<EffectRecipe> recipes = Effects();
  std::vector<uint32_t> ids;
  for (const EffectRecipe& r : recipes) ids.push_back(r.id);
  std::sort(ids.begin(), ids.end());
  std::vector<uint32_t> named;
  // Every id from 0 to 133 but 116. Since the sorted ids are compared as a whole list, a missing,
  // extra or repeated id fails.
  for (uint32_t id = 0; id <= 133; ++id) {
    if (id != 116) named.push_back(id);
  }
  EXPECT_EQ(ids, named) << "the ids the combat view, the building screen and the interface play";
  for (const EffectRecipe& r : recipes) {
    SCOPED_TRACE(r.name);
    GLSndBuffer* b = GLSndGetKvLibWAVE(sounds, r.id);
    ASSERT_NE(b, nullptr);
    const std::vector<int16_t> want = SynthesizeEffect(r);
    const Bytes got = BufferBytes(b);
    // The buffer is counted in bytes and the recipe in 16-bit samples. This has to stop the test
    // on a mismatch, since the memcmp below reads got.size() bytes from both.
    ASSERT_EQ(got.size(), want.size() * 2);
    EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size()), 0);
    GLSndDeallocBuffer(b);
  }
  // The gap in the ids must give no buffer, not some neighbouring sound.
  EXPECT_EQ(GLSndGetKvLibWAVE(sounds, 116), nullptr);

  MPHandle music = AddKvLibDesciptor((kCd + "/ks2music.cam").c_str());
  ASSERT_NE(music, nullptr);
  for (int n = 0; n < 25; ++n) {
    SCOPED_TRACE(Piece(n));
    GLSndBuffer* b = GLSndGetKvLibWAVEStreamed(music, Code(Piece(n)));
    ASSERT_NE(b, nullptr);
    // Two bytes a sample, rounded down to whole seconds, so a piece of 9.7 seconds counts as 9.
    const uint32_t seconds = static_cast<uint32_t>(b->streamInfo.dataLength) / (kSoundDataRate * 2);
    EXPECT_GE(seconds, 8u);
    EXPECT_LE(seconds, 20u);
    GLSndDeallocBuffer(b);
  }

  MPHandle segue = AddKvLibDesciptor((kCd + "/ks2segue.cam").c_str());
  ASSERT_NE(segue, nullptr);
  const std::vector<SeguePassage> passages = SeguePassages();
  ASSERT_EQ(passages.size(), 43u);
  // Wrapping the name in std::string makes this compare the text and not two pointers. The count
  // asserted above keeps index 30 in range.
  EXPECT_EQ(passages[30].film, std::string(MESSAGE_RANGE[30][5].names[0])) << "the Tarth's own seven begin at G030";
  for (const SeguePassage& p : passages) {
    SCOPED_TRACE(p.code);
    GLSndBuffer* b = GLSndGetKvLibWAVE(segue, Code(p.code));
    ASSERT_NE(b, nullptr);
    const Bytes got = BufferBytes(b);
    // A spoken sentence: seconds of 8-bit sound, and loud.
    EXPECT_GT(got.size(), kSoundDataRate);
    int loudest = 0;
    // Unsigned 8-bit sound rests at 128, so loudness is the distance from there; 64 is half of the
    // full swing.
    for (uint8_t v : got) loudest = std::max(loudest, std::abs(v - 128));
    EXPECT_GT(loudest, 64);
    GLSndDeallocBuffer(b);
  }
}

class Videos : public MovieTest {};

TEST_F(Videos, EachPlaysItsMusicForItsLengthAtFullSizeAndEndsOnTheLastPictureOfItsRecipe) {
  StartMovies(16, true);
  MPHandle lib = AddKvLibDesciptor((kCd + "/kestcine.cam").c_str());
  ASSERT_NE(lib, nullptr);
  for (const char* code : kVideos) {
    SCOPED_TRACE(code);
    VideoRecipe recipe;
    std::string why;
    ASSERT_TRUE(ReadVideoRecipe(kAssets + "/videos/" + code + ".txt", &recipe, &why)) << why;
    auto* head = static_cast<Offport*>(GetKvLibDataHandleEx(lib, PICT_TYPE_CODE, Code(code), 0, 0));
    ASSERT_NE(head, nullptr);
    // The same resource is looked at in two ways: as a KVPict for its type and movie, and as an
    // Offport for the pixels the movie draws into.
    auto* picture = reinterpret_cast<KVPict*>(head);
    ASSERT_EQ(picture->type, PICT_MOVIE);
    auto* movie = static_cast<GLMovie*>(picture->fileData);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->width, 640);
    EXPECT_EQ(movie->height, 480);
    EXPECT_EQ(movie->frameCount, recipe.frames);
    const int lengthMs = recipe.frames * 1000 / recipe.rate;
    EXPECT_GE(lengthMs, 3000);
    EXPECT_LE(lengthMs, 8000);
    // Capture has to begin before Play, or the start of the music would be missed.
    plat::null::StartSoundCapture();
    ASSERT_EQ(movie->Play(movie, 0), 1);
    uint32_t played = 0;
    // Time moves only by the 10 ms steps taken here, so played is the movie's running time in
    // milliseconds. The 10000 limit lies above the longest length allowed, 8000, and ends the loop
    // if the movie never stops.
    for (; played < 10000 && movie->state == PLAYING; played += 10) {
      movie->Poll(movie);
      Step(10);
    }
    EXPECT_NEAR(static_cast<int>(played), lengthMs, 200);
    int loudest = 0;
    for (int16_t v : plat::null::TakeSoundCapture()) loudest = std::max(loudest, std::abs(static_cast<int>(v)));
    EXPECT_GT(loudest, 8000) << "the music plays under the pictures";
    // Frames count from 0, so the last is frames - 1.
    const MovieFrame last = RenderVideoFrame(recipe, recipe.frames - 1);
    int wrong = 0;
    // Every third pixel of every third row is checked, 34240 in all, and the misses are counted so
    // that a bad picture gives one failure and not thousands.
    for (int y = 0; y < 480; y += 3) {
      for (int x = 0; x < 640; x += 3) {
        if (PortPixel(head, x, y) != Expected(head, last, 640, x, y)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    DisposeOffport2(head);
  }
}

// What the recipes draw: the captions and moving pictures are where the videos need them.
TEST(SoundData, VideosFadeInAndMoveTheirPictures) {
  for (const char* code : kVideos) {
    SCOPED_TRACE(code);
    VideoRecipe r;
    std::string why;
    ASSERT_TRUE(ReadVideoRecipe(kAssets + "/videos/" + code + ".txt", &r, &why)) << why;
    const MovieFrame first = RenderVideoFrame(r, 0), middle = RenderVideoFrame(r, r.frames / 2);
    // Black at the start, colours by the middle.
    EXPECT_TRUE(std::all_of(first.palette.begin(), first.palette.end(), [](uint32_t c) { return c == 0; }));
    // The colour is compared as one number, so its highest bytes weigh most: 0x410000 passes and
    // 0x3FFFFF does not.
    EXPECT_TRUE(std::any_of(middle.palette.begin(), middle.palette.end(), [](uint32_t c) { return c > 0x404040; }));
    // Pixels are compared apart from the palette, so a change of palette alone does not count as
    // movement.
    EXPECT_NE(first.pixels, middle.pixels) << "something moves";
  }
  VideoRecipe r;
  std::string why;
  ASSERT_TRUE(ReadVideoRecipe(kAssets + "/videos/INT1.txt", &r, &why)) << why;
  // A value-initialised palette is all zeros, which is black.
  EXPECT_EQ(RenderVideoFrame(r, r.frames - 1).palette, MoviePalette{}) << "the intro fades out to black";
}

}  // namespace sound_data_test
