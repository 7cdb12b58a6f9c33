// The landing-site selection screen and its command's executor.
#include "screens/landing.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ai/ai_services.h"
#include "commands/command_layer.h"
#include "commands/net_intake.h"
#include "commands/player_commands.h"
#include "engine/game/computer_seats.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/game/turn_barriers.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/planet_palettes.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/territory_names.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/input/mouse.h"
#include "gamelib/text/fonts.h"
#include "gamelib/text/text_boxes.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_polling.h"
#include "platform/clock.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/balloon_help.h"
#include "presentation/satellite_map.h"
#include "presentation/screen_dispatch.h"
#include "screens/race_land_background.h"
#include "screens/race_selection.h"
#include "screens/help_tree.h"
#include "screens/screens_services.h"

LandingScreenState landing;
int inPickTerritory = 0;

namespace {

constexpr uint32_t kLandingTemplate = 0x33313044;  // "D013"

// The texts of the screen.
constexpr const char* kSelectSites = "Select Landing Sites";
constexpr const char* kPleaseSelect = "%s colony leader, please select your landing site.";
constexpr const char* kPleaseWait = "Please wait while the %s colony leader chooses a landing site...";
constexpr const char* kCantOcean = "Can't Land: Ocean Territory";
constexpr const char* kCantAdjacent = "Can't Land: Adjacent to enemy colony.";
constexpr const char* kMayLand = "We may land here.";
constexpr const char* kCantOwned = "Can't Land: Owned by %s";
constexpr const char* kBalloonTemplate =
    "%s\nTerrain Type: %s\n\n%d building sites\n%d adjacent land territories\n\n%s\n";
constexpr const char* kCantWasteland = "Can't Land: Wasteland Territory";

// The help page of each base terrain.
constexpr const char* kTerrainHelpPages[NUM_BASE_TERRAINS] = {"Oceans", "Plains", "Forests", "Swamps", "Mountains", "Wastelands"};

// The map text's box under the map.
constexpr RECT kMapTextRect = {323, 315, 609, 359};

// A computer's or remote human's turn is shown this long.
constexpr uint32_t kChooserPauseMs = 1000;
// How long a pause rests between pumps.
constexpr uint32_t kPauseRestMs = 10;

InterfaceScreen screen;

int Seats() { return std::clamp(static_cast<int>(numPlayers), 0, NUM_SEATS); }

const char* RaceName(int seat) {
  if (!IsSeat(seat)) return "";
  const int race = player[seat].race;
  return race >= 0 && race < NUM_PLAYABLE_RACES ? raceNames[race] : "";
}

bool IsLandTerrain(const tagTer& t) {
  return HasBaseTerrain(t) && t.baseTerrain != TERRAIN_SEA && t.baseTerrain != TERRAIN_WASTELAND;
}

// Real land with tiles: the only ground a colony lands on.
bool IsLandableGround(const tagTer& t) { return IsRealTerritory(t) && IsLandTerrain(t); }

void ClearMarks(int32_t marks) {
  const int last = LastTerritoryNumber();
  for (int t = 0; t <= last; ++t) territory[t].flags &= ~marks;
}

void SetMapText(const char* text) {
  std::snprintf(landing.mapText, sizeof landing.mapText, "%s", text != nullptr ? text : "");
}

void ShowNow() {
  InvalidateLanding();
  DrawLanding();
  const plat::HWND shown = PlayWindow() != 0 ? PlayWindow() : IntroWindow();
  if (shown != 0) plat::UpdateWindow(shown);
}

// --- the planet map -----------------------------------------------------------------------------

int WorldW() { return PlanetWidth(); }
int WorldH() { return PlanetHeight(); }

// Without the race background: space, a few stars and frames around the map and its text.
void DrawStandInBackdrop() {
  Offport* port = gpActiveOffport;
  if (port == nullptr) return;
  DRect(0, 0, 640, 480, RGBToPixel(port, 0x080A18));
  const uint32_t star = RGBToPixel(port, 0xC8C8D8);
  const uint32_t dim = RGBToPixel(port, 0x606078);
  uint32_t seed = 0x2545F491u;
  for (int i = 0; i < 140; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const int x = static_cast<int>((seed >> 8) % 640), y = static_cast<int>((seed >> 20) % 480);
    const bool bright = (seed & 3u) == 0;
    DRect(x, y, x + 1 + (bright ? 1 : 0), y + 1 + (bright ? 1 : 0), bright ? star : dim);
  }
}

void DrawFrames() {
  Offport* port = gpActiveOffport;
  if (port == nullptr) return;
  const uint32_t light = RGBToPixel(port, 0x8090B0);
  const uint32_t dark = RGBToPixel(port, 0x202838);
  const uint32_t panel = RGBToPixel(port, 0x141C2C);
  // Around the map (its last column and row are 599 and 303).
  DFrameRect(kLandingMapLeft - 3, kLandingMapTop - 3, kLandingMapRight + 3, kLandingMapBottom + 3, dark);
  DFrameRect(kLandingMapLeft - 2, kLandingMapTop - 2, kLandingMapRight + 2, kLandingMapBottom + 2, light);
  DFrameRect(kLandingMapLeft - 1, kLandingMapTop - 1, kLandingMapRight + 1, kLandingMapBottom + 1, dark);
  // The text panel.
  DRect(kMapTextRect.left, kMapTextRect.top, kMapTextRect.right, kMapTextRect.bottom, panel);
  DFrameRect(kMapTextRect.left, kMapTextRect.top, kMapTextRect.right, kMapTextRect.bottom, light);
}

// In the item's text colour: at 16 bits entry 48 of the menu's palette, at 8 bits the screen entry
// nearest to it (entry 48 of the screen palette is a planet green).
void DrawCentredText(SMenuItem* item, const char* text, const RECT& box, uint32_t flags) {
  if (text == nullptr || *text == 0 || !SetupSMenuItemFont(item, nullptr)) return;
  FSetBackColor(FONT_NO_BACKGROUND);
  FSetForeColor(SMenuTextColor(SMenuItemColor(item, 2, 0)));
  RECT r = box;
  char copy[kLandingBalloonSize];
  std::snprintf(copy, sizeof copy, "%s", text);
  DrawTextBox(copy, &r, flags, 0);
}

int32_t BackgroundProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_DRAW) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  SMenu* menu = GetSMenuItemParent(item);
  PushDClip();
  RECT frame{};
  GetSMenuFrameRect(menu, &frame);
  if (SetSubDClip(&frame)) {
    if (gpRaceLandBG != nullptr) {
      DrawSMenu(gpRaceLandBG);
    } else {
      DrawStandInBackdrop();
    }
    DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
    DrawFrames();
    DrawSatellite();
    DrawCentredText(item, landing.mapText, kMapTextRect, GLTB_CENTER | GLTB_CENTER_VERTICAL);
  }
  PopDClip();
  return 1;
}

