/*
 * Builds the panel's menu from its template, gives the items that show live values their own
 * drawing procedures, and runs the action of a button released over it. InitMainInterface sets the
 * handle and the locked menu pointer together and CloseMainInterface clears both; between those
 * calls CheckMainInterface polls, runs at most one action and then draws. Actions change the
 * game's state and invalidate items, while the item procedures read seat, territory and turn data
 * afresh at each draw, so the panel keeps no copy of the figures. ProductionFocus and
 * ResourceViewState are the view choices that persist between polls.
 */
#include "presentation/main_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/research.h"
#include "commands/world_commands.h"
#include "engine/game/assertion.h"
#include "engine/game/debug_aids.h"
#include "engine/game/dialog_helpers.h"
#include "engine/game/profile.h"
#include "engine/game/scenario_status.h"
#include "engine/game/session_loop.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/visibility.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/input/mouse.h"
#include "gamelib/text/fonts.h"
#include "gamelib/text/text_boxes.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_polling.h"
#include "platform/state_reset.h"
#include "presentation/game_drawing.h"
#include "presentation/main_panel_stand_ins.h"
#include "presentation/settlement_view.h"
#include "presentation/map_navigation.h"
#include "presentation/play_window.h"
#include "presentation/satellite_map.h"
#include "presentation/screen_dispatch.h"
#include "presentation/turn_phase.h"
#include "presentation/world_view.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"

MPHandle ghMainInterface = nullptr;
SMenu* gpMainInterface = nullptr;
// 0 makes the figures and the morale faces count the active territory, 1 the local seat's whole
// empire. Both read it while drawing, so a change needs both invalidated.
int32_t ProductionFocus = 0;
int32_t ResourceViewState = 0;
// The picture numbers do not rise with the state: state 3 takes 5106 and state 4 takes 5104. Index
// the table rather than adding the state to 5101.
const int32_t resourceViewParts[6] = {5101, 5102, 5103, 5106, 5104, 5105};
// The row order ties a figure item to its material: item 1006 is row 6 and shows STEEL. The panel
// itself reads just the third column.
const int32_t respic[10][4] = {
    {0, 0, FOOD, 2},     {1, 0, WOOD, 0},     {2, 0, ENERGY, 1},           {3, 0, IRON, 9},
    {0, 1, ENDURIUM, 4}, {1, 1, ANTI_MATTER_PODS, 8}, {2, 1, STEEL, 7},    {3, 1, TRIIDIUM, 3},
    {0, 2, ELECTRONICS, 5}, {3, 2, ART_OBJECTS, 6},
};

