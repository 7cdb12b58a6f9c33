// The player profile "KS2.PRF" in the current folder: the player's name, the display and sound
// options and the rules and planet of the last game, kept between runs. The option globals it
// holds are defined here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/state/game_limits.h"

inline constexpr const char* PROFILE_FILE_NAME = "KS2.PRF";
inline constexpr int PROFILE_FILE_SIZE = 134;
inline constexpr int PROFILE_SCORES = 10;
inline constexpr int PROFILE_PAD_SIZE = 16;

// When the event-log screen opens by itself at the start of a turn.
enum EVENT_LOG_FILTER_TYPE : int32_t {
  FILTER_NEVER = 0,
  FILTER_SOMETIMES = 1,  // when a battle or an important event was logged
  FILTER_ALWAYS = 2,
};

#pragma pack(push, 2)

struct PLAYER_PROFILE {
  int16_t version;  // the program's file version; any other is ignored
  int8_t bigCinematics;
  int8_t isVideoDoubled;
  int8_t forceSmallSprites;
  int8_t videoOn;
  int8_t musicOn;
  int8_t soundOn;
  int8_t graphicDetail;
  int8_t advisorOn;
  int8_t subTitlesOn;
  int8_t balloonHelpEnabled;
  int8_t screenLayout;
  int8_t worldMapMode;
  int16_t musicVolume;
  int16_t sfxVolume;
  char pName[PLAYER_NAME_SIZE];
  int32_t flags;                    // kept as read
  int16_t pScores[PROFILE_SCORES];  // kept as read
  int8_t w;
  int8_t h;
  int32_t fEventLogFilter;
  int32_t fUseWorldSpecificResources;
  int32_t allowAlliances;
  int32_t numShrinesToWin;
  int32_t numTurnsToWin;
  int8_t gameVictoryType;
  int8_t color;
  int8_t percentTerrain[6];
  int8_t numPlayers;
  int8_t cities;  // citiesToWin
  int8_t eventsOn;
  int8_t fastProduction;
  int8_t compSkill;
  int8_t autoTimer;
  int16_t autoTimerClock;
  int8_t lastPlayerTimer;
  uint8_t pad113;  // alignment, always zero
  int16_t lastPlayerClock;
  int8_t abilityType;
  int8_t pad[PROFILE_PAD_SIZE];  // reserved, kept as read
  uint8_t pad133;                // alignment, always zero
};

#pragma pack(pop)

static_assert(std::is_standard_layout_v<PLAYER_PROFILE> &&
              std::is_trivially_copyable_v<PLAYER_PROFILE>);
