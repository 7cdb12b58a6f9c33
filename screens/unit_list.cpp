// The unit list and the unit pictures and figure texts it shares with the other unit screens.
#include "screens/unit_list.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "gamelib/res/resource_library.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/game/campaign.h"
#include "engine/game/dialog_helpers.h"
#include "engine/game/message_pump.h"
#include "engine/game/session_loop.h"
#include "engine/military/battle_map.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/state/army_record.h"
#include "engine/state/building_record.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/tiles.h"
#include "gamelib/ui/list_box.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_types.h"
#include "platform/state_reset.h"
#include "presentation/screen_dispatch.h"
#include "screens/screens_services.h"

// --- the unit pictures ---------------------------------------------------------------------------

namespace {

// The list pictures' image sets by the map creature they show.
constexpr int kCreatureSquad = 152;      // one picture a race
constexpr int kCreatureVehicle = 159;    // eight a race
constexpr int kCreatureTrooper = 166;    // seven a race
constexpr int kCreatureShip = 173;       // fourteen a race
constexpr int kCreatureMissile = 180;    // one set, no race

// An owner outside the seats, or a race that is not playable, counts as race 0, so the picture
// index computed from it stays on a real race. The cast to uint8_t turns a negative stored race
// into a large number, which the comparison then refuses.
int OwnerRace(int owner) {
  if (owner < 0 || owner >= NUM_SEATS) return 0;
  const int race = static_cast<uint8_t>(player[owner].race);
  return race < NUM_PLAYABLE_RACES ? race : 0;
}

}  // namespace

// Writes only set and dir; id is left to the caller. The pictures of a set stand race after race,
// so dir is the race times the pictures per race plus the unit's frame: a vehicle with frame 3 in
// race 2 gets 2 * 8 + 3 = 19. Squads have one picture a race and ignore the frame.
void GetUnitPic(GLArtDef* art, int owner, int unitType) {
  if (art == nullptr || !IsUnitType(unitType)) return;
  const UNIT_STATS& u = unitStats[unitType];
  const bool raceless = u.unitClass == UC_MISSILE || u.unitClass == UC_MINE;
  const int race = raceless ? 0 : OwnerRace(owner);
  const int frame = u.frame;
  switch (u.critterType) {
    case kCreatureShip: art->set = 9032; art->dir = race * 14 + frame; break;
    case kCreatureMissile: art->set = 9033; art->dir = frame; break;
    case kCreatureTrooper: art->set = 9016; art->dir = race * 7 + frame; break;
    case kCreatureSquad: art->set = 9001; art->dir = race; break;
    case kCreatureVehicle: art->set = 9007; art->dir = race * 8 + frame; break;
    default: break;
  }
}

// --- the figure texts ----------------------------------------------------------------------------

namespace {

// The format must take an int first and may take a string after it. A format with only the %d
// leaves word unused, which printf allows. Results longer than 63 characters are cut.
std::string Format(const char* format, int value, const char* word = "") {
  char text[64];
  std::snprintf(text, sizeof text, format, value, word);
  return text;
}

// The root rounded down, found by counting up, so the time grows with the result. The product
// would overflow for values near INT_MAX, so callers must cap value first, as UnitRangeText does.
int IntegerSquareRoot(int value) {
  if (value <= 0) return 0;
  int r = 0;
  while ((r + 1) * (r + 1) <= value) ++r;
  return r;
}

}  // namespace

// A lower speed value is a faster unit: 0 reads "Ultra Fast", 6 "Ultra Slow" and -1 "Does Not
// Move". Values outside -1 to 6 take the nearest end, and the added 1 turns -1 into table entry 0.
std::string UnitSpeedText(int speed) {
  static const char* const kSpeeds[] = {"Does Not Move", "Ultra Fast", "Very Fast", "Fast",
                                        "Medium",        "Slow",       "Very Slow", "Ultra Slow"};
  const int entry = std::clamp(speed, -1, 6) + 1;
  return kSpeeds[entry];
}

std::string UnitRateOfFireText(int rateOfFire) {
  static const char* const kRates[] = {"Does Not Shoot", "200", "100", "50", "40", "33", "25", "17", "8", "5"};
  // Shifted by one like the speeds: -1 or less is entry 0, and 3 is entry 4, "40 rounds/sec.".
  // Anything above 8 reads as the last entry.
  const int entry = std::clamp(rateOfFire, -1, 8) + 1;
  if (entry == 0) return kRates[0];
  return std::string(kRates[entry]) + (entry == 1 ? " round/sec." : " rounds/sec.");
}

