// The scenario editor's dialogs (modal dialogs on the dialog host over the main window) and the
// world picture they share with the territory pickers: the campaign number (25000), a
// territory's population and stocks (25100), a settlement tile's ground and bonus (25200) and
// the territories' base terrain while a world is built (25300). The player-editing operations
// (AddRace, DeletePlayers, RotateRace) and the Run functions are declared in
// screens/screens_services.h. Main thread only.
#pragma once
#include <cstdint>

#include "platform/dialogs.h"

// Dialog template ids.
inline constexpr int kCampaignNumberDialog = 25000;
inline constexpr int kTerritoryResourcesDialog = 25100;
inline constexpr int kTileResourcesDialog = 25200;
inline constexpr int kTerritoryTypesDialog = 25300;
// The world picture's control id, and the control whose top edge the picture stands above.
inline constexpr int kWorldPictureId = 455;
inline constexpr int kWorldPictureFloor = 43;

// The world picture: pixels per world tile, its surface window and size; the territory last
// clicked in it.
extern int32_t tileSize;
extern plat::HWND hPict;
extern int32_t mapSurfaceW;
extern int32_t mapSurfaceH;
extern int32_t curSelTer;
// Set while dialog 25300 paints territory types.
extern int32_t specifyTerritory;
// The settlement tile dialog 25200 edits (0..35).
extern int32_t editTile;

plat::INT_PTR CampaignNumDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR EditTerritoryResourcesDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam,
                                           plat::LPARAM lParam);
plat::INT_PTR EditTileResourcesDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam,
                                      plat::LPARAM lParam);
// (SpecifyTerDialog, 25300's procedure, is declared in screens_services.h.)

// Makes the world picture in dialog: as many whole pixels per tile as fit (at least 1) in the
// client width less 10 and the height above control 43 less 8, centred there; draws it and
// centres the dialog on the screen. Answers tileSize (0 when the picture cannot be made).
int WorldDialogInit(plat::HWND dialog);
// Draws the world picture: outside the editor only a frame; in the editor the territories by
// base terrain while types are painted, else highlighted and marked territories with banners.
void DrawWorldDialog();
