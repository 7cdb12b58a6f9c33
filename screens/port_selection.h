// The ship launch site picker (screen 6, template "D907"), opened from a shipyard's buildings
// screen: a small satellite map of the planet on which only the sea territories next to the
// active settlement's territory can be picked. A pick is kept in portNum with portChanged raised;
// the buildings screen sends it as the territory's port on its next poll and clears the mark.
#pragma once

#include <cstdint>

struct SMenu;

extern int16_t portNum;   // the launch territory chosen
extern int portChanged;   // 1 until the buildings screen has sent portNum

// Opens the picker over the current screen; 0 when the template cannot be loaded.
int InitSelectPort();
// One poll: 1 when an item was released (items 6 and 7 close the picker), else 0.
int CheckSelectPort();
// Closes it; the site picked stays chosen in portNum and the territories lose the picker's marks.
void CloseSelectPort();
void DrawSelectPort();
void InvalidateSelectPort();
void DisableSelectPort(bool flag);

// The marks the picker keeps on the territories while it is open (it clears them when it
// closes): 4 on every record that cannot be picked (all but the real sea territories beside the
// active settlement's territory, and that territory itself when it is such a sea), 2 on the one
// chosen.
void MarkReachablePorts();
// Marks the default choice: the site chosen before when it can still be picked (it also becomes
// the world picker's current territory), else the first that can; -1 when none can.
int SelectDefaultPortTerritory();
// The open picker's menu, null while closed.
SMenu* SelectPortMenu();
