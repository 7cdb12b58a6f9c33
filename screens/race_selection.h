// The race selection screen: every occupied seat takes a race in turn.
#pragma once

#include <cstdint>

#include "engine/state/game_limits.h"

struct SMenu;

// The seats in the order their turn to choose came (one entry per seat); the landing screen
// lands them in the reverse order.
extern int raceSelectOrder[NUM_SEATS];
extern int numRacesSelected;

// The race shown and suggested, the seat whose turn started the ring, the seat whose turn it is,
// and whether every seat has chosen (or the player quit).
extern int optionRace;
extern int startPlayer;
extern int curPlayer;
extern int endNow;

// Early selections: races that came for seats a computer or nobody played yet (one per seat, the
// newer kept). The seat takes its race when its turn comes, if it is then played by a human.
struct RaceSelection {
  int player;
  int race;
};
extern RaceSelection selections[NUM_SEATS];
extern int numSelections;

// Items of the screen ("D011").
enum RaceSelectItem : int32_t {
  RSI_BACKGROUND = 1,
  RSI_FIRST_RACE = 2,   // race r on item r + 2
  RSI_LAST_RACE = 8,
  RSI_FIRST_SKILL = 9,  // skill level s on item s + 9
  RSI_LAST_SKILL = 13,
  RSI_HELP = 14,
  RSI_OK = 15,
  RSI_QUIT = 16,
  RSI_DESCRIPTION = 19,
  RSI_CAPTION = 20,
};
inline constexpr int Race2Button(int race) { return race + RSI_FIRST_RACE; }
inline constexpr int Button2Race(int item) { return item - RSI_FIRST_RACE; }

// The texts of the screen: a race's description, and the caption for the seat whose turn it is.
const char* RaceDescription(int race);
inline constexpr const char* kCaptionLocalHuman = "Select which race you will command.";
inline constexpr const char* kCaptionOtherSeat = "Player #%d is selecting a race.";

// The screen's life cycle (SelectRaces runs it whole; the dispatch routines are declared in
// screens_services.h). InitRaceSelect answers 0 when "D011" cannot be loaded; CheckRaceSelect
// always 0.
int InitRaceSelect();
void CloseRaceSelect();
// The screen's menu while it is open, else null.
SMenu* RaceSelectMenu();
int CheckRaceSelect();
// Its steps.
void RaceInit();
void ShowActiveRace();
void MarkAvailableRaces();
void IncRace();
void RaceTimer();
void SetRaceDesc();
// Whether the race may be taken at all: absent from a network saved game being loaded, it may not.
bool RaceAllowed(int race);
// Whether a seat 0..numPlayers-1 holds the race.
bool RaceHeld(int race);
