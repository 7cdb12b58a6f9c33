/*
 * Runs the editor's modal dialogs for the campaign number, a territory's stocks, a tile's ground
 * and the terrain types, and the commands that add, delete and re-race players. The two resource
 * dialogs write into the live territory, tile or seat while open; they save the entry values on
 * WM_INITDIALOG, and cancelling puts those back if hasChanged is set. They work on activeTerritory
 * and editTile, which must be chosen before the dialog is run. The terrain dialog also paints
 * live, but leaves undoing to its caller through the answer 2. Its picture is measured by
 * WorldDialogInit and repainted by DrawWorldDialog after each stroke.
 */
#include "screens/editor_dialogs.h"

#include <algorithm>
#include <cstdio>

#include "ai/ai_services.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/production.h"
#include "engine/economy/research.h"
#include "engine/game/campaign.h"
#include "engine/game/message_pump.h"
#include "engine/game/race_abilities.h"
#include "engine/game/scenario_status.h"
#include "engine/game/session_loop.h"
#include "engine/game/startup.h"
#include "engine/game/victory.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "engine/world/territory_names.h"
#include "engine/world/world_initialisation.h"
#include "platform/state_reset.h"
#include "presentation/dialog_drawing.h"
#include "presentation/editor_commands.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "presentation/satellite_map.h"
#include "presentation/surface_windows.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"

// Pixels per world tile in the picture. It is 0 until WorldDialogInit has measured a world, and
// clicks are ignored while it is below 1.
int32_t tileSize = 0;
plat::HWND hPict = 0;
int32_t mapSurfaceW = 0;
int32_t mapSurfaceH = 0;
int32_t curSelTer = 0;
// Set while the terrain-types dialog is open; it makes DrawWorldDialog show terrain instead of
// banners.
int32_t specifyTerritory = 0;
// Index into the active territory's settlement; EditedTile checks its range before use.
int32_t editTile = 0;

namespace {

constexpr int kHighestCampaign = 42;
constexpr int kMaxStock = 10000;
constexpr int kMaxCredits = 100000;
constexpr int kMaxPopulationTyped = 10000;
constexpr int kNewSeatCredits = 500;
constexpr int kNewSeatTax = 2;
constexpr int kNewSeatSkill = 2;
constexpr int kNoOne = 127;  // sendTo: talks to no seat

// Territory-types dialog.
constexpr int kFirstTerrainButton = 100;  // 100..105: base terrain id - 100
// The picture's marks: highlighted and marked territories (flags bits of the overlay).
constexpr int32_t kMarkHighlighted = 0x2;
constexpr int32_t kMarkMarked = 0x4;
// The frame drawn around the picture outside the editor.
constexpr int kFrameColour = 0;

// Territory-resources dialog: edits 100 population, 101 credits, 102..111 materials 1..10.
constexpr int kPopulationEdit = 100;
constexpr int kCreditsEdit = 101;
constexpr int kFirstStockEdit = 102;
constexpr int kLastStockEdit = 111;

// Tile-resources dialog.
constexpr int kBonusBox = 301;
constexpr int kGroundList = 302;
// The low byte stored for wet ground. The list shows it as entry 6, so GroundEntry and
// TileGroundChosen translate between the two.
constexpr int kWetGround = 255;
constexpr int kWetEntry = 6;
// The position in this array is the entry number used throughout the tile dialog, so the order
// must stay in step with the ground types.
constexpr const char* kGroundNames[] = {"Clear", "Rough", "Lightly Wooded", "Densely Wooded", "Rocky", "Worthless", "Wet"};
// The bonus resource and the production line of ground types 0..4.
constexpr int kGroundBonus[5] = {FOOD, ENERGY, ENDURIUM, WOOD, IRON};
// Ties the edit that shows a production figure to the task the figure is computed for.
struct ProductionLine {
  int control;
  int task;
};
constexpr ProductionLine kFoodLine{201, GROW_FOOD}, kWoodLine{202, MAKE_WOOD}, kEnergyLine{203, MAKE_ENERGY},
    kIronLine{204, MINE_IRON}, kEnduriumLine{205, MINE_ENDURIUM};
constexpr ProductionLine kLines[5] = {kFoodLine, kWoodLine, kEnergyLine, kIronLine, kEnduriumLine};
// Indexed by ground type, unlike kLines, which follows the control numbers. It has to match
// kGroundBonus: ground type 3 has the bonus WOOD and the line kWoodLine.
constexpr ProductionLine kLineOfGround[5] = {kFoodLine, kEnergyLine, kEnduriumLine, kWoodLine, kIronLine};

// Module state: the values on entry of the dialog that is open.
int iPreviousNum = 0;
// Shared by the territory and tile dialogs, which clear it once their controls are filled. Cancel
// writes the entry values back only when it is set.
int hasChanged = 0;
// The terrain given to a territory clicked in the picture; the radio buttons change it.
int paintTerrain = 0;
bool filling = false;  // the dialog writes its own edits: no change to store
// The credits belong to the local seat and not to the territory, though the same dialog edits
// both.
struct TerritoryEntry {
  int16_t population = 0;
  int32_t credits = 0;
  int32_t stocks[TOTAL_MATERIALS] = {};
} territoryEntry;
// Filled by a braced list in EditTileResourcesDialog, so the order of the fields here must match
// the order there.
struct TileEntry {
  int16_t food = 0, wood = 0, energy = 0, iron = 0, endurium = 0;
  int8_t bonus = 0;
  int16_t groundType = 0;
} tileEntry;

}  // namespace

