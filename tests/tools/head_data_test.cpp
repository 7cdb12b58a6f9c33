// The talking heads' data set as the build wrote it: the asset tool writes the same bytes again,
// every film loads and prepares through the game's caches and player, the neutral pictures
// preload, the mouths follow the voice, the dictionary answers every film name the game asks
// for, the subtitle sources are checked, and the leaders' pictures and the heads' stills hold
// their pinned hashes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai_chat.h"
#include "commands/executor_hooks.h"
#include "gamelib/gfx_display_fixture.h"
#include "gamelib/res/resource_library.h"
#include "presentation/game_drawing.h"
#include "presentation/headfilm/head_caches.h"
#include "presentation/headfilm/head_compression.h"
#include "presentation/headfilm/head_dictionary.h"
#include "presentation/headfilm/head_film.h"
#include "support/temp_folder.h"
#include "tools/asset_command.h"
#include "tools/head_data.h"
#include "tools/head_faces.h"
#include "tools/head_stills.h"
#include "tools/little_endian_writer.h"

namespace head_data_test {

const std::string kGame = KESTRANE_BINARY_DIR "/game";
const std::string kCd = kGame + "/gamedata/KESTRANE";
const std::string kHeads = KESTRANE_SOURCE_DIR "/assets/heads";

std::vector<std::string> SubtitleFiles() {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(kHeads + "/subtitles")) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

HeadDataSources Sources(const std::vector<std::string>& subtitles = SubtitleFiles()) {
  HeadDataSources s;
  std::string why;
  EXPECT_TRUE(ReadHeadDataSources(kHeads + "/faces.txt", kHeads + "/films.txt", kHeads + "/voices.txt", subtitles, &s, &why)) << why;
  return s;
}

std::vector<uint8_t> Built(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string why;
  EXPECT_TRUE(ReadInputFile(path, &bytes, &why)) << path << ": " << why;
  return bytes;
}

uint32_t Fnv(const std::vector<uint8_t>& bytes) {
  uint32_t h = 2166136261u;
  for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
  return h;
}

// The species of a film: the one whose film letter begins its name.
const HeadSpeciesInfo& SpeciesOfFilm(const HeadDataSources& s, const std::string& film) {
  for (const HeadSpeciesInfo& info : s.species)
    if (info.filmLetter == film[0]) return info;
  return s.species.front();
}

std::string Slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// A film script as the data set writes it: the subtitle, and per frame the id it shows (an empty
// frame shows the one before).
struct Script {
  bool silent = false;
  std::string text;
  std::vector<std::string> shown;
};

Script ReadScript(const std::string& path) {
  const std::vector<uint8_t> bytes = Built(path);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  Script s;
  std::string voice, race, folder, begin;
  std::getline(in, voice);
  std::getline(in, race);
  std::getline(in, s.text);
  std::getline(in, folder);
  s.silent = voice == "S";
  size_t count = 0;
  in >> count >> begin;
  EXPECT_EQ(begin, "BEGIN") << path;
  std::string last;
  for (size_t k = 0; k < count; ++k) {
    size_t index = 0;
    std::string type, a, b, c;
    in >> index >> type >> a >> b >> c;
    EXPECT_EQ(index, k) << path;
    if (type != "E") in >> last;
    s.shown.push_back(last);
  }
  std::string end;
  in >> end;
  EXPECT_EQ(end, "END") << path;
  return s;
}

// The sample bytes of a wave file's "data" chunk.
std::vector<uint8_t> WaveSamples(const std::string& path) {
  const std::vector<uint8_t> file = Built(path);
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint32_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | static_cast<uint32_t>(file[at + 7]) << 24;
    if (std::string(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 4) == "data")
      return std::vector<uint8_t>(file.begin() + static_cast<long>(at) + 8, file.begin() + static_cast<long>(at + 8 + size));
    at += 8 + size + (size & 1);
  }
  ADD_FAILURE() << path << " has no samples";
  return {};
}

// --- the files --------------------------------------------------------------------------------

