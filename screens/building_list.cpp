// The building list: which building types a territory offers, and what the highlighted one costs.
#include "screens/building_list.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <iterator>

#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/materials.h"
#include "engine/game/campaign.h"
#include "engine/game/dialog_helpers.h"
#include "engine/game/message_pump.h"
#include "engine/game/session_loop.h"
#include "engine/military/missions.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/technology_list.h"
#include "engine/world/map.h"
#include "gamelib/core/memory_handles.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/ui/list_box.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_types.h"
#include "platform/state_reset.h"
#include "presentation/screen_dispatch.h"
#include "screens/help_tree.h"
#include "screens/screens_services.h"

namespace {

constexpr uint32_t kBuildingListTemplate = KVLibCode('D', '9', '0', '2');
// The building pictures: image "BU01", set 9000, one frame a picture.
constexpr uint32_t kBuildingPictures = KVLibCode('B', 'U', '0', '1');
constexpr uint32_t kBuildingPictureSet = 9000;
// Races 0 to 6 have pictures of their own; LocalRace and BuildingListFrame turn a race outside
// that range into race 0.
constexpr int kPictureRaces = 7;

// Types on offer: 1 to 44, in the editor every type.
constexpr int kLastOrdinaryType = SEA_WCS_BLDG;
// FillBuildingList tries the types from 1 up to TOTAL_BUILDINGS - 1 once each, so a full list
// still fits in the order array.
constexpr int kMaxEntries = TOTAL_BUILDINGS;

// Short task names, by task.
constexpr const char* kShortTaskNames[TOTAL_TASKS] = {
    "",           "Defense",   "Construction",  "Iron",        "Endurium",     "Research",
    "Electronics", "Culture",  "Art",           "Steel",       "Triidium",     "Units",
    "Food",       "Wood",      "Trade Income",  "Energy",      "Anti-Matter Pods", "Colonists",
    "Training",   "Healing",   "Housing",       "Upgrade",
};
constexpr const char kRandomResource[] = "A Random Resource";
// Shown for slot 1 when its task has an empty name. Empty slots 2 to 4 stay blank instead.
constexpr const char kNoTask[] = "Nothing";

// What the open list shows and what is chosen in it. Row n of the list stands for order[n], for n
// below numShown. The choice (curBuildingType) and the type whose details are shown (visItem) are
// kept apart, because a refused build clears the first and leaves the second.
struct BuildingListState {
  tagTer* curSettlement = nullptr;
  int order[kMaxEntries] = {};
  int numShown = 0;
  int curBuildingType = 0;
  int visItem = 0;
  int visTech = 0;
  // Credits for bringing in what the territory lacks; SetItemStats adds them to the price it
  // prints.
  int importCost = 0;
  // 1 lists the types for which CanBuild answers 0; 0 lists those that merely may stand here.
  int isBLFocus = 1;
};
BuildingListState state;

InterfaceScreen& Screen() {
  static InterfaceScreen screen;
  return screen;
}

SMenu* Menu() { return Screen().menu(); }

// Answers -1 when no valid seat is local, so test the result before indexing player with it.
int LocalSeat() { return localHumanPlayer >= 0 && localHumanPlayer < NUM_SEATS ? localHumanPlayer : -1; }

// The race goes through uint8_t, so a stored -1 reads as 255, fails the range test and becomes 0
// rather than a negative frame offset.
int LocalRace() {
  const int seat = LocalSeat();
  if (seat < 0) return 0;
  const int race = static_cast<uint8_t>(player[seat].race);
  return race < kPictureRaces ? race : 0;
}

bool Editing() { return worldGen != 0; }

void SetText(int32_t id, const char* text) {
  SendSMenuItemMessage(Menu(), id, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(text));
}

// A text item's colour, in every state.
void SetColour(int32_t id, int colour) { SetSMenuItemTextColour(Menu(), id, static_cast<uint32_t>(colour)); }

// No territory counts as land, which decides the branch Offered takes for a null pointer.
bool IsSea(const tagTer* t) { return t != nullptr && IsSeaTerritory(*t); }

// Whether type belongs in the list for the territory (the payable test aside).
bool Offered(int type, const tagTer* t) {
  // Refused in the editor too, unlike the three types of the next test, which the editor does
  // offer.
  if (type == SEA_HOUSING) return false;
  if (!Editing() && (type == HOUSING2 || type == HOUSING3 || type == CULTURE2)) return false;
  if (IsAirBuildingExcluded(type) != 0) return false;
  if (!IsSea(t)) return CanBuildOnlyOnSea(type) == 0;
  const bool platformType = CanBuildOnPlatform(type) != 0;
  // The platform and the sea shrine are not platform buildings, so without this exception the
  // editor could not put them on a sea territory. In play they are refused here.
  if (!platformType) return Editing() && (type == SEA_PLATFORM || type == SEA_SHRINE);
  // In the editor a sea territory takes platform buildings only once it has its platform.
  return !Editing() || CountBuildingType(t, SEA_PLATFORM) > 0;
}

// The seat whose price and purse the details show.
const PLAYER* Buyer() {
  const int seat = LocalSeat();
  return seat >= 0 ? &player[seat] : nullptr;
}

// Widened to 64 bits like the price it is compared with; 0 without a local seat.
int64_t Credits() {
  const PLAYER* p = Buyer();
  return p != nullptr ? p->materials[CREDITS] : 0;
}

// The territory's own stock of a material; for iron, the metal value of what it holds.
int LocalStock(const tagTer* t, int material) {
  // With no territory there is no stock, so outside the editor a positive amount is coloured as
  // lacking.
  if (t == nullptr) return 0;
  return material == IRON ? CalcLocalTotal(t) : PACKED_GET(t->materials, material);
}

void AttachScrollBar(SMenuItem* list) {
  SendItemMessage(list, SMM_INVALIDATE, 0, 0);
  SendSMenuItemMessage(Menu(), kBuildingListList, SM_BY_ID, SMM_LINK, kBuildingListScroll, SM_BY_ID);
  SendItemMessage(list, SMM_UPDATE_LINK, 0, 0);
}

// Adds a row and its type together. The type is recorded after the list has accepted the entry, so
// a failed append leaves the rows and state.order in step.
bool Append(SMenuItem* list, int type) {
  if (state.numShown >= kMaxEntries) return false;
  SMenuItem_ListItem* entry = SMenuListAppend(list);
  if (entry == nullptr) return false;
  SetSMenuListEntryValue(entry, 0, reinterpret_cast<intptr_t>(buildingStats[type].name));
  GLArtDef pic{};
  const int frame = BuildingListFrame(type, LocalRace());
  // For a frame of -1 the picture record stays zeroed.
  if (frame >= 0) {
    pic.id = kBuildingPictures;
    pic.set = kBuildingPictureSet;
    pic.dir = 0;
    pic.frame = frame;
  }
  SetSMenuListEntryValue(entry, 1, reinterpret_cast<intptr_t>(&pic));
  state.order[state.numShown++] = type;
  return true;
}

// The selected row's type, 0 for none.
int SelectedType() {
  // A row outside the filled part, whether negative or equal to the count, is taken as no
  // selection.
  const int32_t row = SendSMenuItemMessage(Menu(), kBuildingListList, SM_BY_ID, SMM_FIND_SELECTED, 0, 0);
  return row >= 0 && row < state.numShown ? state.order[row] : 0;
}

void ShowDetailsOf(int type) {
  // Must be set first, since SetItemStats reads the type from here and takes no argument.
  state.visItem = type;
  building_list::SetItemStats();
}

}  // namespace

