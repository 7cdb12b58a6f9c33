// The planet size and custom planet screens.
#include "screens/planet_screens.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/text/fonts.h"
#include "gamelib/ui/scroll_bar.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/state_reset.h"
#include "presentation/screen_dispatch.h"
#include "screens/help_tree.h"
#include "screens/screens_services.h"

const int ColorSizeMap[kNumPlanetColours][kNumPlanetSizeClasses] = {
    {2, 3, 4, 5}, {6, 7, 8, 9}, {26, 27, 28, 29}, {14, 15, 16, 17}, {18, 19, 20, 21}, {22, 23, 24, 25}, {10, 11, 12, 13},
};

namespace {

constexpr uint32_t kPlanetSizeTemplate = 0x35313044;     // "D015"
constexpr uint32_t kCustomPlanetTemplate = 0x36313044;  // "D016"

// The screens' areas on the 640 by 480 screen.
constexpr RECT kPlanetSizeArea = {123, 13, 415, 310};
constexpr RECT kCustomPlanetArea = {123, 13, 521, 476};
// Where the shown picture stands in its screen, and where the others wait.
constexpr RECT kSizePictureAt = {47, 96, 192, 241};
constexpr RECT kCustomPictureAt = {53, 113, 198, 258};
constexpr RECT kOutOfSight = {10000, 10000, 10400, 10400};

// The terrain sliders in terrain order (Sea, Plains, Forest, Swamp, Mountains, Wasteland); each
// one's lock box is the item after it.
constexpr int kThermometerIds[kNumThermometers] = {41, 44, 47, 50, 53, 56};

InterfaceScreen sizeScreen;
InterfaceScreen optionsScreen;

// The custom screen's picture (type and size class, kept between openings) and the shares.
int curColor = 0;
int curSize = 0;
int curPercent[kNumThermometers] = {};

void PlaceItem(SMenu* menu, int id, const RECT& where) {
  SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SET_RECT, 0, reinterpret_cast<intptr_t>(&where));
}

int SliderValue(int id) {
  const SMenuItem* item = optionsScreen.IsOpen() ? FindSMenuItemID(optionsScreen.menu(), id) : nullptr;
  return item != nullptr ? item->value : 0;
}

void SetSliderValue(int id, int value) {
  if (!optionsScreen.IsOpen()) return;
  SMScrollBarInfo info{SB_INFO_POS, value, 0, 0, 0};
  SendSMenuItemMessage(optionsScreen.menu(), id, SM_BY_ID, SMM_SB_SET_INFO, 0, reinterpret_cast<intptr_t>(&info));
}

// The size class of a side-slider value: below 26, 51, 76, else the largest.
int SizeClassOfSlider(int value) { return value < 26 ? 0 : value < 51 ? 1 : value < 76 ? 2 : 3; }

int SideOfSlider(int value) { return value / 5 + 20; }

// A share as the slider of terrain `index` may hold it.
int ClampShare(int index, int share) { return std::clamp(share, 0, index == 0 ? kMaxSeaShare : 100); }

}  // namespace

// --- the planet size screen ---------------------------------------------------------------------

int InitPlanetSize() {
  if (!sizeScreen.Open(DLG_PLANET, kPlanetSizeTemplate, &kPlanetSizeArea)) return 0;
  // A choice outside the five (a damaged profile) opens as the nearest one.
  const int choice = std::clamp<int>(optionWorldSize, WT_SMALL, WT_CUSTOM);
  SendSMenuItemMessage(sizeScreen.menu(), kPlanetSizeFirstChoice + choice, SM_BY_ID, SMM_CHECK, 1, 0);
  ChoosePlanet(choice);
  return 1;
}

void ClosePlanetSize() { sizeScreen.Close(InterfaceScreen::Redraw::kIntroFirst); }

int CheckPlanetSize() {
  if (!sizeScreen.IsOpen()) return 0;
  const int item = sizeScreen.Poll();
  if (item >= kPlanetSizeFirstChoice && item <= kPlanetSizeLastChoice) {
    if (item - kPlanetSizeFirstChoice != optionWorldSize) ChoosePlanet(item - kPlanetSizeFirstChoice);
  } else if (item == kPlanetSizeOk || item == kPlanetSizeCancel) {
    ClosePlanetSize();
    return item;
  }
  return 0;
}

void ChoosePlanet(int choice) {
  optionWorldSize = choice;
  SMenu* menu = sizeScreen.menu();
  if (menu == nullptr) return;
  for (int id = kPlanetSizeFirstPicture; id <= kPlanetSizeCustomPicture; ++id) PlaceItem(menu, id, kOutOfSight);
  PlaceItem(menu, kPlanetSizeFirstPicture + std::clamp(choice, 0, WT_CUSTOM + 0), kSizePictureAt);
  InvalidatePlanetSize();
}

