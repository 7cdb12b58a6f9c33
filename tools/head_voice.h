// The talking heads' voices: a line of text spoken by the speech synthesiser in one speaker's
// voice, with an effect of our own on top, as 22050 Hz 8-bit mono samples.
//
// Voice lists are text, one speaker a line: "SPEAKER VARIANT PITCH RATE EFFECT AMOUNT", with
// SPEAKER a face letter and head digit ("C0"), VARIANT the synthesiser's voice ("en+m3"), PITCH
// 0..99, RATE in words a minute (80..450), EFFECT one of
//   ring HZ      the voice multiplied by a tone (a buzzing, chitinous voice)
//   echo MS      one echo MS later at half strength
//   tremolo HZ   the loudness swaying HZ times a second
//   crush BITS   samples cut to BITS bits (a grating, mechanical voice)
//   growl GAIN   driven into soft clipping (GAIN in tenths)
//   muffle N     an average over N samples (a dull, heavy voice)
//   chorus MS    a second, wavering copy up to MS later
//   thin N       the average over N samples taken away (a thin, nasal voice)
// Blank lines and lines starting with '#' are skipped. The same text and voice give the same
// samples on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kHeadVoiceRate = 22050;

struct HeadVoice {
  std::string speaker;
  std::string variant;
  int pitch = 50;
  int rate = 175;
  std::string effect;
  int amount = 0;
};

bool ReadHeadVoices(const std::string& path, std::vector<HeadVoice>* voices, std::string* why);
// 8-bit unsigned samples (128 silence) of the text; false with the reason.
bool SpeakHeadLine(const HeadVoice& voice, const std::string& text, std::vector<uint8_t>* samples, std::string* why);