// The range is a squared distance in thirds of a square. 36 has the root 6 and gives "2 squares";
// 49 has the root 7, which is 2 squares and one third, shown as "2.3 squares". Zero or less reads
// "Does Not Shoot".
std::string UnitRangeText(int range) {
  // The cap keeps the root at 4096 or below, which bounds the counting loop and keeps its product
  // from overflowing.
  const int r = IntegerSquareRoot(std::min(range, 1 << 24));
  if (r == 0) return "Does Not Shoot";
  if (r % 3 == 1) return Format("%d.3 squares", r / 3);
  if (r % 3 == 2) return Format("%d.6 squares", r / 3);
  if (r == 3) return Format("%d square", 1);
  return Format("%d squares", r / 3);
}

std::string UnitMovementText(int movePoints) {
  if (movePoints == 0) return "Does Not Move";
  return Format("%d %s", movePoints, movePoints == 1 ? "point" : "points");
}

std::string UnitUpkeepText(int upkeep) {
  if (upkeep == 0) return "None";
  return Format("%d %s", upkeep, upkeep == 1 ? "credit" : "credits");
}

// --- the figures pattern -------------------------------------------------------------------------

const char kUnitDataPattern[] =
    "Attack: %d  Defense: %d\nSpeed: %s\nRate of Fire: %s\nRange: %s\nMovement: %s\nUpkeep: %s";

namespace {

// One conversion of a pattern, read from just after its '%'.
struct Conversion {
  bool leftAlign = false;
  // Only PutNumber looks at this; a text is filled with spaces whatever the flag says.
  bool zeroPad = false;
  char sign = 0;  // '+', ' ' or 0
  // The least number of characters written; 0 means no filling.
  int width = 0;
  char kind = 0;  // 'd', 's' or '%'
};

constexpr int kLongestWidth = 99;
// The kinds in the order FormatUnitData supplies its values: attack and defence as numbers, then
// the five texts. Changing one side means changing the other, along with kConversions.
constexpr char kExpectedKinds[] = "ddsssss";
constexpr int kConversions = 7;

// Reads a conversion at p (just after its '%'): flags, a width of at most two digits, then d, s
// or %. Returns the character after it, or null when it is not one of those.
const char* ReadConversion(const char* p, Conversion* c) {
  // Flags may come in any order and repeat. '+' wins over a space whichever comes first, as in
  // printf, and '#' is accepted without effect.
  for (;; ++p) {
    if (*p == '-') c->leftAlign = true;
    else if (*p == '0') c->zeroPad = true;
    else if (*p == '+') c->sign = '+';
    else if (*p == ' ') { if (c->sign == 0) c->sign = ' '; }
    else if (*p == '#') {}
    else break;
  }
  // A leading 0 has already been taken as a flag, so "%05d" arrives here with zeroPad set and
  // reads the width 5. A third digit refuses the conversion.
  int digits = 0;
  while (*p >= '0' && *p <= '9') {
    if (++digits > 2) return nullptr;
    c->width = c->width * 10 + (*p - '0');
    ++p;
  }
  // A pattern that ends inside a conversion fails here too, because the terminator is none of the
  // three kinds. The returned pointer therefore never passes the end of the string.
  if (*p != 'd' && *p != 's' && *p != '%') return nullptr;
  // A literal percent sign takes no width or formatting flag, so "%5%" is refused.
  if (*p == '%' && (digits > 0 || c->leftAlign || c->zeroPad || c->sign != 0)) return nullptr;
  c->kind = *p;
  return p + 1;
}

// Walks pattern, handing each literal character to literal and each conversion (with its place
// among the seven) to convert. False, part way through, when the pattern is not of the accepted
// form.
template <typename Literal, typename Convert>
bool WalkPattern(const char* pattern, Literal literal, Convert convert) {
  // The callbacks run during the walk, so a pattern refused late has already produced output.
  // FormatUnitData avoids this by walking once with callbacks that do nothing before the walk that
  // writes.
  if (pattern == nullptr) return false;
  int seen = 0;
  for (const char* p = pattern; *p != '\0';) {
    if (*p != '%') {
      literal(*p++);
      continue;
    }
    Conversion c;
    const char* next = ReadConversion(p + 1, &c);
    if (next == nullptr) return false;
    p = next;
    if (c.kind == '%') {
      literal('%');
      continue;
    }
    // The count is tested before the kind, so an eighth conversion is refused without being looked
    // up in the table.
    if (seen >= kConversions || c.kind != kExpectedKinds[seen]) return false;
    convert(seen++, c);
  }
  // Too few conversions are refused as well; an empty pattern ends here with none seen and is not
  // accepted.
  return seen == kConversions;
}

// A text longer than the width is written whole. With a width of 6, "Slow" gets two spaces, after
// it when left-aligned and before it otherwise.
void Pad(std::string& out, const std::string& text, const Conversion& c) {
  const int fill = std::max(0, std::min(c.width, kLongestWidth) - static_cast<int>(text.size()));
  if (c.leftAlign) {
    out += text;
    out.append(static_cast<size_t>(fill), ' ');
  } else {
    out.append(static_cast<size_t>(fill), ' ');
    out += text;
  }
}

void PutNumber(std::string& out, int value, const Conversion& c) {
  // The wider type lets the lowest int be negated without overflow.
  const long long v = value;
  const std::string digits = std::to_string(v < 0 ? -v : v);
  const std::string sign = v < 0 ? "-" : c.sign != 0 ? std::string(1, c.sign) : "";
  // Zeros go between the sign and the digits: "%+05d" with 42 needs 5 - 3 = 2 zeros and gives
  // "+0042". As in printf, left alignment cancels zero filling.
  if (c.zeroPad && !c.leftAlign) {
    const int zeros = std::max(0, c.width - static_cast<int>(sign.size() + digits.size()));
    out += sign;
    out.append(static_cast<size_t>(zeros), '0');
    out += digits;
    return;
  }
  Pad(out, sign + digits, c);
}

}  // namespace