namespace {

// The four characters are packed with the first in the lowest byte, giving 0x30303044.
constexpr uint32_t kPanelTemplate = 'D' | '0' << 8 | '0' << 16 | static_cast<uint32_t>('0') << 24;

// The panel covers the lower third of the play port.
constexpr int kNumLights = NUM_SEATS;
// Ten figure items, 1000 to 1009, one for each row of respic; the two must grow together.
constexpr int kLastFigure = MI_FIRST_FIGURE + 9;
// Where the resource button in use sits, and where the other one waits.
constexpr RECT kResourceButtonPlace = {435, 360, 472, 389};
constexpr int kOutOfSight = 10000;

// Text of the panel's items: the item's font, this fore colour on a back colour that leaves the
// picture under it; the figures' stocks on black.
constexpr uint32_t kTextColour = 48;
constexpr uint32_t kTextBack = 255;
constexpr uint32_t kFigureBack = 0;
// A pressed button's texts move with its face.
constexpr int kPressedShift = 5;
// The end-turn button's clock, from the button's corner, and its digit pictures.
constexpr int kClockLeft = 56;
constexpr int kClockTop = 16;
constexpr int kClockWidth = 40;
constexpr int kClockHeight = 16;
constexpr int kClockDigits = 8000;
constexpr int kWarningDigits = 8001;

// The play port is dimmed once while the panel is disabled.
constexpr int kDimEffect = 2;

// Box styles and pictures of the actions' messages.
constexpr int kOkOnly = 4;
constexpr int kAdvicePicture = 9;
constexpr int kGoodNewsPicture = 5;
constexpr int kMoralePicture = 10;
constexpr int kSkirineenPicture = 1;

// Answers of the game functions and exit-save screens.
constexpr int kFuncLoad = 3;
constexpr int kFuncSave = 4;
constexpr int kFuncQuit = 5;
constexpr int kFuncOptions = 6;
constexpr int kExitSave = 1;
constexpr int kExitDontSave = 7;

bool LocalSeatValid() { return localHumanPlayer >= 0 && localHumanPlayer < NUM_SEATS; }

// Null stands for no valid local seat, so callers can test the pointer instead of checking
// localHumanPlayer before they index with it.
PLAYER* LocalSeat() { return LocalSeatValid() ? &player[localHumanPlayer] : nullptr; }

// The active territory's record, or null when none is selected.
tagTer* ActiveTerritoryRecord() {
  // Index 0 is refused along with negative and too large ones, so it can serve as the mark for no
  // selection.
  if (activeTerritory < 1 || activeTerritory >= NUM_TERRITORY_RECORDS) return nullptr;
  return &territory[activeTerritory];
}

// A null territory or an invalid local seat counts as not owned, which lets callers pass
// ActiveTerritoryRecord() straight in.
bool OwnedByLocalSeat(const tagTer* t) {
  return t != nullptr && LocalSeatValid() && t->owner == localHumanPlayer;
}

SMenuItem* Item(int id) { return gpMainInterface != nullptr ? FindSMenuItemID(gpMainInterface, id) : nullptr; }

// Without a panel the message is dropped. The invalidation helpers and light routines below rely
// on this and may be called before the panel is built or after it is closed.
void SendToItem(int id, int32_t message, int32_t iParam, intptr_t lParam = 0) {
  if (gpMainInterface != nullptr) SendSMenuItemMessage(gpMainInterface, id, SM_BY_ID, message, iParam, lParam);
}

// A text colour as the font layer takes it while the panel draws (with the menu's palette as the
// font palette): 48 is the menu's own text colour, as its labels have it; any other is an entry of
// the play palette: the port's own index on 8-bit ports, its colour on deeper ones.
uint32_t TextColour(uint32_t index) {
  // The menu's text colour is taken before the depth test, so labels and drawn values match on
  // ports of every depth.
  if (index == kTextColour && gpMainInterface != nullptr) return SMenuTextColor(gpMainInterface->fontForeColor[0]);
  if (gpActiveOffport == nullptr || gpActiveOffport->depth == 8) return index;
  const PLANET_RGBQUAD c = pfinalPal[index & 0xFF];
  // The high bit marks a direct colour rather than a palette index: red 16, green 32, blue 48
  // becomes 0x80102030.
  return 0x80000000u | uint32_t{c.rgbRed} << 16 | uint32_t{c.rgbGreen} << 8 | c.rgbBlue;
}

// The item's text box: `text` in the box (x, y, w, h) of the screen, centred, clipped to the
// item, moved with a pressed button's face.
void DrawItemText(SMenuItem* item, const char* text, int x, int y, int w, int h, uint32_t fore, uint32_t back) {
  RECT itemRect{};
  GetSMenuItemGlobalRect(item, &itemRect);
  // Only the text box moves for a pressed button; itemRect, the clip, stays where it was, so
  // shifted text cannot spill over neighbouring items.
  if (GetSMenuItemState(item) == 1) {
    x += kPressedShift;
    y += kPressedShift;
  }
  if (!SetupSMenuItemFont(item, nullptr)) return;
  FSetForeColor(TextColour(fore));
  FSetBackColor(back);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s", text);
  const RECT box{x, y, x + w, y + h};
  PushDClip();
  // The clip is pushed before it is narrowed and popped whether or not anything was drawn. When no
  // part of the item lies inside the current clip, the text is skipped.
  if (SetSubDClip(&itemRect)) DrawTextBox(buffer, &box, GLTB_CENTER, 0);
  PopDClip();
}

int ItemFontHeight(SMenuItem* item) { return SMenuItemFontHeight(item); }

// --- item procedures ----------------------------------------------------------------------------

int32_t TaxesItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_DRAW) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  // The item's own picture goes down first and the number over it; the other order would cover the
  // number.
  DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  const PLAYER* seat = LocalSeat();
  if (seat == nullptr) return 1;
  RECT r{};
  GetSMenuItemGlobalRect(item, &r);
  const int fh = ItemFontHeight(item);
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(seat->materials[CREDITS]));
  // Centres the text vertically in a slot 24 pixels high that starts 2 below the item's top: a
  // font 12 high begins at top + 8.
  DrawItemText(item, text, r.left + 37, r.top + 2 + (24 - fh) / 2, 37, fh, kTextColour, kTextBack);
  return 1;
}

// Writes two numbers on one button: the turn in a 40 by 28 slot at its left, and drawTime in the
// clock area that OverlayTime also draws into.
int32_t EndTurnItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_DRAW) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  RECT r{};
  GetSMenuItemGlobalRect(item, &r);
  const int fh = ItemFontHeight(item);
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(gameTurn));
  DrawItemText(item, text, r.left + 5, r.top + 5 + (28 - fh) / 2, 40, fh, kTextColour, kTextBack);
  std::snprintf(text, sizeof text, "%d", static_cast<int>(drawTime));
  DrawItemText(item, text, r.left + kClockLeft, r.top + kClockTop + (kClockHeight - fh) / 2, kClockWidth, fh,
               kTextColour, kTextBack);
  return 1;
}

// The research project the bar shows, or 0: a saved game may hold any byte there.
int ShownProject(const PLAYER* seat) {
  if (seat == nullptr) return 0;
  const int p = seat->curTechProject;
  return p >= 1 && p < TECHNOLOGY_COUNT ? p : 0;
}

