// Full-screen videos and still pictures in the play port. A video or still is a 'PICT' resource
// of the open libraries: a picture copied into the play port, or a movie that the main window's
// tick steps through the library's movie layer (decoded into its own port, shown on the screen).
// At most one is loaded at a time. The full-screen helpers pump messages until the movie ends,
// the time is up or the player's input dismisses it (the message pump clears
// fullScreenVideoMode on a key or a click).
#pragma once

#include <array>
#include <cstdint>

#include "platform/gdi.h"
#include "platform/windows.h"

struct KVPict;

extern KVPict* sgVideo;              // the loaded picture or movie, or null
extern int32_t autoEndSmack;         // end the video as soon as its movie stops
extern void* hSmackerLib;            // the movie player library loaded by name: never here
extern int32_t fullScreenVideoMode;  // a full-screen video or still is up; input ends it
extern int32_t loopVideos;
inline constexpr int32_t narratorVideo = -1;  // no narrator video ever plays
inline constexpr int32_t vidScale = 1;
// The race-picture child windows of ShowStillRacePict and their parents.
inline constexpr int kStillRaceSlots = 4;
extern plat::HWND stillRaceWnd[kStillRaceSlots];
extern plat::HWND stillRacePar[kStillRaceSlots];
// What SetVideoPaletteParams recorded (nothing reads it).
extern int32_t videoPaletteFirst;
extern int32_t videoPaletteCount;

// The intro's first video: id 0xFFFFFFFF stands for it.
inline constexpr uint32_t kIntroVideoID = 0xFFFFFFFFu;
// The narrator's 64 colours, which the race pictures use as entries 80 to 143.
inline constexpr int kNarratorFirstColour = 80;
inline constexpr int kNarratorColours = 64;
struct NarratorColour {
  uint8_t red, green, blue;
};
extern const std::array<NarratorColour, kNarratorColours> kNarratorPalette;

// Loads and shows a video or still in the play port, centred (or at the port's origin with
// `position`); frame has no effect. A still's subtitle goes near its bottom. 1 when something
// started; 0 with videos off, the main window minimised or the resource missing.
int StartVideo(uint32_t id, int position, int frame, int autoEnd, const char* subTitle);
// Ends the loaded video: a movie's last frame stays in the play port.
void EndVideo();
// Steps a loaded movie; one that has stopped is ended when autoEndSmack is set.
void ServiceVideo();
int VideoPlaying();
// Plays a video full screen until it ends, is dismissed or the program ends; 1 after playing,
// 0 when nothing started. border has no effect.
int PlayFullScreenVideo(uint32_t id, int border, const char* subTitle);
// Shows a still full screen until dismissed or timeLimit milliseconds passed (-1: no limit); it
// stays loaded until the next StartVideo or EndVideo.
void PlayStillPic(uint32_t id, int timeLimit, const char* text);
// The end film of an end-of-game event, after clearing the turn's event log; 0 without a film.
int PlayFinalVideo(int eventCode);
// The end film's id for an event code, 0 for none.
uint32_t FinalVideoID(int eventCode);
// The movie player is part of the program here: nothing is loaded by name.
void LoadSmackerDLL();
void FreeSmackerDLL();
int NarratorVideoPlaying();
int IsVideoPlaying();
void EndNarrator();
void RedrawVideo();
// Kept for their callers' sake; nothing calls them.
int NullSmacker();
int StartVideoInWindow(plat::HWND window, uint32_t id);
void SetVideoPaletteParams(int first, int count);
// A race's picture in a child window of hwnd at (x, y), in the narrator's colours; up to four
// such windows. With big the large picture is drawn and framed; without, the window takes the
// small picture's size and stands empty, as the help browser leaves its records.
void ShowStillRacePict(plat::HWND hwnd, int x, int y, int race, int big);