bool UnitDataPatternAccepted(const char* pattern) {
  return WalkPattern(pattern, [](char) {}, [](int, const Conversion&) {});
}

// The pattern is screen template text, so it is interpreted here and not handed to printf: a
// conversion can only draw on the seven values given. A null, empty or otherwise refused pattern
// is replaced by the built-in one.
std::string FormatUnitData(const char* pattern, int attack, int defence, const std::string& speed,
                           const std::string& rateOfFire, const std::string& range,
                           const std::string& movement, const std::string& upkeep) {
  if (!UnitDataPatternAccepted(pattern)) pattern = kUnitDataPattern;
  const int numbers[2] = {attack, defence};
  const std::string* texts[5] = {&speed, &rateOfFire, &range, &movement, &upkeep};
  std::string out;
  WalkPattern(
      pattern, [&out](char ch) { out += ch; },
      [&](int which, const Conversion& c) {
        // Places 0 and 1 are the numbers; places 2 to 6 map to texts 0 to 4.
        if (which < 2) PutNumber(out, numbers[which], c);
        else Pad(out, *texts[which - 2], c);
      });
  return out;
}

// --- the unit list dialog ------------------------------------------------------------------------

const int iUnitOrder[kEditorUnitCount] = {
    SCOUT,          MEDIC,           INFANTRY1,       INFANTRY2,       INFANTRY3,      INFANTRY4,
    GENERAL,        COLONIZER,       ARTILLERY1,      ARTILLERY2,      ARTILLERY3,     ARTILLERY4,
    PLANE1,         PLANE2,          PLANE3,          AIR_COMMAND,     SHIP_TRANSPORT, SEA_COMMAND,
    AAV,            FLAK_SHIP,       DESTROYER,       SUBMARINE,       SHIP_BATTLESHIP, SHIP_CARRIER,
    SIEGE_CRUISER,  SEA_COLONIZER,   MISSILEUNIT1,    MISSILEUNIT2,    MISSILEUNIT3,   SIEGE_MISSILE,
    LAND_MINE,      SEA_MINE,
};

