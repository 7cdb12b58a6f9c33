/*
 * Builds the talking heads' data from text sources: face pictures, film scripts with their voices,
 * and the chat dictionary of subtitles. ReadHeadDataSources fills one HeadDataSources, which the
 * Add functions then only read, each putting its results into a HeadFiles map of relative path to
 * bytes. RunHeadsCommand drives this in order and writes to disk only once everything has been
 * built. Scripts name pictures by the same speaker, eye and mouth code that AddHeadFaces uses for
 * its file names, so the two must change together. Functions report failure as false with a reason
 * in why.
 */
#include "tools/head_data.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>

#include "ai/ai_chat.h"
#include "presentation/headfilm/head_compression.h"
#include "presentation/headfilm/head_dictionary.h"
#include "tools/asset_command.h"
#include "tools/head_faces.h"
#include "tools/little_endian_writer.h"
#include "tools/wave_writer.h"

namespace {

// A chunk whose samples stray less than this from silence on average (root mean square, in
// steps of the 8-bit scale) is silent.
constexpr double kSilentLoudness = 2.0;

std::string ForwardSlashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// The 32-bit FNV-1a hash. Unlike std::hash its result is fixed by the algorithm, so a film's
// blinks fall on the same frames in each build.
uint32_t NameHash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

bool ReadFaces(const std::string& path, HeadDataSources* sources, std::string* why) {
  std::vector<ListLine> lines;
  if (!ReadListLines(path, &lines, why)) {
    *why = path + ": " + *why;
    return false;
  }
  // Records which of the heads 0 to 8 have had a form line, for the completeness check at the end.
  // A repeated line replaces the earlier form.
  std::array<bool, 9> formSeen{};
  for (const ListLine& line : lines) {
    std::istringstream in(line.text);
    std::string word;
    in >> word;
    const std::string where = path + ":" + std::to_string(line.number) + ": ";
    if (word == "species") {
      HeadSpeciesInfo s;
      std::string letter, filmLetter;
      if (!(in >> letter >> filmLetter >> s.imageFolder >> s.voiceFolder) || letter.size() != 1 || filmLetter.size() != 1) {
        *why = where + "expected species LETTER FILMLETTER IMAGEFOLDER VOICEFOLDER";
        return false;
      }
      s.letter = letter[0];
      s.filmLetter = filmLetter[0];
      // A species' place in the vector must be its number, since AddHeadFaces and AddHeadFilm
      // index by it and hand it on to PaintHead and the chat lists.
      if (HeadSpeciesOf(s.letter) != static_cast<int>(sources->species.size())) {
        *why = where + "the species come in the order " + kHeadLetters;
        return false;
      }
      sources->species.push_back(s);
    } else if (word == "form") {
      int head = -1;
      std::string form;
      if (!(in >> head >> form) || head < 0 || head > 8 || (form != "HZB" && form != "HRB" && form != "BMP")) {
        *why = where + "expected form HEAD HZB|HRB|BMP";
        return false;
      }
      sources->forms[static_cast<size_t>(head)] = form;
      formSeen[static_cast<size_t>(head)] = true;
    } else {
      *why = where + "unknown line";
      return false;
    }
  }
  if (sources->species.size() != kHeadSpecies || std::count(formSeen.begin(), formSeen.end(), true) != 9) {
    *why = path + ": every species and every head's form must be given";
    return false;
  }
  return true;
}

bool ReadFilms(const std::string& path, HeadDataSources* sources, std::string* why) {
  std::vector<ListLine> lines;
  if (!ReadListLines(path, &lines, why)) {
    *why = path + ": " + *why;
    return false;
  }
  for (const ListLine& line : lines) {
    std::istringstream in(line.text);
    std::string word;
    in >> word;
    const std::string where = path + ":" + std::to_string(line.number) + ": ";
    if (word == "category") {
      int category = -1, head = -1;
      std::string headWord;
      if (!(in >> category >> headWord >> head) || headWord != "head" || category < 0 ||
          category >= TOTAL_CHAT_CATEGORIES || head < 0 || head > 8) {
        *why = where + "expected category N head H";
        return false;
      }
      // A category that is never listed is no error: AddHeadFilm then falls back to head 0.
      sources->categoryHead[category] = head;
    } else if (word == "silent") {
      std::string prefix;
      if (!(in >> prefix)) {
        *why = where + "expected silent PREFIX";
        return false;
      }
      sources->silentPrefixes.push_back(prefix);
    } else if (word == "silent-frames") {
      if (!(in >> sources->silentFrames) || sources->silentFrames < 1 || sources->silentFrames > 10000) {
        *why = where + "expected silent-frames 1..10000";
        return false;
      }
    } else {
      *why = where + "unknown line";
      return false;
    }
  }
  return true;
}

bool ReadSubtitles(const std::vector<std::string>& files, HeadDataSources* sources, std::string* why) {
  const std::vector<std::string> names = ChatFilmNames();
  const std::set<std::string> known(names.begin(), names.end());
  for (const std::string& path : files) {
    std::vector<ListLine> lines;
    if (!ReadListLines(path, &lines, why)) {
      *why = path + ": " + *why;
      return false;
    }
    for (const ListLine& line : lines) {
      const std::string where = path + ":" + std::to_string(line.number) + ": ";
      // The longest known name the line starts with, followed by one blank.
      std::string name;
      // Film names may contain blanks, so the first blank need not end the name. The length grows
      // and the last match wins: with AB and AB C both known, the line "AB C Hello" yields the
      // name AB C and the text Hello.
      for (size_t len = 1; len < line.text.size(); ++len) {
        if (line.text[len] == ' ' && known.count(line.text.substr(0, len)) != 0) name = line.text.substr(0, len);
      }
      if (name.empty()) {
        const std::string first = line.text.substr(0, line.text.find(' '));
        *why = where + "no film of the chat lists is named " + first;
        return false;
      }
      const std::string text = line.text.substr(name.size() + 1);
      if (text.empty() || text.size() > kHeadSubtitleLimit) {
        *why = where + "a subtitle has 1 to " + std::to_string(kHeadSubtitleLimit) + " characters";
        return false;
      }
      // emplace keeps the entry already there, so a second subtitle is caught even when it comes
      // from another file.
      if (!sources->subtitles.emplace(name, text).second) {
        *why = where + "a second subtitle for " + name;
        return false;
      }
    }
  }
  // The check runs over all chat films, not just those that HeadFilmNames picks, because the
  // dictionary holds a record for each of them.
  for (const std::string& name : names) {
    if (sources->subtitles.count(name) == 0) {
      *why = "no subtitle for the film \"" + name + "\"";
      return false;
    }
  }
  return true;
}

// A string shorter than the prefix compares unequal, and an empty prefix matches every string.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The race category of a race film's name, or -1.
int CategoryOf(const std::string& name, int race) {
  // If a name stands in several categories the lowest one wins.
  for (int c = 0; c < TOTAL_CHAT_CATEGORIES; ++c) {
    const FILM_LIST& list = MESSAGE_RANGE[c][race];
    for (int i = 0; i < list.count; ++i)
      if (name == list.names[i]) return c;
  }
  return -1;
}

bool MakeFolders(const std::string& path, std::string* why) {
  // Cuts the path at each slash and at its end, so out/a/b makes out, out/a and out/a/b in turn.
  // Starting at 1 keeps the leading slash of an absolute path from giving an empty name. A folder
  // that exists already is accepted.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      *why = "cannot make the folder " + part + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

bool WriteFiles(const std::string& root, const HeadFiles& files, std::string* manifest, std::string* why) {
  // Stops at the first failure, leaving the files written so far on disk. The manifest gains one
  // line for each file written, with its full path and size.
  for (const auto& [path, bytes] : files) {
    const std::string full = root + "/" + path;
    const size_t slash = full.rfind('/');
    if (!MakeFolders(full.substr(0, slash), why)) return false;
    if (!WriteBytesToFile(full, bytes)) {
      *why = "cannot write " + full;
      return false;
    }
    *manifest += full + " " + std::to_string(bytes.size()) + "\n";
  }
  return true;
}

}  // namespace

std::vector<std::string> ChatFilmNames() {
  // Names keep the order in which they are first met, and the set drops repeats. ReadSubtitles and
  // AddChatDictionary both rely on this list, so a film added to the chat lists needs a subtitle
  // before the data can be built.
  std::vector<std::string> names;
  std::set<std::string> seen;
  auto add = [&](const FILM_LIST& list) {
    for (int i = 0; i < list.count; ++i)
      if (seen.insert(list.names[i]).second) names.push_back(list.names[i]);
  };
  for (int c = 0; c < TOTAL_CHAT_CATEGORIES; ++c)
    for (int r = 0; r < CHAT_RACES; ++r) add(MESSAGE_RANGE[c][r]);
  for (const FILM_LIST& list : SK_MESSAGE_RANGE) add(list);
  for (const FILM_LIST& list : NA_MESSAGE_RANGE) add(list);
  return names;
}

std::vector<std::string> HeadFilmNames() {
  // The films that are actually made: every NA film, but just the first film of each SK list and
  // of each race's category. names[0] is read without a look at count, so those lists must not be
  // empty. Only the race films are checked for repeats.
  std::vector<std::string> names;
  for (const FILM_LIST& list : NA_MESSAGE_RANGE)
    for (int i = 0; i < list.count; ++i) names.push_back(list.names[i]);
  for (const FILM_LIST& list : SK_MESSAGE_RANGE) names.push_back(list.names[0]);
  for (int r = 0; r < CHAT_RACES; ++r)
    for (int c = 0; c < TOTAL_CHAT_CATEGORIES; ++c) {
      const std::string first = MESSAGE_RANGE[c][r].names[0];
      if (std::find(names.begin(), names.end(), first) == names.end()) names.push_back(first);
    }
  return names;
}

bool ReadHeadDataSources(const std::string& faces, const std::string& films, const std::string& voices,
                         const std::vector<std::string>& subtitleFiles, HeadDataSources* sources, std::string* why) {
  *sources = HeadDataSources{};
  // The subtitles come last. A failure at any step leaves sources partly filled, so it is to be
  // used only after a true result.
  if (!ReadFaces(faces, sources, why) || !ReadFilms(films, sources, why)) return false;
  if (!ReadHeadVoices(voices, &sources->voices, why)) {
    *why = voices + ": " + *why;
    return false;
  }
  return ReadSubtitles(subtitleFiles, sources, why);
}

bool AddHeadFaces(const HeadDataSources& sources, int species, HeadFiles* files, std::string* why) {
  if (species < 0 || species >= static_cast<int>(sources.species.size())) {
    *why = "no species " + std::to_string(species);
    return false;
  }
  const HeadSpeciesInfo& info = sources.species[static_cast<size_t>(species)];
  const std::string folder = ForwardSlashes(info.imageFolder) + "/";
  for (int head = 0; head < kHeadsPerSpecies; ++head) {
    const std::string prefix = std::string(1, info.letter) + static_cast<char>('0' + head);
    // The picture with closed mouth shape 0 and open eyes is the base from which every difference
    // below is taken.
    const std::vector<uint8_t> neutral = HeadBitmapBytes(PaintHead(species, head, 0, false));
    const std::string& form = sources.forms[static_cast<size_t>(head)];
    // For species letter A and head 3 this gives names such as A3N.HZB here, and A3M2.HDF or
    // A3B2.HDF for the differences, M with open eyes and B with shut ones.
    std::vector<uint8_t>& out = (*files)[folder + prefix + "N." + form];
    if (form == "HZB") out = EncodeHeadLZSS(neutral.data(), neutral.size());
    else if (form == "HRB") out = EncodeHeadRLE(neutral.data(), neutral.size());
    else out = neutral;
    // Shape 0 with open eyes is the neutral picture itself; its difference is still written,
    // because scripts refer to it like any other.
    for (int shut = 0; shut <= 1; ++shut)
      for (int mouth = 0; mouth < kHeadMouthShapes; ++mouth) {
        const std::vector<uint8_t> frame =
            shut == 0 && mouth == 0 ? neutral : HeadBitmapBytes(PaintHead(species, head, mouth, shut != 0));
        (*files)[folder + prefix + (shut != 0 ? "B" : "M") + static_cast<char>('0' + mouth) + ".HDF"] =
            HeadDifferenceBytes(neutral, frame);
      }
  }
  return true;
}

bool AddHeadFilm(const HeadDataSources& sources, const std::string& name, HeadFiles* files, std::string* why) {
  const auto text = sources.subtitles.find(name);
  const HeadSpeciesInfo* info = nullptr;
  int species = -1;
  // The name's first character selects the species through its film letter, which is kept apart
  // from the letter used in picture names.
  for (size_t s = 0; s < sources.species.size(); ++s) {
    if (!name.empty() && sources.species[s].filmLetter == name[0]) {
      info = &sources.species[s];
      species = static_cast<int>(s);
    }
  }
  if (text == sources.subtitles.end() || info == nullptr) {
    *why = "no film can be made of \"" + name + "\"";
    return false;
  }
  int head = 0;
  // Only species that are chat races have categories. CategoryOf's -1 is not a category ReadFilms
  // accepts, so a name outside the race lists also keeps head 0.
  if (species < CHAT_RACES) {
    const auto advisor = sources.categoryHead.find(CategoryOf(name, species));
    if (advisor != sources.categoryHead.end()) head = advisor->second;
  }
  const std::string speaker = std::string(1, info->letter) + static_cast<char>('0' + head);
  bool silent = false;
  for (const std::string& p : sources.silentPrefixes) silent = silent || StartsWith(name, p);

  // The voice after a quiet first frame, padded with silence to fill its frames' chunks, and two
  // quiet frames after it.
  std::vector<uint8_t> samples;
  std::vector<int> mouths;
  if (silent) {
    mouths.assign(static_cast<size_t>(sources.silentFrames), 0);
  } else {
    const HeadVoice* voice = nullptr;
    for (const HeadVoice& v : sources.voices)
      if (v.speaker == speaker) voice = &v;
    if (voice == nullptr) {
      *why = "no voice for the speaker " + speaker + " of \"" + name + "\"";
      return false;
    }
    if (!SpeakHeadLine(*voice, text->second, &samples, why)) return false;
    // A quiet first frame: the film opens with the mouth closed.
    samples.insert(samples.begin(), HeadChunkBytes(0), 128);
    // Chunk sizes may differ by frame, so frames are counted by adding up their chunks. If each
    // held 1000 bytes, 3500 samples would need 4 frames, and the two quiet ones would make 6
    // frames and 6000 samples.
    uint32_t frames = 0;
    size_t covered = 0;
    while (covered < samples.size()) covered += HeadChunkBytes(frames++);
    for (int quiet = 0; quiet < 2; ++quiet) covered += HeadChunkBytes(frames++);
    // 128 is the midpoint of unsigned 8-bit sound, hence silence. After this the samples fill the
    // frames' chunks exactly, which keeps the loudness loop below within the vector.
    samples.resize(covered, 128);
    std::vector<double> loudness(frames);
    double loudest = 0;
    size_t at = 0;
    for (uint32_t k = 0; k < frames; ++k) {
      double sum = 0;
      const uint32_t n = HeadChunkBytes(k);
      for (uint32_t i = 0; i < n; ++i) {
        const double d = samples[at + i] - 128.0;
        sum += d * d;
      }
      at += n;
      loudness[k] = std::sqrt(sum / n);
      loudest = std::max(loudest, loudness[k]);
    }
    for (uint32_t k = 0; k < frames; ++k) {
      const double l = loudness[k];
      // Loudness is scaled to the film's loudest chunk. With a loudest of 40, a chunk of 15 gives
      // 1.4998 and so shape 2; 40 itself gives 3.9996 and shape 4, the factor 1.0001 keeping it
      // from reaching 5. An all-silent film never gets to the division, as its chunks take shape 0
      // first.
      mouths.push_back(l < kSilentLoudness ? 0 : std::min(kHeadMouthShapes - 1, 1 + static_cast<int>(4.0 * l / (loudest * 1.0001))));
    }
  }

  // Blinks of two frames, every 30 to 60 frames.
  std::vector<bool> blink(mouths.size(), false);
  uint32_t h = NameHash(name);
  // The hash modulo 31 gives a gap of 30 to 60 frames between the starts of blinks: a remainder of
  // 12 puts the first on frames 42 and 43. The hash is stepped in the body, before the loop adds
  // the next gap.
  for (size_t next = 30 + h % 31; next < mouths.size(); next += 30 + h % 31) {
    blink[next] = true;
    if (next + 1 < mouths.size()) blink[next + 1] = true;
    h = h * 1103515245u + 12345u;
  }

  // The header lines are the sound file or S for a silent film, the film letter, the subtitle, the
  // picture folder with a closing backslash, and the frame count.
  std::string script = silent ? "S\n" : name + ".WAV\n";
  script += std::string(1, info->filmLetter) + "\n" + text->second + "\n" + info->imageFolder + "\\\n";
  script += std::to_string(mouths.size()) + "\nBEGIN\n";
  std::string shown;
  // A picture is named only when it changes. Shapes 0, 0, 2 for speaker A0 give "0 K 0 0 0 A0M0",
  // "1 E 0 0 0" and "2 T 0 0 0 A0M2". As shown starts empty, frame 0 always names its picture.
  for (size_t k = 0; k < mouths.size(); ++k) {
    const std::string id = speaker + (blink[k] ? "B" : "M") + static_cast<char>('0' + mouths[k]);
    if (id == shown) {
      script += std::to_string(k) + " E 0 0 0\n";
    } else {
      script += std::to_string(k) + (k == 0 ? " K 0 0 0 " : " T 0 0 0 ") + id + "\n";
      shown = id;
    }
  }
  script += "END\n";
  const std::string base = info->voiceFolder + "/" + name;
  (*files)[base + ".SCT"] = std::vector<uint8_t>(script.begin(), script.end());
  if (!silent) (*files)[base + ".WAV"] = BuildWaveFile(kHeadVoiceRate, 8, 1, samples);
  return true;
}

bool AddChatDictionary(const HeadDataSources& sources, HeadFiles* files, std::string* why) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> records;
  for (const std::string& name : ChatFilmNames()) {
    const auto text = sources.subtitles.find(name);
    if (text == sources.subtitles.end()) {
      *why = "no subtitle for the film \"" + name + "\"";
      return false;
    }
    std::vector<uint8_t> record(text->second.begin(), text->second.end());
    // Each text is stored with a closing zero byte.
    record.push_back(0);
    records.emplace_back(name, std::move(record));
  }
  HeadDictionaryImages images = BuildHeadDictionary(records);
  (*files)["chat.HDX"] = std::move(images.index);
  (*files)["chat.HDD"] = std::move(images.data);
  return true;
}

