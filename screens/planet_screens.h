// The planet screens of game setup: the planet size screen (screen 59, "D015") stores the size
// chosen in optionWorldSize; the custom planet screen (screen 60, "D016") sets the world's planet
// type, side length and the share of each base terrain. The shares are six linked sliders
// ("thermometers") that keep their sum: moving one takes from or gives to the others that are not
// locked. Both are modal screens on the interface-screen life cycle; their Run routines are
// declared with the other setup screens in screens_services.h.
#pragma once

#include <cstdint>

struct SMenuItem;
struct HELP_MENU;

// --- the planet size screen ---------------------------------------------------------------------

// Items of "D015": the pictures of sizes 0-3 and of the custom planet, the choices
// (optionWorldSize = item - 7), OK and Cancel.
inline constexpr int kPlanetSizeFirstPicture = 2;
inline constexpr int kPlanetSizeCustomPicture = 6;
inline constexpr int kPlanetSizeFirstChoice = 7;
inline constexpr int kPlanetSizeLastChoice = 11;
inline constexpr int kPlanetSizeOk = 12;
inline constexpr int kPlanetSizeCancel = 13;

// 1 when the screen opened (the choice of optionWorldSize checked and its picture shown), 0 when
// its template cannot be loaded (nothing changes).
int InitPlanetSize();
void ClosePlanetSize();
// One poll: 12 OK or 13 Cancel once the screen has closed, else 0.
int CheckPlanetSize();
// optionWorldSize = choice; the choice's picture (the custom one for 4 and above) is shown.
void ChoosePlanet(int choice);

// --- the custom planet screen -------------------------------------------------------------------

// Items of "D016".
inline constexpr int kPlanetFirstPicture = 2;
inline constexpr int kPlanetLastPicture = 29;
inline constexpr int kPlanetFirstType = 31;  // 31-37: a click sets the type item - 31
inline constexpr int kPlanetLastType = 37;
inline constexpr int kPlanetSideSlider = 39;  // value v: v / 5 + 20 tiles a side
inline constexpr int kPlanetOk = 59;
inline constexpr int kPlanetCancel = 60;
inline constexpr int kPlanetHelp = 61;
inline constexpr int kNumThermometers = 6;
inline constexpr int kNumPlanetSizeClasses = 4;
inline constexpr int kNumPlanetColours = 7;
// The Sea slider never goes above this share.
inline constexpr int kMaxSeaShare = 75;

// 1 when the screen opened with the world's type, size class and terrain shares, 0 when its
// template cannot be loaded (nothing changes).
int InitPlanetOptions();
void ClosePlanetOptions();
// One poll: 59 OK (the world takes the screen's planet) or 60 Cancel (the world unchanged) once
// the screen has closed, else 0.
int CheckPlanetOptions();
// Fills the open screen from world: the picture of its size class and type, the type's choice
// checked, the six shares. A damaged record (a world of 0xFF) reads as class 0..3, type 0..6 and
// shares 0..100.
void WorldSizeInit();
// Shows the picture of planet type `color` in size class `size`; nothing when it is already shown.
void SetPlanet(int size, int color);
// Balances the shares after slider `whichTherm` (its item id) moved: the others that are not
// locked give or take the difference, evenly and then in terrain order, so that the sum stays.
void AdjustThermometers(int whichTherm);
// The sliders' item procedure: the slider, then its value written over it (the side in tiles for
// the side slider, a percentage for the others).
int32_t ThermometerItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);

// The picture item of planet type and size class.
extern const int ColorSizeMap[kNumPlanetColours][kNumPlanetSizeClasses];
// The type choice checked on opening for a planet type (types outside 0..6 show item 33).
int PlanetType2Index(int type);
// Slider item id of terrain index 0..5 (Sea, Plains, Forest, Swamp, Mountains, Wasteland) and
// back; -1 for what is not a terrain slider.
int ThermIdx2ID(int index);
int ThermID2Index(int id);
// 1 when the lock box of slider `id` (the item after it) is checked on the open screen.
int ThermIsLocked(int id);

// What the custom screen shows: the type and size class of its picture (both kept between
// openings) and the six shares as the sliders hold them.
struct PlanetOptionsShown {
  int color;
  int size;
  int percent[kNumThermometers];
};
PlanetOptionsShown PlanetOptionsState();

// The help page "Terrain Info" that the custom screen's Help button opens.
HELP_MENU* TerrainInfoHelp();

// The open screens' menus (null while closed).
struct SMenu;
SMenu* PlanetSizeMenu();
SMenu* PlanetOptionsMenu();
