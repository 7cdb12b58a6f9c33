/*
 * Moves the player's options and game rules between three forms: the live globals, the
 * PLAYER_PROFILE record and the byte image in the profile file. Saving gathers the globals into
 * the shared record, encodes it by the field table and replaces the file. Loading decodes into a
 * local record first and applies it only if the file was complete and of the current version. Many
 * values are checked against a range as they are applied, so a bad one does not spoil the rest.
 * During a campaign game a save turns into a load.
 */
#include "engine/game/profile.h"

#include <algorithm>
#include <cstring>

#include "engine/save/record_codec.h"
#include "engine/save/replacing_write.h"
#include "engine/save/saved_game_format.h"
#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"
#include "platform/files.h"
#include "platform/state_reset.h"

// Every option global with its start value, once for the definitions and once for the restore.
#define KESTRANE_OPTION_VARIABLES(X)           \
  X(int8_t, bigCinematics, 0)                  \
  X(int8_t, isVideoDoubled, 1)                 \
  X(int8_t, forceSmallSprites, 0)              \
  X(int8_t, videoOn, 1)                        \
  X(int8_t, musicOn, 0)                        \
  X(int8_t, soundOn, 0)                        \
  X(int8_t, graphicDetail, 4)                  \
  X(int8_t, advisorOn, 1)                      \
  X(int8_t, subTitlesOn, 0)                    \
  X(int8_t, balloonHelpEnabled, 1)             \
  X(int8_t, screenLayout, 0)                   \
  X(int8_t, worldMapMode, 1)                   \
  X(int32_t, musicVolume, 100)                 \
  X(int32_t, sfxVolume, 127)                   \
  X(int32_t, fEventLogFilter, FILTER_ALWAYS)

// The option list expands here into definitions and again in RestoreProfileStartValues into
// assignments, so a start value is written once. A new option that should be saved also needs a
// row in kProfileFields and a line in both GetProfileSettings and UseProfileSettings.
#define KESTRANE_DEFINE_OPTION(type, name, start) type name = start;
KESTRANE_OPTION_VARIABLES(KESTRANE_DEFINE_OPTION)
#undef KESTRANE_DEFINE_OPTION

#define KESTRANE_START_PLAYER_NAME "New Player"
char playerName[PLAYER_NAME_SIZE] = KESTRANE_START_PLAYER_NAME;

// The shared record also carries flags, pScores and pad, which have no copy among the globals
// handled here. They last from load to save only because this record is reused.
PLAYER_PROFILE playerProfile = {};

