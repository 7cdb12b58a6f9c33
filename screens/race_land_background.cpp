// The race and landing background and the world-building screen.
#include "screens/race_land_background.h"

#include <algorithm>
#include <cstdio>

#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_polling.h"
#include "platform/state_reset.h"
#include "presentation/screen_dispatch.h"
#include "screens/help_tree.h"
#include "screens/screens_services.h"

SMenu* gpRaceLandBG = nullptr;

namespace {

constexpr uint32_t kBackgroundTemplate = KVLibCode('D', '0', '1', '0');
constexpr uint32_t kBuildWorldTemplate = KVLibCode('D', '0', '1', '2');

// The race movies, by race.
constexpr uint32_t kRaceAnims[NUM_PLAYABLE_RACES] = {
    KVLibCode('A', 'C', 'H', 'T'), KVLibCode('A', 'C', 'Y', 'T'), KVLibCode('A', 'H', 'U', 'M'),
    KVLibCode('A', 'M', 'U', 'G'), KVLibCode('A', 'R', 'E', 'L'), KVLibCode('A', 'T', 'A', 'R'),
    KVLibCode('A', 'U', 'V', 'A')};

// Where the percentage and the caption are written.
constexpr RECT kPercentRect = {kBuildBarLeft, kBuildBarTop, kBuildBarRight, 342};
constexpr RECT kCaptionRect = {329, 277, 602, 323};
// The trough under the bar and its frame: the menu's dark frame and button edge colours.
constexpr int kTroughColour = 38;
constexpr int kTroughFrameColour = 19;

InterfaceScreen background;
InterfaceScreen buildWorld;
int progress = 0;
// Borrowed, not copied: the string must stay valid until another caption or the state reset
// replaces it. Opening and closing the screen leave both this and progress alone, so values set
// beforehand show on the first draw.
const char* caption = nullptr;

bool IsRace(int race) { return race >= 0 && race < NUM_PLAYABLE_RACES; }

SMenuItem* RacePicture() {
  return gpRaceLandBG != nullptr ? FindSMenuItemID(gpRaceLandBG, RLBG_RACE_PICTURE) : nullptr;
}

// The RGB of an entry of the menu's palette as a colour the drawing primitives take.
uint32_t MenuPaletteColour(const SMenu* menu, int entry) {
  // Without a palette, or with one too short to hold the entry, the bare entry number is returned
  // instead of an RGB value.
  if (menu == nullptr || menu->hPalette == nullptr) return static_cast<uint32_t>(entry);
  KVRGB colours[KV_PALETTE_MAX_COLORS] = {};
  if (ReadKVPaletteEntries(menu->hPalette, colours) <= entry) return static_cast<uint32_t>(entry);
  const KVRGB c = colours[entry];
  // Packs the channels under a set top bit: red 0x10, green 0x20, blue 0x30 become 0x80102030.
  return 0x80000000u | static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | c.blue;
}

// Writes text centred in r with the item's font and text colour (the menu's palette entry 48 as
// the menu resolved it for the screen), with no background.
void WriteCentred(SMenuItem* item, const char* text, const RECT& r) {
  // The font has to be set up first, because the width, ascent and descent read below belong to
  // the current font.
  if (text == nullptr || !SetupSMenuItemFont(item, nullptr)) return;
  FSetForeColor(SMenuTextColor(SMenuItemColor(item, 2, 0)));
  FSetBackColor(FONT_NO_BACKGROUND);
  const int32_t width = FCStringWidth(text);
  const int32_t height = _FFontAscent + _FFontDescent;
  // Text wider than r starts at its left edge instead of spilling out to the left. In
  // kCaptionRect, 273 wide, a text of 100 starts at 329 + 86 = 415.
  const int32_t x = r.left + std::max(0, (r.right - r.left - width) / 2);
  // The pen sits on the baseline, so the ascent is added to the top of the centred line.
  const int32_t y = r.top + std::max(0, (r.bottom - r.top - height) / 2) + _FFontAscent;
  FSetPen(x, y);
  FDrawCString(text);
}

// The progress item: the background, the item itself, the bar, the percentage and the caption.
int32_t ProgressItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  // Only drawing is taken over; every other message keeps the default behaviour. The layers are
  // painted back to front, so their order here decides what covers what.
  if (message != SMM_DRAW) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  SMenu* menu = GetSMenuItemParent(item);
  PushDClip();
  RECT frame{};
  GetSMenuFrameRect(menu, &frame);
  // When nothing of the frame is left to draw in, all painting is skipped, but the clip pushed
  // above is still popped.
  if (SetSubDClip(&frame)) {
    if (gpRaceLandBG != nullptr) DrawSMenu(gpRaceLandBG);
    DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
    // The bar's trough, framed, so that what is still to come shows too.
    DRect(kBuildBarLeft - 1, kBuildBarTop - 1, kBuildBarRight + 1, kBuildBarBottom + 1,
          MenuPaletteColour(menu, kTroughFrameColour));
    // Covers the previous rectangle except for a margin of one pixel on each side, which remains
    // as the frame.
    DRect(kBuildBarLeft, kBuildBarTop, kBuildBarRight, kBuildBarBottom, MenuPaletteColour(menu, kTroughColour));
    if (progress != 0) {
      DRect(kBuildBarLeft, kBuildBarTop, BuildBarRight(progress), kBuildBarBottom,
            MenuPaletteColour(menu, kBuildBarColour));
    }
    char percent[16];
    std::snprintf(percent, sizeof percent, "%d%%", progress);
    WriteCentred(item, percent, kPercentRect);
    if (caption != nullptr) WriteCentred(item, caption, kCaptionRect);
  }
  PopDClip();
  return 1;
}