KESTRANE_STATE_RESET(kResetState, [] {
  tileSize = 0;
  hPict = 0;
  mapSurfaceW = mapSurfaceH = 0;
  curSelTer = 0;
  specifyTerritory = 0;
  editTile = 0;
  iPreviousNum = 0;
  hasChanged = 0;
  paintTerrain = 0;
  filling = false;
  territoryEntry = {};
  tileEntry = {};
});

namespace {

bool Command(uint32_t message) { return message == plat::WM_COMMAND; }

// The common colour and erase handling of the editor's dialogs; true when the message was one.
bool PaperMessage(plat::HWND dialog, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam,
                  plat::INT_PTR* answer) {
  switch (message) {
    case plat::WM_ERASEBKGND: *answer = PatternErase(dialog); return true;
    case plat::WM_CTLCOLORSTATIC:
      *answer = reinterpret_cast<plat::INT_PTR>(
          FillStatic(reinterpret_cast<plat::HDC>(wParam), static_cast<plat::HWND>(lParam), dialogPaper));
      return true;
    case plat::WM_CTLCOLORBTN:
      *answer = reinterpret_cast<plat::INT_PTR>(
          ColorButton(reinterpret_cast<plat::HDC>(wParam), static_cast<plat::HWND>(lParam)));
      return true;
    default: return false;
  }
}

// Null when no valid territory is active. The dialogs ask again on each message instead of keeping
// a pointer.
tagTer* ActiveTerritory() {
  if (activeTerritory < 1 || activeTerritory > LastTerritoryNumber()) return nullptr;
  return &territory[activeTerritory];
}

PLAYER* LocalSeat() { return IsSeat(localHumanPlayer) ? &player[localHumanPlayer] : nullptr; }

// The edit's number; text that is no number reads as 0.
int EditNumber(plat::HWND dialog, int id) {
  plat::BOOL ok = plat::FALSE;
  const uint32_t v = plat::GetDlgItemInt(dialog, id, &ok, false);
  // The number is read as unsigned, so it is capped at 0x7FFFFFFF first; a larger one would turn
  // negative in the cast.
  return ok ? static_cast<int>(std::min<uint32_t>(v, 0x7FFFFFFF)) : 0;
}

void ShowNumber(plat::HWND dialog, int id, int value) {
  // SetDlgItemInt makes the edit send EN_CHANGE before it returns. With filling set, the dialog
  // can tell its own writing from the user's typing and does not store it.
  filling = true;
  plat::SetDlgItemInt(dialog, id, static_cast<uint32_t>(value), true);
  filling = false;
}

void CentreOnScreen(plat::HWND dialog) {
  RECT r{};
  plat::GetWindowRect(dialog, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  plat::MoveWindow(dialog, (plat::GetSystemMetrics(plat::SM_CXSCREEN) - w) / 2,
                   (plat::GetSystemMetrics(plat::SM_CYSCREEN) - h) / 2, w, h, true);
}

// Returns what the dialog procedure gave to EndDialog, or a value of 0 or below when the dialog
// could not be created.
int Modal(int templateId, plat::DLGPROC proc) {
  return static_cast<int>(
      plat::DialogBoxParamA(thisInstance, plat::MAKEINTRESOURCEA(templateId), hMainWnd, proc, 0));
}

// --- the world picture ------------------------------------------------------------------------

// Hot spot 1 is the satellite overlay's origin; the picture's surface has its own at (0, 0).
class PictureOrigin {
 public:
  // Moves the satellite origin to (0, 0) for as long as the object lives, and the destructor puts
  // the old one back. Copying is deleted because a copy would restore the origin a second time.
  PictureOrigin() : x_(hotSpot[kSatelliteHotSpot].x), y_(hotSpot[kSatelliteHotSpot].y) {
    hotSpot[kSatelliteHotSpot].x = 0;
    hotSpot[kSatelliteHotSpot].y = 0;
  }
  ~PictureOrigin() {
    hotSpot[kSatelliteHotSpot].x = x_;
    hotSpot[kSatelliteHotSpot].y = y_;
  }
  PictureOrigin(const PictureOrigin&) = delete;
  PictureOrigin& operator=(const PictureOrigin&) = delete;

 private:
  int x_, y_;
};

// --- 25000: the campaign number -----------------------------------------------------------------

void CampaignOK(plat::HWND dialog) {
  int number = EditNumber(dialog, 14);
  // 0 stands for no campaign. The text "none" is no number and reads as 0, and an entry such as 43
  // becomes 0 too.
  if (number < 1 || number > kHighestCampaign) number = 0;
  if (number != iPreviousNum) {
    // The research ban of the campaign left behind counts as much as the new one's.
    const bool banned = IsFeatureOn(CANT_RESEARCH_TECH) != 0;
    CampaignGameNumber = number;
    ApplyCampaignFeatures(0);
    // The ban is looked at before the number changes and again after the new features are applied.
    // If either campaign bans research, the technologies are set up again; otherwise they are left
    // alone.
    if (banned || IsFeatureOn(CANT_RESEARCH_TECH)) InitTech();
  }
  CampaignGameNumber = number;
  plat::EndDialog(dialog, plat::IDOK);
  RedrawBackWnd();
}

// --- 25100: a territory's resources -------------------------------------------------------------

void StoreTerritoryField(plat::HWND dialog, int id) {
  tagTer* t = ActiveTerritory();
  if (t == nullptr) return;
  // Runs on every change the user makes in an edit. Population is only limited here and not
  // stored, because changing it may also mean a new owner, which TerritoryOK settles.
  const int typed = EditNumber(dialog, id);
  int limit = kMaxPopulationTyped;
  if (id == kCreditsEdit) limit = kMaxCredits;
  if (id >= kFirstStockEdit) limit = kMaxStock;
  const int value = std::clamp(typed, 0, limit);
  // Typing 12000 into a stock edit puts 10000 back in the box. ShowNumber sets filling, so this
  // correction does not lead back into this function.
  if (value != typed) ShowNumber(dialog, id, value);
  if (id >= kFirstStockEdit) {
    // Edit 102 holds material 1, edit 111 material 10.
    PACKED_SET(t->materials, id - kFirstStockEdit + 1, value);
  } else if (id == kCreditsEdit) {
    // Credits go to the local seat whoever owns the territory; without a valid local seat the
    // number is dropped.
    if (PLAYER* p = LocalSeat()) PACKED_SET(p->materials, CREDITS, value);
  }
  hasChanged = 1;
}

void TerritoryOK(plat::HWND dialog) {
  tagTer* t = ActiveTerritory();
  if (t != nullptr) {
    const int population = EditNumber(dialog, kPopulationEdit);
    // People in a territory without an owner need one, so it goes to the local player before the
    // maximum is asked for and the population is stored.
    if (population > 0 && !IsSeat(t->owner) && IsSeat(localHumanPlayer)) {
      SetNewTerritoryOwner(t, localHumanPlayer);
    }
    UpdateBuildingTasks();
    const int max = MaxPop(t);
    if (population != territoryEntry.population) {
      // Above a maximum that equals what the territory had, what it had stays.
      if (!(population > max && max == territoryEntry.population)) {
        // With a maximum of 30, typing 50 stores 30 if the territory had 20 on entry; if it
        // already had 30, the population is left untouched.
        t->population = static_cast<int16_t>(std::min(population, max));
      }
      // Must follow the new population, so that labour is checked against the people now living
      // there.
      VerifyLaborUnits(t);
      RedrawMorale();
      RedrawWorldMap();
    }
    // The totals are refreshed only when the edited territory is the local player's, which
    // includes one it has just been given above.
    if (IsSeat(localHumanPlayer) && t->owner == localHumanPlayer) UpdateGlobalStats(&player[localHumanPlayer]);
  }
  plat::EndDialog(dialog, plat::IDOK);
}

void TerritoryCancel(plat::HWND dialog) {
  tagTer* t = ActiveTerritory();
  if (hasChanged && t != nullptr) {
    t->population = territoryEntry.population;
    // The stocks are put back one by one because they were stored on each keystroke. The credits
    // follow separately, as they were taken from the seat.
    for (int m = FOOD; m <= ART_OBJECTS; ++m) PACKED_SET(t->materials, m, territoryEntry.stocks[m]);
    if (PLAYER* p = LocalSeat()) PACKED_SET(p->materials, CREDITS, territoryEntry.credits);
  }
  plat::EndDialog(dialog, plat::IDCANCEL);
}

// --- 25200: a settlement tile's resources ---------------------------------------------------------

S_TILE* EditedTile() {
  tagTer* t = ActiveTerritory();
  // Both the territory and the tile index are checked, so a non-null answer can be written to
  // directly.
  if (t == nullptr || editTile < 0 || editTile >= SETTLEMENT_TILES) return nullptr;
  return &t->settlement[editTile];
}

// The list entry of the tile's ground type: 0..5, 6 for wet (255) or anything else.
int GroundEntry(const S_TILE& tile) {
  // Only the low byte is the ground type: 255 and the values 6 to 254 all come out as entry 6.
  const int g = tile.groundType & 0xFF;
  return g <= 5 ? g : kWetEntry;
}

void ShowLine(plat::HWND dialog, const ProductionLine& line) {
  tagTer* t = ActiveTerritory();
  if (t == nullptr) return;
  // A figure for display only: it is computed from the tile as it is now, and the dialog does not
  // read these edits back.
  ShowNumber(dialog, line.control, CalcTileProduction(t, editTile, line.task, 100, 1));
}

// The bonus follows the box for ground types 0..4; the others have none.
void ApplyBonusRule(plat::HWND dialog, S_TILE& tile) {
  const int g = GroundEntry(tile);
  if (g <= 4) {
    const bool checked = plat::IsDlgButtonChecked(dialog, kBonusBox) == plat::BST_CHECKED;
    // Ticking the box on ground type 2 stores ENDURIUM; clearing it stores 0. Only the one
    // production line tied to that ground is then shown again.
    tile.bonus = static_cast<int8_t>(checked ? kGroundBonus[g] : 0);
    ShowLine(dialog, kLineOfGround[g]);
    hasChanged = 1;
    return;
  }
  tile.bonus = 0;
  // The box has to be read before it is cleared on the next line, or this test would never find it
  // checked.
  if (plat::IsDlgButtonChecked(dialog, kBonusBox) == plat::BST_CHECKED) hasChanged = 1;
  plat::CheckDlgButton(dialog, kBonusBox, plat::BST_UNCHECKED);
}

void TileGroundChosen(plat::HWND dialog, S_TILE& tile) {
  const auto row = plat::SendDlgItemMessageA(dialog, kGroundList, plat::LB_GETCURSEL, 0, 0);
  if (row < 0) return;
  // Takes the entry number from the item data that WM_INITDIALOG attached to the row.
  int entry = static_cast<int>(plat::SendDlgItemMessageA(dialog, kGroundList, plat::LB_GETITEMDATA,
                                                         static_cast<plat::WPARAM>(row), 0));
  if (entry < 0 || entry > kWetEntry) return;
  const int ground = entry == kWetEntry ? kWetGround : entry;
  // The high byte is kept: 0x0102 becomes 0x0103 for entry 3 and 0x01FF for wet ground.
  tile.groundType = static_cast<int16_t>((tile.groundType & 0xFF00) | ground);
  // The bonus has to suit the new ground before the settlements are set up again, and the five
  // figures are shown last so they come from the finished tile.
  ApplyBonusRule(dialog, tile);
  InitSettlements(0);
  for (const ProductionLine& line : kLines) ShowLine(dialog, line);
  hasChanged = 1;
}

}  // namespace

// --- dialog procedures ------------------------------------------------------------------------

plat::INT_PTR CampaignNumDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam) {
  plat::INT_PTR answer = 0;
  if (PaperMessage(dialog, message, wParam, lParam, &answer)) return answer;
  if (message == plat::WM_INITDIALOG) {
    // CampaignOK compares with this, so confirming an unchanged number does not apply the campaign
    // features again.
    iPreviousNum = CampaignGameNumber;
    plat::SetDlgItemTextA(dialog, 8, "Enter Campaign Number (1-42):");
    if (CampaignGameNumber == 0) {
      plat::SetDlgItemTextA(dialog, 14, "none");
    } else {
      plat::SetDlgItemInt(dialog, 14, static_cast<uint32_t>(CampaignGameNumber), true);
    }
    const plat::HWND edit = plat::GetDlgItem(dialog, 14);
    plat::SetFocus(edit);
    // Selects the whole text, so that typing replaces it, "none" included.
    plat::SendMessageA(edit, plat::EM_SETSEL, 0, -1);
    CentreOnScreen(dialog);
    return plat::FALSE;  // the focus is set
  }
  if (!Command(message)) return plat::FALSE;
  switch (plat::LOWORD(wParam)) {
    case plat::IDOK: CampaignOK(dialog); return plat::TRUE;
    case plat::IDCANCEL: plat::EndDialog(dialog, plat::IDCANCEL); return plat::TRUE;
    default: return plat::FALSE;
  }
}

