/*
 * Turns presses, double clicks and drags on the settlement view into surveys, building screens,
 * labour moves, construction and demolition. A point becomes a grid position, the position becomes
 * the building that covers it, and visibility or ownership then decides what may follow. A drag
 * has two halves: the starter passes a drop function to DragDropBegin, keeping a labour source or
 * building type in a file-level variable, and the drop function gets only a point, so it looks up
 * the settlement again and reads that variable. In the editor, when worldGen is not 0, the
 * ownership and visibility limits on changes are lifted.
 */
#include "presentation/settlement_mouse.h"

#include <algorithm>
#include <cstdio>

#include "commands/command_layer.h"
#include "commands/world_commands.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/production.h"
#include "engine/game/scenario_status.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/territory_names.h"
#include "engine/world/visibility.h"
#include "engine/world/world_initialisation.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/drag_drop.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "presentation/settlement_ground.h"
#include "presentation/sprite_tables.h"
#include "presentation/window_hooks.h"
#include "presentation/world_view.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"

// Points into the building pool from the press until DropLabor takes it. The building may go while
// the picture is being dragged, so the pointer must pass through LiveIn before it is used.
tagBuilding* moveLaborSourceBuilding = nullptr;
// The type being dragged, stored by StartBuildingDrop because the drop callback receives nothing
// but a point.
int32_t dropBuildingType = 0;

KESTRANE_STATE_RESET(kResetState, [] {
  moveLaborSourceBuilding = nullptr;
  dropBuildingType = 0;
});