// One species' pictures, films of every kind (a leader's, an advisor's, a dealer's, the
// narrator's silent loop) and the dictionary, made again, are the build's bytes; and the build
// wrote every file its stamp lists, a script for every film of the set and a voice for each voiced
// one.
TEST(HeadData, TheToolWritesTheBuildsBytesAgain) {
  const HeadDataSources sources = Sources();
  HeadFiles cd, game;
  std::string why;
  ASSERT_TRUE(AddHeadFaces(sources, HeadSpeciesOf('T'), &cd, &why)) << why;
  for (const char* film : {"TTSTARA", "TTTECHA", "SSHELLOA", "NNLOOPB", "NNOPENA"})
    ASSERT_TRUE(AddHeadFilm(sources, film, &cd, &why)) << why;
  ASSERT_TRUE(AddChatDictionary(sources, &game, &why)) << why;
  for (const auto& [path, bytes] : cd) EXPECT_TRUE(Built(kCd + "/" + path) == bytes) << path;
  for (const auto& [path, bytes] : game) EXPECT_TRUE(Built(kGame + "/" + path) == bytes) << path;

  const std::vector<uint8_t> stamp = Built(KESTRANE_BINARY_DIR "/heads_data.txt");
  std::istringstream lines(std::string(stamp.begin(), stamp.end()));
  std::set<std::string> listed;
  std::string path;
  size_t size = 0;
  while (lines >> path >> size) {
    EXPECT_EQ(std::filesystem::file_size(path), size) << path;
    listed.insert(path);
  }
  const std::vector<std::string> films = HeadFilmNames();
  EXPECT_EQ(films.size(), 17u + 4u + 7u * 37u);
  for (const std::string& film : films) {
    const HeadSpeciesInfo& info = SpeciesOfFilm(sources, film);
    const std::string base = kCd + "/" + info.voiceFolder + "/" + film;
    EXPECT_EQ(listed.count(base + ".SCT"), 1u) << film;
    EXPECT_EQ(listed.count(base + ".WAV"), film.rfind("NNLOOP", 0) == 0 ? 0u : 1u) << film;
  }
}