// Humans, and seats nobody has claimed yet, land by command; the others land by the computer's
// choice. (A human seat is 1 on its own machine and 2 on the others: both land by command.)
bool LandsByCommand(int seat) {
  const int8_t controller = player[seat].controller;
  return controller != 0 && controller < CONTROLLER_FIRST_COMPUTER;
}

bool InRing(int seat) {
  for (int i = 0; i < Seats(); ++i) {
    if (raceSelectOrder[i] == seat) return true;
  }
  return false;
}

bool InMap(int x, int y) {
  return x >= kLandingMapLeft && x <= kLandingMapRight && y >= kLandingMapTop && y <= kLandingMapBottom;
}

bool LocalHumanChooses() {
  return screen.IsOpen() && landing.endNow == 0 && landing.curPlayer == localHumanPlayer && IsLocalHuman(landing.curPlayer);
}

void SelectAt(int x, int y) {
  int tx = 0, ty = 0;
  if (LandingMapTile(x - kLandingMapLeft, y - kLandingMapTop, &tx, &ty)) SelectTerritory(tx, ty);
}

// The local human lands on the selection: the home-selection command, when there is a
// selection to land on.
void Land() {
  if (!LocalHumanChooses()) return;
  const int t = landing.curTerritory;
  if (t < 1 || t > LastTerritoryNumber()) return;
  if ((territory[t].flags & kLandingMarkNoLanding) != 0 || !IsLandableGround(territory[t])) return;
  SendSelectHome(localHumanPlayer, t);
}