void InvalidatePlanetSize() {
  if (sizeScreen.IsOpen()) InvalidateInterfaceRect(&kPlanetSizeArea);
}

void DrawPlanetSize() {
  if (sizeScreen.IsOpen()) sizeScreen.Draw();
}

void DisablePlanetSize(bool flag) { sizeScreen.Disable(flag); }

int RunPlanetSizeDialog() {
  return RunInterfaceScreen(InitPlanetSize, DrawPlanetSize, CheckPlanetSize, ClosePlanetSize, kPlanetSizeCancel);
}

// --- the custom planet screen -------------------------------------------------------------------

int PlanetType2Index(int type) {
  switch (type) {
    case 0: return 31;
    case 1: return 32;
    case 2: return 37;
    case 3: return 34;
    case 4: return 35;
    case 5: return 36;
    default: return 33;
  }
}

int ThermIdx2ID(int index) { return index >= 0 && index < kNumThermometers ? kThermometerIds[index] : -1; }

int ThermID2Index(int id) {
  for (int i = 0; i < kNumThermometers; ++i)
    if (kThermometerIds[i] == id) return i;
  return -1;
}

int ThermIsLocked(int id) {
  if (!optionsScreen.IsOpen()) return 0;
  return SendSMenuItemMessage(optionsScreen.menu(), id + 1, SM_BY_ID, SMM_IS_CHECKED, 0, 0) != 0 ? 1 : 0;
}

PlanetOptionsShown PlanetOptionsState() {
  PlanetOptionsShown shown{curColor, curSize, {}};
  std::copy(std::begin(curPercent), std::end(curPercent), std::begin(shown.percent));
  return shown;
}

HELP_MENU* TerrainInfoHelp() { return TerrainInfoHelpPage(); }

SMenu* PlanetSizeMenu() { return sizeScreen.menu(); }
SMenu* PlanetOptionsMenu() { return optionsScreen.menu(); }

int32_t ThermometerItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_DRAW || item == nullptr) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  SMenu* menu = GetSMenuItemParent(item);
  DefaultSMenuItemDraw(menu, item);
  FPushFont(nullptr);
  if (SetupSMenuItemFont(item, nullptr)) {
    char text[16];
    if (item->id == kPlanetSideSlider) {
      std::snprintf(text, sizeof text, "%d", SideOfSlider(item->value));
    } else {
      std::snprintf(text, sizeof text, "%d%%", item->value);
    }
    RECT r{};
    GetSMenuItemGlobalRect(item, &r);
    const int32_t depth = gpActiveOffport != nullptr ? gpActiveOffport->depth : 8;
    const int32_t previous = InitKVBlitter(depth << 16 | 8);
    // The slider's text colour, which the menu resolved from its palette's text entry for the screen.
    FSetForeColor(SMenuTextColor(SMenuItemColor(item, 2, 0)));
    FSetBackColor(FONT_NO_BACKGROUND);
    const int32_t width = FCStringWidth(text);
    const int32_t height = r.bottom - r.top;
    FSetPen(r.left + (r.right - r.left - width) / 2, r.top + std::max<int32_t>(_FFontAscent, (height + _FFontAscent) / 2));
    FDrawCString(text);
    InitKVBlitter(previous);
  }
  FPopFont();
  return 1;
}

void SetPlanet(int size, int color) {
  size = std::clamp(size, 0, kNumPlanetSizeClasses - 1);
  color = std::clamp(color, 0, kNumPlanetColours - 1);
  if (size == curSize && color == curColor) return;
  if (SMenu* menu = optionsScreen.menu()) {
    PlaceItem(menu, ColorSizeMap[curColor][curSize], kOutOfSight);
    PlaceItem(menu, ColorSizeMap[color][size], kCustomPictureAt);
  }
  curSize = size;
  curColor = color;
  InvalidatePlanetOptions();
}

void WorldSizeInit() {
  // A record the setup left damaged (0xFF bytes after an abandoned network load) must not pick a
  // picture outside the table or a share outside a slider.
  const int sizeClass = std::clamp((world.w - worldSize[WT_SMALL]) / 5, 0, kNumPlanetSizeClasses - 1);
  const int type = std::clamp<int>(world.color, 0, kNumPlanetColours - 1);
  SetPlanet(sizeClass, type);
  if (optionsScreen.IsOpen()) {
    SendSMenuItemMessage(optionsScreen.menu(), PlanetType2Index(type), SM_BY_ID, SMM_CHECK, 1, 0);
  }
  for (int i = 0; i < kNumThermometers; ++i) {
    curPercent[i] = std::clamp<int>(world.percentTerrain[i], 0, 100);
    SetSliderValue(kThermometerIds[i], curPercent[i]);
  }
}