int32_t ResearchBarItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_DRAW) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  // Project 0 means none. The name is then skipped, but the bar below is still drawn, with both
  // shares at 0, so that an old bar does not remain.
  const int p = ShownProject(LocalSeat());
  if (p != 0 && technology[p].name != nullptr) {
    RECT r{};
    GetSMenuItemGlobalRect(item, &r);
    DrawItemText(item, technology[p].name, r.left, r.top + 14, r.right - r.left, ItemFontHeight(item), kTextColour,
                 kTextBack);
  }
  int invested = 0, coming = 0;
  ResearchBarShares(&invested, &coming);
  DrawResearchBar(invested, coming);
  return 1;
}

// Drawing the morale button also chooses the picture of a different item, the trend. That is why
// InvalidateMorale invalidates the button and has no message for the trend item.
int32_t MoraleChangeItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message == SMM_DRAW) {
    const tagTer* t = ActiveTerritoryRecord();
    if (t != nullptr && (OwnedByLocalSeat(t) || debugVar2 != 0)) {
      // CalcTerritoryMorale has to run before mMods[0] is read, because it leaves its modifiers in
      // mMods. Keeping the result in a separate statement fixes that order.
      const int coming = CalcTerritoryMorale(t);
      SetSMenuItemPart(gpMainInterface, MI_MORALE_TREND, SM_BY_ID, 13, MoraleTrendPicture(coming - mMods[0]));
    }
  }
  return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
}

// A face and its count: image "MI00" in the local race's direction (none for a race out of
// range) and "x N" below it.
void DrawFace(SMenuItem* item, int picture, int x, int y, int count) {
  const PLAYER* seat = LocalSeat();
  RECT r{};
  GetSMenuItemGlobalRect(item, &r);
  if (seat != nullptr && seat->race >= 0 && seat->race < NUM_PLAYABLE_RACES) {
    // x and y are screen positions, while the art call wants offsets from the item's corner, hence
    // the subtraction.
    DrawSMenuItemArt(item, &r, x - r.left, y - r.top, seat->race, picture, 0);
  }
  char text[24];
  std::snprintf(text, sizeof text, "x %d", count);
  DrawItemText(item, text, x, y + 21, 35, 17, kTextColour, kTextBack);
}

}  // namespace

// Both counts start at 0 and stay so when there is no valid seat or no active territory, so
// callers need no separate test.
void MoraleFaceCounts(int* happy, int* sad) {
  *happy = 0;
  *sad = 0;
  if (ProductionFocus == 1) {
    if (LocalSeatValid()) CountPeople(localHumanPlayer, happy, sad);
  } else if (const tagTer* t = ActiveTerritoryRecord()) {
    GetHappySadPeople(t, happy, sad);
  }
}

namespace {

// Unlike the button procedures, this one does not call the default handler on a draw; DrawFace
// paints the whole content.
int32_t MoraleHappyItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_DRAW) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  int happy = 0, sad = 0;
  MoraleFaceCounts(&happy, &sad);
  DrawFace(item, kHappyFace, 387, 358, happy);
  return 1;
}

int32_t MoraleSadItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_DRAW) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  int happy = 0, sad = 0;
  MoraleFaceCounts(&happy, &sad);
  // The happy face starts at y 358 and its count ends at 358 + 21 + 17 = 396, exactly where the
  // sad face begins. Moving one means moving the other.
  DrawFace(item, kSadFace, 387, 396, sad);
  return 1;
}

// One procedure serves all ten figures and finds its row from the item's id. It draws the stock
// and, on the line below, the change expected for it.
int32_t ProductionItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_DRAW) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  const int row = item->id - MI_FIRST_FIGURE;
  if (row < 0 || row > 9 || !LocalSeatValid()) return 1;
  PLAYER_STATS stats{};
  // The seat's totals are fetched in both modes. For a single territory the material entries from
  // 1 up are then cleared and refilled with that territory's production, so with no territory
  // selected the figures show 0.
  GetPlayerStats(&stats, localHumanPlayer);
  if (ProductionFocus == 0) {
    for (int m = 1; m < TOTAL_MATERIALS; ++m) stats.materials[m] = stats.newMaterials[m] = 0;
    if (tagTer* t = ActiveTerritoryRecord()) CalcTerritoryProduction(t, &stats);
  }
  const int material = respic[row][2];
  RECT r{};
  GetSMenuItemGlobalRect(item, &r);
  const int fh = ItemFontHeight(item);
  char number[kFormatNumberSize];
  char text[kFormatNumberSize + 2];
  FormatNumber(stats.materials[material], number);
  // The two lines stack upwards from the bottom edge: with a font 10 high the stock starts at
  // bottom - 25 and the change at bottom - 15.
  DrawItemText(item, number, r.left, r.bottom - 2 * fh - 5, r.right - r.left, fh, kTextColour, kFigureBack);
  const int change = stats.newMaterials[material];
  FormatNumber(change, number);
  // A change of 0 counts as a gain: it gets the plus sign and the gain colour. The two extra bytes
  // in text leave room for that sign.
  std::snprintf(text, sizeof text, change >= 0 ? "+%s" : "%s", number);
  DrawItemText(item, text, r.left, r.bottom - fh - 5, r.right - r.left, fh,
               change >= 0 ? kGainColour : kLossColour, kFigureBack);
  return 1;
}