// Keeps a landing for its seat's turn: each territory once, in the order they came.
void Hold(int seat, int t) {
  int16_t* queue = landing.held[seat];
  int& count = landing.heldCount[seat];
  for (int i = 0; i < count; ++i) {
    if (queue[i] == t) return;
  }
  if (count < NUM_TERRITORY_RECORDS) queue[count++] = static_cast<int16_t>(t);
}

// Forgets the landings of a screen that has ended, or of one about to open.
void ForgetLandings() {
  for (int& count : landing.heldCount) count = 0;
  for (int& l : landing.landed) l = 0;
}

// Seat pNum lands on tNum: its home and the territory's owner; while the screen runs, the marks
// follow and the ring moves on (when this screen is current; else when it is current again).
void Settle(int pNum, int tNum) {
  player[pNum].homeTerritory = static_cast<int16_t>(tNum);
  territory[tNum].owner = static_cast<int8_t>(pNum);
  if (!(inPickTerritory != 0 && screen.IsOpen())) return;
  landing.landed[pNum] = 1;
  MarkReachableTerritories(landing.adjacent);
  if (curDialog == DLG_LANDING) {
    IncPlayer();
    ShowNow();
  } else {
    // Another screen (the help browser) stands over this one: the ring moves on when this one
    // is current again.
    landing.advancePending = 1;
  }
}

// The seat choosing lands on the first of its held landings allowed now; those before it are
// dropped. Then the same for the seat after it, should that one's landings be here already.
void TakeHeld() {
  for (;;) {
    if (inPickTerritory == 0 || !screen.IsOpen() || landing.endNow != 0) return;
    const int seat = landing.curPlayer;
    if (!IsSeat(seat) || landing.landed[seat] != 0 || landing.heldCount[seat] <= 0) return;
    int16_t* queue = landing.held[seat];
    const int t = queue[0];
    landing.heldCount[seat] -= 1;
    std::memmove(queue, queue + 1, sizeof(int16_t) * static_cast<size_t>(landing.heldCount[seat]));
    if ((territory[t].flags & kLandingMarkNoLanding) != 0) continue;
    Settle(seat, t);
  }
}

// One mouse event over the map, taken before the menu sees it: the first case that matches.
// False when none matched.
bool MapMouseEvent() {
  int32_t x = 0, y = 0, flags = 0;
  if (MSPeekPress(0x1, &x, &y, &flags) == 1 && InMap(x, y)) {
    MSPress(0x1, &x, &y, &flags);
    SelectAt(x, y);
  } else if (MSPeekDblPress(0x1, &x, &y, &flags) == 1 && InMap(x, y)) {
    MSDblPress(0x1, &x, &y, &flags);
    SelectAt(x, y);
    Land();
  } else if (MSPeekPress(0x2, &x, &y, &flags) == 2 && InMap(x, y)) {
    MSPress(0x2, &x, &y, &flags);
    landing.inBalloonHelp = 1;
    BeginBalloonHelp();
  } else if (landing.inBalloonHelp != 0 && MSPeekRelease(0x2, &x, &y, &flags) == 2) {
    MSRelease(0x2, &x, &y, &flags);
    landing.inBalloonHelp = 0;
    EndBalloonHelp();
    InvalidateLanding();
  } else {
    return false;
  }
  return true;
}