namespace {

constexpr uint32_t kUnitListTemplate = KVLibCode('D', '9', '0', '1');
// The image of the unit pictures the list shows beside each name.
constexpr uint32_t kUnitPictures = KVLibCode('U', 'L', '0', '1');

// The size of queContents and so the limit on rows; the editor's 32 types fit.
constexpr int kMaxEntries = 39;
// Longer template text is cut to 199 characters when it is copied. If the cut damages the form,
// FormatUnitData falls back to the built-in pattern.
constexpr int kPatternSize = 200;

// The dialog's state from one opening to the next. InitUnitList resets it; closing leaves it
// alone, because the chosen type is read after the screen has closed.
struct UnitListState {
  tagBuilding* curBld = nullptr;
  // Null when there is no valid active territory; stocks then count as 0.
  tagTer* curSettlement = nullptr;
  int showAll = 0;
  // The unit type of each list row, by row index. Append and DeleteList keep it in step with the
  // list box.
  int queContents[kMaxEntries] = {};
  int entries = 0;
  // 0 while nothing is highlighted, which is also what RunUnitListDialog returns for Cancel.
  int curUnitType = 0;
  char szUnitDataPattern[kPatternSize] = {};
};
UnitListState state;

InterfaceScreen& Screen() {
  static InterfaceScreen screen;
  return screen;
}

SMenu* Menu() { return Screen().menu(); }

// Gives -1 when no valid seat is local. Code that indexes player must test for it first;
// GetUnitPic accepts it and shows race 0.
int LocalSeat() { return localHumanPlayer >= 0 && localHumanPlayer < NUM_SEATS ? localHumanPlayer : -1; }

// Without a building the list has entries only in the editor; elsewhere a null building gives an
// empty list.
bool EditorListing() { return worldGen != 0 && state.curBld == nullptr; }

void SetText(int32_t id, const char* text) {
  SendSMenuItemMessage(Menu(), id, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(text));
}

// A text item's colour, in every state.
void SetColour(int32_t id, int colour) { SetSMenuItemTextColour(Menu(), id, static_cast<uint32_t>(colour)); }

// The settlement's stock of a material; for iron, the metal value of everything it has collected.
int LocalStock(int material) {
  const tagTer* t = state.curSettlement;
  if (t == nullptr) return 0;
  return material == IRON ? CalcLocalTotal(t) : PACKED_GET(t->materials, material);
}

// Appends type with its name and picture; false when the list is full.
bool Append(SMenuItem* list, int type) {
  if (state.entries >= kMaxEntries) return false;
  SMenuItem_ListItem* entry = SMenuListAppend(list);
  if (entry == nullptr) return false;
  SetSMenuListEntryValue(entry, 0, reinterpret_cast<intptr_t>(unitStats[type].name));
  GLArtDef pic{};
  GetUnitPic(&pic, LocalSeat(), type);
  // GetUnitPic leaves set at 0 for a creature without a list picture, and the entry then names no
  // image.
  pic.id = pic.set != 0 ? kUnitPictures : 0;
  SetSMenuListEntryValue(entry, 1, reinterpret_cast<intptr_t>(&pic));
  state.queContents[state.entries++] = type;
  return true;
}

// Whether the local seat can pay for type in the settlement now.
bool Payable(int type) {
  const int seat = LocalSeat();
  if (seat < 0) return false;
  COST cost;
  GetUnitCost(&player[seat], type, &cost);
  // CanAfford answers 0 when the cost can be paid.
  return CanAfford(&player[seat], state.curSettlement, &cost) == 0;
}

void AttachScrollBar(SMenuItem* list) {
  SendItemMessage(list, SMM_INVALIDATE, 0, 0);
  SendSMenuItemMessage(Menu(), kUnitListList, SM_BY_ID, SMM_LINK, kUnitListScroll, SM_BY_ID);
  SendItemMessage(list, SMM_UPDATE_LINK, 0, 0);
}

}  // namespace