void AdjustThermometers(int whichTherm) {
  const int moved = ThermID2Index(whichTherm);
  if (moved < 0) return;
  int others[kNumThermometers];
  int n = 0;
  for (int i = 0; i < kNumThermometers; ++i)
    if (i != moved && !ThermIsLocked(kThermometerIds[i])) others[n++] = i;
  if (n == 0) {
    // Nothing can balance it: the slider goes back.
    SetSliderValue(whichTherm, curPercent[moved]);
    InvalidatePlanetOptions();
    return;
  }
  const int delta = SliderValue(whichTherm) - curPercent[moved];
  curPercent[moved] += delta;
  if (delta == 0) return;
  // Each of the others gives (or takes) an even part, then what is left comes off the first that
  // still has a share; what none of them can take stays with the moved slider.
  int excess = delta;
  const int step = (std::abs(delta) / n) * (delta < 0 ? -1 : 1);
  for (int k = 0; k < n; ++k) {
    const int j = others[k];
    const int share = ClampShare(j, curPercent[j] - step);
    excess += share - curPercent[j];
    curPercent[j] = share;
  }
  for (int k = 0; k < n && excess != 0; ++k) {
    const int j = others[k];
    if (curPercent[j] == 0) continue;
    const int share = ClampShare(j, curPercent[j] - excess);
    excess += share - curPercent[j];
    curPercent[j] = share;
  }
  curPercent[moved] -= excess;
  for (int k = 0; k < n; ++k) SetSliderValue(kThermometerIds[others[k]], curPercent[others[k]]);
  SetSliderValue(whichTherm, curPercent[moved]);
  InvalidatePlanetOptions();
}

int InitPlanetOptions() {
  if (!optionsScreen.Open(DLG_CUSTOM_PLANET, kCustomPlanetTemplate, &kCustomPlanetArea)) return 0;
  SMenu* menu = optionsScreen.menu();
  const auto proc = reinterpret_cast<intptr_t>(&ThermometerItemProc);
  SendSMenuItemMessage(menu, kPlanetSideSlider, SM_BY_ID, SMM_SET_PROC, 0, proc);
  for (int id : kThermometerIds) SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SET_PROC, 0, proc);
  // The template keeps every picture out of sight: the one of the kept type and size class is
  // shown first, so that the world's own replaces it.
  PlaceItem(menu, ColorSizeMap[curColor][curSize], kCustomPictureAt);
  WorldSizeInit();
  return 1;
}

void ClosePlanetOptions() { optionsScreen.Close(InterfaceScreen::Redraw::kIntroFirst); }

int CheckPlanetOptions() {
  if (!optionsScreen.IsOpen()) return 0;
  const int item = optionsScreen.Poll();
  if (item >= kPlanetFirstType && item <= kPlanetLastType) {
    SetPlanet(curSize, item - kPlanetFirstType);
  } else if (item == kPlanetSideSlider) {
    SetPlanet(SizeClassOfSlider(SliderValue(kPlanetSideSlider)), curColor);
  } else if (ThermID2Index(item) >= 0) {
    if (item == kThermometerIds[0] && SliderValue(item) > kMaxSeaShare) SetSliderValue(item, kMaxSeaShare);
    AdjustThermometers(item);
  } else if (ThermID2Index(item - 1) >= 0) {
    // A lock box: a locked slider is greyed and cannot be moved.
    const int locked = ThermIsLocked(item - 1);
    SendSMenuItemMessage(optionsScreen.menu(), item - 1, SM_BY_ID, SMM_DISABLE, locked, 0);
  } else if (item == kPlanetOk) {
    const int side = SideOfSlider(SliderValue(kPlanetSideSlider));
    world.color = static_cast<int8_t>(curColor);
    world.w = static_cast<int8_t>(side);
    world.h = static_cast<int8_t>(side);
    for (int i = 0; i < kNumThermometers; ++i) world.percentTerrain[i] = static_cast<int8_t>(curPercent[i]);
    ClosePlanetOptions();
    return kPlanetOk;
  } else if (item == kPlanetCancel) {
    ClosePlanetOptions();
    return kPlanetCancel;
  } else if (item == kPlanetHelp) {
    RunHelpScreenDialog(TerrainInfoHelp());
  }
  return 0;
}

void InvalidatePlanetOptions() {
  if (optionsScreen.IsOpen()) InvalidateInterfaceRect(&kCustomPlanetArea);
}

void DrawPlanetOptions() {
  if (optionsScreen.IsOpen()) optionsScreen.Draw();
}

void DisablePlanetOptions(bool flag) { optionsScreen.Disable(flag); }

int RunPlanetOptionsDialog() {
  return RunInterfaceScreen(InitPlanetOptions, DrawPlanetOptions, CheckPlanetOptions, ClosePlanetOptions,
                            kPlanetCancel);
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  optionsScreen.Close(InterfaceScreen::Redraw::kIntroFirst);
  sizeScreen.Close(InterfaceScreen::Redraw::kIntroFirst);
  curColor = 0;
  curSize = 0;
  std::fill(std::begin(curPercent), std::end(curPercent), 0);
});