int RunHeadsCommand(const std::vector<std::string>& args, std::string* message) {
  static const char kUsage[] =
      "usage: kasset heads CDDIR GAMEDIR --faces FACES --films FILMS --voices VOICES [--stamp FILE] SUBTITLES...\n";
  if (args.size() < 3) {
    *message = kUsage;
    return 2;
  }
  // Arguments 1 and 2 are the two output folders, so options and subtitle files start at 3.
  std::string faces, films, voices, stamp;
  std::vector<std::string> subtitles;
  for (size_t i = 3; i < args.size(); ++i) {
    // An option given last, without its value, matches none of the branches that need one and ends
    // up reported as a bad option.
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "--faces" && hasValue) faces = args[++i];
    else if (args[i] == "--films" && hasValue) films = args[++i];
    else if (args[i] == "--voices" && hasValue) voices = args[++i];
    else if (args[i] == "--stamp" && hasValue) stamp = args[++i];
    else if (StartsWith(args[i], "--")) {
      *message = "bad option " + args[i] + "\n" + kUsage;
      return 2;
    } else subtitles.push_back(args[i]);
  }
  if (faces.empty() || films.empty() || voices.empty()) {
    *message = kUsage;
    return 2;
  }
  HeadDataSources sources;
  std::string why;
  HeadFiles cd, game;
  // Each step runs only while ok holds, so why keeps the reason of the first failure.
  bool ok = ReadHeadDataSources(faces, films, voices, subtitles, &sources, &why);
  for (int s = 0; ok && s < kHeadSpecies; ++s) ok = AddHeadFaces(sources, s, &cd, &why);
  for (const std::string& name : HeadFilmNames()) ok = ok && AddHeadFilm(sources, name, &cd, &why);
  ok = ok && AddChatDictionary(sources, &game, &why);
  std::string manifest;
  ok = ok && WriteFiles(args[1], cd, &manifest, &why) && WriteFiles(args[2], game, &manifest, &why);
  // The stamp is written last, so a failed run does not renew it. It holds the manifest of both
  // folders.
  if (ok && !stamp.empty() && !WriteBytesToFile(stamp, std::vector<uint8_t>(manifest.begin(), manifest.end()))) {
    why = "cannot write " + stamp;
    ok = false;
  }
  if (!ok) {
    *message = why + "\n";
    return 1;
  }
  return 0;
}