namespace unit_list {

// The count is zeroed before the list box is emptied, so a selection change raised while rows
// disappear finds no row in ListItemProc and is ignored.
void DeleteList() {
  state.entries = 0;
  state.curUnitType = 0;
  std::fill(std::begin(state.queContents), std::end(state.queContents), 0);
  SMenuItem* list = FindSMenuItemID(Menu(), kUnitListList);
  if (list == nullptr) return;
  SMenuListEmpty(Menu(), list);
  SendItemMessage(list, SMM_INVALIDATE, 0, 0);
}

// Appends to what is already listed, so DeleteList must run first, as it does in InitUnitList and
// SwitchFocus. Highlights the first row and ends by writing its data, or blank lines when nothing
// could be listed.
void FillList() {
  SMenuItem* list = FindSMenuItemID(Menu(), kUnitListList);
  if (list == nullptr) return;
  if (EditorListing()) {
    for (int type : iUnitOrder) {
      if (IsAirUnitExcluded(type) == 0) Append(list, type);
    }
  } else if (state.curBld != nullptr && IsBuildingType(state.curBld->type)) {
    for (int8_t type : buildingStats[state.curBld->type].unitsProd) {
      // Entries of the building's table that are not unit types are skipped.
      if (!IsUnitType(type) || IsAirUnitExcluded(type) != 0) continue;
      if (state.showAll != 0 || Payable(type)) Append(list, type);
    }
  }
  if (state.entries > 0) {
    SendItemMessage(list, SMM_SUB_SELECT, 0, 0);
    // Set by hand, because during InitUnitList the list's own procedure is not installed yet and
    // cannot report the selection.
    state.curUnitType = state.queContents[0];
  } else {
    state.curUnitType = 0;
  }
  AttachScrollBar(list);
  WriteUnitData();
}

// The list is rebuilt from nothing, so the highlight returns to the first row even if the earlier
// type is still listed.
void SwitchFocus() {
  state.showAll = state.showAll != 0 ? 0 : 1;
  DeleteList();
  FillList();
  InvalidateUnitList();
}

// Asks the list box itself for its selection. With none, the type becomes 0 and OK has the same
// result as Cancel.
void SelectCurrentItem() {
  const int32_t index = SendSMenuItemMessage(Menu(), kUnitListList, SM_BY_ID, SMM_FIND_SELECTED, 0, 0);
  state.curUnitType = index >= 0 && index < state.entries ? state.queContents[index] : 0;
}

int32_t ListItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  // The default handling comes first, and its answer is what the caller gets in every case.
  const int32_t answer = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  if (message == SMM_SUB_CHANGED && lParam != 0 && iParam >= 0 && iParam < state.entries && Screen().IsOpen()) {
    state.curUnitType = state.queContents[iParam];
    WriteUnitData();
  }
  return answer;
}

// Movement and upkeep come straight from the unit table; the other figures come from the army
// functions, so they follow the record passed in.
void DrawUnitStatText(const tagArmy* army) {
  if (army == nullptr || !IsUnitType(army->type)) return;
  const UNIT_STATS& u = unitStats[army->type];
  const std::string text =
      FormatUnitData(state.szUnitDataPattern, ArmyAttackStr(army), ArmyDefenceStr(army),
                     UnitSpeedText(ArmySpeed(army)), UnitRateOfFireText(ArmyROF(army)),
                     UnitRangeText(ArmyRange(army)), UnitMovementText(u.movePts), UnitUpkeepText(u.upkeep));
  SetText(kUnitListStats, text.c_str());
}

void WriteUnitData() {
  // Every line is blanked first: a type with fewer costs would otherwise keep lines of the one
  // shown before. Without a valid type or seat the lines stay blank.
  for (int32_t id : {int32_t{kUnitListStats}, int32_t{kUnitListCredits}}) SetText(id, "");
  for (int32_t id = kUnitListLabour; id <= kUnitListLastCost; ++id) SetText(id, "");
  InvalidateUnitList();
  const int type = state.curUnitType;
  const int seat = LocalSeat();
  if (!IsUnitType(type) || seat < 0) return;

  // A temporary record, zero except for type, class and owner, lets the army functions work out
  // the figures of a unit with no experience or damage.
  tagArmy army{};
  army.type = static_cast<int8_t>(type);
  army.unitClass = unitStats[type].unitClass;
  army.owner = static_cast<int8_t>(seat);
  DrawUnitStatText(&army);

  COST cost;
  GetUnitCost(&player[seat], type, &cost);
  // Summed in 64 bits and capped at INT32_MAX for display, so adding the collection cost cannot
  // overflow.
  int64_t credits = cost.materials[CREDITS];
  if (!EditorListing() && state.curSettlement != nullptr) {
    credits += std::max(CostToCollectMaterials(state.curSettlement, cost.materials), 0);
  }
  char number[kFormatNumberSize];
  char line[96];
  std::snprintf(line, sizeof line, "%s cr.",
                FormatNumber(static_cast<int32_t>(std::min<int64_t>(credits, INT32_MAX)), number));
  SetText(kUnitListCredits, line);
  SetColour(kUnitListCredits,
            player[seat].materials[CREDITS] < unitCostToBuild[type][CREDITS] ? kUnitListLacking : kUnitListEnough);
  std::snprintf(line, sizeof line, "%d Labor", static_cast<int>(cost.labor));
  SetText(kUnitListLabour, line);

  // Moves on only when a line is written, so the lines have no gaps: with two materials needed
  // they take items 13 and 14, and the technology takes 15. There are six lines; what does not fit
  // is left out.
  int32_t next = kUnitListFirstCost;
  for (int m = FOOD; m < TOTAL_MATERIALS && next <= kUnitListLastCost; ++m) {
    const int32_t amount = cost.materials[m];
    if (amount == 0) continue;
    std::snprintf(line, sizeof line, "%d %s", static_cast<int>(amount), SZ_MATERIALS[m]);
    SetText(next, line);
    const int32_t needed = unitCostToBuild[type][m];
    // Starts as missing; stock in this settlement is tested first, and only when it falls short is
    // the wider search made.
    int colour = kUnitListLacking;
    if (LocalStock(m) >= needed) colour = kUnitListEnough;
    else if (HaveMaterial(seat, m, needed) != 0) colour = kUnitListElsewhere;
    SetColour(next++, colour);
  }
  // The range test keeps the index inside the technology table; a tech of 0 writes no line.
  if (cost.tech > 0 && cost.tech < TECHNOLOGY_COUNT && next <= kUnitListLastCost) {
    SetText(next, technology[cost.tech].name != nullptr ? technology[cost.tech].name : "");
    SetColour(next, SeatKnowsTech(seat, cost.tech) != 0 ? kUnitListEnough : kUnitListLacking);
  }
}

}  // namespace unit_list