namespace {

constexpr const char* kAdvice = "Derev's Advice";
constexpr int kSide = SETTLEMENT_SIDE;
// Compared for equality, not as a minimum: outside the editor the actions that change a building
// need exactly this level.
constexpr int kOwnerVisibility = 4;
constexpr int kLookVisibility = 3;   // a press does anything from here
constexpr int kSurveyVisibility = 2;  // a double click from here

// Message-box pictures.
constexpr int kArtAdvisor = 9;
constexpr int kArtColonists = 11;
constexpr int kArtBuilding = 12;
constexpr int kArtSurvey = 15;
constexpr int kArtQuestion = 4;
// Styles: OK only, OK and Cancel (the demolish questions).
constexpr int kStyleAsk = 6;
constexpr int kStyleAskAll = 24;

constexpr int kConstructionSound = 131;
constexpr int kCritterDemolish = 16;  // the demolish picture
// The sites of a sea platform, as offsets from its anchor, in the order a demolished platform
// takes their buildings down.
constexpr int kPlatformSiteOrder[] = {-22, -8, -12, 2, -10};

// The shown settlement when it is one of the territory records, else null.
tagTer* Settlement() { return IsTerritoryRecord(activeSettlement) ? activeSettlement : nullptr; }

// The grid position under a point relative to hot spot 0, or -1 off the grid.
int GridPosition(int rx, int ry) {
  int p = -1, q = -1;
  GetSettlementTile(rx, ry, &p, &q);
  // The projection can answer outside 0..5, and p and q must be tested before they are combined.
  // Otherwise p = 6, q = 0 would give 6, which is the valid tile (0, 1).
  if (p < 0 || p >= kSide || q < 0 || q >= kSide) return -1;
  return q * kSide + p;
}

// The grid position under a play-window point on hot spot 0, or -1 (another hot spot, or off the
// grid); *onView tells whether the point was on hot spot 0 at all.
int DropPosition(int x, int y, bool* onView) {
  // Drops arrive in play-window coordinates, while presses already come relative to the hot spot,
  // so GetMousePos converts them first. The separate onView answer lets DropLabor explain a drop
  // beside the grid and stay silent for one outside the view.
  int rx = 0, ry = 0;
  *onView = GetMousePos(x, y, &rx, &ry) == kMapHotSpot;
  return *onView ? GridPosition(rx, ry) : -1;
}

// Finds the building from any tile it covers by stepping from the tile's part mark to the
// building's own position. Positions run 6 to a row, so +5 means one row on and one tile back:
// part 4 on tile 8 leads to 13. On a tile marked as a platform site the steps are the reverse of
// kPlatformSiteOrder and end at the platform's anchor.
tagBuilding* BuildingCovering(const tagTer* t, int pos) {
  if (t == nullptr || pos < 0 || pos >= SETTLEMENT_TILES) return nullptr;
  const int ground = static_cast<uint16_t>(t->settlement[pos].groundType);
  const int part = (ground & TILE_PART_MASK) >> 12;
  const bool site = (ground & TILE_PLATFORM_MASK) == TILE_PLATFORM_FREE;
  // BuildingAt answers null for a position off the grid, so a mark that points off it hits
  // nothing.
  switch (part) {
    case 1: return BuildingAt(t, site ? pos + 12 : pos);
    case 2: return BuildingAt(t, site ? pos - 2 : pos - 1);
    case 3:
      if (site) return BuildingAt(t, pos + 22);
      // On land this mark serves two cases: the building is on this very tile or one row further
      // on. The tile itself must be tried first, or a neighbour at pos + 6 could be taken for it.
      if (tagBuilding* own = BuildingAt(t, pos)) return own;
      return BuildingAt(t, pos + kSide);
    case 4: return BuildingAt(t, site ? pos + 8 : pos + 5);
    case 5: return BuildingAt(t, site ? pos + 10 : pos);
    default: return nullptr;
  }
}

// b when it is still a live building of t.
tagBuilding* LiveIn(const tagTer* t, tagBuilding* b) {
  if (t == nullptr || b == nullptr) return nullptr;
  const tagBuilding* first = &building[0];
  // The range test comes before b is dereferenced. After it, the stored position must lead back to
  // the same record in t, which rejects a pointer whose building is no longer found there.
  if (b < first || b >= first + BUILDING_POOL_SIZE) return nullptr;
  return BuildingAt(t, b->position) == b ? b : nullptr;
}

// The seat test comes first so that a local player number that is no seat cannot match a
// territory's owner by having the same value.
bool LocalSeatOwns(const tagTer& t) { return IsSeat(localHumanPlayer) && t.owner == localHumanPlayer; }

// Without a local seat this is 0, which leaves the art row in BuildingArtRow at its base.
int LocalRace() { return IsSeat(localHumanPlayer) ? player[localHumanPlayer].race : 0; }

const char* TypeName(int type) { return IsBuildingType(type) ? buildingStats[type].name : ""; }

void Advise(const char* text, int art) { UserMessage(kAdvice, text, MB_STYLE_OK_ONLY, nullptr, art); }

void RedrawFiguresAndMap() {
  RedrawProduction();
  RedrawMorale();
  RedrawWorldMap();
}

// The play-window point under the cursor.
void CursorPoint(int* x, int* y) {
  // Drags begun by SelectBuilding or DemolishBuilding have no mouse message to supply a point, so
  // the cursor is read and converted from screen to window coordinates.
  plat::POINT pt{0, 0};
  plat::GetCursorPos(&pt);
  plat::ScreenToClient(hWorldMap, &pt);
  *x = pt.x;
  *y = pt.y;
}

// False means that no drag is running, either for lack of a picture or because DragDropBegin
// refused. DemolishBuilding relies on this before it sets the drag override.
bool BeginPictureDrag(const objcel* cel, int x, int y, int anchor, DragDropCallback drop) {
  if (cel == nullptr || cel->pixelData == nullptr) return false;
  return DragDropBegin(hWorldMap, cel->pixelData, x, y, cel->w, cel->h, anchor, drop) != 0;
}

// The sprite row of a building type's art: its critterType, plus the local race for the types
// drawn in their builder's style.
int BuildingArtRow(int type) {
  // The race rows of a style-dependent type must follow one another from its critterType: a
  // critterType of 40 and race 2 give row 42. A type outside the table gives -1, which makes
  // StartBuildingDrop begin nothing.
  if (!IsBuildingType(type)) return -1;
  int row = buildingStats[type].critterType;
  switch (type) {
    case HOUSING:
    case HOUSING2:
    case HOUSING3:
    case SEA_HOUSING:
    case CULTURE3:
    case GOVERNMENT: row += LocalRace(); break;
    default: break;
  }
  return row;
}

// The refusal of a colonist moved from source to target.
void RefuseLabor(const tagBuilding* source, const tagBuilding* target) {
  // SendReassignLabor reports only that it refused, so the reason is worked out here afterwards.
  // Locks on the source are tested first, then locks on the target, and whatever remains is
  // reported as a full building. A new ground for refusal needs its own branch, or players will be
  // told there is no room.
  char text[kMessageTextSize];
  if (SrcLocked(source) != 0) {
    std::snprintf(text, sizeof text,
                  "All tasks in this %s are locked. You must unlock some if you want to move a colonist "
                  "from here.",
                  TypeName(source->type));
  } else if (DstLocked(target) != 0) {
    std::snprintf(text, sizeof text, "You can not drop colonists on this %s while all its tasks are locked.",
                  TypeName(target->type));
  } else {
    std::snprintf(text, sizeof text,
                  "This %s already has its maximum number of colonists.  There is no room for any more "
                  "colonists to work here.",
                  TypeName(target->type));
  }
  Advise(text, kArtColonists);
}

// Null means there is nothing to tell the player, and DropBuilding then shows no box. A new site
// code stays silent until it gets a case here.
const char* SiteRefusal(int code) {
  switch (code) {
    case SITE_OFF_GRID:
      return "This building cannot be set down here.  You have placed it over the edge of the settlement.";
    case SITE_OCCUPIED:
      return "Buildings cannot be built on top of each other.  Demolish a few buildings to make room for "
             "this one.";
    case SITE_WATER:
      return "There is too much water in this square.  You cannot put a building here because its "
             "foundation would sink!";
    case SITE_SECOND_CITY:
      return "You already have a City Center in this territory.  You cannot build another one here.";
    case SITE_NO_SEA_NEIGHBOUR: return "You can only build ports in territories that are next to water.";
    case SITE_WORTHLESS: return "You can't build on a wasteland!";
    case SITE_NOT_FOR_PLATFORM: return "One can not build that building on a sea platform.";
    case SITE_SECOND_PLATFORM:
      return "You already have a Sea Platform in this territory.  You cannot build another one here.";
    case SITE_SEA_ONLY: return "One can not build that building on land.";
    case SITE_SECOND_SHRINE:
      return "You already have a Shrine in this territory.  You cannot build another one here.";
    default: return nullptr;
  }
}

// In the editor a territory another seat owns passes to the local seat before it is built on.
void TakeOverForEditor(tagTer* t) {
  // A territory without an owning seat is left as it is; only one held by a different seat changes
  // hands.
  if (worldGen == 0 || !IsSeat(localHumanPlayer)) return;
  if (IsSeat(t->owner) && t->owner != localHumanPlayer) SetNewTerritoryOwner(t, localHumanPlayer);
}

// The sea-manipulated territories marked again after a sea building came or went. The marks are
// synchronised records: in a network game each machine recomputes them at its next turn phase,
// so only the editor and a game without network mark them here.
void RemarkSeaManipulation() {
  if (worldGen != 0 || !NetworkGameStarted()) SeaManipulationFlagTerritories(0);
}

}  // namespace