// Every event over the map that one pump brought (a double click brings a press and a double
// press together), so that the menu, which spans the whole screen, takes none of them.
void MapMouse() {
  for (int i = 0; i < kMouseBufferSize && screen.IsOpen() && landing.endNow == 0; ++i) {
    if (!MapMouseEvent()) break;
  }
}

void PollDraw() {
  MapMouse();
  if (screen.IsOpen()) DrawLanding();
}

}  // namespace

// --- the map's scale ------------------------------------------------------------------------------

LandingMapScale LandingScale(int w, int h) {
  const SatelliteScale s = SatelliteScaleFor(kLandingMapSide, kLandingMapSide, w, h);
  return LandingMapScale{s.size, s.extras};
}

bool LandingMapTile(int px, int py, int* tx, int* ty) {
  if (px < 0 || py < 0 || px >= kLandingMapSide || py >= kLandingMapSide) return false;
  const SatelliteScale s = SatelliteScaleFor(kLandingMapSide, kLandingMapSide, WorldW(), WorldH());
  const int x = SatelliteAxisTile(px, s.size, s.extras);
  const int y = SatelliteAxisTile(py, s.size, s.rowExtras);
  if (OnMap(x, y) == 0) return false;
  if (tx != nullptr) *tx = x;
  if (ty != nullptr) *ty = y;
  return true;
}

POINT LandingTileOrigin(int tx, int ty) {
  const SatelliteScale s = SatelliteScaleFor(kLandingMapSide, kLandingMapSide, WorldW(), WorldH());
  return POINT{kLandingMapLeft + SatelliteAxisOrigin(tx, s.size, s.extras), kLandingMapTop + SatelliteAxisOrigin(ty, s.size, s.rowExtras)};
}

// --- the selectable territories -----------------------------------------------------------------

void MarkReachableTerritories(int adjacentAllowed) {
  const int last = LastTerritoryNumber();
  for (int t = 0; t <= last; ++t) {
    tagTer& ter = territory[t];
    if (!IsLandTerrain(ter)) {
      ter.flags |= kLandingMarkNoLanding;
      continue;
    }
    if (!IsSeat(ter.owner)) continue;
    ter.flags |= kLandingMarkNoLanding;
    if (adjacentAllowed) continue;
    for (int n = 0; n <= last; ++n) {
      if (IsConnected(ter, n)) territory[n].flags |= kLandingMarkNoLanding;
    }
  }
}

int FindLegalStartSite() {
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    const tagTer& ter = territory[t];
    if (!IsNoOwner(ter.owner) || !IsLandTerrain(ter) || ter.numTiles <= 0) continue;
    if ((ter.flags & (kLandingMarkNoLanding | TER_FLAG_NOT_REAL)) != 0) continue;
    return t;
  }
  return -1;
}

void SetSelectableTerritories() {
  landing.curTerritory = -1;
  ClearMarks(kLandingMarkSelected | kLandingMarkNoLanding);
  MarkReachableTerritories(0);
  landing.curTerritory = FindLegalStartSite();
  if (landing.curTerritory < 0) {
    ClearMarks(kLandingMarkSelected | kLandingMarkNoLanding);
    MarkReachableTerritories(1);
    landing.curTerritory = FindLegalStartSite();
  }
  if (landing.curTerritory > 0) territory[landing.curTerritory].flags |= kLandingMarkSelected;
}

void SelectTerritory(int x, int y) {
  if (!LocalHumanChooses()) return;
  if (x < 0 || y < 0 || x >= WorldW() || y >= WorldH()) return;
  const int t = worldMap[y][x].tNum;
  if (t < 1 || t > LastTerritoryNumber()) return;
  tagTer& ter = territory[t];
  if ((ter.flags & kLandingMarkNoLanding) != 0 || !IsRealTerritory(ter)) return;
  const int previous = landing.curTerritory;
  if (previous >= 0 && previous <= LastTerritoryNumber()) territory[previous].flags &= ~kLandingMarkSelected;
  landing.curTerritory = t;
  ter.flags |= kLandingMarkSelected;
  InvalidateLanding();
}

