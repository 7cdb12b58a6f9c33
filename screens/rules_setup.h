// The game rules screen: seats, victory kind and threshold, computer skill, events, alliances,
// fast production, world-specific resources, the two turn timers and the race abilities of a new
// game. The setup steps run it before the planet is chosen; the scenario editor runs it again over
// a world that exists. It changes only the rule globals; Cancel gives them back as they were when
// it opened. RunSetupDialog is declared in screens/screens_services.h.
#pragma once

#include <cstdint>

#include "gamelib/gfx/rectangles.h"

struct SMenu;

inline constexpr RECT kSetupRect = {17, 13, 628, 474};

// Items of the rules template.
enum SetupItem : int32_t {
  SETUP_PLAYERS_FIRST = 3,  // 3-8: 2 to 7 seats
  SETUP_PLAYERS_LAST = 8,
  SETUP_VICTORY_FIRST = 9,  // 9-11: victory kinds 0-2
  SETUP_SHRINES_FIRST = 12,  // 12-14
  SETUP_TURNS_FIRST = 15,    // 15-17
  SETUP_CITIES_FIRST = 18,   // 18-22
  SETUP_CITIES_LAST = 22,
  SETUP_SKILL_FIRST = 23,  // 23-27
  SETUP_EVENTS = 28,
  SETUP_ALLIANCES = 29,
  SETUP_FAST_PRODUCTION = 30,
  SETUP_WORLD_RESOURCES = 31,
  SETUP_LAST_PLAYER_TIMER = 32,
  SETUP_LAST_PLAYER_CAPTION = 33,
  SETUP_TURN_TIMER = 34,
  SETUP_LAST_PLAYER_CLOCK = 37,
  SETUP_TURN_CLOCK = 39,
  SETUP_ABILITY_FIRST = 40,  // 40-42
  SETUP_HELP = 43,
  SETUP_OK = 44,
  SETUP_CANCEL = 45,
  SETUP_WORLD_SEATS = 52,  // in place of 3-8 while a world exists
  SETUP_DESCRIPTION = 53,
};

// The choices offered (the launch file's reader checks its values against the same lists).
inline constexpr int kCityChoices = 5;
extern const int cityTable[6];  // the sixth, 50, is not offered
extern const int shrineTable[3];
extern const int turnTable[3];

// The clocks' range in seconds, and the longest clock text read.
inline constexpr int kSetupClockMin = 3;
inline constexpr int kSetupClockMax = 960;
inline constexpr int kSetupClockTextMax = 128;

// Descriptions of the victory kinds, by kind.
extern const char* const SZ_VICTORY_DESCRIPTIONS[3];

// The choices remembered between openings (indexes into the tables).
extern int optionCitiesToWin;
extern int shrineTableEntry;
extern int turnTableEntry;

// The rules as the screen found them, for Cancel.
extern int iOrigNumPlayers;
extern int8_t chOrigGameVictoryType;
extern int iOrigNumShrinesToWin;
extern int iOrigNumTurnsToWin;
extern int iOrigCitiesToWin;
extern int iOrigComputerSkill;
extern int iOrigEventsOn;
extern int iOrigAllowAlliances;
extern int iOrigFastProduction;
extern int iOrigAutoTimer;
extern int iOrigLastPlayerTimer;
extern int iOrigLastPlayerClock;
extern int iOrigAutoTimerClock;
extern int iOrigAbilityType;
extern int fOrigWSR;

// A stored value's radio item; a value outside the choices gives the group's first item.
int Player2Button(int players);
int Victory2Button(int kind);
int Shrine2Button(int shrines);
int Turn2Button(int turns);
int City2Button(int cities);
int Skill2Button(int skill);
int Ability2Button(int ability);

// A clock text as seconds: its leading decimal number (none counts as 0), within 3 to 960.
int SetupClockSeconds(const char* text);

// 1 when open, 0 when "D014" cannot be loaded (nothing changes then).
int InitSetup();
// One poll: 0 while the screen stays open, else 44 (OK) or 45 (Cancel), the screen closed.
int CheckSetup();
void CloseSetup();
// Shows the threshold items of the current victory kind and its description.
void SetupVictoryOptionFlags();
// The open menu, null when closed.
SMenu* SetupMenu();

// What OK runs over a world that exists: the race abilities rebuilt from the ability rule, and
// the settlements' yields computed again when the world-specific resources switch changed. The
// game's own routines unless a test puts others in place (the state reset puts them back).
struct SetupWorldRoutines {
  void (*initAbilities)();
  void (*initSettlements)(int initTypes);
};
extern SetupWorldRoutines setupWorldRoutines;