// The satellite map in the panel's item 42 (hot spot 1).
void DrawPanelSatellite() { DrawSatellite(); }

int32_t SatelliteViewItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_DRAW) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  DrawPanelSatellite();
  return 1;
}

// --- the actions --------------------------------------------------------------------------------

void InvalidateFiguresAndMorale() {
  InvalidateProductionIcons();
  InvalidateMorale();
}

}  // namespace

// Maps an item to its action. Actions that can alter stocks or morale are followed by an
// invalidation here, not inside the action, so calling such an action directly leaves the figures
// as they were drawn.
void RunMainPanelAction(int item) {
  switch (item) {
    case MI_HELP: RunHelpScreenDialog(HelpOverview()); break;
    case MI_GAME_FUNCTIONS: PlayerSettings(); break;
    case MI_SCENARIO_STATUS: ShowScenarioStatus(); break;
    case MI_BUILD:
      if (curDialog == DLG_SETTLEMENT) {
        SelectBuilding();
      } else {
        UserMessage("Building Button Disabled",
                    "You must be in the Settlement View in order to place buildings.", kOkOnly, nullptr,
                    kAdvicePicture);
      }
      break;
    case MI_PACTS:
      if (allowAlliances != 0) {
        RunPactScreenDialog();
      } else {
        UserMessage("Pacts Button Disabled",
                    "The ALLOW ALLIANCES option was not selected during game setup phase.", kOkOnly, nullptr,
                    kAdvicePicture);
      }
      break;
    case MI_EVENT_LOG: ShowEventLog(); break;
    case MI_RESEARCH: ChangeTechRate(); break;
    case MI_CHAT: SendChat(); break;
    case MI_CREDITS:
      SetGlobalTax();
      InvalidateFiguresAndMorale();
      // The credits action redraws at once instead of waiting for the draw at the end of the poll.
      DrawMainInterface();
      break;
    case MI_ZOOM: TryToZoomIntoTerritory(); break;
    case MI_RESOURCES_VISIBLE: ToggleResourcesVisible(); break;
    case MI_DEMOLISH:
      DemolishBuilding();
      InvalidateFiguresAndMorale();
      break;
    case MI_BLACK_MARKET:
      ContactSkirineen();
      InvalidateFiguresAndMorale();
      break;
    case MI_RESOURCE_VIEW: NextResourceView(); break;
    case MI_COLONY_ASSISTANT: ColonyAssistant(); break;
    case MI_MORALE:
      SettlementMorale();
      InvalidateFiguresAndMorale();
      break;
    case MI_END_TURN: EndTurn(); break;
    case MI_FOCUS: ToggleProdFocus(); break;
    default: break;
  }
}

namespace {

void MoveItem(int id, int x, int y) {
  if (SMenuItem* item = Item(id)) {
    // Invalidated before and after the move: the first call repaints the place the item leaves,
    // the second the place it arrives at.
    InvalidateSMenuItemDisplayRect(item);
    MoveSMenuItem(item, x, y, 1);
    InvalidateSMenuItemDisplayRect(item);
  }
}

// Menu-relative place of the resource button in use.
void PlaceResourceButton(int id) {
  if (gpMainInterface == nullptr) return;
  // The place is kept in screen coordinates and items are positioned relative to the menu. For a
  // menu at (0, 320) the button would go to (435, 40).
  MoveItem(id, kResourceButtonPlace.left - gpMainInterface->x, kResourceButtonPlace.top - gpMainInterface->y);
}

void SetResourceViewPicture() {
  if (gpMainInterface != nullptr) {
    SetSMenuItemPart(gpMainInterface, MI_RESOURCE_VIEW, SM_BY_ID, 13, resourceViewParts[ResourceViewState]);
  }
}

}  // namespace

// --- life cycle ---------------------------------------------------------------------------------