// --- the ring of choosers -----------------------------------------------------------------------

void ShowActivePlayer() {
  const int seat = landing.curPlayer;
  if (IsSeat(seat)) ShowRace(player[seat].race);
  SetSelectableTerritories();
  char text[kLandingMapTextSize];
  if (IsSeat(seat) && seat == localHumanPlayer && IsLocalHuman(seat)) {
    std::snprintf(text, sizeof text, kPleaseSelect, RaceName(seat));
    SetMapText(text);
    if (screen.IsOpen()) SendSMenuItemMessage(screen.menu(), LAND_OK, SM_BY_ID, SMM_DISABLE, 0, 0);
    InvalidateLanding();
    return;
  }
  std::snprintf(text, sizeof text, kPleaseWait, RaceName(seat));
  SetMapText(text);
  if (screen.IsOpen()) SendSMenuItemMessage(screen.menu(), LAND_OK, SM_BY_ID, SMM_DISABLE, 1, 0);
  ShowNow();
  PumpMessagesFor(kChooserPauseMs, nullptr, kPauseRestMs);
}

void IncPlayer() {
  const int seats = Seats();
  if (seats <= 0) {
    landing.endNow = 1;
    return;
  }
  landing.nowSelecting -= 1;
  if (landing.nowSelecting < 0 || landing.nowSelecting >= seats) landing.nowSelecting = seats - 1;
  const int seat = raceSelectOrder[landing.nowSelecting];
  if (seat != landing.firstPlayerToPick) {
    landing.curPlayer = seat;
    ShowActivePlayer();
    return;
  }
  const int lastChooser = landing.curPlayer;
  landing.endNow = 1;
  if (!IsLocalHuman(lastChooser)) PumpMessagesFor(kChooserPauseMs, nullptr, kPauseRestMs);
}

void SelectTimer() {
  if (!screen.IsOpen() || landing.endNow != 0) return;
  const int seat = landing.curPlayer;
  if (!IsSeat(seat)) return;
  if (LandsByCommand(seat)) return;
  const int t = AutoLandSeat(seat, &landing.adjacent);
  if (t < 0) {
    // No land at all for this colony: the planet is rejected on every machine alike, and the
    // engine makes another.
    map_ok = 0;
    landing.endNow = 1;
    return;
  }
  landing.landed[seat] = 1;
  MarkReachableTerritories(landing.adjacent);
  IncPlayer();
  InvalidateLanding();
}

void SelectInit() {
  map_ok = 1;
  SetSelectableTerritories();
  SetMapText(kSelectSites);
  landing.adjacent = 0;
  landing.endNow = 0;
  landing.advancePending = 0;
  for (int& l : landing.landed) l = 0;
  const int seats = Seats();
  if (seats <= 0) {
    landing.endNow = 1;
    return;
  }
  int index = 0;
  if (netType != 0) {
    index = seats - 1;
  } else {
    switch (computerSkill) {
      case 0: index = 0; break;
      case 1: index = seats / 2; break;
      case 2: index = seats * 3 / 4; break;
      default: index = MyRandom(seats, "SelectInit"); break;
    }
  }
  landing.nowSelecting = std::clamp(index, 0, seats - 1);
  landing.curPlayer = landing.firstPlayerToPick = raceSelectOrder[landing.nowSelecting];
  ShowActivePlayer();
}

// --- the screen -----------------------------------------------------------------------------------

bool LandingOpen() { return screen.IsOpen(); }

SMenu* LandingMenu() { return screen.menu(); }