namespace {

using save::FieldKind;
using save::FieldRow;

// Each row gives a name, an offset, the size of one element, the number of elements and the kind.
// pScores starts at 54 with 2-byte elements and the next row starts at 74, so there are ten
// scores. Moving a row changes the file format.
constexpr save::FieldList<41> kProfileFields = {{
    {"version", 0, 2, 1, FieldKind::Value},
    {"bigCinematics", 2, 1, 1, FieldKind::Value},
    {"isVideoDoubled", 3, 1, 1, FieldKind::Value},
    {"forceSmallSprites", 4, 1, 1, FieldKind::Value},
    {"videoOn", 5, 1, 1, FieldKind::Value},
    {"musicOn", 6, 1, 1, FieldKind::Value},
    {"soundOn", 7, 1, 1, FieldKind::Value},
    {"graphicDetail", 8, 1, 1, FieldKind::Value},
    {"advisorOn", 9, 1, 1, FieldKind::Value},
    {"subTitlesOn", 10, 1, 1, FieldKind::Value},
    {"balloonHelpEnabled", 11, 1, 1, FieldKind::Value},
    {"screenLayout", 12, 1, 1, FieldKind::Value},
    {"worldMapMode", 13, 1, 1, FieldKind::Value},
    {"musicVolume", 14, 2, 1, FieldKind::Value},
    {"sfxVolume", 16, 2, 1, FieldKind::Value},
    {"pName", 18, 1, PLAYER_NAME_SIZE, FieldKind::Value},
    {"flags", 50, 4, 1, FieldKind::Value},
    {"pScores", 54, 2, PROFILE_SCORES, FieldKind::Value},
    {"w", 74, 1, 1, FieldKind::Value},
    {"h", 75, 1, 1, FieldKind::Value},
    {"fEventLogFilter", 76, 4, 1, FieldKind::Value},
    {"fUseWorldSpecificResources", 80, 4, 1, FieldKind::Value},
    {"allowAlliances", 84, 4, 1, FieldKind::Value},
    {"numShrinesToWin", 88, 4, 1, FieldKind::Value},
    {"numTurnsToWin", 92, 4, 1, FieldKind::Value},
    {"gameVictoryType", 96, 1, 1, FieldKind::Value},
    {"color", 97, 1, 1, FieldKind::Value},
    {"percentTerrain", 98, 1, 6, FieldKind::Value},
    {"numPlayers", 104, 1, 1, FieldKind::Value},
    {"cities", 105, 1, 1, FieldKind::Value},
    {"eventsOn", 106, 1, 1, FieldKind::Value},
    {"fastProduction", 107, 1, 1, FieldKind::Value},
    {"compSkill", 108, 1, 1, FieldKind::Value},
    {"autoTimer", 109, 1, 1, FieldKind::Value},
    {"autoTimerClock", 110, 2, 1, FieldKind::Value},
    {"lastPlayerTimer", 112, 1, 1, FieldKind::Value},
    {"pad113", 113, 1, 1, FieldKind::Meaningless},
    {"lastPlayerClock", 114, 2, 1, FieldKind::Value},
    {"abilityType", 116, 1, 1, FieldKind::Value},
    {"pad", 117, 1, PROFILE_PAD_SIZE, FieldKind::Value},
    {"pad133", 133, 1, 1, FieldKind::Meaningless},
}};
// Stops the build when rows overlap or leave a gap: musicVolume at 14 takes 2 bytes, so sfxVolume
// has to start at 16.
static_assert(save::CoversEveryByteOnce(kProfileFields, sizeof(PLAYER_PROFILE)));

// Ranges of the rule values; a value outside keeps the current setting.
constexpr int kMinWorldSide = 20;
constexpr int kMaxWorldSide = 40;
// Used in place of a world side that is out of range; unlike the other rules, the sides do not
// keep their current value.
constexpr int kDefaultWorldSide = 25;
constexpr int kMaxVolume = 127;
constexpr int kMaxComputerSkill = 4;

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The value is tested as an int before it is narrowed to the setting's type, so a large number
// cannot wrap into the range. Both ends are allowed: a volume of 127 is taken, and 128 leaves the
// old volume.
template <typename T>
void TakeIfInRange(T& setting, int v, int lo, int hi) {
  if (InRange(v, lo, hi)) setting = static_cast<T>(v);
}

// Sides 20 to 40 pass unchanged, while 19 or 41 becomes 25.
int8_t WorldSide(int v) {
  return static_cast<int8_t>(InRange(v, kMinWorldSide, kMaxWorldSide) ? v : kDefaultWorldSide);
}

}  // namespace

// Covers the options, the name and the shared record. Rule settings such as numPlayers and the
// world's size are left as they are.
void RestoreProfileStartValues() {
#define KESTRANE_RESTORE_OPTION(type, name, start) name = start;
  KESTRANE_OPTION_VARIABLES(KESTRANE_RESTORE_OPTION)
#undef KESTRANE_RESTORE_OPTION
  std::memset(playerName, 0, sizeof playerName);
  // The size of the literal includes its final zero, so 11 bytes are copied for "New Player"; the
  // clearing before it leaves zeros in the rest.
  std::memcpy(playerName, KESTRANE_START_PLAYER_NAME, sizeof KESTRANE_START_PLAYER_NAME);
  playerProfile = PLAYER_PROFILE{};
}

void EncodeProfile(const PLAYER_PROFILE& profile, uint8_t out[PROFILE_FILE_SIZE]) {
  save::EncodeFields(kProfileFields, &profile, out);
}

void DecodeProfile(const uint8_t in[PROFILE_FILE_SIZE], PLAYER_PROFILE* profile) {
  save::DecodeFields(kProfileFields, in, profile);
}

