// The scenario editor's keyboard commands and the hidden command dialog (Ctrl+F1) with the test
// actions behind its codes: stocks, research, people, the world made visible, friendly computer
// seats, the seats played from here, ending every turn, a talking-head film and a segue picture.
//
// The editor commands act only while the editor builds a world (worldGen set); the main window's
// command table keeps them off otherwise. The hidden commands change stocks, people, knowledge,
// controllers and turn flags on this machine alone, so a network game offers none of them.
#pragma once
#include <cstdint>

#include "platform/dialogs.h"
#include "platform/messages.h"

// worldView (declared in presentation/presentation_services.h for the visibility rules) is
// defined with these: 0 normal; 1 the world visible to the human seats as the satellite sees
// it, 2 as if scouted.

// The talking-head film code of the film command: at most kHeadCodeLetters letters or digits.
inline constexpr int kHeadCodeLetters = 8;
extern char headCode[kHeadCodeLetters + 1];
// The segue picture of the segue command (0 to kLastSegue).
inline constexpr int kLastSegue = 6;
extern int32_t whichSegue;

// Dialog templates and their controls.
inline constexpr int kCommandDialog = 8800;
inline constexpr int kCommandEdit = 14;
inline constexpr int kCheatTechDialog = 10601;
inline constexpr int kCheatTechList = 10600;
inline constexpr int kCheatTechDiscover = 1;
inline constexpr int kCheatTechDone = 2;

// The answers of the command dialog: which action a code asks for.
enum CheatCode : int {
  CHEAT_NONE = -1,
  CHEAT_RESOURCES = 1,   // "TAKE IT UP"
  CHEAT_ALL_RESEARCH,    // "K73"
  CHEAT_RESEARCH,        // "FLONKERS"
  CHEAT_POPULATION,      // "DOOR5DOOR"
  CHEAT_SHOW_SATELLITE,  // "KIP"
  CHEAT_SHOW_SCOUTED,    // "MUDPIE"
  CHEAT_AI_FRIENDS,      // "VELOCITY"
  CHEAT_SOCK_PUPPET,     // "DRBOOT"
  CHEAT_NEXT_SEAT,       // "PLUMBERY"
  CHEAT_END_ALL_TURNS,   // "ZAP"
  CHEAT_SAY,             // "WUB <film>"
  CHEAT_SEGUE,           // "GLIDE <number>"
};

// The code typed (any case; up to 63 characters count) as the command dialog's answer. The film
// and segue codes store their argument in headCode or whichSegue; a film code that is no word
// of 1 to 8 letters or digits, or a segue number outside 0..kLastSegue, answers CHEAT_NONE and
// stores nothing. A segue code without a number keeps whichSegue as it was.
int MatchCheatCode(const char* typed);

// Ctrl+F1: the command dialog; a recognised code runs its action and marks the local seat as
// having cheated. Nothing opens in a network game or without a valid local seat.
void TestCheatCodes();
// The command dialog's procedure (template 8800): edit 14 takes the code, OK answers
// MatchCheatCode, Cancel CHEAT_NONE.
plat::INT_PTR GetCommandDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam,
                               plat::LPARAM lParam);
// Runs the action of a code (CHEAT_RESOURCES .. CHEAT_SEGUE) and marks the local seat; 0 for any
// other answer, which does nothing.
int RunCheatCode(int code);

// The actions.
// +100 of materials 1..10 in the local seat's home territory and +5000 credits.
void CheatResources();
// The local seat knows every technology but the last.
void CheatAllResearch();
// The technology dialog (template 10601): Discover teaches the selected technology to the local
// seat and stays open; Done closes it.
void CheatResearch();
plat::INT_PTR CheatTechDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam,
                              plat::LPARAM lParam);
// Every territory of the local seat filled to its maximum population.
void CheatPopulation();
// worldView = mode, visibility recomputed, the map redrawn.
void CheatShowWorld(int mode);
// The play window redrawn, then the talking-head film headCode.
void CheatSay();
// The segue picture whichSegue.
void CheatSegue();
// Every seat with a controller becomes a local human; seat -1 passes the local seat to the next
// seat (wrapping), any other seat 0..numPlayers-1 becomes the local seat. A seat outside the game
// changes nothing; without seats the local seat stays seat 0.
void ToggleHumanPlayer(int seat);
// Every seat 0..numPlayers-1 has finished its turn.
void EndAllTurns();
// A debug note for work that has no handler.
void NotImplemented();

// --- editor commands (worldGen set) -------------------------------------------------------------
// Ctrl+U: the unit list; types 1..36 create that unit in the active territory for the local
// seat, the mine types 37 and 38 mine it; anything else does nothing.
void EditorPlaceUnit();
// Ctrl+F6: a new race landed in the active territory, or the refusal's box.
void EditorAddRace();
// Ctrl+F8: the local seat's race changed to a free one, or the refusal's box.
void EditorRotateRace();