int InitLanding() {
  if (!screen.Open(DLG_LANDING, kLandingTemplate, &kWholeScreenRect)) return 0;
  SendSMenuItemMessage(screen.menu(), LAND_BACKGROUND, SM_BY_ID, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&BackgroundProc));
  landing.curTerritory = 0;
  landing.inBalloonHelp = 0;
  landing.balloonText[0] = 0;
  landing.helpPage = nullptr;
  // Another planet is made only on the machine that asks for it: in a network game every machine
  // keeps the planet they share.
  if (netType != 0) SendSMenuItemMessage(screen.menu(), LAND_REJECT, SM_BY_ID, SMM_DISABLE, 1, 0);
  InitSatelliteView(0);
  SelectInit();
  return 1;
}

void CloseLanding() {
  if (!screen.IsOpen()) return;
  screen.Close(InterfaceScreen::Redraw::kIntroFirst);
  // The marks are the screen's own: the game draws those bits otherwise.
  ClearMarks(kLandingMarkSelected | kLandingMarkNoLanding);
  EndSatelliteView();
  landing.inBalloonHelp = 0;
  EndBalloonHelp();
  ForgetLandings();
}

int CheckLanding() {
  if (!screen.IsOpen() || landing.endNow != 0) return 0;
  if (landing.advancePending != 0 && curDialog == DLG_LANDING) {
    landing.advancePending = 0;
    IncPlayer();
    InvalidateLanding();
    if (landing.endNow != 0) return 0;
  }
  // Commands that arrived (the main window's tick takes them too; a run without one relies on
  // this).
  while (NetworkGameStarted() && screen.IsOpen() && landing.endNow == 0 && RetrieveNetCapsule() != 0) {
  }
  if (!screen.IsOpen() || landing.endNow != 0) return 0;
  // Landings that came before their seat's turn are tried now that the turn has come.
  TakeHeld();
  if (!screen.IsOpen() || landing.endNow != 0) return 0;
  SelectTimer();
  if (!screen.IsOpen() || landing.endNow != 0) return 0;
  if (gpRaceLandBG != nullptr) UpdateSMenuAnimations(gpRaceLandBG);
  const int item = screen.Poll(&PollDraw);
  if (!screen.IsOpen() || landing.endNow != 0) return 0;
  switch (item) {
    case LAND_HELP: {
      const int t = landing.curTerritory;
      landing.helpPage = t >= 1 && t <= LastTerritoryNumber() ? TerrainHelpPage(territory[t].baseTerrain) : nullptr;
      // The terrain's own page; the overview when no territory is chosen.
      HELP_MENU* page = t >= 1 && t <= LastTerritoryNumber() ? TerrainHelpPageNode(territory[t].baseTerrain) : nullptr;
      RunHelpScreenDialog(page != nullptr ? page : HelpOverview());
      break;
    }
    case LAND_OK: Land(); break;
    case LAND_QUIT:
      gameOver = 1;
      landing.endNow = 1;
      break;
    case LAND_REJECT:
      if (netType != 0) break;
      map_ok = 0;
      landing.endNow = 1;
      break;
    default: break;
  }
  return 0;
}

void InvalidateLanding() {
  if (!screen.IsOpen()) return;
  InvalidateInterfaceRect(&kWholeScreenRect);
  // A balloon over the map is painted again after the screen under it.
  if (hWndBalloon != 0) plat::InvalidateRect(hWndBalloon, nullptr, false);
}

void DrawLanding() {
  if (screen.IsOpen()) screen.Draw();
}

void DisableLanding(bool flag) { screen.Disable(flag); }

const char* TerrainHelpPage(int terrain) {
  return terrain >= TERRAIN_SEA && terrain <= TERRAIN_WASTELAND ? kTerrainHelpPages[terrain] : nullptr;
}