// Subtitle sources: every chat film name needs exactly one line of at most 200 characters, and a
// name outside the lists is refused. "CCTHRTZ " keeps its blank.
TEST(HeadData, SubtitleSourcesAreChecked) {
  TempFolder dir;
  std::vector<std::string> good = SubtitleFiles();
  const struct {
    const char* line;
    bool ok;
    const char* why;
  } cases[] = {
      {"", true, ""},
      {"CCSTARX Hello.", false, "CCSTARX"},
      {"CCSTARA Said twice.", false, "second subtitle for CCSTARA"},
      {"XXTHRTZ  A name of no race.", false, "XXTHRTZ"},
      {"CCSTARA", false, "CCSTARA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string extra = dir / "extra.txt";
    ASSERT_TRUE(WriteBytesToFile(extra, std::vector<uint8_t>(c.line, c.line + std::strlen(c.line))));
    std::vector<std::string> files = good;
    files.push_back(extra);
    HeadDataSources s;
    std::string why;
    EXPECT_EQ(ReadHeadDataSources(kHeads + "/faces.txt", kHeads + "/films.txt", kHeads + "/voices.txt", files, &s, &why), c.ok) << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  // A line too long, and a name left out.
  const std::string threat = kHeads + "/subtitles/32-threat.txt";
  std::vector<std::string> lines;
  std::string why;
  ASSERT_TRUE(ReadStringLines(threat, &lines, &why));
  for (int variant = 0; variant < 2; ++variant) {
    std::string text;
    for (const std::string& l : lines) {
      if (l.rfind("CCTHRTZ ", 0) == 0) {
        if (variant == 0) text += "CCTHRTZ  " + std::string(201, 'a') + "\n";
        continue;
      }
      text += l + "\n";
    }
    const std::string changed = dir / "32-threat.txt";
    ASSERT_TRUE(WriteBytesToFile(changed, std::vector<uint8_t>(text.begin(), text.end())));
    std::vector<std::string> files;
    for (const std::string& f : good) files.push_back(f == threat ? changed : f);
    HeadDataSources s;
    EXPECT_FALSE(ReadHeadDataSources(kHeads + "/faces.txt", kHeads + "/films.txt", kHeads + "/voices.txt", files, &s, &why));
    EXPECT_NE(why.find(variant == 0 ? "200 characters" : "\"CCTHRTZ \""), std::string::npos) << why;
  }
}

// The built "chat" answers every film name PickVideo gives, for every race, list and index (the
// dealers and the narrator too), and the 43 segue passages; records are texts of 1 to 200
// characters.
TEST(HeadData, TheDictionaryAnswersEveryFilmTheGameAsksFor) {
  HeadDictionary chat;
  ASSERT_EQ(chat.Open((kGame + "/chat").c_str(), kHeadDictionaryRead), 1);
  EXPECT_EQ(chat.GetNumEntries(), 1889);
  std::set<std::string> asked;
  auto check = [&](int race, int category, int index) {
    const char* film = PickVideo(race, category, index);
    ASSERT_NE(film, nullptr) << race << " " << category << " " << index;
    asked.insert(film);
    unsigned long size = 0;
    char* text = chat.Find(film, &size);
    ASSERT_NE(text, nullptr) << film;
    EXPECT_GE(size, 2u) << film;
    EXPECT_LE(size, kHeadSubtitleLimit + 1) << film;
    EXPECT_EQ(std::strlen(text) + 1, size) << film;
    std::free(text);
  };
  for (int race = 0; race < CHAT_RACES; ++race)
    for (int category = 0; category < TOTAL_CHAT_CATEGORIES; ++category)
      for (int i = 0; i < MESSAGE_RANGE[category][race].count; ++i) check(race, category, i);
  for (int list = 0; list < SK_MESSAGE_LISTS; ++list)
    for (int i = 0; i < SK_MESSAGE_RANGE[list].count; ++i) check(SKIRINEEN_FILMS, list, i);
  for (int list = 0; list < NA_MESSAGE_LISTS; ++list)
    for (int i = 0; i < NA_MESSAGE_RANGE[list].count; ++i) check(NARRATOR_FILMS, list, i);
  EXPECT_EQ(asked.size(), 1889u);
  EXPECT_EQ(asked.count("CCTHRTZ "), 1u);
  // The segue screen's passages: six a race, seven for the Tarth.
  std::set<std::string> segue;
  for (int race = 0; race < CHAT_RACES; ++race)
    for (int which = 0; which < (race == 5 ? 7 : 6); ++which) {
      check(race, MSG_CAMPAIGN, which);
      segue.insert(PickVideo(race, MSG_CAMPAIGN, which));
    }
  EXPECT_EQ(segue.size(), 43u);
}

// --- the films ----------------------------------------------------------------------------------

class HeadFilms : public GfxDisplayTest {
 protected:
  void SetUp() override {
    GfxDisplayTest::SetUp();
    Start(16);
    target = MemoryPort(640, 480, 16, nullptr);
    ASSERT_NE(target, nullptr);
    const RECT all{0, 0, 640, 480};
    SetDClip(&all);
  }
  void TearDown() override {
    DisposeOffport2(target);
    GfxDisplayTest::TearDown();
  }
  Offport* target = nullptr;
};

// As start-up does: every neutral picture read into the neutral cache from its species' folder,
// each found there afterwards without reading; then every film of the set initialises and
// prepares through the shared difference cache, its frames' pictures and voice loaded.
TEST_F(HeadFilms, EveryFilmPreparesOverThePreloadedNeutrals) {
  const HeadDataSources sources = Sources();
  HeadBMPCache neutral;
  for (const HeadSpeciesInfo& info : sources.species) {
    ASSERT_EQ(neutral.SetImagePath((kCd + "/" + info.imageFolder).c_str()), 0);
    for (int head = 0; head < kHeadsPerSpecies; ++head) {
      const std::string id = std::string(1, info.letter) + static_cast<char>('0' + head) + "N";
      unsigned long size = 0;
      EXPECT_NE(neutral.GetBMPImage(id.c_str(), &size), nullptr) << id;
      EXPECT_EQ(size, kHeadBitmapBytes) << id;
    }
  }
  // The folder is now the last species'; every preload is a hit.
  int hits = 0;
  for (const HeadSpeciesInfo& info : sources.species)
    for (int head = 0; head < kHeadsPerSpecies; ++head) {
      const std::string id = std::string(1, info.letter) + static_cast<char>('0' + head) + "N";
      hits += neutral.FindData(id.c_str(), nullptr) != nullptr ? 1 : 0;
    }
  EXPECT_EQ(hits, 81);
  EXPECT_EQ(neutral.GetNumItems(), 81);

  HeadDiffCache main(&neutral);
  main.SetCacheSize(kHeadMainCacheSize);
  for (const std::string& name : HeadFilmNames()) {
    SCOPED_TRACE(name);
    const HeadSpeciesInfo& info = SpeciesOfFilm(sources, name);
    const std::string base = kCd + "/" + info.voiceFolder + "/" + name;
    HeadFilm film;
    ASSERT_EQ(film.Init(&main, (base + ".SCT").c_str(), target, 0, 0), 0);
    film.SetImagePath((kCd + "/" + info.imageFolder).c_str());
    if (!film.IsSilent()) {
      ASSERT_EQ(film.SetWaveFilename((base + ".WAV").c_str()), 0);
    }
    ASSERT_EQ(film.Prepare(), 0);
    EXPECT_GT(film.GetNumFrames(), 0);
    EXPECT_EQ(std::string(film.GetText()), sources.subtitles.at(name));
    film.Finish();
  }
  EXPECT_EQ(neutral.GetNumItems(), 81);
}

// Each frame's mouth follows the loudness of its own chunk of the voice: closed on a silent
// chunk, never narrower on a louder chunk than on a quieter one of the same film, and open
// somewhere in every voiced film. The speaker blinks within every stretch of 62 frames; the
// narrator's loop is silent and closed-mouthed.
TEST(HeadData, MouthsFollowTheVoiceAndTheEyesBlink) {
  const HeadDataSources sources = Sources();
  int widest = 0;
  for (const std::string& name : HeadFilmNames()) {
    SCOPED_TRACE(name);
    const HeadSpeciesInfo& info = SpeciesOfFilm(sources, name);
    const std::string base = kCd + "/" + info.voiceFolder + "/" + name;
    const Script script = ReadScript(base + ".SCT");
    ASSERT_FALSE(script.shown.empty());
    EXPECT_EQ(script.text, sources.subtitles.at(name));
    std::vector<int> mouth;
    for (const std::string& id : script.shown) {
      ASSERT_EQ(id.size(), 4u) << id;
      EXPECT_EQ(id[0], info.letter);
      mouth.push_back(id[3] - '0');
    }
    int sinceBlink = 0;
    for (const std::string& id : script.shown) {
      sinceBlink = id[2] == 'B' ? 0 : sinceBlink + 1;
      EXPECT_LE(sinceBlink, 62);
    }
    if (script.silent) {
      EXPECT_EQ(name.rfind("NNLOOP", 0), 0u);
      for (int m : mouth) EXPECT_EQ(m, 0);
      continue;
    }
    const std::vector<uint8_t> samples = WaveSamples(base + ".WAV");
    std::vector<double> loudness;
    size_t at = 0;
    for (uint32_t k = 0; k < mouth.size(); ++k) {
      const uint32_t n = HeadChunkBytes(k);
      ASSERT_LE(at + n, samples.size());
      double sum = 0;
      for (uint32_t i = 0; i < n; ++i) sum += (samples[at + i] - 128.0) * (samples[at + i] - 128.0);
      loudness.push_back(std::sqrt(sum / n));
      at += n;
    }
    EXPECT_EQ(at, samples.size()) << "the voice fills its frames' chunks exactly";
    EXPECT_EQ(mouth.front(), 0);
    EXPECT_EQ(mouth.back(), 0);
    for (size_t a = 0; a < mouth.size(); ++a) {
      if (loudness[a] < 1.0) {
        EXPECT_EQ(mouth[a], 0) << a;
      }
      for (size_t b = 0; b < mouth.size(); ++b) {
        if (loudness[a] < loudness[b]) {
          EXPECT_LE(mouth[a], mouth[b]) << a << " " << b;
        }
      }
    }
    const int most = *std::max_element(mouth.begin(), mouth.end());
    EXPECT_GE(most, 3);
    widest = std::max(widest, most);
  }
  EXPECT_EQ(widest, kHeadMouthShapes - 1);
}

// --- pictures -----------------------------------------------------------------------------------

// Every mouth shape and the blink differ from the neutral picture, around the mouth and the eyes
// only; each difference rebuilds its frame.
TEST(HeadData, MouthsOpenAndEyesShutWhereTheFaceHasThem) {
  for (int species = 0; species < kHeadSpecies; ++species) {
    SCOPED_TRACE(kHeadLetters[species]);
    const HeadPicture closed = PaintHead(species, 0, 0, false);
    size_t last = 0;
    for (int mouth = 1; mouth < kHeadMouthShapes; ++mouth) {
      const HeadPicture open = PaintHead(species, 0, mouth, false);
      size_t changed = 0;
      for (size_t i = 0; i < closed.pixels.size(); ++i) {
        if (closed.pixels[i] == open.pixels[i]) continue;
        ++changed;
        const size_t y = i / kHeadSize;
        EXPECT_GT(y, 100u) << "a mouth opens below the eyes";
      }
      EXPECT_GT(changed, last) << "mouth " << mouth << " opens wider";
      last = changed;
    }
    const HeadPicture shut = PaintHead(species, 0, 0, true);
    size_t changed = 0;
    for (size_t i = 0; i < closed.pixels.size(); ++i) changed += closed.pixels[i] != shut.pixels[i] ? 1 : 0;
    EXPECT_GT(changed, 40u) << "the eyes shut";
    const std::vector<uint8_t> neutral = HeadBitmapBytes(closed);
    const std::vector<uint8_t> frame = HeadBitmapBytes(PaintHead(species, 0, 4, true));
    std::vector<uint8_t> rebuilt = neutral;
    const std::vector<uint8_t> diff = HeadDifferenceBytes(neutral, frame);
    ASSERT_TRUE(ApplyHeadDifference(rebuilt.data(), rebuilt.size(), diff.data(), diff.size()));
    EXPECT_TRUE(rebuilt == frame);
  }
}

// The leaders' neutral pictures (read back through the game's decoders) and the heads' stills in
// the main library keep their pinned hashes; the stills are head 0 of each species in the game's
// own palette, drawn with its steady entries only.
TEST(HeadData, LeadersAndStillsKeepTheirHashes) {
  const uint32_t kLeaders[kHeadSpecies] = {3104046415u, 2597095474u, 1571567812u, 100546851u, 3994197267u,
                                           1008955689u, 1906108726u, 3489572822u, 774299018u};
  const HeadDataSources sources = Sources();
  for (int species = 0; species < kHeadSpecies; ++species) {
    const HeadSpeciesInfo& info = sources.species[static_cast<size_t>(species)];
    const std::string path = kCd + "/" + Slashes(info.imageFolder) + "/" + info.letter + "0N.HZB";
    unsigned long size = 0;
    uint8_t* bytes = LZSSFile2Buffer(path.c_str(), &size);
    ASSERT_NE(bytes, nullptr) << path;
    const std::vector<uint8_t> picture(bytes, bytes + size);
    std::free(bytes);
    EXPECT_TRUE(picture == HeadBitmapBytes(PaintHead(species, 0, 0, false))) << path;
    EXPECT_EQ(Fnv(picture), kLeaders[species]) << info.letter;
  }

  // The stills as the build made them from the game palette.
  std::array<uint32_t, 256> game{};
  std::string palette = "# game palette\n";
  for (size_t i = 0; i < 256; ++i) {
    game[i] = static_cast<uint32_t>(planetsPal[i].rgbRed) << 16 | static_cast<uint32_t>(planetsPal[i].rgbGreen) << 8 | planetsPal[i].rgbBlue;
    palette += std::to_string(planetsPal[i].rgbRed) + " " + std::to_string(planetsPal[i].rgbGreen) + " " + std::to_string(planetsPal[i].rgbBlue) + "\n";
  }
  TempFolder dir;
  ASSERT_TRUE(WriteBytesToFile(dir / "palette.txt", std::vector<uint8_t>(palette.begin(), palette.end())));
  LibraryContents expected;
  std::string message;
  ASSERT_TRUE(AddHeadStillSets(dir / "palette.txt", FourCharCode("HD01"), "heads", &expected, &message)) << message;
  for (int species = 0; species < kHeadSpecies; ++species) {
    const HeadPicture still = HeadInGamePalette(species, game);
    size_t unsteady = 0;
    for (uint8_t p : still.pixels) unsteady += IsSteadyGamePaletteEntry(p) ? 0 : 1;
    EXPECT_EQ(unsteady, 0u) << kHeadLetters[species];
  }

  // The build drew them from the game's palette, and its main library holds each of them.
  const std::vector<uint8_t> built = Built(KESTRANE_BINARY_DIR "/game_palette.txt");
  EXPECT_EQ(std::string(built.begin(), built.end()), palette.substr(palette.find('\n') + 1).insert(0, "# The game palette: one entry a line, red green blue.\n"));
  ASSERT_EQ(InitKvLibProcessing(10, 1), 1);
  MPHandle lib = AddKvLibDesciptor((kGame + "/kestkav.cam").c_str());
  ASSERT_NE(lib, nullptr);
  std::map<std::string, uint32_t> hashes;
  for (const LibraryType& type : expected.types) {
    for (const LibraryResource& r : type.resources) {
      EXPECT_NE(GetKvLibDataHandleEx(lib, type.type, static_cast<intptr_t>(r.id), KVLIB_ID_VALUE, 0), nullptr) << r.name;
      hashes[r.name] = Fnv(r.bytes);
    }
  }
  ShutdownKvLibProcessing();
  const std::map<std::string, uint32_t> kStills = {
      {"heads", 4154993550u},   {"heads-C", 3906030684u}, {"heads-H", 4260400077u}, {"heads-M", 2604368346u},
      {"heads-O", 1547451636u}, {"heads-R", 3183611301u}, {"heads-S", 1984123129u}, {"heads-T", 2551539216u},
      {"heads-U", 852395963u},  {"heads-Y", 639555237u}};
  EXPECT_EQ(hashes, kStills);
}

}  // namespace head_data_test
