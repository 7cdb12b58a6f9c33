// What the dispatch, the play window, the main window and the turn phase call of the main panel
// (presentation/main_panel.h), without the panel's own includes.
#pragma once

// The dispatch's routines of screens 0 and 1.
void InvalidateMainInterface();
void DrawMainInterface();
int CheckMainInterface();
// Disables (true) or enables the panel where one stands; nothing without one.
void DisableMainPanelScreen(bool flag);

// Each marks its items for redrawing.
void InvalidateTaxButton();
void InvalidateResearchBar();
void InvalidateEndTurnButton();
void InvalidateSatelliteView();
void InvalidateMorale();
void InvalidateProductionIcons();

// The seats' turn lights as the game's seats and races stand (presentation/main_panel.h).
void SetPlayerColors();

// Ctrl+N: the exit-save screen, then the game ends unless the player went back.
void NewGame();
// Shift+Insert: the settlement view's resource view one step back.
void PrevResourceView();