// Draws at once instead of waiting for the next CheckBuildWorld, so a change shows even while the
// caller is busy between polls.
void RedrawBuildWorld() {
  if (!buildWorld.IsOpen()) return;
  InvalidateBuildWorld();
  DrawBuildWorld();
}

}  // namespace

uint32_t RaceAnimArt(int race) { return IsRace(race) ? kRaceAnims[race] : 0; }

// --- the background -------------------------------------------------------------------------------

int InitRaceLandBG() {
  if (!background.Open(DLG_RACELAND_BG, kBackgroundTemplate)) return 0;
  gpRaceLandBG = background.menu();
  return 1;
}

void CloseRaceLandBG() {
  if (!background.IsOpen()) return;
  // Cleared before the menu goes away, so that code testing this pointer never finds a closed menu
  // behind it.
  gpRaceLandBG = nullptr;
  background.Close(InterfaceScreen::Redraw::kIntroFirst);
}

void DrawRaceLandBG() {
  if (!background.IsOpen()) return;
  // The background's animation advances only when something asks for it: here, or in
  // CheckBuildWorld's poll while the world-building screen is up.
  UpdateSMenuAnimations(gpRaceLandBG);
  background.Draw();
}

void InvalidateRaceLandBG() {
  if (background.IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

void DisableRaceLandBG(bool flag) { background.Disable(flag); }

int CheckRaceLandBG() { return 0; }

int ShowRaceAnimPicture(int race) {
  SMenuItem* item = RacePicture();
  if (item == nullptr || !IsRace(race)) return 0;
  // The art id is read before the kind is switched, so it tells what the item showed when the call
  // began.
  uint32_t shown = 0;
  SendSMenuItemMessage(gpRaceLandBG, RLBG_RACE_PICTURE, SM_BY_ID, SMM_GET_ART_ID, 0,
                       reinterpret_cast<intptr_t>(&shown));
  SendSMenuItemMessage(gpRaceLandBG, RLBG_RACE_PICTURE, SM_BY_ID, SMM_SET_ART_KIND, SM_ART_PICT, 0);
  // The movie is already up. Returning here skips the part reset below, which would send a running
  // animation back to part 0.
  if (shown == kRaceAnims[race] && item->artKind == SM_ART_PICT) return 1;
  const int set = SendSMenuItemMessage(gpRaceLandBG, RLBG_RACE_PICTURE, SM_BY_ID, SMM_SET_ART, 0,
                                       static_cast<intptr_t>(kRaceAnims[race]));
  SendSMenuItemMessage(gpRaceLandBG, RLBG_RACE_PICTURE, SM_BY_ID, SMM_SET_PART, 0, 0);
  // Success needs both an accepted message and loaded art; a 0 makes ShowRace fall back to the
  // still picture.
  return set != 0 && item->itemArt != nullptr ? 1 : 0;
}

int ShowRaceStillPicture(int race) {
  SMenuItem* item = RacePicture();
  if (item == nullptr || !IsRace(race)) return 0;
  uint32_t shown = 0;
  int32_t part = 0;
  SendSMenuItemMessage(gpRaceLandBG, RLBG_RACE_PICTURE, SM_BY_ID, SMM_GET_ART_ID, 0,
                       reinterpret_cast<intptr_t>(&shown));
  SendSMenuItemMessage(gpRaceLandBG, RLBG_RACE_PICTURE, SM_BY_ID, SMM_GET_PART, 0,
                       reinterpret_cast<intptr_t>(&part));
  SendSMenuItemMessage(gpRaceLandBG, RLBG_RACE_PICTURE, SM_BY_ID, SMM_SET_ART_KIND, SM_ART_IMAG, 0);
  // All the stills share one art, and the race picks the set inside it: race 3 uses set 1007.
  const int32_t wanted = race + kRaceStillFirstSet;
  // The art is set again only when the item holds another one or has none loaded, as after a
  // movie.
  if (item->artID != kRaceStillArt || item->itemArt == nullptr) {
    if (SendSMenuItemMessage(gpRaceLandBG, RLBG_RACE_PICTURE, SM_BY_ID, SMM_SET_ART, 0,
                             static_cast<intptr_t>(kRaceStillArt)) == 0 ||
        item->itemArt == nullptr) {
      return 0;
    }
    // Sent without comparing, since the part read above belonged to the art just replaced.
    SendSMenuItemMessage(gpRaceLandBG, RLBG_RACE_PICTURE, SM_BY_ID, SMM_SET_PART, 0, wanted);
    return 1;
  }
  if (part != wanted) {
    SendSMenuItemMessage(gpRaceLandBG, RLBG_RACE_PICTURE, SM_BY_ID, SMM_SET_PART, 0, wanted);
  }
  return 1;
}

void ShowRace(int race) {
  // A number that is no race leaves the picture as it is: there is no picture to show for it.
  if (!IsRace(race)) return;
  // The still is tried only when the movie cannot be set; its own failure is not reported to the
  // caller.
  if (!ShowRaceAnimPicture(race)) ShowRaceStillPicture(race);
}

// --- the world-building screen ---------------------------------------------------------------------

int32_t BuildBarRight(int percent) {
  // The bar is 249 pixels wide and fractions are dropped: 50 % gives 124.5, so the edge is 342 +
  // 124 = 466. At 100 the exact right edge is returned without going through floating point.
  percent = std::clamp(percent, 0, 100);
  if (percent == 100) return kBuildBarRight;
  return kBuildBarLeft + static_cast<int32_t>(percent * 0.01 * (kBuildBarRight - kBuildBarLeft));
}

int BuildWorldProgress() { return progress; }
const char* BuildWorldCaption() { return caption; }

int InitBuildWorld() {
  if (!buildWorld.Open(DLG_BUILDWORLD, kBuildWorldTemplate)) return 0;
  // The item procedure can be installed only once the menu exists; from then on the progress item
  // draws the whole picture, background included.
  SendSMenuItemMessage(buildWorld.menu(), BWI_PROGRESS, SM_BY_ID, SMM_SET_PROC, 0,
                       reinterpret_cast<intptr_t>(&ProgressItemProc));
  // The local player may have no seat, and then the picture already in the background stays. The
  // picture is set in the background's menu, so that screen must be open for this to have an
  // effect.
  if (localHumanPlayer >= 0 && localHumanPlayer < NUM_SEATS) {
    ShowRaceStillPicture(player[localHumanPlayer].race);
  }
  return 1;
}

void CloseBuildWorld() {
  if (!buildWorld.IsOpen()) return;
  // The background stays open; it has its own CloseRaceLandBG.
  buildWorld.Close(InterfaceScreen::Redraw::kIntroFirst);
}

void DrawBuildWorld() {
  if (buildWorld.IsOpen()) buildWorld.Draw();
}

void InvalidateBuildWorld() {
  if (buildWorld.IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

void DisableBuildWorld(bool flag) { buildWorld.Disable(flag); }

void SetBuildWorldProgress(int percent) {
  // Generators that overshoot or count down past zero still show a bar inside its frame.
  progress = std::clamp(percent, 0, 100);
  // Other values are stored without a redraw: going from 44 to 46 draws nothing here, and 50 does.
  // Repeating a multiple of 5 redraws each time.
  if (progress % 5 == 0) RedrawBuildWorld();
}

// Null removes the caption. Unlike the percentage, every call redraws an open screen.
void SetBuildWorldCaption(const char* text) {
  caption = text;
  RedrawBuildWorld();
}

int CheckBuildWorld() {
  if (!buildWorld.IsOpen()) return 0;
  const int item = buildWorld.Poll([] {
    // Drawing this screen paints the background's menu directly and does not pass through
    // DrawRaceLandBG, so its animation has to be advanced here.
    UpdateSMenuAnimations(gpRaceLandBG);
    DrawBuildWorld();
  });
  // 5 tells the caller that stop was pressed; a closed screen, no click and any other item all
  // give 0.
  if (item == BWI_STOP) return 5;
  // The help dialog runs to its end inside this call, and the poll then answers 0 like an idle
  // one.
  if (item == BWI_HELP) RunHelpScreenDialog(TerrainInfoHelpPage());
  return 0;
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  // The upper screen closes first, because its progress item draws from the background's menu.
  CloseBuildWorld();
  CloseRaceLandBG();
  gpRaceLandBG = nullptr;
  progress = 0;
  caption = nullptr;
});
