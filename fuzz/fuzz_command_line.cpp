// Reads any command line: the text is split in place into at most 19 words and applied as the
// program does at start-up. Every word lies inside the text, is not empty and holds no white
// space; the words are the text's first ones in order; whatever the words, the switches' values
// stay in their ranges and the sound-effect folder ends within its buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/game/command_line.h"
#include "fuzz_common.h"
#include "gamelib/core/error_log.h"

namespace {

constexpr int kWords = 20;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void Quiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetErrorBoxProc(Quiet);
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  const std::vector<char> original = text;
  char* argv[kWords] = {};
  const int words = BreakupCmdLine(text.data(), &argv[1], kWords - 1);
  Check(words >= 0 && words <= kWords - 1);
  const char* begin = text.data();
  const char* end = begin + text.size();
  const char* previous = begin;
  for (int i = 1; i <= words; ++i) {
    const char* w = argv[i];
    Check(w >= previous && w < end);
    const size_t length = std::strlen(w);
    Check(length > 0 && w + length < end);
    for (size_t k = 0; k < length; ++k) Check(!IsSpace(w[k]));
    // The word is the original text at the same place.
    Check(std::memcmp(w, original.data() + (w - begin), length) == 0);
    previous = w + length;
  }
  ResetCommandLineSwitches();
  const int ok = ProcessCmdLine(words + 1, argv);
  Check(ok == 0 || ok == 1);
  Check(sgBitDepth == 8 || sgBitDepth == 16);
  Check(sgExclusive == 0 || sgExclusive == 1);
  Check(std::memchr(sgDirSFX, 0, sizeof sgDirSFX) != nullptr);
  return 0;
}