const char* BonusName(int bonus) { return bonus >= 0 && bonus < kNumBonusNames ? SZ_BONUS_NAMES[bonus] : ""; }

tagBuilding* BuildingHere(int pos) { return BuildingCovering(Settlement(), pos); }

// --- the mouse ---------------------------------------------------------------------------------------

void MouseDownOnSettlement(int x, int y, int rx, int ry, int keys) {
  tagTer* t = Settlement();
  if (t == nullptr || LocalVisibility(t) < kLookVisibility) return;
  const int pos = GridPosition(rx, ry);
  if (pos < 0) return;
  // The survey comes before the owner test, so a player who may look but not change can still use
  // it. Sea territories have no survey, and there a shifted press goes on like a plain one.
  if ((keys & plat::MK_SHIFT) != 0 && !IsSeaTerritory(*t)) {
    ShowTileStats(pos);
    return;
  }
  if (worldGen == 0 && LocalVisibility(t) != kOwnerVisibility) return;
  tagBuilding* b = BuildingHere(pos);
  if (b == nullptr || TotalLabor(b) <= 0) return;
  // Stored before the drag starts, since DropLabor can learn the source only from this variable.
  moveLaborSourceBuilding = b;
  // The picture shows the territory owner's race, not the local player's, which matters when the
  // editor moves colonists in another seat's territory. An unowned territory gives -1 and no drag.
  const int race = IsSeat(t->owner) ? player[t->owner].race : -1;
  if (race < 0 || race >= kNumRaces) return;
  BeginPictureDrag(CritterFrame(kCritterCitiz + race, 0), x, y, kDragAnchorCentre, DropLabor);
}