plat::INT_PTR EditTerritoryResourcesDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam,
                                           plat::LPARAM lParam) {
  plat::INT_PTR answer = 0;
  if (PaperMessage(dialog, message, wParam, lParam, &answer)) return answer;
  tagTer* t = ActiveTerritory();
  if (message == plat::WM_INITDIALOG) {
    // Without a territory there is nothing to edit; the dialog closes before any entry values are
    // taken.
    if (t == nullptr) {
      plat::EndDialog(dialog, plat::IDCANCEL);
      return plat::FALSE;
    }
    char title[64];
    std::snprintf(title, sizeof title, "Territory '%s'", t->name);
    plat::SetWindowTextA(dialog, title);
    // The entry values are saved before the edits are filled, and hasChanged is cleared at the
    // end, so a cancel right after opening restores nothing.
    territoryEntry.population = t->population;
    const PLAYER* p = LocalSeat();
    territoryEntry.credits = p != nullptr ? PACKED_GET(p->materials, CREDITS) : 0;
    for (int m = 0; m < TOTAL_MATERIALS; ++m) territoryEntry.stocks[m] = PACKED_GET(t->materials, m);
    ShowNumber(dialog, kPopulationEdit, t->population);
    ShowNumber(dialog, kCreditsEdit, territoryEntry.credits);
    for (int id = kFirstStockEdit; id <= kLastStockEdit; ++id) {
      // The same shift as in StoreTerritoryField: edit 102 shows stocks[1].
      ShowNumber(dialog, id, territoryEntry.stocks[id - kFirstStockEdit + 1]);
    }
    hasChanged = 0;
    return plat::TRUE;
  }
  if (!Command(message)) return plat::FALSE;
  const int id = plat::LOWORD(wParam);
  // Notifications are told apart by the high word first. The buttons' own command reaches the
  // switch below only because its code is not EN_CHANGE.
  if (plat::HIWORD(wParam) == plat::EN_CHANGE) {
    if (!filling && id >= kPopulationEdit && id <= kLastStockEdit) StoreTerritoryField(dialog, id);
    return plat::TRUE;
  }
  switch (id) {
    case plat::IDOK: TerritoryOK(dialog); return plat::TRUE;
    case plat::IDCANCEL: TerritoryCancel(dialog); return plat::TRUE;
    default: return plat::FALSE;
  }
}

