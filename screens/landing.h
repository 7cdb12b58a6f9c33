// The landing-site selection screen (screen 72, template "D013"): every seat lands its colony in
// the reverse of the race order. The local human picks a territory on the planet map (a click
// selects, a double click or OK lands), computer seats land by the computer's scoring alike on
// every machine, a human's landing travels as the home-selection command whose executor is
// SelectHome (screens_services.h), and the player may reject the planet for another.
//
// The planet is the satellite map in the map area (340..599, 44..303) with the owners' banners,
// the selection lightened and the land nobody may land on darkened; a point in the area converts
// back to a world tile by the satellite map's scale.
#pragma once

#include <cstdint>

#include "engine/state/game_limits.h"
#include "gamelib/gfx/rectangles.h"

// Territory marks in the territories' flags while the screen runs (0x100: not a real territory).
inline constexpr int32_t kLandingMarkSelected = 0x2;
inline constexpr int32_t kLandingMarkNoLanding = 0x4;

// The map area, both ends included.
inline constexpr int kLandingMapLeft = 340;
inline constexpr int kLandingMapTop = 44;
inline constexpr int kLandingMapRight = 600;
inline constexpr int kLandingMapBottom = 304;
// Pixels of the area a side: the picture is scaled into this square.
inline constexpr int kLandingMapSide = 260;

// The text under the map and the balloon text hold this many bytes with their terminator.
inline constexpr int kLandingMapTextSize = 128;
inline constexpr int kLandingBalloonSize = 512;

// Items of "D013".
enum LandingItem : int32_t {
  LAND_BACKGROUND = 1,
  LAND_HELP = 2,
  LAND_OK = 3,
  LAND_QUIT = 4,
  LAND_REJECT = 5,
};

struct LandingScreenState {
  int curPlayer = -1;          // the seat choosing
  int firstPlayerToPick = -1;  // the seat that chose first; the ring ends when it comes round
  int nowSelecting = 0;        // index into raceSelectOrder
  int endNow = 0;              // every seat landed, the player quit or rejected the planet
  int curTerritory = -1;       // the selected territory, -1 none
  int adjacent = 0;            // landing next to another colony allowed (stays once set)
  int inBalloonHelp = 0;
  // A landing that arrived while another screen stood over this one: the ring moves on when
  // this screen is current again.
  int advancePending = 0;
  // Seats that have landed since the screen opened.
  int landed[NUM_SEATS] = {};
  // Landings that arrived before their seat's turn (also while this machine still waited at the
  // barrier before the screen), each territory once, in the order they arrived. At the seat's
  // turn they are tried in that order and the first one allowed lands, which is the landing any
  // machine makes of the same commands, however far its ring had come when they arrived.
  int16_t held[NUM_SEATS][NUM_TERRITORY_RECORDS] = {};
  int heldCount[NUM_SEATS] = {};
  // Set from the barrier before the screen until the screen closes: landings are held, not
  // made, until the screen's ring reaches their seat.
  int collecting = 0;
  // The help page the terrain help asked for: the selected territory's base terrain's page.
  const char* helpPage = nullptr;
  char mapText[kLandingMapTextSize] = {};
  char balloonText[kLandingBalloonSize] = {};
};
extern LandingScreenState landing;

// 1 while the landing screen runs.
extern int inPickTerritory;

// The screen's life cycle: InitLanding 1 when open, 0 when "D013" cannot be loaded (nothing
// changes then); CheckLanding one poll, always 0 (the screen ends with landing.endNow).
int InitLanding();
void CloseLanding();
int CheckLanding();
bool LandingOpen();
// The screen's menu while it is open, else null.
struct SMenu;
SMenu* LandingMenu();

// The screen's helpers.
void SelectInit();
void ShowActivePlayer();
void IncPlayer();
void SelectTimer();
void SetSelectableTerritories();
void MarkReachableTerritories(int adjacentAllowed);
int FindLegalStartSite();
// Selects the territory of world tile (x, y) for the local human choosing; a territory marked
// not to land on keeps the previous selection.
void SelectTerritory(int x, int y);

// The help page of a base terrain: "Oceans", "Plains", "Forests", "Swamps", "Mountains",
// "Wastelands"; null for no terrain.
const char* TerrainHelpPage(int baseTerrain);

// The balloon text for a screen point over the map while balloon help is on, else null.
const char* PickTerritoryMouseOnWhat(POINT point);

// The map area's scale: pixels per tile (S) and leftover pixels (E) for a world of w by h tiles,
// and the world tile under a point of the area (relative to its top-left corner); false outside
// the world.
struct LandingMapScale {
  int size = 0;    // S
  int extras = 0;  // E
};
LandingMapScale LandingScale(int w, int h);
bool LandingMapTile(int px, int py, int* tx, int* ty);
// The top-left pixel of a world tile on the screen.
POINT LandingTileOrigin(int tx, int ty);
