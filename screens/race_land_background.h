// The animated background of the race, world-building and landing screens: the current race's
// animation, else its still picture.
#pragma once

struct SMenu;

// The background's menu while it is open, else null; the screens over it draw and animate it.
extern SMenu* gpRaceLandBG;

// Shows race's animation, else its still picture.
void ShowRace(int race);
// 1 when the race's animation is shown (also when it already was), 0 when it cannot be set.
int ShowRaceAnimPicture(int race);
// 1 when the race's still picture is shown, 0 when it cannot be set.
int ShowRaceStillPicture(int race);
