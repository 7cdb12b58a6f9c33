// The intro at start-up, the full-screen still pictures drawn from the sprite file, the launcher
// of the publisher's web site, and the intro window on which the pre-game screens are drawn.
#pragma once
#include <cstdint>
#include <string>

#include "platform/messages.h"
#include "presentation/presentation_services.h"


// The control identifier of a still picture's window.
inline constexpr int kStillPictureId = 455;

// The web site the launcher opens; the "no browser" text gives the same address.
extern std::string halvorenNetworkAddress;

// The version shown over the first intro picture: "KESTRANE 2 DEMO v0.22" for version 34.
std::string IntroVersionText(int version);

// Plays the intro: the profile is read, the two intro videos (or, when one cannot play, the
// pictures I003 and I004 for 3 seconds, the first with the version), then I005 for 7 seconds.
// Returns 0.
int Intro();

// Installs `count` colours at `first` of the game palette and shows the frames of `cels` side by
// side in a new child window (id 455) of `parent` at (x, y), `w` wide and as high as the first
// frame, with `text` centred near the bottom. The window, or 0 when it cannot be made.
plat::HWND ShowBigStillPict(plat::HWND parent, int x, int y, int w, const objcel* cels,
                            const PLANET_RGBQUAD* colors, int first, int count, const char* text);
// Shows such a picture centred on the screen with the colours 10 to 245 and waits, pumping
// messages, until the session ends, the picture is dismissed or `ms` milliseconds have passed
// (-1: no limit).
void PlayStaticPic(const objcel* cels, const PLANET_RGBQUAD* colors, int ms, const char* text);

// Offers to quit and open the publisher's web site in the player's browser.
void RunHalvorenNetwork();

// Redraws the intro window and the current screen on it.
void RedrawIntroWnd();
plat::LRESULT IntroWndProc(plat::HWND window, uint32_t message, plat::WPARAM wParam,
                           plat::LPARAM lParam);
