// The race and landing background and the world-building screen.
#include "screens/race_land_background.h"

#include "platform/state_reset.h"
#include "screens/screens_services.h"

SMenu* gpRaceLandBG = nullptr;

// Placeholders until the screens stand: nothing opens.
int InitRaceLandBG() { return 0; }
void DrawRaceLandBG() {}
void CloseRaceLandBG() {}
void InvalidateRaceLandBG() {}
void DisableRaceLandBG(bool flag) {}
void ShowRace(int race) {}
int ShowRaceAnimPicture(int race) { return 0; }
int ShowRaceStillPicture(int race) { return 0; }
int InitBuildWorld() { return 0; }
void DrawBuildWorld() {}
void SetBuildWorldProgress(int percent) {}
void SetBuildWorldCaption(const char* text) {}
int CheckBuildWorld() { return 0; }
void CloseBuildWorld() {}

KESTRANE_STATE_RESET(kResetState, [] { gpRaceLandBG = nullptr; });