using namespace unit_list;

int InitUnitList(tagBuilding* bld) {
  // A second opening would lose the open list's state and the screen below it.
  if (Screen().IsOpen()) return 0;
  state = UnitListState{};
  state.curBld = bld;
  if (!Screen().Open(DLG_UNITLIST, kUnitListTemplate)) return 0;
  state.curSettlement = activeTerritory >= 1 && activeTerritory <= LastTerritoryNumber() ? &territory[activeTerritory] : nullptr;
  state.showAll = 0;
  // The figures item holds the pattern only until the first figures are written over it, so it
  // must be copied before FillList runs.
  SMenuItem* pattern = FindSMenuItemID(Menu(), kUnitListStats);
  if (pattern != nullptr && pattern->itemText != nullptr) {
    std::snprintf(state.szUnitDataPattern, sizeof state.szUnitDataPattern, "%s", pattern->itemText);
  }
  DeleteList();
  FillList();
  InvalidateUnitList();
  SendSMenuItemMessage(Menu(), kUnitListList, SM_BY_ID, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&ListItemProc));
  if (SMenuItem* list = FindSMenuItemID(Menu(), kUnitListList)) {
    ActivateSMenuItem(list);
    AttachScrollBar(list);
  }
  return 1;
}

void DrawUnitList() {
  if (Screen().IsOpen()) Screen().Draw();
}

void InvalidateUnitList() {
  if (Screen().IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

// The state stays as it was, so RunUnitListDialog can still read the chosen type afterwards.
void CloseUnitList() { Screen().Close(); }

int CheckUnitList() {
  assert(Screen().IsOpen());
  if (!Screen().IsOpen()) return 0;
  switch (Screen().Poll(DrawUnitList)) {
    case kUnitListShowAll:
      SwitchFocus();
      return kUnitListShowAll;
    case kUnitListOk:
      // The selection is read from the menu, so this has to come before the close.
      SelectCurrentItem();
      CloseUnitList();
      return kUnitListOk;
    case kUnitListCancel:
      CloseUnitList();
      return kUnitListCancel;
    default:
      return 0;
  }
}

SMenu* UnitListMenu() { return Menu(); }

// Returns the full number of rows even when capacity is smaller, so a caller can tell that types
// did not receive them all.
int UnitListEntries(int* types, int capacity) {
  if (!Screen().IsOpen()) return 0;
  for (int i = 0; i < state.entries && i < capacity; ++i) types[i] = state.queContents[i];
  return state.entries;
}

int UnitListCurrentType() { return state.curUnitType; }

// The pattern copied from the template at opening, with its conversions still in it; empty when
// the item had no text.
const char* UnitListPattern() { return state.szUnitDataPattern; }

UnitListAnswer unitListAnswer = nullptr;

int RunUnitListDialog(tagBuilding* bld) {
  if (unitListAnswer != nullptr) return unitListAnswer(bld);
  if (InitUnitList(bld) == 0) return 0;
  DrawUnitList();
  for (;;) {
    const int answer = CheckUnitList();
    if (answer == kUnitListOk) return state.curUnitType;
    if (answer == kUnitListCancel) return 0;
    // A session that ends while the dialog is open closes it and counts as Cancel, otherwise this
    // loop would keep waiting for an answer.
    if (sessionDone != 0) {
      CloseUnitList();
      return 0;
    }
    IdleWait();
  }
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  Screen().Close();
  state = UnitListState{};
  unitListAnswer = nullptr;
});
