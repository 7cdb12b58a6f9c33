// The developer switches' toggle: it redraws and recomputes what the switches change, so it sits
// above the rules (visibility, the computer players' displays) while the switches themselves
// and the other debug aids stay below everything.
#pragma once

// 0 task forces, 1 reveal all, 2 minister statistics, 3 computer-player jobs.
void ToggleDebugOption(int n);
