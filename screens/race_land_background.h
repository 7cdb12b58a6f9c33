// The animated background of the race, world-building and landing screens: the current race's
// animation, else its still picture; and the world-building screen over it, a progress bar with a
// caption.
#pragma once

#include <cstdint>

struct SMenu;

// The background's menu while it is open, else null; the screens over it draw and animate it.
extern SMenu* gpRaceLandBG;

// Items of the background ("D010").
enum RaceLandBGItem : int32_t {
  RLBG_BACKDROP = 1,
  RLBG_RACE_PICTURE = 2,
};

// The race pictures: movie 'PICT' art by race, else the still pictures of image set kRaceStillArt,
// set race + kRaceStillFirstSet.
inline constexpr uint32_t kRaceStillArt = 0x31304C52;  // "RL01"
inline constexpr int32_t kRaceStillFirstSet = 1004;
// The race's movie art id; 0 for a number that is no race.
uint32_t RaceAnimArt(int race);

// The background's life cycle (InitRaceLandBG and the others are declared with the screens' dispatch
// in screens_services.h). Its check answers 0: it takes no input of its own.
int CheckRaceLandBG();

// Shows race's animation, else its still picture. A number that is no race keeps the picture.
void ShowRace(int race);
// 1 when the race's animation is shown (also when it already was), 0 when it cannot be set.
int ShowRaceAnimPicture(int race);
// 1 when the race's still picture is shown, 0 when it cannot be set.
int ShowRaceStillPicture(int race);

// Items of the world-building screen ("D012").
enum BuildWorldItem : int32_t {
  BWI_PROGRESS = 1,
  BWI_HELP = 3,
  BWI_STOP = 5,
};
// The bar: from (kBuildBarLeft, kBuildBarTop) to kBuildBarRight at 100 %, kBuildBarBottom high,
// in the background palette's entry kBuildBarColour; the percentage is written over it.
inline constexpr int32_t kBuildBarLeft = 342;
inline constexpr int32_t kBuildBarTop = 326;
inline constexpr int32_t kBuildBarRight = 591;
inline constexpr int32_t kBuildBarBottom = 343;
inline constexpr int32_t kBuildBarColour = 55;
// The bar's right edge for a percentage (clamped to 0..100).
int32_t BuildBarRight(int percent);
// What the world-building screen shows: the percentage (0: no bar) and the caption (may be null).
int BuildWorldProgress();
const char* BuildWorldCaption();
void InvalidateBuildWorld();
void DisableBuildWorld(bool flag);
