// The start background, the start menu and the start sub-menu.
#include "screens/screens_services.h"

// Placeholders until the screens stand: nothing opens.
int RunGameStartDialog() { return 12; }
int RunGameStartSubDialog(int whichDialog) { return 17; }
int InitGameStartBG() { return 0; }
void DrawGameStartBG() {}
void InvalidateGameStartBG() {}
void CloseGameStartBG() {}
void DisableGameStartBG(bool flag) {}
void InvalidateGameStart() {}
void DrawGameStart() {}
void DisableGameStart(bool flag) {}
void InvalidateGameStartSub() {}
void DrawGameStartSub() {}
void DisableGameStartSub(bool flag) {}