int InitMainInterface() {
  // A second call while the panel exists succeeds without building another. If the template cannot
  // be had, the result is 0 and both globals stay null.
  if (ghMainInterface != nullptr) return 1;
  MPHandle handle = GetSMenu(nullptr, kPanelTemplate);
  if (handle == nullptr) return 0;
  ghMainInterface = handle;
  // The handle stays locked for the panel's whole life, because gpMainInterface points into its
  // memory; CloseMainInterface unlocks it before disposing of it.
  gpMainInterface = static_cast<SMenu*>(LockMPHandle(handle, 1));
  gpMainInterface->offport = gpPlayOffport;
  gpMainInterface->urProc = DefaultInterfaceUR;
  gpMainInterface->userData = static_cast<int32_t>(PlayWindow());
  InitSMenu(gpMainInterface);
  struct ProcRow {
    int id;
    SMenuItemProc proc;
  };
  const ProcRow procs[] = {
      {MI_CREDITS, TaxesItemProc},          {MI_MORALE, MoraleChangeItemProc},
      {MI_END_TURN, EndTurnItemProc},       {MI_RESEARCH_BAR, ResearchBarItemProc},
      {MI_HAPPY, MoraleHappyItemProc},      {MI_SAD, MoraleSadItemProc},
      {MI_SATELLITE, SatelliteViewItemProc},
  };
  // SendToItem works through gpMainInterface, so the procedures can be attached only after that
  // pointer is set. The function pointer travels in the message's lParam.
  for (const ProcRow& row : procs) SendToItem(row.id, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(row.proc));
  for (int id = MI_FIRST_FIGURE; id <= kLastFigure; ++id) {
    SendToItem(id, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&ProductionItemProc));
  }
  return 1;
}

void CloseMainInterface() {
  if (ghMainInterface == nullptr) return;
  LockMPHandle(ghMainInterface, 0);
  DisposeSMenu(ghMainInterface);
  ghMainInterface = nullptr;
  gpMainInterface = nullptr;
}

void DrawMainInterface() {
  if (gpMainInterface != nullptr) DefaultDrawInterfaceDialog(gpMainInterface);
}

// Marks the whole menu rectangle for redrawing, then sends the items with live values their own
// invalidation messages as well.
void InvalidateMainInterface() {
  if (gpMainInterface == nullptr) return;
  const SMenu* m = gpMainInterface;
  const RECT r{m->x, m->y, m->x + m->width, m->y + m->height};
  InvalidateInterfaceRect(&r);
  InvalidateProductionIcons();
  InvalidateMorale();
  InvalidateResearchBar();
  InvalidateTaxButton();
}

// One pass of the panel: poll, perhaps act, draw. The poll's answer is returned unchanged,
// whatever the action did, and 0 is returned when there is no panel.
int CheckMainInterface() {
  if (gpMainInterface == nullptr) return 0;
  int32_t item = 0;
  const int32_t answer = PollSMenu(gpMainInterface, &item);
  // An action runs only once the mouse button is up and only for items 3 to 22, which leaves out
  // the faces, lights, satellite map and figures. If the action closes the panel, the draw that
  // follows does nothing.
  if (answer == 0 && item >= MI_HELP && item <= MI_RESEARCH_BAR && MSDown() == 0) RunMainPanelAction(item);
  DrawMainInterface();
  return answer;
}

void DisableMainInterface(bool flag) {
  KASSERT(gpMainInterface != nullptr);
  // The dimming works on what is already on the port, so a second pass would darken it further.
  // The disabled flag is tested here, before DisableSMenu below changes it, to keep it to one
  // pass.
  if (flag && (gpMainInterface->info & SM_INFO_DISABLED) == 0) {
    InvalidateInterfaceRect(&kWholeScreenRect);
    // Port and clip are both saved, and restored in reverse order, so the caller's drawing state
    // survives the effect.
    PushActiveOffport(gpPlayOffport);
    PushDClip();
    SetDClip(&kWholeScreenRect);
    DEffectRect(0, 0, 640, 480, kDimEffect, 0, 1);
    PopDClip();
    PopActiveOffport();
  }
  DisableSMenu(gpMainInterface, flag ? 1 : 0);
}

void DisableMainPanelScreen(bool flag) {
  if (gpMainInterface != nullptr) DisableMainInterface(flag);
}

// --- invalidation -------------------------------------------------------------------------------

void InvalidateTaxButton() { SendToItem(MI_CREDITS, SMM_INVALIDATE, 0); }
void InvalidateResearchBar() { SendToItem(MI_RESEARCH_BAR, SMM_INVALIDATE, 0); }
void InvalidateEndTurnButton() { SendToItem(MI_END_TURN, SMM_INVALIDATE, 0); }
void InvalidateSatelliteView() { SendToItem(MI_SATELLITE, SMM_INVALIDATE, 0); }

void InvalidateMorale() {
  SendToItem(MI_HAPPY, SMM_INVALIDATE, 0);
  SendToItem(MI_SAD, SMM_INVALIDATE, 0);
  SendToItem(MI_MORALE, SMM_INVALIDATE, 0);
}

void InvalidateProductionIcons() {
  for (int id = MI_FIRST_FIGURE; id <= kLastFigure; ++id) SendToItem(id, SMM_INVALIDATE, 0);
}

// Compares addresses, so it reacts only to the local seat's own entry in player; another seat's
// record, or a copy of this one, changes nothing on the panel.
void UpdateGlobalStats(PLAYER* p) {
  if (p == nullptr || !LocalSeatValid() || p != &player[localHumanPlayer]) return;
  InvalidateTaxButton();
  RedrawProduction();
  RedrawResearch();
  RedrawMorale();
}

// --- lights -------------------------------------------------------------------------------------