// Overwrites the record's settings but leaves flags, pScores and pad untouched, so the caller
// should pass a record that already holds the right ones. A null pointer is ignored.
void GetProfileSettings(PLAYER_PROFILE* profile) {
  if (profile == nullptr) return;
  PLAYER_PROFILE& p = *profile;
  p.version = static_cast<int16_t>(SAVE_FILE_VERSION);
  p.bigCinematics = bigCinematics;
  p.isVideoDoubled = isVideoDoubled;
  p.forceSmallSprites = forceSmallSprites;
  p.videoOn = videoOn;
  p.musicOn = musicOn;
  p.soundOn = soundOn;
  p.graphicDetail = graphicDetail;
  p.advisorOn = advisorOn;
  p.subTitlesOn = subTitlesOn;
  p.balloonHelpEnabled = balloonHelpEnabled;
  p.screenLayout = screenLayout;
  p.worldMapMode = worldMapMode;
  p.musicVolume = static_cast<int16_t>(musicVolume);
  p.sfxVolume = static_cast<int16_t>(sfxVolume);
  // The bytes after the name's end are zeros, so equal settings give equal files.
  char name[PLAYER_NAME_SIZE] = {};
  // At most 31 characters are copied, which leaves the last of the 32 bytes zero even for a name
  // that is too long.
  std::strncpy(name, playerName, PLAYER_NAME_SIZE - 1);
  std::memcpy(p.pName, name, sizeof name);
  p.w = world.w;
  p.h = world.h;
  p.fEventLogFilter = fEventLogFilter;
  p.fUseWorldSpecificResources = fUseWorldSpecificResources;
  p.allowAlliances = allowAlliances;
  p.numShrinesToWin = numShrinesToWin;
  p.numTurnsToWin = numTurnsToWin;
  p.gameVictoryType = gameVictoryType;
  p.color = world.color;
  int8_t mix[6];
  std::memcpy(mix, world.percentTerrain, sizeof mix);
  std::memcpy(p.percentTerrain, mix, sizeof mix);
  // Before a game is set up the count can be 0 or 1; it is stored as 2, the lowest number
  // UseProfileSettings accepts.
  p.numPlayers = static_cast<int8_t>(std::max(numPlayers, 2));
  p.cities = static_cast<int8_t>(citiesToWin);
  p.eventsOn = static_cast<int8_t>(eventsOn);
  p.fastProduction = static_cast<int8_t>(fastProduction);
  p.compSkill = static_cast<int8_t>(computerSkill);
  p.autoTimer = static_cast<int8_t>(autoTimer);
  p.autoTimerClock = static_cast<int16_t>(autoTimerClock);
  p.lastPlayerTimer = static_cast<int8_t>(lastPlayerTimer);
  // The padding bytes are set too, for the same reason as the bytes after the name.
  p.pad113 = 0;
  p.lastPlayerClock = static_cast<int16_t>(lastPlayerClock);
  p.abilityType = static_cast<int8_t>(abilityType);
  p.pad133 = 0;
}