void MouseDblClkOnSettlement(int rx, int ry, int keys) {
  tagTer* t = Settlement();
  if (t == nullptr || LocalVisibility(t) < kSurveyVisibility) return;
  const int pos = GridPosition(rx, ry);
  if (pos < 0) return;
  tagBuilding* b = BuildingHere(pos);
  // On land, an empty tile or a held shift key asks for the survey. On sea both fall through to
  // the building branch, which is why b can still be null below.
  if (!IsSeaTerritory(*t) && (b == nullptr || (keys & plat::MK_SHIFT) != 0)) {
    ShowTileStats(pos);
    return;
  }
  // With visibility 2 or 3 a double click on a building ends here without a word, before
  // SetBuildingProduction could show its refusal.
  if (worldGen == 0 && LocalVisibility(t) != kOwnerVisibility) return;
  if (b != nullptr) SetBuildingProduction(b, hWorldMap);
}

// --- the survey ---------------------------------------------------------------------------------------

std::string MineralSurveyText(const tagTer* t, int pos) {
  if (!IsTerritoryRecord(t) || pos < 0 || pos >= SETTLEMENT_TILES) return {};
  const S_TILE& tile = t->settlement[pos];
  // Only the low byte names the ground; the part and platform marks lie in the higher bits and
  // must be masked off.
  int kind = tile.groundType & 0xFF;
  if (kind == 0xFF) kind = NUM_GROUND_CODES - 1;  // water shows as wet ground
  const char* kindName = kind < NUM_GROUND_CODES ? SZ_TILE_TYPES[kind] : "";
  const int terrain = t->baseTerrain;
  const char* terrainName = terrain >= 0 && terrain < NUM_BASE_TERRAINS ? terrainTypes[terrain] : "";
  const auto yield = [&](int task) { return CalcTileProduction(t, pos, task, 100, 1); };
  char text[kMessageTextSize];
  // No space separates the first two fields, so any gap between the bonus and the ground name must
  // come from the bonus text itself.
  std::snprintf(text, sizeof text, "%s%s %s\n\nFood: %d\nWood: %d\nEnergy: %d\nIron:%d\nEndurium:%d\n",
                BonusName(tile.bonus), kindName, terrainName, yield(GROW_FOOD), yield(MAKE_WOOD),
                yield(MAKE_ENERGY), yield(MINE_IRON), yield(MINE_ENDURIUM));
  return text;
}

void ShowTileStats(int pos) {
  tagTer* t = Settlement();
  if (t == nullptr || pos < 0 || pos >= SETTLEMENT_TILES) return;
  if (worldGen != 0) {
    // The dialog takes no argument, so the tile must be set before it runs.
    editTile = pos;
    RunTileResourcesDialog();
    return;
  }
  const std::string text = MineralSurveyText(t, pos);
  UserMessage("Mineral Survey", text.c_str(), MB_STYLE_OK_ONLY, nullptr, kArtSurvey);
}

// --- buildings -----------------------------------------------------------------------------------------

void SetBuildingProduction(tagBuilding* b, plat::HWND) {
  if (b == nullptr || b->type == SEA_PLATFORM) return;
  const int tNum = b->tNum;
  // Territory numbers start at 1. A number out of range becomes null, which outside the editor
  // leads to the refusal rather than to a read beyond the table.
  const tagTer* t = tNum >= 1 && tNum <= LastTerritoryNumber() ? &territory[tNum] : nullptr;
  if (worldGen != 0 || (t != nullptr && LocalVisibility(t) == kOwnerVisibility)) {
    InitBuildingScreen(b);
    RedrawFiguresAndMap();
    return;
  }
  Advise("You are not able to change the production of your opponent's buildings.\n\nHowever, "
         "congratulations on your clever idea!",
         kArtAdvisor);
}

void SelectBuilding() {
  if (curDialog != DLG_SETTLEMENT) return;
  tagTer* t = Settlement();
  if (t == nullptr) return;
  // Building asks for ownership, whereas the building screen asks for visibility 4.
  if (worldGen == 0 && !LocalSeatOwns(*t)) {
    Advise("Sorry.  You can only create buildings in territories you own.", kArtAdvisor);
    return;
  }
  const int type = RunBuildingListDialog(t);
  if (!IsBuildingType(type)) return;
  StartBuildingDrop(type);
  fDragDropOverride = 1;
}