void SetPlayerColors() {
  // Every light is hidden first, so the early return for a local or finished game leaves none
  // showing, and a seat that has emptied loses its light. Seat s uses item 35 + s, and item 42 is
  // already the satellite map.
  for (int s = 0; s < kNumLights; ++s) SendToItem(MI_FIRST_LIGHT + s, SMM_SHOW, 0, 1);
  if (netType == 0 || gameOver != 0) return;
  for (int s = 0; s < kNumLights; ++s) {
    if (player[s].controller == CONTROLLER_EMPTY) continue;
    const int race = player[s].race;
    // A seat without a playable race (deleted by the editor, or from a save) has no light.
    if (race < 0 || race >= NUM_PLAYABLE_RACES) continue;
    SendToItem(MI_FIRST_LIGHT + s, SMM_SHOW, 1, 1);
    SendToItem(MI_FIRST_LIGHT + s, SMM_CHECK, 0);
    if (gpMainInterface != nullptr) {
      // The picture follows the race, not the seat: race 0 uses 4001, race 2 uses 4003.
      SetSMenuItemPart(gpMainInterface, MI_FIRST_LIGHT + s, SM_BY_ID, 13, kFirstLightPicture + race);
    }
  }
}

void PlayerToggleLight(int on, int seat) {
  // The item id is computed from the seat, so an unchecked seat of -1 would reach item 34, the sad
  // face.
  if (seat < 0 || seat >= kNumLights) return;
  SendToItem(MI_FIRST_LIGHT + seat, SMM_CHECK, on != 0 ? 1 : 0);
}

// --- resource views and focus -------------------------------------------------------------------

void SwitchToResourceView() {
  // The two resource buttons share one place. The unused one is moved far off the screen instead
  // of being hidden, and the view starts again at state 0.
  MoveItem(MI_RESOURCES_VISIBLE, kOutOfSight, kOutOfSight);
  PlaceResourceButton(MI_RESOURCE_VIEW);
  ResourceViewState = 0;
  SetResourceViewPicture();
}

void SwitchToUnitResources() {
  MoveItem(MI_RESOURCE_VIEW, kOutOfSight, kOutOfSight);
  PlaceResourceButton(MI_RESOURCES_VISIBLE);
  showFlatBuildings = 0;
}

void NextResourceView() {
  ResourceViewState = (ResourceViewState + 1) % 6;
  SetResourceViewPicture();
  // The flat buildings flip only on entering or leaving state 0: going forward, that is the step 0
  // to 1 and the step 5 to 0. States 1 to 5 therefore share one setting.
  if (ResourceViewState == 1 || ResourceViewState == 0) ToggleFlatBuildings();
  RedrawBackWnd();
}

void PrevResourceView() {
  ResourceViewState = ResourceViewState == 0 ? 5 : ResourceViewState - 1;
  SetResourceViewPicture();
  // The same two crossings in the other direction: 0 to 5 leaves state 0, and 1 to 0 returns to
  // it.
  if (ResourceViewState == 5 || ResourceViewState == 0) ToggleFlatBuildings();
  RedrawBackWnd();
}

void ToggleProdFocus() {
  ProductionFocus = ProductionFocus == 0 ? 1 : 0;
  InvalidateFiguresAndMorale();
}

// --- actions ------------------------------------------------------------------------------------

void SetGlobalTax() {
  // No selected territory counts as not owned and gives the same message.
  if (OwnedByLocalSeat(ActiveTerritoryRecord())) {
    InitTaxes();
    DrawTaxes();
  } else {
    UserMessage("Derev's Advice", "You cannot set tax rates for a territory you do not own.", kOkOnly, nullptr,
                kAdvicePicture);
  }
}

void ChangeTechRate() {
  const PLAYER* seat = LocalSeat();
  if (seat == nullptr) return;
  // The message appears only when no project is running and none can be started. With a project
  // under way the tree opens even if nothing else is available.
  if (seat->curTechProject == 0 && NextAvailTech(seat, 0) == 0) {
    UserMessage("Good News!", "We have researched all of the technologies we can.  The planet will soon be ours!",
                kOkOnly, nullptr, kGoodNewsPicture);
    return;
  }
  EndVideo();
  InitTechTree();
}

// mods is read by fixed index and not in order, and two lines are sums: mods[3] = 5 and mods[6] =
// -2 print as Military Presence +3. The culture maximum looks at mods[7] alone, so 20 + 10 prints
// +30 without that line, while 25 + 0 prints it. Output is cut to textSize.
void FormatMoraleReport(int current, int coming, const int* mods, char* text, int textSize) {
  std::snprintf(text, static_cast<size_t>(textSize),
                "Morale is currently:\t%d\nMorale will become:\t%d\n\n\tMODIFIERS\nOver population:\t\t%+d\n"
                "Starvation:\t\t%+d\nTaxation:\t\t%+d\nCloning:\t\t\t%+d\nMilitary Presence:\t%+d\n"
                "Culture and Art:\t\t%+d\nHospitals:\t\t%+d\n%s",
                current, coming, mods[1], mods[2], mods[5], mods[4], mods[3] + mods[6], mods[7] + mods[8], mods[9],
                mods[7] >= 25 ? "Culture at Maximum" : "");
}

