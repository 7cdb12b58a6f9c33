// The settlement view's mouse: a press on a building with workers drags a colonist to another
// building, a building chosen from the building list is dragged onto the grid, the demolish
// picture is dragged onto a building, a double click opens a building's screen, and a
// shift-click surveys a tile. Every change goes through the command layer (SendReassignLabor,
// SendStartConstruction, SendDemolishBuilding; the editor's sea platform through
// SyncCreateBuilding), so every machine of a network game makes the same change.
//
// Grid positions are row * 6 + column (0..35) of activeSettlement's grid. A building's record
// hangs at its anchor tile only; the other tiles it covers carry a part code in bits 12..15 of
// groundType (bits 8..11 a sub-part: 1 for a free site of a sea platform), and BuildingHere
// follows them back to the anchor.
#pragma once
#include <cstdint>
#include <string>

#include "platform/messages.h"

struct tagBuilding;
struct tagTer;

// Tile bonus names as the survey writes them before the tile kind, by bonus code 0..6; another
// code names nothing.
inline constexpr int kNumBonusNames = 7;
inline constexpr const char* SZ_BONUS_NAMES[kNumBonusNames] = {
    "", "Fertile ", "Energy-rich ", "Fertile ", "Mineral-rich ", "", "Endurium-rich ",
};
// The name of bonus code `bonus` ("" outside the table).
const char* BonusName(int bonus);

// --- drag state ---------------------------------------------------------------------------------
extern tagBuilding* moveLaborSourceBuilding;  // the building a colonist is dragged from
extern int32_t dropBuildingType;              // the building type being placed

// The building covering grid position pos of activeSettlement, or null: none, a position or a
// followed mark that leaves the grid, or a mark that leads to no live building there.
tagBuilding* BuildingHere(int pos);

// The settlement view's mouse on hot spot 0: (x, y) in the play window, (rx, ry) relative to the
// hot spot. The right button calls the double-click handler with keys 0.
void MouseDownOnSettlement(int x, int y, int rx, int ry, int keys);
void MouseDblClkOnSettlement(int rx, int ry, int keys);

// The tile at grid position pos of activeSettlement: in the scenario editor its resources dialog,
// otherwise the "Mineral Survey" box.
void ShowTileStats(int pos);
// The text of the "Mineral Survey" box for grid position pos of t ("" for no tile).
std::string MineralSurveyText(const tagTer* t, int pos);

// Opens b's buildings screen when the local seat owns its territory (or in the editor); another
// seat's building is refused with a box, and a sea platform does nothing. The colony statistics
// dialog calls it too.
void SetBuildingProduction(tagBuilding* b, plat::HWND wnd);

// The panel's build button: the building list, and the drag of the type chosen there.
void SelectBuilding();
// Starts the drag of a new building of type from the cursor; DropBuilding places it.
void StartBuildingDrop(int type);
// The panel's demolish button: in the settlement view the drag of the demolish picture, on the
// world map the question whether to demolish every building of the active territory but its
// shrine.
void DemolishBuilding();

// Drop routines of the drags above (play-window points).
void DropLabor(int x, int y);
void DropBuilding(int x, int y);
void DropDemolish(int x, int y);