// Starts from the type's icon and moves on by race where the pictures differ by race. For race 2
// the housing types use icon + 6, since they step by three a race, and a government building uses
// icon + 2.
int BuildingListFrame(int type, int race) {
  if (!IsBuildingType(type)) return -1;
  if (race < 0 || race >= kPictureRaces) race = 0;
  const int icon = buildingStats[type].icon;
  switch (type) {
    case HOUSING:
    case HOUSING2:
    case HOUSING3: return icon + 3 * race;
    case CULTURE3:
    case GOVERNMENT:
    case SEA_HOUSING:
    case SEA_PLATFORM: return icon + race;
    default: return icon;
  }
}

const char* ShortTaskName(int task) {
  return task >= 0 && task < TOTAL_TASKS ? kShortTaskNames[task] : "";
}

namespace building_list {

// The counters are cleared before the item is looked up, so the state is empty even if the menu
// has no list. Call this before FillBuildingList, which appends to whatever is there. visItem is
// left alone.
void DeleteBuildingList() {
  state.numShown = 0;
  state.curBuildingType = 0;
  std::fill(std::begin(state.order), std::end(state.order), 0);
  SMenuItem* list = FindSMenuItemID(Menu(), kBuildingListList);
  if (list == nullptr) return;
  SMenuListEmpty(Menu(), list);
  SendItemMessage(list, SMM_INVALIDATE, 0, 0);
}

void FillBuildingList() {
  SMenuItem* list = FindSMenuItemID(Menu(), kBuildingListList);
  if (list == nullptr) return;
  const tagTer* t = state.curSettlement;
  const int last = Editing() ? TOTAL_BUILDINGS - 1 : kLastOrdinaryType;
  for (int type = 1; type <= last; ++type) {
    if (!Offered(type, t)) continue;
    // CanBuild answers 0 for a type that can be built and a reason otherwise, so any reason hides
    // the row while the list is limited to buildable types.
    if (state.isBLFocus != 0 && CanBuild(type, t) != 0) continue;
    Append(list, type);
  }
  if (state.numShown > 0) {
    SendItemMessage(list, SMM_SUB_SELECT, 0, 0);
    // Set directly rather than left to ListItemProc, because InitBuildingList fills the list
    // before it installs that procedure.
    state.curBuildingType = state.order[0];
  } else {
    state.curBuildingType = 0;
  }
  // The message disables with 1 and enables with 0: five rows leave the scroll bar disabled, six
  // enable it.
  SendSMenuItemMessage(Menu(), kBuildingListScroll, SM_BY_ID, SMM_DISABLE,
                       state.numShown > kBuildingListVisibleRows ? 0 : 1, 0);
  AttachScrollBar(list);
  // For an empty list this passes 0, which blanks the details.
  ShowDetailsOf(state.curBuildingType);
}

void SwitchFocus() {
  state.isBLFocus = state.isBLFocus != 0 ? 0 : 1;
  // The toggle means "show all", so its check mark is the opposite of isBLFocus.
  SendSMenuItemMessage(Menu(), kBuildingListShowAll, SM_BY_ID, SMM_CHECK, state.isBLFocus != 0 ? 0 : 1, 0);
  DeleteBuildingList();
  FillBuildingList();
  InvalidateBuildingList();
}

// Works from state.visItem. All lines are blanked and recoloured first, so a type with fewer costs
// leaves nothing of the previous one behind, and an invalid type ends with empty details.
void SetItemStats() {
  SetText(kBuildingListName, "");
  SetText(kBuildingListUpkeep, "");
  for (int32_t id = kBuildingListCredits; id <= kBuildingListLastCost; ++id) {
    SetText(id, "");
    SetColour(id, kBuildingListEnough);
  }
  for (int32_t id = kBuildingListFirstTask; id <= kBuildingListLastTask; ++id) SetText(id, "");
  state.visTech = 0;
  state.importCost = 0;
  InvalidateBuildingList();
  const int type = state.visItem;
  if (!IsBuildingType(type)) return;
  const BUILD_STATS& stats = buildingStats[type];
  const tagTer* t = state.curSettlement;
  const bool editing = Editing();

  SetText(kBuildingListName, stats.name);
  char line[96];
  COST cost{};
  GetBuildingCost(Buyer(), type, t != nullptr ? t->baseTerrain : 0, &cost);
  std::snprintf(line, sizeof line, "%d Labor", static_cast<int>(cost.labor));
  SetText(kBuildingListLabour, line);

  // A negative collecting cost counts as 0, so it cannot lower the printed price.
  if (t != nullptr) state.importCost = std::max(CostToCollectMaterials(t, cost.materials), 0);
  const int64_t price = cost.materials[CREDITS];
  // The sum is made in 64 bits and cut to INT32_MAX for printing, because FormatNumber is given a
  // 32-bit value.
  const int64_t withImport = price + state.importCost;
  char number[kFormatNumberSize];
  std::snprintf(line, sizeof line, "%s cr.",
                FormatNumber(static_cast<int32_t>(std::min<int64_t>(withImport, INT32_MAX)), number));
  SetText(kBuildingListCredits, line);
  int colour = kBuildingListEnough;
  // With a price of 500 and 200 for imports, a purse of 400 is lacking, 600 gets the "elsewhere"
  // colour and 700 is enough. The editor skips both tests.
  if (!editing && Credits() < price) colour = kBuildingListLacking;
  else if (!editing && Credits() < withImport) colour = kBuildingListElsewhere;
  SetColour(kBuildingListCredits, colour);

  const int seat = LocalSeat();
  // What the territory lacks may be brought from its owner's other territories.
  const int owner = t != nullptr && t->owner >= 0 && t->owner < NUM_SEATS ? t->owner : -1;
  // The next free cost line. Materials with amount 0 take none, so the lines stay packed; once
  // item 18 is used, further materials are not shown.
  int32_t next = kBuildingListFirstCost;
  for (int m = FOOD; m < TOTAL_MATERIALS && next <= kBuildingListLastCost; ++m) {
    const int32_t amount = cost.materials[m];
    if (amount == 0) continue;
    std::snprintf(line, sizeof line, "%d %s", static_cast<int>(amount), SZ_MATERIALS[m]);
    SetText(next, line);
    int shade = kBuildingListEnough;
    // If 5 are needed and 3 are here, the line says "elsewhere" when HaveMaterial confirms the 5
    // for the owner, and "lacking" otherwise. A territory without a valid owner goes straight to
    // lacking.
    if (!editing && LocalStock(t, m) < amount) {
      shade = owner >= 0 && HaveMaterial(owner, m, amount) != 0 ? kBuildingListElsewhere : kBuildingListLacking;
    }
    SetColour(next++, shade);
  }
  if (cost.tech > 0 && cost.tech < TECHNOLOGY_COUNT) {
    state.visTech = cost.tech;
    // The technology takes the line after the last material, and is left out when the materials
    // have used them all.
    if (next <= kBuildingListLastCost) {
      SetText(next, technology[cost.tech].name != nullptr ? technology[cost.tech].name : "");
      const bool known = editing || (seat >= 0 && SeatKnowsTech(seat, cost.tech) != 0);
      SetColour(next, known ? kBuildingListEnough : kBuildingListLacking);
    }
  }

  // The tasks of slots 1 to 4 (slot 0 is the construction's); a shrine of the hidden kinds
  // yields a resource its site decides.
  int32_t id = kBuildingListFirstTask;
  for (int slot = 1; slot <= 4; ++slot, ++id) {
    const char* name = ShortTaskName(stats.tasks[slot]);
    // Tested before the empty name, so a shrine whose first task has no name still shows the
    // random resource and not "Nothing".
    if (slot == 1 && (type == HIDDEN_SHRINE || type == SEA_SHRINE)) name = kRandomResource;
    if (slot == 1 && name[0] == '\0') name = kNoTask;
    SetText(id, name);
  }

  if (stats.energyUpkeep != 0) {
    std::snprintf(line, sizeof line, "Upkeep: %d Energy/turn", static_cast<int>(stats.energyUpkeep));
    SetText(kBuildingListUpkeep, line);
  } else {
    SetText(kBuildingListUpkeep, "Upkeep: None");
  }
}

// The default handler runs first, so the list has dealt with the message before the details follow
// it. Picking the row whose details are already shown restores curBuildingType, for instance after
// a refusal, without building the details again.
int32_t ListItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  const int32_t answer = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  if (message == SMM_SUB_CHANGED && lParam != 0 && iParam >= 0 && iParam < state.numShown && Screen().IsOpen()) {
    state.curBuildingType = state.order[iParam];
    if (state.visItem != state.curBuildingType) ShowDetailsOf(state.curBuildingType);
  }
  return answer;
}

}  // namespace building_list