plat::INT_PTR EditTileResourcesDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam) {
  plat::INT_PTR answer = 0;
  if (PaperMessage(dialog, message, wParam, lParam, &answer)) return answer;
  S_TILE* tile = EditedTile();
  if (message == plat::WM_INITDIALOG) {
    if (tile == nullptr) {
      plat::EndDialog(dialog, 1);
      return plat::FALSE;
    }
    const tagTer* t = ActiveTerritory();
    // Without a base terrain the title uses the sea's name, which keeps the index into
    // terrainTypes valid.
    const int base = HasBaseTerrain(*t) ? static_cast<int>(t->baseTerrain) : static_cast<int>(TERRAIN_SEA);
    char title[96];
    std::snprintf(title, sizeof title, "Edit Resources (base terrain is %s)", terrainTypes[base]);
    plat::SetWindowTextA(dialog, title);
    // A copy of each field that cancelling restores, taken before the user can change anything.
    tileEntry = {tile->food, tile->wood, tile->energy, tile->iron, tile->endurium, tile->bonus, tile->groundType};
    for (int g = 0; g <= kWetEntry; ++g) {
      const auto row = plat::SendDlgItemMessageA(dialog, kGroundList, plat::LB_ADDSTRING, 0,
                                                 reinterpret_cast<plat::LPARAM>(kGroundNames[g]));
      // Attached to the row LB_ADDSTRING returned, so the entry number stays with its name
      // wherever the list places it.
      plat::SendDlgItemMessageA(dialog, kGroundList, plat::LB_SETITEMDATA, static_cast<plat::WPARAM>(row), g);
    }
    // Here the entry number serves as the row, which is right as long as the list keeps the order
    // in which the names were added.
    plat::SendDlgItemMessageA(dialog, kGroundList, plat::LB_SETCURSEL, static_cast<plat::WPARAM>(GroundEntry(*tile)), 0);
    plat::CheckDlgButton(dialog, kBonusBox, tile->bonus != 0 ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    for (const ProductionLine& line : kLines) ShowLine(dialog, line);
    hasChanged = 0;
    return plat::TRUE;
  }
  if (!Command(message) || tile == nullptr) return plat::FALSE;
  const int id = plat::LOWORD(wParam);
  const int code = plat::HIWORD(wParam);
  if (id == kBonusBox && code == plat::BN_CLICKED) {
    ApplyBonusRule(dialog, *tile);
    return plat::TRUE;
  }
  if (id == kGroundList) {
    if (code == plat::LBN_SELCHANGE) TileGroundChosen(dialog, *tile);
    return plat::TRUE;
  }
  // The choices are already in the tile, so OK has nothing to store and only redraws.
  if (id == plat::IDOK) {
    RedrawBackWnd();
    plat::EndDialog(dialog, 1);
    return plat::TRUE;
  }
  if (id == plat::IDCANCEL) {
    // The record goes back to its entry state as a whole, and the main view is redrawn because it
    // may have shown the edited values.
    if (hasChanged) {
      tile->food = tileEntry.food;
      tile->wood = tileEntry.wood;
      tile->energy = tileEntry.energy;
      tile->iron = tileEntry.iron;
      tile->endurium = tileEntry.endurium;
      tile->bonus = tileEntry.bonus;
      tile->groundType = tileEntry.groundType;
      RedrawBackWnd();
    }
    plat::EndDialog(dialog, 1);
    return plat::TRUE;
  }
  return plat::FALSE;
}

plat::LRESULT SpecifyTerDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam) {
  plat::INT_PTR answer = 0;
  if (PaperMessage(dialog, message, wParam, lParam, &answer)) return answer;
  switch (message) {
    case plat::WM_INITDIALOG:
      UnFlagAllTerritories(kMarkHighlighted | kMarkMarked);
      // Must be set before WorldDialogInit, which draws the picture for the first time and would
      // otherwise use the banner view.
      specifyTerritory = 1;
      plat::CheckRadioButton(dialog, kFirstTerrainButton, kFirstTerrainButton + TERRAIN_WASTELAND,
                             kFirstTerrainButton + TERRAIN_SEA);
      // Has to agree with the radio button checked just above, since the first click may come
      // before a button is pressed.
      paintTerrain = TERRAIN_SEA;
      WorldDialogInit(dialog);
      return plat::TRUE;
    case kSurfaceWindowMouse: {
      // The picture window passes the original mouse message in wParam and the point in lParam;
      // only a press or double click of the left button paints.
      if (wParam != plat::WM_LBUTTONDOWN && wParam != plat::WM_LBUTTONDBLCLK) return plat::TRUE;
      // Guards the divisions below against a tileSize of 0.
      if (tileSize < 1) return plat::TRUE;
      const int x = plat::GET_X_LPARAM(lParam), y = plat::GET_Y_LPARAM(lParam);
      // A point outside the picture (or of no territory) paints nothing.
      if (x < 0 || y < 0) return plat::TRUE;
      // Pixels become tiles by integer division: with 4 pixels a tile, a click at (13, 9) falls on
      // tile (3, 2).
      const int t = TileOwner(x / tileSize, y / tileSize);
      if (t < 1 || t > LastTerritoryNumber()) return plat::TRUE;
      curSelTer = t;
      // Painted straight into the territory; the dialog keeps no copy to go back to.
      territory[t].baseTerrain = static_cast<int8_t>(paintTerrain);
      DrawWorldDialog();
      return plat::TRUE;
    }
    case plat::WM_DESTROY:
      // The picture is a child window and is destroyed along with the dialog, so its handle must
      // not be used afterwards.
      hPict = 0;
      return plat::FALSE;
    case plat::WM_COMMAND: break;
    default: return plat::FALSE;
  }
  const int id = plat::LOWORD(wParam);
  if (id >= kFirstTerrainButton && id <= kFirstTerrainButton + TERRAIN_WASTELAND) {
    paintTerrain = id - kFirstTerrainButton;
    return plat::TRUE;
  }
  if (id == plat::IDOK) {
    int landingSites = 0;
    const int last = std::min<int>(world.numTerritories, LastTerritoryNumber());
    for (int t = 1; t <= last; ++t) {
      const tagTer& ter = territory[t];
      // A landing site is a territory with at least one tile whose terrain is neither sea nor
      // wasteland, the same terrains AddRace refuses.
      if (ter.baseTerrain != TERRAIN_SEA && ter.baseTerrain != TERRAIN_WASTELAND && ter.numTiles > 0) ++landingSites;
    }
    // With 3 sites for 4 players the message appears and the dialog stays open, with the painting
    // kept, until there are enough.
    if (landingSites < numPlayers) {
      char text[128];
      std::snprintf(text, sizeof text, "There must be at least as many landing sites (%d) as players!",
                    static_cast<int>(numPlayers));
      UserMessage("Territory Specification Error...", text, MB_STYLE_OK_ONLY, nullptr, 2);
      return plat::TRUE;
    }
    specifyTerritory = 0;
    plat::EndDialog(dialog, 1);
    return plat::TRUE;
  }
  if (id == plat::IDCANCEL) {
    specifyTerritory = 0;
    // 2 is the answer RunSpecifyTerritoriesDialog passes on as the cancel; OK ends with 1.
    plat::EndDialog(dialog, 2);
    return plat::TRUE;
  }
  return plat::FALSE;
}

