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
#include "presentation/screen_dispatch.h"
#include "screens/race_land_background.h"
#include "screens/race_selection.h"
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
// The map area as a rectangle (right and bottom exclusive).
constexpr RECT kMapRect = {kLandingMapLeft, kLandingMapTop, kLandingMapRight + 1, kLandingMapBottom + 1};
// Where the balloon stands in: a panel left of the map.
constexpr RECT kBalloonRect = {40, 120, 310, 290};

// A computer's or remote human's turn is shown this long.
constexpr uint32_t kChooserPauseMs = 1000;
// How long a pause rests between pumps.
constexpr uint32_t kPauseRestMs = 10;

InterfaceScreen screen;
// The planet picture scaled into the map area, rebuilt as the screen opens.
std::vector<char> miniTer;
bool miniTerBuilt = false;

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

int WorldW() { return std::clamp(static_cast<int>(world.w), 0, MAX_WORLD_SIZE); }
int WorldH() { return std::clamp(static_cast<int>(world.h), 0, MAX_WORLD_SIZE); }

// Tile of a pixel offset along one axis by the scale rule; -1 past the world.
int AxisTile(int p, int tiles, const LandingMapScale& s) {
  if (s.size <= 0 || p < 0) return -1;
  const int wide = (s.size + 1) * s.extras;
  const int t = p < wide || (p == wide && s.extras > 0) ? p / (s.size + 1) : (p - wide) / s.size + s.extras;
  return t < tiles ? t : -1;
}

int AxisOrigin(int t, const LandingMapScale& s) {
  const int wide = (s.size + 1) * s.extras;
  return t < s.extras ? (s.size + 1) * t : (t - s.extras) * s.size + wide;
}

// The base colour of each terrain where there is no picture: sea, plains, forest, swamp,
// mountains, wasteland.
constexpr uint32_t kTerrainRGB[NUM_BASE_TERRAINS] = {0x1E3C78, 0x7A9A3C, 0x2F6A2A, 0x4E6A4A, 0x8A7A66, 0x9A8A5A};
// The banner colour of each race.
constexpr uint32_t kRaceRGB[NUM_PLAYABLE_RACES] = {0xE0C020, 0x30C0E0, 0xE04030, 0x40D040, 0xD060E0, 0xF08020, 0xF0F0F0};

