// The talking heads' data set: the faces of every species (neutral pictures and their mouth and
// blink differences) in the image folders of the CD, the films (scripts and voices) in its voice
// folders, and the subtitle dictionary "chat" beside the program.
//
//   heads CDDIR GAMEDIR --faces FACES --films FILMS --voices VOICES [--stamp FILE] SUBTITLES...
//
// FACES (assets/heads/faces.txt) names each species' letters and folders and each head's picture
// form; FILMS (assets/heads/films.txt) who speaks which category and which films are silent;
// VOICES the speakers' voices (head_voice.h); each SUBTITLES file holds lines "NAME text": a film
// name of the chat lists (a name may end in a blank, as "CCTHRTZ " does), one blank, its
// subtitle of at most 200 characters. Every name of the lists must have exactly one line; a name
// outside them is refused. The stamp file lists every file written with its size.
//
// Films are made for every narrator name, the first name of each dealer list and, per race, the
// first name of each of its 37 lists. A film's frames follow its voice: frame k shows the mouth
// shape of the voice's k-th chunk of 1/15 s (closed when silent, wider when louder), repeated
// shapes are empty frames, and the speaker blinks every 2 to 4 seconds.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/head_voice.h"

struct HeadSpeciesInfo {
  char letter = 0;      // of the pictures: "C0N"
  char filmLetter = 0;  // first letter of the films' names
  std::string imageFolder;  // "ART\CHCHT"
  std::string voiceFolder;  // "CHCHTVOI"
};

struct HeadDataSources {
  std::vector<HeadSpeciesInfo> species;  // in the order of kHeadLetters
  std::array<std::string, 9> forms;      // per head: "HZB", "HRB" or "BMP"
  std::map<int, int> categoryHead;       // race categories spoken by an advisor; others head 0
  std::vector<std::string> silentPrefixes;
  int silentFrames = 45;
  std::vector<HeadVoice> voices;
  std::map<std::string, std::string> subtitles;  // film name -> text
};

// Files by path below their folder ('/' between components) and their bytes.
using HeadFiles = std::map<std::string, std::vector<uint8_t>>;

inline constexpr size_t kHeadSubtitleLimit = 200;
// Voice chunk bytes of frame k at 22050 Hz, 8 bits: 66 ms for even k, 67 ms for odd k.
inline constexpr uint32_t HeadChunkBytes(uint32_t k) { return k % 2 == 0 ? 1455 : 1477; }

bool ReadHeadDataSources(const std::string& faces, const std::string& films, const std::string& voices,
                         const std::vector<std::string>& subtitleFiles, HeadDataSources* sources, std::string* why);

// Every distinct film name of the chat lists (races, dealers, narrator), in list order.
std::vector<std::string> ChatFilmNames();
// The films the data set holds.
std::vector<std::string> HeadFilmNames();

// The pictures of one species (0..8): its nine neutral pictures and their differences.
bool AddHeadFaces(const HeadDataSources& sources, int species, HeadFiles* files, std::string* why);
// One film's script and, unless silent, its voice.
bool AddHeadFilm(const HeadDataSources& sources, const std::string& name, HeadFiles* files, std::string* why);
// "chat.HDX" and "chat.HDD": a record per chat film name, its subtitle and a zero byte.
bool AddChatDictionary(const HeadDataSources& sources, HeadFiles* files, std::string* why);

// The command above; the exit code as RunAssetCommand gives it.
int RunHeadsCommand(const std::vector<std::string>& args, std::string* message);