void SettlementMorale() {
  const tagTer* t = ActiveTerritoryRecord();
  if (t == nullptr || t->population <= 0) {
    UserMessage("Derev's Advice", "Territories must have population before they have morale.", kOkOnly, nullptr,
                kAdvicePicture);
    return;
  }
  // Ownership is judged from the seat's entry in whoSees, not from the owner field. The seat is
  // checked first because it indexes the packed array. A nonzero worldGen lifts the restriction.
  const bool owned = LocalSeatValid() && PACKED_GET(t->whoSees, localHumanPlayer) >= ACCESS_OWN;
  if (!owned && worldGen == 0) {
    UserMessage("Derev's Advice", "You may only view the morale of settlements that you own.", kOkOnly, nullptr,
                kAdvicePicture);
    return;
  }
  // This call fills mMods, which the report reads below, so it must come before
  // FormatMoraleReport.
  const int coming = CalcTerritoryMorale(t);
  char title[96];
  char text[512];
  std::snprintf(title, sizeof title, "Morale in %s", t->name);
  FormatMoraleReport(t->morale, coming, mMods, text, sizeof text);
  UserMessage(title, text, kOkOnly, nullptr, kMoralePicture);
}

void ContactSkirineen() {
  // The video is stopped in either case, also when only the message box follows.
  EndVideo();
  if (OwnedByLocalSeat(ActiveTerritoryRecord())) {
    InitSkirneen();
    RunSkirneen();
  } else {
    UserMessage("Derev's Advice",
                "You can only summon the Skirineen from your own settled territories. Select a new territory "
                "and try again.",
                kOkOnly, nullptr, kSkirineenPicture);
  }
}

void ToggleResourcesVisible() {
  resourcesVisible = resourcesVisible == 0 ? 1 : 0;
  RedrawWorldMap();
}

void PlayerSettings() {
  switch (RunGameFuncDialog()) {
    case kFuncLoad: RunLoadGameDialog(); break;
    case kFuncSave: SaveGame(nullptr, 0, 1); break;
    case kFuncQuit: gameOver = 1; break;
    case kFuncOptions: RunGameOptionsDialog(); break;
    default: break;
  }
}

// Leaving with a save ends the game only if SaveGame answers nonzero; otherwise, and for any other
// answer of the dialog, play goes on.
void NewGame() {
  switch (RunExitSaveDialog()) {
    case kExitDontSave: gameOver = 1; break;
    case kExitSave:
      if (SaveGame(nullptr, 1, 0) != 0) gameOver = 1;
      break;
    default: break;
  }
}

void SendChat() { RunChatScreenDialog(); }

// --- what the panel shows -----------------------------------------------------------------------

bool ResearchBarShares(int* invested, int* coming) {
  *invested = *coming = 0;
  const PLAYER* seat = LocalSeat();
  const int p = ShownProject(seat);
  if (p == 0) return false;
  // A nonzero project implies a valid seat, since ShownProject answers 0 for a null one. That
  // makes seat and the localHumanPlayer index below usable without another test.
  const int cost = GetTechCost(seat, &technology[p]);
  PLAYER_STATS stats{};
  GetPlayerStats(&stats, localHumanPlayer);
  ResearchShares(technology[p].amountInvested[localHumanPlayer], stats.researchAmount, cost, invested, coming);
  return true;
}

void ResearchShares(int64_t paid, int64_t comingPoints, int cost, int* invested, int* coming) {
  // A saved cost of 0 or less would divide by nothing: the project shows as paid.
  if (cost <= 0) {
    *invested = *coming = 100;
    return;
  }
  // The products are 64-bit because paid * 100 can pass the 32-bit range: 30,000,000 paid gives
  // 3,000,000,000.
  const int64_t a = std::min<int64_t>(paid * 100 / cost, 100);
  // For 30 paid, 25 coming and a cost of 200, a is 15 and b is 15 + 12 = 27. Each part is rounded
  // down separately, so 1 paid and 1 coming at that cost give 0, not 1. Negative results are
  // raised to 0 below.
  const int64_t b = std::min<int64_t>(a + comingPoints * 100 / cost, 100);
  *invested = static_cast<int>(std::max<int64_t>(a, 0));
  *coming = static_cast<int>(std::max<int64_t>(b, 0));
}

