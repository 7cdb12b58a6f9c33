/*
 * Speaks one passage for each entry of the seven races' film lists and stores them together as a
 * resource library. SeguePassages fixes the order and the ids; RunSegueCommand joins each passage
 * to its subtitle by film name and to a voice by race, then speaks it and wraps the samples as a
 * wave file. The library is written only once the last passage has succeeded, so a failure before
 * that leaves OUT untouched.
 */
#include "tools/sound_data_segue.h"

#include <cstdio>
#include <map>

#include "ai/ai_chat.h"
#include "tools/asset_command.h"
#include "tools/head_voice.h"
#include "tools/resource_library_writer.h"
#include "tools/wave_writer.h"

namespace {

constexpr char kRaceLetters[] = "CYHMRTU";
constexpr int kCampaignCategory = 30;

}  // namespace

std::vector<SeguePassage> SeguePassages() {
  std::vector<SeguePassage> out;
  for (int race = 0; race < 7; ++race) {
    const FILM_LIST& list = MESSAGE_RANGE[kCampaignCategory][race];
    for (int i = 0; i < list.count; ++i) {
      // The number is the count so far and runs on across races: if race 0 lists three films, race
      // 1 starts at "G003".
      char code[8];
      std::snprintf(code, sizeof code, "G%03d", static_cast<int>(out.size()));
      out.push_back({code, list.names[i], race});
    }
  }
  return out;
}

int RunSegueCommand(const std::vector<std::string>& args, std::string* message) {
  if (args.size() != 4) {
    *message = "usage: kasset segue OUT SUBTITLES VOICES\n";
    return 2;
  }
  std::vector<ListLine> lines;
  std::string why;
  if (!ReadListLines(args[2], &lines, &why)) {
    *message = "cannot read " + args[2] + ": " + why + "\n";
    return 1;
  }
  std::map<std::string, std::string> texts;
  for (const ListLine& l : lines) {
    const size_t blank = l.text.find(' ');
    // The first blank ends the film name. A line without one is skipped, and a repeated name keeps
    // its last text.
    if (blank != std::string::npos) texts[l.text.substr(0, blank)] = l.text.substr(blank + 1);
  }
  std::vector<HeadVoice> voices;
  if (!ReadHeadVoices(args[3], &voices, &why)) {
    *message = why + "\n";
    return 1;
  }
  LibraryContents contents;
  for (const SeguePassage& p : SeguePassages()) {
    const auto text = texts.find(p.film);
    // Race 2, for example, looks for speaker "H0"; if several voices match, the last one is used.
    const std::string speaker = std::string(1, kRaceLetters[p.race]) + "0";
    const HeadVoice* voice = nullptr;
    for (const HeadVoice& v : voices) {
      if (v.speaker == speaker) voice = &v;
    }
    if (text == texts.end() || voice == nullptr) {
      *message = "no subtitle for " + p.film + " or no voice " + speaker + "\n";
      return 1;
    }
    std::vector<uint8_t> samples;
    if (!SpeakHeadLine(*voice, text->second, &samples, &why)) {
      *message = p.code + ": " + why + "\n";
      return 1;
    }
    AddLibraryResource(&contents, FourCharCode("WAVE"), {FourCharCode(p.code), p.code, BuildWaveFile(kHeadVoiceRate, 8, 1, samples)});
  }
  if (!WriteResourceLibrary(args[1], contents, kLibraryVersion1_1)) {
    *message = "cannot write " + args[1] + "\n";
    return 1;
  }
  return 0;
}
