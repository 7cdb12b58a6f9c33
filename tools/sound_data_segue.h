// The segue screen's spoken passages: for each race, the campaign lines of its film list, read
// from their subtitles and spoken in the race leader's voice (head_voice.h), one 'WAVE' each,
// "G000" onwards in the order of the races and their lists.
//
//   segue OUT SUBTITLES VOICES   SUBTITLES a subtitle list ("NAME text" lines), VOICES the
//                                speakers' voices; the library at OUT
#pragma once

#include <string>
#include <vector>

// The passages in order: each its id ("G000") and film name.
struct SeguePassage {
  std::string code;
  std::string film;
  int race = 0;
};
std::vector<SeguePassage> SeguePassages();

int RunSegueCommand(const std::vector<std::string>& args, std::string* message);
