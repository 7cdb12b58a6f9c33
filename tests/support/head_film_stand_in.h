// A stand-in CD for the talking heads: a neutral still of one colour, a film's script, and the
// game pointed at the CD ("D:\KESTRANE\") with the human leader's still "H0N" loaded. The files
// themselves are the test's to write under its game data folder.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/game/startup.h"
#include "presentation/headfilm/head_caches.h"
#include "presentation/presentation_services.h"
#include "support/temp_folder.h"

namespace head_film_stand_in {

// A head picture of one colour: entry 0 of its table is (red, green, blue).
inline std::vector<uint8_t> NeutralPicture(uint8_t red, uint8_t green, uint8_t blue) {
  std::vector<uint8_t> p(kHeadPictureBytes, 0);
  p[28] = 8;
  p[54] = blue;
  p[55] = green;
  p[56] = red;
  return p;
}

// A silent film's script: the frames named by ids, one a tick.
inline std::string FilmScript(const std::vector<std::string>& ids) {
  std::string s = "S\nH\nScript text.\nART\\NOWHERE\n" + std::to_string(ids.size()) + " BEGIN\n";
  for (size_t i = 0; i < ids.size(); ++i) s += std::to_string(i) + " K 0 0 0 " + ids[i] + "\n";
  return s + "END\n";
}

// A frame difference that sets colour entry 0 to red (bytes 54 to 56): seven groups, the last one
// past the count but for its first position.
inline std::vector<uint8_t> RedDifference() { return {57, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0, 0, 0x80, 255}; }

// Writes the file, making its folder.
inline void WriteStandInFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
  WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
}
inline void WriteStandInFile(const std::string& path, const std::string& text) {
  WriteStandInFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Under the CD folder cd: the human leader's blue still and the silent film `film` of two frames,
// blue then the red difference.
inline void WriteHumanFilm(const std::string& cd, const std::string& film) {
  WriteStandInFile(cd + "ART/HUMAN/H0N.BMP", NeutralPicture(0, 0, 255));
  WriteStandInFile(cd + "ART/HUMAN/H0000A.HDF", std::vector<uint8_t>{0, 0, 0, 0});
  WriteStandInFile(cd + "ART/HUMAN/H0000B.HDF", RedDifference());
  WriteStandInFile(cd + "HUMANVOI/" + film + ".SCT", FilmScript({"H0000A", "H0000B"}));
}

// The CD found, the head caches made and the human leader's still loaded from ART\HUMAN\H0N.BMP;
// false when the still did not load.
inline bool UseStandInCd() {
  cdFound = 1;
  std::strcpy(cdPath, "D:\\KESTRANE\\");
  CreateHeadCaches();
  SetHeadNeutralFolder("D:\\KESTRANE\\ART\\HUMAN\\");
  return PreloadHeadNeutral("H0N") == 1;
}

}  // namespace head_film_stand_in