const char* PickTerritoryMouseOnWhat(POINT point) {
  if (inPickTerritory == 0 || !screen.IsOpen() || landing.inBalloonHelp == 0) return nullptr;
  if (!InMap(point.x, point.y)) return nullptr;
  int tx = 0, ty = 0;
  if (!LandingMapTile(point.x - kLandingMapLeft, point.y - kLandingMapTop, &tx, &ty)) return nullptr;
  const int t = worldMap[ty][tx].tNum;
  if (t < 1 || t > LastTerritoryNumber()) return nullptr;
  tagTer& ter = territory[t];
  char status[96];
  if (IsSeat(ter.owner)) {
    std::snprintf(status, sizeof status, kCantOwned, RaceName(ter.owner));
  } else if (ter.baseTerrain == TERRAIN_SEA) {
    std::snprintf(status, sizeof status, "%s", kCantOcean);
  } else if (ter.baseTerrain == TERRAIN_WASTELAND) {
    std::snprintf(status, sizeof status, "%s", kCantWasteland);
  } else if ((ter.flags & kLandingMarkNoLanding) != 0) {
    std::snprintf(status, sizeof status, "%s", kCantAdjacent);
  } else {
    std::snprintf(status, sizeof status, "%s", kMayLand);
  }
  char name[TERRITORY_NAME_SIZE + 1];
  std::memcpy(name, ter.name, TERRITORY_NAME_SIZE);
  name[TERRITORY_NAME_SIZE] = 0;
  const char* terrain = HasBaseTerrain(ter) ? terrainTypes[ter.baseTerrain] : "";
  std::snprintf(landing.balloonText, sizeof landing.balloonText, kBalloonTemplate, name, terrain, NumBuildingSites(&ter),
                NumAdjacentLand(&ter), status);
  return landing.balloonText;
}

// --- the engine's entry and the command's executor -------------------------------------------------

void SelectHomeTerritories() {
  if (gameHooks.selectHomeTerritories) {
    gameHooks.selectHomeTerritories();
    return;
  }
  // Landings that other machines send once past the barrier may come before this machine's
  // screen is open (in the same pass of the pump that brings the barrier's release): they are
  // held for their seats' turns from here on.
  ForgetLandings();
  landing.collecting = 1;
  // The barrier with its clock started and its "Re-synching Machines" box closed afterwards, so
  // that no box is left standing over the screen.
  GeneralWaitSync("SelectHomeTerritories");
  if (gameOver != 0) {
    landing.collecting = 0;
    return;
  }
  inPickTerritory = 1;
  if (!InitLanding()) {
    // Without the screen no seat can land: the game ends as a quit would.
    inPickTerritory = 0;
    landing.collecting = 0;
    gameOver = 1;
    return;
  }
  DrawLanding();
  // The game may also end under the screen (the last other machine gone, the window closed).
  while (landing.endNow == 0 && gameOver == 0) {
    if (sessionDone != 0) {
      gameOver = 1;
      break;
    }
    CheckLanding();
    IdleWait();
  }
  CloseLanding();
  landing.collecting = 0;
  inPickTerritory = 0;
}

void SelectHome(int pNum, int tNum) {
  if (!IsSeat(pNum) || tNum < 1 || tNum > LastTerritoryNumber()) return;
  if (!IsLandableGround(territory[tNum])) return;
  const bool running = inPickTerritory != 0 && screen.IsOpen();
  if (!running && landing.collecting == 0) {
    // No landing screen: the seat lands where it says.
    Settle(pNum, tNum);
    return;
  }
  // Only a seat that lands by command and has not landed yet: every machine holds the same ring
  // and marks, so every machine ignores the same commands. Its landing waits for its turn (the
  // machines need not be at the same turn when a command arrives, nor has this machine's screen
  // opened yet when it comes straight after the barrier) and is tried in the order they came.
  if (running && landing.endNow != 0) return;
  if (landing.landed[pNum] != 0 || !LandsByCommand(pNum) || !InRing(pNum)) return;
  Hold(pNum, tNum);
  if (running && pNum == landing.curPlayer) TakeHeld();
}

// The screen closes before the devices it draws on are reset.
KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  if (screen.IsOpen()) screen.Close(InterfaceScreen::Redraw::kIntroFirst);
  landing = LandingScreenState{};
  inPickTerritory = 0;
});
