// The segue screen (screen 82, "D034"): the local race's picture with one of its spoken passages
// and the passage's subtitle. Only the editor's segue command opens it.
#pragma once
#include <cstdint>

inline constexpr int kSegueRaces = 7;
inline constexpr int kSeguePassages = 7;
inline constexpr int kSegueBackground = 1;
inline constexpr int kSegueClose = 2;

// The picture part of item 1 for each race ('IMAG' "SG01").
extern const int segueParts[kSegueRaces];
// The passages' sound codes by race and passage (0: none; only the Tarth have a seventh).
extern const uint32_t segueChats[kSegueRaces][kSeguePassages];

// Passage `which` (0 to 6) of the local human's race. A passage or race outside 0..6 opens
// nothing.
void RunSegueScreenDialog(int which);
// 0 when nothing opened.
int InitSegueScreen(int which);
// 2 once closed (the passage plays on), else 0.
int CheckSegueScreen();
void CloseSegueScreen();
void DrawSegueScreen();
void InvalidateSegueScreen();
void DisableSegueScreen(bool flag);
// The subtitle shown (null for none) and the passage playing (0 for none) while the screen is
// open.
const char* SegueText();
uint32_t SegueChat();
// The open screen's menu (null while closed).
struct SMenu;
SMenu* SegueScreenMenu();