static_assert(alignof(PLAYER_PROFILE) <= 2);
static_assert(sizeof(PLAYER_PROFILE) == PROFILE_FILE_SIZE);
static_assert(offsetof(PLAYER_PROFILE, version) == 0);
static_assert(offsetof(PLAYER_PROFILE, bigCinematics) == 2);
static_assert(offsetof(PLAYER_PROFILE, isVideoDoubled) == 3);
static_assert(offsetof(PLAYER_PROFILE, forceSmallSprites) == 4);
static_assert(offsetof(PLAYER_PROFILE, videoOn) == 5);
static_assert(offsetof(PLAYER_PROFILE, musicOn) == 6);
static_assert(offsetof(PLAYER_PROFILE, soundOn) == 7);
static_assert(offsetof(PLAYER_PROFILE, graphicDetail) == 8);
static_assert(offsetof(PLAYER_PROFILE, advisorOn) == 9);
static_assert(offsetof(PLAYER_PROFILE, subTitlesOn) == 10);
static_assert(offsetof(PLAYER_PROFILE, balloonHelpEnabled) == 11);
static_assert(offsetof(PLAYER_PROFILE, screenLayout) == 12);
static_assert(offsetof(PLAYER_PROFILE, worldMapMode) == 13);
static_assert(offsetof(PLAYER_PROFILE, musicVolume) == 14);
static_assert(offsetof(PLAYER_PROFILE, sfxVolume) == 16);
static_assert(offsetof(PLAYER_PROFILE, pName) == 18);
static_assert(offsetof(PLAYER_PROFILE, flags) == 50);
static_assert(offsetof(PLAYER_PROFILE, pScores) == 54);
static_assert(offsetof(PLAYER_PROFILE, w) == 74);
static_assert(offsetof(PLAYER_PROFILE, h) == 75);
static_assert(offsetof(PLAYER_PROFILE, fEventLogFilter) == 76);
static_assert(offsetof(PLAYER_PROFILE, fUseWorldSpecificResources) == 80);
static_assert(offsetof(PLAYER_PROFILE, allowAlliances) == 84);
static_assert(offsetof(PLAYER_PROFILE, numShrinesToWin) == 88);
static_assert(offsetof(PLAYER_PROFILE, numTurnsToWin) == 92);
static_assert(offsetof(PLAYER_PROFILE, gameVictoryType) == 96);
static_assert(offsetof(PLAYER_PROFILE, color) == 97);
static_assert(offsetof(PLAYER_PROFILE, percentTerrain) == 98);
static_assert(offsetof(PLAYER_PROFILE, numPlayers) == 104);
static_assert(offsetof(PLAYER_PROFILE, cities) == 105);
static_assert(offsetof(PLAYER_PROFILE, eventsOn) == 106);
static_assert(offsetof(PLAYER_PROFILE, fastProduction) == 107);
static_assert(offsetof(PLAYER_PROFILE, compSkill) == 108);
static_assert(offsetof(PLAYER_PROFILE, autoTimer) == 109);
static_assert(offsetof(PLAYER_PROFILE, autoTimerClock) == 110);
static_assert(offsetof(PLAYER_PROFILE, lastPlayerTimer) == 112);
static_assert(offsetof(PLAYER_PROFILE, pad113) == 113);
static_assert(offsetof(PLAYER_PROFILE, lastPlayerClock) == 114);
static_assert(offsetof(PLAYER_PROFILE, abilityType) == 116);
static_assert(offsetof(PLAYER_PROFILE, pad) == 117);
static_assert(offsetof(PLAYER_PROFILE, pad133) == 133);

// --- option globals -------------------------------------------------------------------------------
extern int8_t bigCinematics;
extern int8_t isVideoDoubled;
extern int8_t forceSmallSprites;
extern int8_t videoOn;
extern int8_t musicOn;
extern int8_t soundOn;
extern int8_t graphicDetail;
extern int8_t advisorOn;
extern int8_t subTitlesOn;
extern int8_t balloonHelpEnabled;
extern int8_t screenLayout;  // bit 0 only
extern int8_t worldMapMode;
extern int32_t musicVolume;  // 0..127
extern int32_t sfxVolume;    // 0..127
extern char playerName[PLAYER_NAME_SIZE];
extern int32_t fEventLogFilter;  // EVENT_LOG_FILTER_TYPE

// The profile as last read or written; its flags, scores and reserved bytes belong to no global
// and go back to the file as they came.
extern PLAYER_PROFILE playerProfile;

// Puts the option globals above and the profile record back to the values the program starts
// with.
void RestoreProfileStartValues();

// The file image of a profile record, and the record of an image; the alignment bytes are
// written and read as zeros.
void EncodeProfile(const PLAYER_PROFILE& profile, uint8_t out[PROFILE_FILE_SIZE]);
void DecodeProfile(const uint8_t in[PROFILE_FILE_SIZE], PLAYER_PROFILE* profile);

// Reads "KS2.PRF". Without the file, fills the profile record from the globals and returns 0.
// A whole profile of this version is applied (UseProfileSettings) and gives 1; a short file or
// another version gives 0 and changes nothing.
int LoadProfile();
// At the end of every game: outside a campaign, writes the globals as the profile, replacing the
// file only once it is whole; 1 when written. In a campaign nothing is written (a scenario's rules
// must not replace the player's): the file is read back instead, with LoadProfile's result.
int SaveProfile();
// Copies the globals into the record (flags, pScores and pad stay as they are).
void GetProfileSettings(PLAYER_PROFILE* profile);
// Copies the record into the globals and returns 1; a record of another version is instead filled
// from the globals, giving 0. A width or height outside 20..40 becomes 25; every other value
// outside its range keeps the current setting; the name always ends within its 32 bytes.
int UseProfileSettings(PLAYER_PROFILE* profile);