void StartBuildingDrop(int type) {
  const int row = BuildingArtRow(type);
  if (row < 0) return;
  dropBuildingType = type;
  const int size = BuildingSize(type);
  // The anchor and the shifts of x in DropBuilding belong together: sizes 2 and 5 are moved back
  // there to the tile that is tested. Change one only with the other.
  const int anchor = size == 1 ? kDragAnchorLow : size == 5 ? kDragAnchorCentre : kDragAnchorHigh;
  int x = 0, y = 0;
  CursorPoint(&x, &y);
  BeginPictureDrag(CritterFrame(row, 0), x, y, anchor, DropBuilding);
}

void DemolishBuilding() {
  tagTer* t = nullptr;
  // The settlement view acts on the shown settlement and drags a picture to one building. The
  // world view acts on the active territory and, after a question, clears all of it except
  // shrines.
  if (curDialog == DLG_SETTLEMENT) {
    t = Settlement();
  } else if (activeTerritory >= 1 && activeTerritory <= LastTerritoryNumber()) {
    t = &territory[activeTerritory];
  }
  if (t == nullptr) return;
  if (worldGen == 0 && !LocalSeatOwns(*t)) {
    Advise("Sorry.  You cannot demolish buildings in an opponent's territory.  Nice try, though.", kArtAdvisor);
    return;
  }
  if (curDialog == DLG_SETTLEMENT) {
    int x = 0, y = 0;
    CursorPoint(&x, &y);
    if (BeginPictureDrag(CritterFrame(kCritterDemolish, 0), x, y, kDragAnchorCentre, DropDemolish)) {
      DragDropRefreshSprite();
      fDragDropOverride = 1;
    }
  } else if (curDialog == DLG_WORLD) {
    char text[kMessageTextSize];
    std::snprintf(text, sizeof text, "Demolish all buildings in territory %s?", t->name);
    if (UserMessage(kAdvice, text, kStyleAskAll, nullptr, kArtQuestion) == 1) {
      // The loop asks BuildingAt for each position, since BuildingCovering would return a building
      // of several tiles once for each of them and send its demolition repeatedly.
      for (int pos = 0; pos < SETTLEMENT_TILES; ++pos) {
        const tagBuilding* b = BuildingAt(t, pos);
        if (b != nullptr && b->buildingClass != CLASS_SHRINE) SendDemolishBuilding(t, pos, 0);
      }
    }
  }
  RedrawFiguresAndMap();
}

// --- drops ---------------------------------------------------------------------------------------------

void DropLabor(int x, int y) {
  // A negative key state means Alt is held. It is read first, before a message box could give the
  // player time to let go.
  const bool many = plat::GetKeyState(plat::VK_MENU) < 0;
  tagTer* t = Settlement();
  tagBuilding* source = LiveIn(t, moveLaborSourceBuilding);
  // Cleared ahead of the early returns, so a drop that fails leaves no source behind for a later
  // one.
  moveLaborSourceBuilding = nullptr;
  if (t == nullptr || source == nullptr) return;
  bool onView = false;
  const int pos = DropPosition(x, y, &onView);
  if (!onView) return;
  if (pos < 0) {
    Advise("Colonists may only be put on buildings that are inside the settlement.", kArtColonists);
    return;
  }
  tagBuilding* target = BuildingCovering(t, pos);
  if (target == nullptr) {
    Advise("You cannot place colonists over empty squares.  Colonists must be put on buildings or "
           "construction sites.",
           kArtColonists);
    return;
  }
  // Letting go over the starting building, or over a platform, counts as a change of mind and
  // shows no box.
  if (target == source || target->type == SEA_PLATFORM) return;
  if (SendReassignLabor(t, source, target) == 0) {
    RefuseLabor(source, target);
    return;
  }
  if (many) {
    // As many more as the source has and the target takes, at least one; a refusal (a full
    // target) ends the repeats without another box.
    const int more = std::max(1, std::min(TotalLabor(source), MaxLabor(target) - TotalLabor(target)));
    // The limit was computed after the first move. With 3 colonists left in the source and 4 of 5
    // places taken in the target, min(3, 1) gives one more send.
    for (int i = 0; i < more; ++i) {
      if (SendReassignLabor(t, source, target) == 0) break;
    }
  }
  RedrawMorale();
  RedrawProduction();
  RedrawResearch();
  RedrawWorldMap();
}

