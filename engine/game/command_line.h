// The program's command line: the switch table, splitting the text into words and applying them.
#pragma once
#include <cstdint>

#include "platform/files.h"

// What the switches set (start values in ResetCommandLineSwitches).
extern int32_t sgExclusive;      // 0 with "-w": a window instead of the full screen
extern int32_t sgBitDepth;       // "-16", "-8"
extern int32_t sgDirectDraw;     // "-dd": accepted, no further effect
extern int32_t forceSync;        // 0 with "-ns": a differing slave is not resent the state
extern int32_t sgDisableSound;   // "-nosound"
extern int32_t kavorSoundDebug;  // "-musicdir": music from the developer folder
extern char sgDirSFX[plat::MAX_PATH];  // "-sfxdir folder": prefix of the sound-effect library
extern int32_t kavorheimDebug;   // "-kavdrive letter": head films from that drive
extern char kavorheimDrive;

// Puts every switch's global back to its start value (allowPatternFill 1, sgExclusive 1,
// sgBitDepth 16, forceSync 1, the others 0 or empty).
void ResetCommandLineSwitches();

// Splits `text` in place at white space (blank, tab, line breaks, vertical tab, form feed) into
// at most `max` words, storing a pointer to each in argv; no quoting. Words beyond `max` are
// left alone. Returns the number of words.
int BreakupCmdLine(char* text, char** argv, int max);

// Applies the words 1 to argc - 1, each compared without regard to case with the switch table.
// Returns 1, or 0 after reporting "Unknown parameter %s\n" through the error box for the first
// word that is not a switch (a folder after "-musicdir" included).
int ProcessCmdLine(int argc, char** argv);