// --- the world picture ------------------------------------------------------------------------

int WorldDialogInit(plat::HWND dialog) {
  RECT client{};
  plat::GetClientRect(dialog, &client);
  // The picture may reach down to the top of the control below it, or to the bottom of the dialog
  // when there is no such control.
  int floor = client.bottom;
  if (const plat::HWND below = plat::GetDlgItem(dialog, kWorldPictureFloor)) {
    RECT r{};
    plat::GetWindowRect(below, &r);
    plat::POINT top{r.left, r.top};
    // GetWindowRect answers in screen coordinates, while the layout here is in the dialog's own.
    plat::ScreenToClient(dialog, &top);
    floor = top.y;
  }
  const int availW = client.right - 10, availH = floor - 8;
  const int w = PlanetWidth(), h = PlanetHeight();
  // A world without size makes no picture. With tileSize 0, later clicks do nothing.
  if (w <= 0 || h <= 0) return tileSize = 0;
  // A world larger than the room still shows, one pixel a tile.
  tileSize = std::max(1, std::min(availW, availH) / std::max(w, h));
  mapSurfaceW = w * tileSize;
  mapSurfaceH = h * tileSize;
  // Removes an earlier picture so that a second call does not leave two windows in the dialog.
  if (hPict != 0 && plat::IsWindow(hPict)) plat::DestroyWindow(hPict);
  hPict = plat::CreateWindowExA(0, "QuonWinG", "", plat::WS_CHILD | plat::WS_VISIBLE, (client.right - mapSurfaceW) / 2,
                                (floor - mapSurfaceH) / 2, mapSurfaceW, mapSurfaceH, dialog,
                                static_cast<plat::HMENU>(kWorldPictureId), thisInstance, nullptr);
  DrawWorldDialog();
  CentreOnScreen(dialog);
  return hPict != 0 ? tileSize : 0;
}