using namespace building_list;

int InitBuildingList(tagTer* t) {
  // A second opening would lose the open list's state and the screen below it.
  if (Screen().IsOpen()) return 0;
  state = BuildingListState{};
  state.curSettlement = t;
  if (!Screen().Open(DLG_BUILD_STRUCTURES, kBuildingListTemplate)) return 0;
  state.isBLFocus = 1;
  // Unchecked to match isBLFocus = 1: the list opens with the buildable types.
  SendSMenuItemMessage(Menu(), kBuildingListShowAll, SM_BY_ID, SMM_CHECK, 0, 0);
  DeleteBuildingList();
  FillBuildingList();
  InvalidateBuildingList();
  // Installed after the first fill, which sets its own selection and details.
  SendSMenuItemMessage(Menu(), kBuildingListList, SM_BY_ID, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&ListItemProc));
  if (SMenuItem* list = FindSMenuItemID(Menu(), kBuildingListList)) {
    ActivateSMenuItem(list);
    AttachScrollBar(list);
  }
  return 1;
}

void DrawBuildingList() {
  if (Screen().IsOpen()) Screen().Draw();
}

void InvalidateBuildingList() {
  if (Screen().IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

void DisableBuildingList(bool flag) { Screen().Disable(flag); }

void CloseBuildingList() { Screen().Close(); }

// Polls the screen once and carries out what was clicked. The release build answers 0 for a closed
// list where the debug build asserts.
int CheckBuildingList() {
  assert(Screen().IsOpen());
  if (!Screen().IsOpen()) return 0;
  switch (Screen().Poll(DrawBuildingList)) {
    case kBuildingListShowAll:
      SwitchFocus();
      return kBuildingListShowAll;
    case kBuildingListBuild: {
      const int type = SelectedType();
      // Building with nothing selected closes the list with type 0, so RunBuildingListDialog gives
      // its caller the same 0 as a cancel.
      if (type == 0) {
        state.curBuildingType = 0;
        CloseBuildingList();
        return kBuildingListBuild;
      }
      const tagTer* t = state.curSettlement;
      // Tested again at the click, since the list may be showing types that cannot be built.
      const int reason = CanBuild(type, t);
      if (reason == 0) {
        // Stored before the close, which does not clear it: RunBuildingListDialog reads the choice
        // from a closed screen.
        state.curBuildingType = type;
        CloseBuildingList();
        return kBuildingListBuild;
      }
      // Refused: say why (a territory nobody owns has no price to explain), then nothing stays
      // selected so that the choice is made again.
      if (reason > 0 && t != nullptr && t->owner >= 0 && t->owner < NUM_SEATS) {
        COST cost{};
        // The price is the territory owner's here, while the details use the local seat's.
        GetBuildingCost(&player[t->owner], type, t->baseTerrain, &cost);
        ShowWhyCantBuild(buildingStats[type].name, reason, &cost);
      }
      if (Screen().IsOpen()) {
        // Row -1 selects nothing. ListItemProc ignores negative rows, so the details of the
        // refused type stay on screen.
        SendSMenuItemMessage(Menu(), kBuildingListList, SM_BY_ID, SMM_SUB_SELECT, -1, 0);
        InvalidateBuildingList();
      }
      state.curBuildingType = 0;
      return 0;
    }
    case kBuildingListCancel:
      state.curBuildingType = 0;
      CloseBuildingList();
      return kBuildingListCancel;
    case kBuildingListHelp:
      // Uses the type whose details are shown, so help still works after a refusal has cleared the
      // selection.
      if (IsBuildingType(state.visItem)) RunHelpScreenDialog(BuildingHelpPage(state.visItem));
      return 0;
    case kBuildingListList:
      state.curBuildingType = SelectedType();
      return kBuildingListList;
    default:
      return 0;
  }
}

SMenu* BuildingListMenu() { return Menu(); }

// Copies at most capacity types but answers the full count: with 8 rows and a capacity of 5 it
// writes 5 and returns 8, so a caller must not read as far as the result.
int BuildingListEntries(int* types, int capacity) {
  if (!Screen().IsOpen()) return 0;
  for (int i = 0; i < state.numShown && i < capacity; ++i) types[i] = state.order[i];
  return state.numShown;
}

int BuildingListCurrentType() { return state.curBuildingType; }

bool BuildingListBuildableOnly() { return state.isBLFocus != 0; }

BuildingListAnswer buildingListAnswer = nullptr;

int RunBuildingListDialog(tagTer* t) {
  // The hook comes before the screen is opened, so nothing is shown while it is set.
  if (buildingListAnswer != nullptr) return buildingListAnswer(t);
  if (InitBuildingList(t) == 0) return 0;
  DrawBuildingList();
  for (;;) {
    const int answer = CheckBuildingList();
    if (answer == kBuildingListBuild) return state.curBuildingType;
    if (answer == kBuildingListCancel) return 0;
    // The end of the session counts as a cancel; without this test the loop would go on waiting
    // for a click.
    if (sessionDone != 0) {
      CloseBuildingList();
      return 0;
    }
    IdleWait();
  }
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  // Closed while the state is still intact, then the state and the answer hook go back to their
  // defaults.
  Screen().Close();
  state = BuildingListState{};
  buildingListAnswer = nullptr;
});
