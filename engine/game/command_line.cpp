/*
 * Turns the program's command line into global settings. BreakupCmdLine cuts a text into words in
 * place, and ProcessCmdLine looks each word up in kSwitches and runs its action. An action
 * receives the following word and returns how many words it used, which lets one loop serve
 * switches with and without a value. Settings stay until they are reset, so words applied later
 * add to earlier ones.
 */
#include "engine/game/command_line.h"

#include <array>
#include <cstring>

#include "engine/game/game_setup_hooks.h"
#include "gamelib/core/error_log.h"
#include "platform/state_reset.h"
#include "presentation/presentation_services.h"

int32_t sgExclusive = 1;
int32_t sgBitDepth = 16;
int32_t sgDirectDraw = 0;
int32_t forceSync = 1;
int32_t sgDisableSound = 0;
int32_t kavorSoundDebug = 0;
char sgDirSFX[plat::MAX_PATH] = "";
int32_t kavorheimDebug = 0;
char kavorheimDrive = 0;

namespace {

// The switches this file keeps, at their start values. (allowPatternFill belongs to the
// presentation, which resets it with its own state.)
void ResetOwnSwitches() {
  // These values repeat the initialisers above; change both together, or a reset will differ from
  // a fresh start.
  sgExclusive = 1;
  sgBitDepth = 16;
  sgDirectDraw = 0;
  forceSync = 1;
  sgDisableSound = 0;
  kavorSoundDebug = 0;
  sgDirSFX[0] = '\0';
  kavorheimDebug = 0;
  kavorheimDrive = 0;
}

}  // namespace

void ResetCommandLineSwitches() {
  allowPatternFill = 1;
  ResetOwnSwitches();
}

KESTRANE_STATE_RESET(kResetState, [] { ResetOwnSwitches(); });

namespace {

constexpr int32_t kLibraryDebugTooltips = 0x4;

// A switch's action; `next` is the following word or null at the end. Returns how many
// following words it took.
using SwitchAction = int (*)(const char* next);

struct Switch {
  const char* word;
  SwitchAction action;
};

// The size must match the entries: a spare slot would hold a null word, which SameWord would read
// through.
constexpr std::array<Switch, 13> kSwitches = {{
    {"-p", [](const char*) { allowPatternFill = 0; return 0; }},
    {"-w", [](const char*) { sgExclusive = 0; return 0; }},
    {"-16", [](const char*) { sgBitDepth = 16; return 0; }},
    {"-8", [](const char*) { sgBitDepth = 8; return 0; }},
    {"-debug", [](const char*) { glDebuggerActive = 1; return 0; }},
    {"-dd", [](const char*) { sgDirectDraw = 1; return 0; }},
    {"-ns", [](const char*) { forceSync = 0; return 0; }},
    {"-ms", [](const char*) { chMSGameType = 1; return 0; }},
    {"-nosound", [](const char*) { sgDisableSound = 1; return 0; }},
    {"-musicdir", [](const char*) { kavorSoundDebug = 1; return 0; }},
    {"-sfxdir",
     [](const char* next) {
       // A missing folder is no error and leaves sgDirSFX as it was. A following word is taken
       // whatever it is, so "-sfxdir -w" makes "-w" the folder.
       if (next == nullptr) return 0;
       // The folder is cut to the buffer rather than written past it.
       std::strncpy(sgDirSFX, next, sizeof(sgDirSFX) - 1);
       // strncpy writes no terminator when the folder fills the space it is given.
       sgDirSFX[sizeof(sgDirSFX) - 1] = '\0';
       return 1;
     }},
    {"-kavdrive",
     [](const char* next) {
       // Set even when no drive follows; kavorheimDrive then keeps its value.
       kavorheimDebug = 1;
       if (next == nullptr) return 0;
       kavorheimDrive = next[0];
       return 1;
     }},
    {"-extt", [](const char*) { glGameDebugFlags |= kLibraryDebugTooltips; return 0; }},
}};

// Folds only the letters A to Z, so the result does not depend on the locale.
bool SameWord(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    const int lx = (x >= 'A' && x <= 'Z') ? x + 32 : x, ly = (y >= 'A' && y <= 'Z') ? y + 32 : y;
    if (lx != ly) return false;
    // Both characters are equal here, so a zero means both words ended together.
    if (x == 0) return true;
  }
}

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

int BreakupCmdLine(char* text, char** argv, int max) {
  if (text == nullptr || argv == nullptr) return 0;
  int count = 0;
  char* p = text;
  while (count < max) {
    while (*p != '\0' && IsWhiteSpace(*p)) ++p;
    if (*p == '\0') break;
    argv[count++] = p;
    while (*p != '\0' && !IsWhiteSpace(*p)) ++p;
    // The last word already ends at the text's own terminator; stepping over it would read past
    // the text.
    if (*p == '\0') break;
    *p++ = '\0';
  }
  return count;
}

int ProcessCmdLine(int argc, char** argv) {
  if (argv == nullptr) return 1;
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    // Null entries are skipped, not reported.
    if (word == nullptr) continue;
    const Switch* found = nullptr;
    for (const Switch& s : kSwitches) {
      if (SameWord(word, s.word)) {
        found = &s;
        break;
      }
    }
    if (found == nullptr) {
      // Switches applied before the unknown word keep their effect.
      ErrorMsg("Unknown parameter %s\n", word);
      return 0;
    }
    // For "-sfxdir fx -w" the action at 1 returns 1, so i becomes 2 and the loop goes on at 3 with
    // "-w".
    i += found->action(i + 1 < argc ? argv[i + 1] : nullptr);
  }
  return 1;
}