void DrawWorldDialog() {
  if (hPict == 0 || !plat::IsWindow(hPict)) return;
  // Below 1 the window has no surface to draw on, and the active surface is left as it was.
  const int n = SurfaceOfWindow(hPict);
  if (n < 1) return;
  SetActiveSurface(n);
  // Without a generated world only the frame is drawn.
  if (worldGen == 0) {
    ClipHollowRect(0, 0, mapSurfaceW, mapSurfaceH, kFrameColour, 0);
  } else {
    // Lives to the end of this block, so the origin is at (0, 0) during the drawing and back in
    // place right after it.
    const PictureOrigin origin;
    DrawSatelliteWorldView(0, 0, tileSize, 0, specifyTerritory ? SAT_MODE_TERRAIN : SAT_MODE_BANNERS, 1, 0);
  }
  // The active surface is shared with the rest of the drawing code, so the play surface is made
  // current again before leaving.
  SetActiveSurface(kPlaySurface);
  plat::InvalidateRect(hPict, nullptr, false);
  // Paints at once instead of waiting for the message queue, so a painted territory changes under
  // the click.
  plat::UpdateWindow(hPict);
}

// --- opening the dialogs ----------------------------------------------------------------------

void RunCampaignNumberDialog() { Modal(kCampaignNumberDialog, CampaignNumDialog); }