// Applies a record to the globals and returns 1. With another version nothing is applied: the
// record is refilled from the current settings instead, and the answer is 0.
int UseProfileSettings(PLAYER_PROFILE* profile) {
  if (profile == nullptr) return 0;
  PLAYER_PROFILE& p = *profile;
  if (p.version != SAVE_FILE_VERSION) {
    GetProfileSettings(profile);
    return 0;
  }
  bigCinematics = p.bigCinematics;
  isVideoDoubled = p.isVideoDoubled;
  forceSmallSprites = p.forceSmallSprites;
  videoOn = p.videoOn;
  musicOn = p.musicOn;
  soundOn = p.soundOn;
  graphicDetail = p.graphicDetail;
  advisorOn = p.advisorOn;
  subTitlesOn = p.subTitlesOn;
  balloonHelpEnabled = p.balloonHelpEnabled;
  // Only the lowest bit counts, so the layout is 0 or 1 whatever the file holds: 2 gives 0 and 3
  // gives 1.
  screenLayout = static_cast<int8_t>(p.screenLayout & 1);
  worldMapMode = p.worldMapMode;
  TakeIfInRange(musicVolume, p.musicVolume, 0, kMaxVolume);
  TakeIfInRange(sfxVolume, p.sfxVolume, 0, kMaxVolume);
  // A name that fills its 32 bytes ends at the last one.
  p.pName[PLAYER_NAME_SIZE - 1] = 0;
  char name[PLAYER_NAME_SIZE];
  std::memcpy(name, p.pName, sizeof name);
  std::memcpy(playerName, name, sizeof name);
  world.w = WorldSide(p.w);
  world.h = WorldSide(p.h);
  TakeIfInRange(fEventLogFilter, p.fEventLogFilter, FILTER_NEVER, FILTER_ALWAYS);
  fUseWorldSpecificResources = p.fUseWorldSpecificResources;
  allowAlliances = p.allowAlliances;
  TakeIfInRange(numShrinesToWin, p.numShrinesToWin, 1, 5);
  TakeIfInRange(numTurnsToWin, p.numTurnsToWin, 3, 8);
  TakeIfInRange(gameVictoryType, p.gameVictoryType, MANIFEST_DESTINY, ALTAR_STRIFE);
  if (InRange(p.color, 0, NUM_PLANET_TYPES - 1)) world.color = p.color;
  // The planet's mix is one setting: a single share out of range keeps the whole current mix.
  int8_t mix[6];
  std::memcpy(mix, p.percentTerrain, sizeof mix);
  // For example, shares of 20, 20, 101, 0, 0 and 0 are all dropped because of the 101, since
  // taking only the good ones would blend two different mixes.
  if (std::all_of(mix, mix + 6, [](int8_t v) { return InRange(v, 0, 100); })) {
    std::memcpy(world.percentTerrain, mix, sizeof mix);
  }
  TakeIfInRange(numPlayers, p.numPlayers, 2, NUM_SEATS);
  TakeIfInRange(citiesToWin, p.cities, 2, 10);
  eventsOn = p.eventsOn;
  fastProduction = p.fastProduction;
  // One stored skill sets both the general level and the level of every seat. A race that arrives
  // later takes its level from computerSkill.
  if (InRange(p.compSkill, 0, kMaxComputerSkill)) {
    computerSkill = p.compSkill;
    for (int8_t& level : chSkillLevel) level = p.compSkill;
  }
  autoTimer = p.autoTimer;
  autoTimerClock = p.autoTimerClock;
  lastPlayerTimer = p.lastPlayerTimer;
  lastPlayerClock = p.lastPlayerClock;
  TakeIfInRange(abilityType, p.abilityType, STANDARD_ABILITY, NO_ABILITY);
  return 1;
}

// A missing file fills the shared record from the current settings. A file that is too short or of
// another version changes neither the record nor the globals. All three cases return 0.
int LoadProfile() {
  const plat::HANDLE h = plat::CreateFileA(PROFILE_FILE_NAME, plat::GENERIC_READ,
                                           plat::FILE_SHARE_READ, nullptr, plat::OPEN_EXISTING,
                                           plat::FILE_ATTRIBUTE_NORMAL, plat::INVALID_HANDLE_VALUE);
  if (h == plat::INVALID_HANDLE_VALUE) {
    GetProfileSettings(&playerProfile);
    return 0;
  }
  uint8_t image[PROFILE_FILE_SIZE];
  const bool whole = save::ReadExact(h, image, sizeof image);
  // Closed before the result is tested, so the handle is released on the failing path as well.
  plat::CloseHandle(h);
  if (!whole) return 0;
  PLAYER_PROFILE loaded{};
  DecodeProfile(image, &loaded);
  // Tested before the shared record is replaced; otherwise an old file would overwrite the scores
  // and flags held there.
  if (loaded.version != SAVE_FILE_VERSION) return 0;
  playerProfile = loaded;
  return UseProfileSettings(&playerProfile);
}

int SaveProfile() {
  // In a campaign game the globals hold that game's world and rules, and saving would store them
  // as the player's own. The file is read back instead, which also returns the globals to the
  // saved settings, and the result is that of the load.
  if (CampaignGameNumber > 0) return LoadProfile();
  // Fills the shared record, not a fresh one, so that flags and scores loaded earlier are written
  // back.
  GetProfileSettings(&playerProfile);
  uint8_t image[PROFILE_FILE_SIZE];
  EncodeProfile(playerProfile, image);
  // The callback reports whether the whole image was written, and a failed write makes the
  // function return 0.
  const bool written = WriteReplacing(PROFILE_FILE_NAME, nullptr, [&image](plat::HANDLE h) {
    return save::WriteExact(h, image, sizeof image);
  });
  return written ? 1 : 0;
}

// Returns the options, the name and the shared record to their start values whenever the program's
// state is reset.
KESTRANE_STATE_RESET(kResetState, [] {
  RestoreProfileStartValues();
});