void DrawResearchBar(int invested, int coming) {
  // Drawn through the play surface with the whole screen as its clip.
  const int previous = activeSurface;
  SetActiveSurface(kPlaySurface);
  SetClipRect(0, 0, 640, 480);
  // Three layers, in this order: the full bar in black, the coming share, then the invested share.
  // Because the coming share includes the invested one, drawing it last would hide the invested
  // part.
  ClipRect(kResearchBarX, kResearchBarY, kResearchBarWidth, kResearchBarHeight, 0, 1);
  // Shares of 27 and 15 percent give widths of 27 * 149 / 100 = 40 and 22 pixels, leaving 18
  // visible for the coming part.
  const int comingWidth = std::clamp(coming, 0, 100) * kResearchBarWidth / 100;
  const int investedWidth = std::clamp(invested, 0, 100) * kResearchBarWidth / 100;
  if (comingWidth > 0) ClipRect(kResearchBarX, kResearchBarY, comingWidth, kResearchBarHeight, kResearchComingColour, 1);
  if (investedWidth > 0) {
    ClipRect(kResearchBarX, kResearchBarY, investedWidth, kResearchBarHeight, kResearchInvestedColour, 1);
  }
  if (previous > 0) SetActiveSurface(previous);
}

// The tests run from the lowest change upwards, so each needs only its upper limit: -11 to -25
// gives 2006, -8 gives 2005, 5 gives 2001, and 10 or more 2003. The steps are narrower for gains
// than for losses.
int MoraleTrendPicture(int d) {
  if (d < -25) return 2007;
  if (d <= -11) return 2006;
  if (d <= -6) return 2005;
  if (d <= -1) return 2004;
  if (d == 0) return kMoraleSteady;
  if (d <= 3) return 2000;
  if (d <= 6) return 2001;
  if (d <= 9) return 2002;
  return 2003;
}

// --- operations nothing calls -------------------------------------------------------------------

void SettlementProduction() { DebugMessage("Settlement production is not there."); }

void ViewChat() { DebugMessage("Viewing the chat is not there."); }

void Help() {
  EndVideo();
  RunHelpScreenDialog(HelpOverview());
}

void Toggle3DView() {
  worldMapMode = worldMapMode == 0 ? 1 : 0;
  RedrawBackWnd();
}

void StatsReport() { RunColonyStatsDialog(); }

void DisableMenus() {}

void EnableMenus() {}

void SetTaxRate(int command) {
  const PLAYER* seat = LocalSeat();
  if (seat == nullptr) return;
  // Command 513 stands for rate 0, so 520 means 7. The new rate is sent as a command rather than
  // written to the seat, and an unchanged rate sends nothing.
  const int rate = command - 513;
  if (rate != seat->taxRate) SendSetTaxRate(localHumanPlayer, rate);
}

void OverlayTime(int tool) {
  // The seconds (at most 999) in the clock's digit pictures, centred in the end-turn button's
  // clock; under ten seconds in the red digits. The clock is the panel's own, whatever tool asks.
  (void)tool;
  SMenuItem* item = Item(MI_END_TURN);
  // Item answers null when there is no panel, so gpMainInterface can be read once the first test
  // has passed.
  if (item == nullptr || gpMainInterface->offport == nullptr) return;
  // The clamp also keeps the text to three digits, which is what the four-byte buffer holds with
  // its terminator.
  const int seconds = std::clamp(static_cast<int>(drawTime), 0, 999);
  const int set = seconds < 10 ? kWarningDigits : kClockDigits;
  char digits[4];
  std::snprintf(digits, sizeof digits, "%d", seconds);
  int width = 0, height = 0;
  // A first pass adds up the widths and finds the tallest digit, as centring needs both before
  // drawing starts. If any digit's picture is missing it returns here, before the port or clip is
  // touched.
  for (const char* d = digits; *d != '\0'; ++d) {
    int w = 0, h = 0;
    if (GetSMenuItemArtSize(item, *d - '0', set, 0, &w, &h) != 1) return;
    width += w;
    height = std::max(height, h);
  }
  RECT r{};
  GetSMenuItemGlobalRect(item, &r);
  const RECT clock{r.left + kClockLeft, r.top + kClockTop, r.left + kClockLeft + kClockWidth,
                   r.top + kClockTop + kClockHeight};
  // Three digits 12 wide make 36, so drawing starts 2 pixels inside the 40-pixel clock. Pictures
  // wider than the clock give a negative offset and are cut by the clip on both sides.
  int x = clock.left + (kClockWidth - width) / 2;
  const int y = clock.top + (kClockHeight - height) / 2;
  PushActiveOffport(gpMainInterface->offport);
  PushDClip();
  SetDClip(&clock);
  for (const char* d = digits; *d != '\0'; ++d) {
    int w = 0;
    GetSMenuItemArtSize(item, *d - '0', set, 0, &w, nullptr);
    DrawSMenuItemArt(item, &clock, x - clock.left, y - clock.top, *d - '0', set, 0);
    x += w;
  }
  PopDClip();
  PopActiveOffport();
  // The digits went straight to the panel's port, so their rectangle is reported as changed
  // afterwards.
  InvalidateInterfaceRect(&clock);
}

void ShutOffCombatPaused() { resourcesVisible = 0; }

KESTRANE_STATE_RESET(kResetState, [] {
  // A test that left its panel open leaves it to the library's shutdown; only the names go.
  ghMainInterface = nullptr;
  gpMainInterface = nullptr;
  ProductionFocus = 0;
  ResourceViewState = 0;
});