void RunTerritoryResourcesDialog() {
  // Tested here as well as in the dialog, so without a territory no window is created at all.
  if (ActiveTerritory() == nullptr) return;
  Modal(kTerritoryResourcesDialog, EditTerritoryResourcesDialog);
}

void RunTileResourcesDialog() {
  if (EditedTile() == nullptr) return;
  Modal(kTileResourcesDialog, EditTileResourcesDialog);
}

int RunSpecifyTerritoriesDialog() {
  const int answer = Modal(kTerritoryTypesDialog, SpecifyTerDialog);
  // Cleared again here because a dialog that was never created does not pass through its own OK or
  // Cancel.
  specifyTerritory = 0;
  hPict = 0;
  // Only the designer's cancel drops the world; a dialog that could not be made (no display, no
  // template) leaves the territories as generated.
  return answer == 2 ? 2 : 1;
}

// --- player editing ---------------------------------------------------------------------------

namespace {

// Looks at the seats below numPlayers; an exceptSeat of -1 leaves none of them out.
bool RaceHeld(int race, int exceptSeat) {
  for (int q = 0; q < std::min<int>(numPlayers, NUM_SEATS); ++q) {
    if (q != exceptSeat && player[q].race == race) return true;
  }
  return false;
}

}  // namespace

int AddRace(tagTer* home) {
  // The refusals all come before the first write, so a failed call leaves the game unchanged and
  // only its answer tells why.
  if (!IsTerritoryRecord(home)) return kRaceTerritoryUnbuildable;
  if (IsSeat(home->owner)) return kRaceTerritoryOccupied;
  if (home->baseTerrain == TERRAIN_SEA || home->baseTerrain == TERRAIN_WASTELAND || !IsRealTerritory(*home)) {
    return kRaceTerritoryUnbuildable;
  }
  if (numPlayers >= NUM_SEATS) return kRaceMaxPlayers;
  // The new player takes the first number after the existing seats: with 3 players it becomes seat
  // 3 and the count 4.
  const int p = std::max<int>(numPlayers, 0);
  numPlayers = p + 1;
  PLAYER& seat = player[p];
  seat.controller = CONTROLLER_LOCAL_HUMAN;
  seat.pNum = static_cast<int8_t>(p);
  PACKED_SET(seat.materials, CREDITS, kNewSeatCredits);
  seat.curTechProject = 0;
  seat.taxRate = kNewSeatTax;
  // The queue head is copied out, cleared through the copy and stored back, because ClearTechQueue
  // wants a pointer to it.
  TechNodeRef head = seat.headTech;
  ClearTechQueue(&head);
  seat.headTech = head;
  // The record may still hold pacts and proposals from an earlier use of the seat.
  for (int q = 0; q < NUM_SEATS; ++q) {
    PACKED_SET(seat.alliance, q, 0);
    PACKED_SET(seat.pubAlliance, q, 0);
    lastProposal[p][q] = 0;
  }
  seat.sendTo = kNoOne;
  chSkillLevel[p] = kNewSeatSkill;
  // Finds the lowest race no other seat has: with 0 and 1 taken it stops at 2. Seat p is left out
  // because numPlayers already counts it and its record still holds an old race.
  int race = 0;
  while (race < NUM_PLAYABLE_RACES - 1 && RaceHeld(race, p)) ++race;
  seat.race = static_cast<int8_t>(race);
  // Comes after the seat's race, credits and tax are set, so the home is set up for a complete
  // player.
  InitHomeTerritory(p, home->tNum);
  InitAIFeelings();
  ToggleHumanPlayer(p);
  activeTerritory = home->tNum;
  // Clears the old highlight first, so that the new home is the one territory marked.
  UnFlagAllTerritories(kMarkHighlighted);
  home->flags |= kMarkHighlighted;
  InitAbilities();
  InitTech();
  RedrawBackWnd();
  return kRaceEditDone;
}