void DropBuilding(int x, int y) {
  const int type = dropBuildingType;
  const int size = BuildingSize(type);
  // The picture hangs from the point at its anchor tile's place.
  if (size == 2) x -= 50;
  // A tile is 100 pixels wide, so size 2 moves back half a tile and size 5 two tiles: a size 5
  // drop at x = 430 is tested at 230. The shift precedes DropPosition, so the moved point, not the
  // cursor, has to be on the grid.
  if (size == 5) x -= 200;
  tagTer* t = Settlement();
  bool onView = false;
  const int pos = DropPosition(x, y, &onView);
  if (t == nullptr || pos < 0 || !IsBuildingType(type)) return;
  // Zero population alone does not stop the drop: a territory that already has housing passes.
  // FindBuilding answers below 0 when there is none.
  if (worldGen == 0 && t->population == 0 && FindBuilding(t, CLASS_HOUSING, 0) < 0) {
    Advise("You must start a settlement before you can make buildings there.  Give a Colonizer the 'Build "
           "Settlement' mission and move it into this territory.  The next turn the territory will be yours!",
           kArtBuilding);
    return;
  }
  // An editor platform skips IsLegalBuildSite and depends on isSeaShelf alone. The drop needs only
  // to be somewhere on the grid, because SyncCreateBuilding is given no position.
  if (worldGen != 0 && type == SEA_PLATFORM) {
    if (t->isSeaShelf == 0) {
      Advise("Sea Platforms must be built off a coast. You cannot build one in this territory.", kArtBuilding);
      return;
    }
    TakeOverForEditor(t);
    SyncCreateBuilding(t, SEA_PLATFORM);
    RedrawWorldMap();
    return;
  }
  // The site is judged before the editor takes the territory over, so a refused drop leaves the
  // owner unchanged.
  const int code = IsLegalBuildSite(t, type, pos);
  if (code == SITE_LEGAL) {
    TakeOverForEditor(t);
    SoundFx_Play(kConstructionSound, 0, 1, 0, 0, 0);
    SendStartConstruction(t, type, pos);
    if (worldGen != 0 && (type == SEA_TVG_BLDG || type == SEA_WCS_BLDG)) SeaManipulationFlagTerritories(0);
    RedrawFiguresAndMap();
    return;
  }
  if (const char* text = SiteRefusal(code)) Advise(text, kArtBuilding);
}

void DropDemolish(int x, int y) {
  if (curDialog != DLG_SETTLEMENT) return;
  tagTer* t = Settlement();
  bool onView = false;
  const int pos = DropPosition(x, y, &onView);
  if (t == nullptr || pos < 0) return;
  tagBuilding* b = BuildingCovering(t, pos);
  if (b == nullptr) return;
  char text[kMessageTextSize];
  const bool platform = b->type == SEA_PLATFORM || b->type == SEA_HOUSING;
  if (platform) {
    // A SeaHab stands for the platform it is on.
    b = BuildingAt(t, FindBuilding(t, CLASS_SEA_PLATFORM, 0));
    // FindBuilding's negative answer is off the grid, so BuildingAt turns a missing platform into
    // null and the drop ends here.
    if (b == nullptr) return;
    std::snprintf(text, sizeof text,
                  "Demolishing a sea platform will also destroy every building on it!\n\nAre you sure you "
                  "want to demolish your sea platform?");
  } else {
    const char* name = TypeName(b->type);
    std::snprintf(text, sizeof text,
                  "Demolishing this %s will give you back half the resources you used to build it.  However, "
                  "this building will be gone.\n\nAre you sure you want to demolish your %s?",
                  name, name);
  }
  // The editor demolishes without asking. Elsewhere only the answer 1 goes ahead; any other leaves
  // the building standing.
  if (worldGen == 0 && UserMessage("Demolish Building", text, kStyleAsk, nullptr, kArtBuilding) != 1) return;
  // Copied before the first send, so nothing below has to read b once demolition has begun.
  const int where = b->position;
  if (platform) {
    // The buildings go before the platform that carries them. For a platform at 26 the sites are
    // 4, 18, 14, 28 and 16. An empty site resolves to the platform itself, so without the type
    // test the platform would be demolished in the middle of the loop. The send uses the
    // building's own position, which need not be the site tile.
    for (const int offset : kPlatformSiteOrder) {
      const tagBuilding* onSite = BuildingCovering(t, where + offset);
      if (onSite != nullptr && onSite->type != SEA_PLATFORM) SendDemolishBuilding(t, onSite->position, 0);
    }
  }
  SendDemolishBuilding(t, where, 0);
  RemarkSeaManipulation();
  RedrawFiguresAndMap();
}