uint32_t Shade(uint32_t rgb, int percent) {
  auto channel = [&](int shift) {
    const int c = static_cast<int>((rgb >> shift) & 0xFF);
    const int v = percent >= 0 ? c + (255 - c) * percent / 100 : c * (100 + percent) / 100;
    return static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

uint32_t FromQuad(const PLANET_RGBQUAD& q) {
  return (static_cast<uint32_t>(q.rgbRed) << 16) | (static_cast<uint32_t>(q.rgbGreen) << 8) | q.rgbBlue;
}

void BuildMiniTerrain() {
  miniTer.assign(static_cast<size_t>(kLandingMapSide) * kLandingMapSide, 0);
  miniTerBuilt = false;
  const int w = WorldW(), h = WorldH();
  if (displayColor == nullptr || w <= 0 || h <= 0) return;
  if (bitmapWidth != w * PIXELS_PER_TILE || bitmapHeight != h * PIXELS_PER_TILE) return;
  const LandingMapScale s = LandingScale(w, h);
  if (s.size <= 0 || s.size > PIXELS_PER_TILE) return;
  // The picture is scaled into a buffer with room for a stray extra row or column.
  std::vector<char> scaled(static_cast<size_t>(kLandingMapSide + 2) * (kLandingMapSide + 2), 0);
  ScaleTerrain(scaled.data(), s.size, kLandingMapSide + 2, s.extras);
  for (int y = 0; y < kLandingMapSide; ++y) {
    std::memcpy(&miniTer[static_cast<size_t>(y) * kLandingMapSide], &scaled[static_cast<size_t>(y) * (kLandingMapSide + 2)],
                kLandingMapSide);
  }
  miniTerBuilt = true;
}

// Writes pixel values straight into the active port, inside the clip.
class PortPixels {
 public:
  explicit PortPixels(Offport* port) : port_(port) {
    ok_ = port_ != nullptr && (port_->depth == 8 || port_->depth == 16) && LockOffport(port_) != 0;
    if (ok_ && port_->base == nullptr) {
      UnlockOffport(port_);
      ok_ = false;
    }
  }
  ~PortPixels() {
    if (ok_) UnlockOffport(port_);
  }
  PortPixels(const PortPixels&) = delete;
  PortPixels& operator=(const PortPixels&) = delete;
  bool ok() const { return ok_; }
  void Put(int x, int y, uint32_t value) {
    const int px = x + port_->dx, py = y + port_->dy;
    uint8_t* row = port_->base + static_cast<ptrdiff_t>(py) * port_->rowBytes;
    if (port_->depth == 8) {
      row[px] = static_cast<uint8_t>(value);
    } else {
      const auto v = static_cast<uint16_t>(value);
      std::memcpy(row + static_cast<ptrdiff_t>(px) * 2, &v, 2);
    }
  }

 private:
  Offport* port_;
  bool ok_ = false;
};

void DrawPlanetMap() {
  Offport* port = gpActiveOffport;
  if (port == nullptr) return;
  RECT area = kMapRect;
  if (!ClipToDClip(&area)) return;
  const int w = WorldW(), h = WorldH();
  const LandingMapScale s = LandingScale(w, h);
  // Colours as pixel values of this port: the 64 picture colours in plain, lightened and
  // darkened forms (the shades only on 16-bit ports), and the terrain colours likewise.
  const bool shades = port->depth == 16;
  std::array<uint32_t, PLANET_PALETTE_SIZE * 3> picture{};
  if (miniTerBuilt) {
    for (int i = 0; i < PLANET_PALETTE_SIZE; ++i) {
      const uint32_t rgb = FromQuad(PlanetPixelColor(world.color, PLANET_PALETTE_FIRST_ENTRY + i));
      picture[static_cast<size_t>(i)] = RGBToPixel(port, rgb);
      picture[static_cast<size_t>(i + PLANET_PALETTE_SIZE)] = shades ? RGBToPixel(port, Shade(rgb, 30)) : picture[static_cast<size_t>(i)];
      picture[static_cast<size_t>(i + 2 * PLANET_PALETTE_SIZE)] = shades ? RGBToPixel(port, Shade(rgb, -45)) : picture[static_cast<size_t>(i)];
    }
  }
  std::array<uint32_t, NUM_BASE_TERRAINS * 3> plain{};
  for (int k = 0; k < NUM_BASE_TERRAINS; ++k) {
    plain[static_cast<size_t>(k)] = RGBToPixel(port, kTerrainRGB[k]);
    plain[static_cast<size_t>(k + NUM_BASE_TERRAINS)] = shades ? RGBToPixel(port, Shade(kTerrainRGB[k], 30)) : plain[static_cast<size_t>(k)];
    plain[static_cast<size_t>(k + 2 * NUM_BASE_TERRAINS)] = shades ? RGBToPixel(port, Shade(kTerrainRGB[k], -45)) : plain[static_cast<size_t>(k)];
  }
  const uint32_t space = RGBToPixel(port, 0x000000);
  const uint32_t border = RGBToPixel(port, 0x101418);
  const uint32_t outline = RGBToPixel(port, 0xFFFFFF);

  std::array<int, kLandingMapSide + 1> colTile{}, rowTile{};
  for (int p = 0; p <= kLandingMapSide; ++p) {
    colTile[static_cast<size_t>(p)] = AxisTile(p, w, s);
    rowTile[static_cast<size_t>(p)] = AxisTile(p, h, s);
  }
  const int last = LastTerritoryNumber();
  auto territoryAt = [&](int tx, int ty) {
    if (tx < 0 || ty < 0) return 0;
    const int t = worldMap[ty][tx].tNum;
    return t >= 1 && t <= last ? t : 0;
  };
  PortPixels pixels(port);
  if (!pixels.ok()) return;
  for (int y = area.top; y < area.bottom; ++y) {
    const int py = y - kLandingMapTop;
    const int ty = rowTile[static_cast<size_t>(py)];
    const bool firstRow = ty >= 0 && py == AxisOrigin(ty, s);
    for (int x = area.left; x < area.right; ++x) {
      const int px = x - kLandingMapLeft;
      const int tx = colTile[static_cast<size_t>(px)];
      if (tx < 0 || ty < 0) {
        pixels.Put(x, y, space);
        continue;
      }
      const int t = territoryAt(tx, ty);
      const tagTer& ter = territory[t];
      int shade = 0;
      if (t != 0 && (ter.flags & kLandingMarkSelected) != 0) {
        shade = 1;
      } else if (t != 0 && (ter.flags & kLandingMarkNoLanding) != 0 && ter.baseTerrain != TERRAIN_SEA) {
        shade = 2;
      }
      // Borders: the first column or row of a tile whose neighbour there lies in another
      // territory; the selected territory's borders stand out.
      const bool firstCol = px == AxisOrigin(tx, s);
      int other = -1;
      if (firstCol && tx > 0 && territoryAt(tx - 1, ty) != t) other = territoryAt(tx - 1, ty);
      if (other < 0 && firstRow && ty > 0 && territoryAt(tx, ty - 1) != t) other = territoryAt(tx, ty - 1);
      if (other >= 0 && s.size >= 3) {
        const bool selected = (ter.flags & kLandingMarkSelected) != 0 ||
                              (other != 0 && (territory[other].flags & kLandingMarkSelected) != 0);
        pixels.Put(x, y, selected ? outline : border);
        continue;
      }
      uint32_t value;
      if (miniTerBuilt) {
        const int v = static_cast<uint8_t>(miniTer[static_cast<size_t>(py) * kLandingMapSide + px]) - PLANET_PALETTE_FIRST_ENTRY;
        value = v >= 0 && v < PLANET_PALETTE_SIZE ? picture[static_cast<size_t>(v + shade * PLANET_PALETTE_SIZE)] : space;
      } else {
        const int k = HasBaseTerrain(ter) ? static_cast<int>(ter.baseTerrain) : 0;
        value = plain[static_cast<size_t>(k + shade * NUM_BASE_TERRAINS)];
      }
      pixels.Put(x, y, value);
    }
  }
}

// The owners' banners: a small flag in the race's colour on a pole, at the middle tile of each
// owned territory.
void DrawBanners() {
  Offport* port = gpActiveOffport;
  if (port == nullptr) return;
  const int w = WorldW(), h = WorldH();
  const LandingMapScale s = LandingScale(w, h);
  if (s.size <= 0) return;
  PushDClip();
  if (SetSubDClip(&kMapRect)) {
    const uint32_t pole = RGBToPixel(port, 0x202020);
    const uint32_t edge = RGBToPixel(port, 0x000000);
    const int last = LastTerritoryNumber();
    for (int t = 1; t <= last; ++t) {
      const tagTer& ter = territory[t];
      if (!IsSeat(ter.owner) || !IsRealTerritory(ter)) continue;
      const int count = std::clamp(static_cast<int>(ter.numTiles), 0, MAX_TILES_PER_TERRITORY);
      long sx = 0, sy = 0;
      int n = 0;
      for (int i = 0; i < count; ++i) {
        const TileRef ref = ter.tileList[i];
        if (ref.value == 0) continue;
        const int tx = TileRefColumn(ref), ty = TileRefRow(ref);
        sx += tx;
        sy += ty;
        ++n;
      }
      if (n == 0) continue;
      const POINT at = LandingTileOrigin(static_cast<int>(sx / n), static_cast<int>(sy / n));
      const int race = player[ter.owner].race;
      const uint32_t colour = RGBToPixel(port, race >= 0 && race < NUM_PLAYABLE_RACES ? kRaceRGB[race] : 0xC0C0C0);
      const int bx = at.x + s.size / 2, by = at.y + s.size;
      DRect(bx, by - 14, bx + 2, by, pole);
      DRect(bx + 2, by - 14, bx + 13, by - 6, edge);
      DRect(bx + 3, by - 13, bx + 12, by - 7, colour);
    }
  }
  PopDClip();
}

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
  // Around the map.
  DFrameRect(kLandingMapLeft - 3, kLandingMapTop - 3, kLandingMapRight + 4, kLandingMapBottom + 4, dark);
  DFrameRect(kLandingMapLeft - 2, kLandingMapTop - 2, kLandingMapRight + 3, kLandingMapBottom + 3, light);
  DFrameRect(kLandingMapLeft - 1, kLandingMapTop - 1, kLandingMapRight + 2, kLandingMapBottom + 2, dark);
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

void DrawBalloon(SMenuItem* item) {
  if (landing.inBalloonHelp == 0) return;
  int32_t x = 0, y = 0;
  MSPos(&x, &y);
  const char* text = PickTerritoryMouseOnWhat(POINT{x, y});
  if (text == nullptr) return;
  Offport* port = gpActiveOffport;
  if (port == nullptr) return;
  DRect(kBalloonRect.left, kBalloonRect.top, kBalloonRect.right, kBalloonRect.bottom, RGBToPixel(port, 0xF0E8C8));
  DFrameRect(kBalloonRect.left, kBalloonRect.top, kBalloonRect.right, kBalloonRect.bottom, RGBToPixel(port, 0x000000));
  if (!SetupSMenuItemFont(item, nullptr)) return;
  FSetBackColor(FONT_NO_BACKGROUND);
  FSetForeColor(0);
  RECT r = {kBalloonRect.left + 8, kBalloonRect.top + 6, kBalloonRect.right - 8, kBalloonRect.bottom - 6};
  char copy[kLandingBalloonSize];
  std::snprintf(copy, sizeof copy, "%s", text);
  DrawTextBox(copy, &r, 0, 0);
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
    DrawPlanetMap();
    DrawBanners();
    DrawCentredText(item, landing.mapText, kMapTextRect, GLTB_CENTER | GLTB_CENTER_VERTICAL);
    DrawBalloon(item);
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
    InvalidateLanding();
  } else if (landing.inBalloonHelp != 0 && MSPeekRelease(0x2, &x, &y, &flags) == 2) {
    MSRelease(0x2, &x, &y, &flags);
    landing.inBalloonHelp = 0;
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
  // The balloon follows the pointer.
  if (landing.inBalloonHelp != 0) InvalidateLanding();
}

void PollDraw() {
  MapMouse();
  if (screen.IsOpen()) DrawLanding();
}

}  // namespace

// --- the map's scale ------------------------------------------------------------------------------

LandingMapScale LandingScale(int w, int h) {
  LandingMapScale s;
  if (w <= 0 || h <= 0) return s;
  s.size = std::min(kLandingMapSide / w, kLandingMapSide / h);
  s.extras = kLandingMapSide - w * s.size;
  return s;
}

bool LandingMapTile(int px, int py, int* tx, int* ty) {
  const int w = WorldW(), h = WorldH();
  const LandingMapScale s = LandingScale(w, h);
  if (px < 0 || py < 0 || px > kLandingMapSide || py > kLandingMapSide) return false;
  const int x = AxisTile(px, w, s), y = AxisTile(py, h, s);
  if (x < 0 || y < 0) return false;
  if (tx != nullptr) *tx = x;
  if (ty != nullptr) *ty = y;
  return true;
}

POINT LandingTileOrigin(int tx, int ty) {
  const LandingMapScale s = LandingScale(WorldW(), WorldH());
  return POINT{kLandingMapLeft + AxisOrigin(tx, s), kLandingMapTop + AxisOrigin(ty, s)};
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
  BuildMiniTerrain();
  SelectInit();
  return 1;
}

void CloseLanding() {
  if (!screen.IsOpen()) return;
  screen.Close(InterfaceScreen::Redraw::kIntroFirst);
  // The marks are the screen's own: the game draws those bits otherwise.
  ClearMarks(kLandingMarkSelected | kLandingMarkNoLanding);
  miniTer.clear();
  miniTerBuilt = false;
  landing.inBalloonHelp = 0;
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
      // The help tree has no terrain pages yet: the browser opens at its overview.
      RunHelpScreenDialog(HelpOverview());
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
  if (screen.IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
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
  miniTer.clear();
  miniTerBuilt = false;
});