int DeletePlayers() {
  // Goes from the highest seat down, so the seats still to be removed keep their numbers.
  for (int seat = std::min<int>(numPlayers, NUM_SEATS) - 1; seat >= 0; --seat) {
    const int home = player[seat].homeTerritory;
    // The range test keeps a home of -1 or a number past the last territory from being used.
    if (home != -1 && home >= 1 && home <= LastTerritoryNumber()) SelectTerritoryName(home);
    const int last = LastTerritoryNumber();
    for (int t = 1; t <= last; ++t) {
      if (territory[t].owner != seat) continue;
      // The stocks are emptied before RemoveSeatFromPlanet, while the owner field still tells
      // which territories belong to the seat.
      for (int m = 0; m < TOTAL_MATERIALS; ++m) PACKED_SET(territory[t].materials, m, 0);
    }
    RemoveSeatFromPlanet(seat, 0);
  }
  localHumanPlayer = 0;
  // human has to point at the record of localHumanPlayer, so the two are set together.
  human = &player[0];
  numPlayers = 0;
  return 0;
}

int RotateRace(int seatNumber) {
  // Refused while the seats are full, before any race is looked at.
  if (numPlayers >= NUM_SEATS) return kRaceAllRacesUsed;
  if (seatNumber < 0 || seatNumber >= numPlayers) return kRaceEditDone;
  PLAYER& seat = player[seatNumber];
  // A race outside the range counts as -1, so the search below starts at race 0.
  const int old = seat.race >= 0 && seat.race < NUM_PLAYABLE_RACES ? seat.race : -1;
  int race = -1;
  for (int step = 1; step <= NUM_PLAYABLE_RACES; ++step) {
    // Steps through the races in order and wraps round: with seven races, old 6 and step 1 give 14
    // % 7 = 0, and old -1 gives 7 % 7 = 0.
    const int r = (old + step + NUM_PLAYABLE_RACES) % NUM_PLAYABLE_RACES;
    // No seat is left out, so the player's present race counts as held. The last step comes back
    // to it and finds nothing, which leaves race at -1.
    if (!RaceHeld(r, -1)) {
      race = r;
      break;
    }
  }
  if (race < 0) return kRaceAllRacesUsed;
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    if (territory[t].owner != seatNumber) continue;
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      tagBuilding* b = BuildingAt(&territory[t], i);
      // Only buildings put up by the old race change with the player; those built by another race
      // keep their builder.
      if (b != nullptr && b->whoBuilt == old) b->whoBuilt = static_cast<int8_t>(race);
    }
  }
  seat.race = static_cast<int8_t>(race);
  // Technologies and abilities are set up again once the seat carries its new race.
  InitTech();
  InitAbilities();
  RedrawBackWnd();
  return kRaceEditDone;
}
