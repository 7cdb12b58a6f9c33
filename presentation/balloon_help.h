// Balloon help, a small grey popup with the description of what the mouse has rested on (the
// landing map's territory text), and the framed paper panel control of the dialogs.
//
// balloonIsOn, startP, EndBalloonHelp, BalloonWndProc and CustomWnd are declared in
// presentation/presentation_services.h, where the engine finds them.
#pragma once
#include <cstdint>

#include "platform/gdi.h"
#include "platform/windows.h"
#include "presentation/presentation_services.h"

// Ticks of rest after which the balloon comes up.
inline constexpr int kBalloonRestTicks = 5;

extern plat::HWND hWndBalloon;  // 0 while no balloon is shown
extern const char* balloonText;
extern int32_t mouseStillTimer;
extern plat::POINT lastPoint;

// Every main-window tick: counts the ticks the cursor rests (a move counts one down) and shows
// the balloon after kBalloonRestTicks; with balloon help switched off a balloon ends.
void IncBalloonHelpTime();
// Shows the balloon for what lies under the cursor, when something there has a text.
void BeginBalloonHelp();
// The text for a screen point, or null.
const char* WhatIsUnderCursor(plat::POINT pt);
// Paints the paper of a framed panel and its frame (style bits 0..3: 7 rounded, 8 raised with a
// sunken one inside, 9 sunken with a raised one inside).
void CustomPaint(plat::HWND window);
// Maps the point in lParam from wnd to the play window and posts the message there.
void DispatchMouseEvent(plat::HWND wnd, uint32_t message, plat::WPARAM wParam,
                        plat::LPARAM lParam);
