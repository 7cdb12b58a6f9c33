// The unit screens over the fixture planet with a territory full of units (the army screen's
// fixture), whose records the input has damaged as a broken or hostile saved game could: unit,
// territory, building and seat bytes, carriers' cargo links, pacts, known technologies, the
// victory counters and the local seat. The input then plays the army screen (its table filled
// for a territory, scrolled, clicked with any key state, selections by kind, a disband, the
// properties dialog opened by a right click), fills the unit properties dialog's lists over
// the selection, opens the unit list for any building and settlement, writes the figures through
// any pattern text, and fills the colony statistics list and draws its lines into a small port.
//
// Besides the sanitizers, after each step: the table holds only units the local player sees in
// the shown territory, each once, only own ones selected, and every such unit unless the table
// is full; every mission and order the properties lists offer is legal for a selected unit; the
// unit list offers only what the building makes; the figures follow the pattern as printf would,
// or the built-in pattern when the text is not of the accepted form; every statistics line's
// picture is none or a frame that exists. Nobody answers a modal screen: each ends at its first
// poll (sessionDone), and the boxes answer what the input says.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ai/world_analysis.h"
#include "engine/economy/building_tables.h"
#include "engine/game/campaign.h"
#include "engine/game/debug_aids.h"
#include "engine/game/global_ids.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/session_loop.h"
#include "engine/game/victory.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "fuzz_common.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "presentation/unit_markers.h"
#include "map_fuzz_common.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/windows.h"
#include "platform/windows_internal.h"
#include "presentation/drag_drop.h"
#include "presentation/play_window.h"
#include "presentation/screen_dispatch.h"
#include "presentation/world_view.h"
#include "screens/army_screen.h"
#include "screens/colony_stats.h"
#include "screens/list_icons.h"
#include "screens/screens_services.h"
#include "screens/unit_list.h"
#include "screens/unit_properties.h"
#include "support/army_territory.h"
#include "support/map_fixture.h"

namespace {

// The statistics list and the port its lines are drawn into: a few lines high.
constexpr int kListWidth = 240;
constexpr int kListHeight = 100;
constexpr int kLineHeight = 40;
constexpr int kDrawnLines = 12;

struct World {
  bool ready = false;
  MapSnapshot game;
  MapFixture map;
  ArmyTerritory units;
  int32_t players = 0;
  plat::HWND statsDialog = 0;
  plat::HWND list = 0;
  plat::HDC port = nullptr;
  std::string ownFolder;
  std::string gameFolder;
};

plat::INT_PTR NoDialogProc(plat::HWND, uint32_t, plat::WPARAM, plat::LPARAM) { return 0; }

World& Setup() {
  static World w;
  static bool tried = false;
  if (tried) return w;
  tried = true;
  if (!OpenFixtureMapDisplay("fuzz_unit_screens", "FuzzUnitScreens", 8, 20, &w.map)) return w;
  if (BuildWinGSurface(kPlaySurface, 640, 480, nullptr) != 1) return w;
  gpPlayOffport = dib[kPlaySurface].pOffport;
  localHumanPlayer = 0;
  human = &player[0];
  w.units = PlaceArmyTerritory(w.map.second, w.map.home[0], w.map.movedFrom);
  if (w.units.movedIn == nullptr) return w;
  w.players = numPlayers;
  // The statistics' list pictures come from the game's own sprite file, read from the game's
  // folder while they are drawn (the fuzzer's own files stay in the working folder).
  char here[1024];
  if (PGetDefDir(here) < 0) return w;
  w.ownFolder = here;
  w.gameFolder = std::filesystem::path(KESTRANE_STAND_IN_LIBRARY).parent_path().string();
  if (CritterFrameCount(1) != list_icons::kFrames) return w;

  // The army screen stays open over the map; each input fills its table anew.
  curDialog = DLG_WORLD;
  worldMapMode = 0;
  SetActiveSurface(kPlaySurface);
  InitWorldView(0);
  hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, nullptr};
  activeTerritory = w.units.ter;
  if (InitArmy(w.units.ter) != 1) return w;
  // Without a world map window, closing a screen does not draw the map again over it: the map
  // views have targets of their own, and their drawing would cost more than the screens here.
  hWorldMap = 0;

  plat::DialogTemplate stats;
  stats.style = plat::WS_POPUP;
  stats.cx = kListWidth + 24;
  stats.cy = kListHeight + 24;
  stats.items = {plat::DialogControl(plat::kListBoxClass, kStatsList, 12, 12, kListWidth, kListHeight, "",
                                     plat::WS_VSCROLL | plat::LBS_NOTIFY | plat::LBS_OWNERDRAWFIXED |
                                         plat::LBS_NOINTEGRALHEIGHT)};
  w.statsDialog = plat::CreateDialogIndirectParamA(0, stats, hMainWnd, NoDialogProc, 0);
  w.list = plat::GetDlgItem(w.statsDialog, kStatsList);
  if (w.list == 0) return w;
  const plat::HDC screen = plat::GetDC(0);
  w.port = plat::CreateCompatibleDC(screen);
  const plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(screen, kListWidth, kListHeight);
  plat::ReleaseDC(0, screen);
  if (w.port == nullptr || bitmap == nullptr) return w;
  plat::SelectObject(w.port, bitmap);

  w.game = TakeMapSnapshot();
  w.ready = true;
  std::atexit([] {
    CloseArmy();
    DragDropCancel();
    listBox = 0;
    CloseFixtureMapDisplay();
  });
  return w;
}

// --- damage -------------------------------------------------------------------------------------

int AnyUnit(FuzzedDataProvider& in) { return in.ConsumeIntegralInRange<int>(0, ARMY_POOL_SIZE - 1); }

// A unit of the fixture's territory (the first records of the pool it placed) or any other.
tagArmy& SomeUnit(FuzzedDataProvider& in, const World& w) {
  if (in.ConsumeBool()) return armies[AnyUnit(in)];
  tagArmy* const named[] = {w.units.armedCruiser, w.units.missile,   w.units.bareCruiser, w.units.fullTransport,
                            w.units.oneTransport, w.units.oneCargo,  w.units.artillery,   w.units.bomber,
                            w.units.awayMissile,  w.units.awayCruiser, w.units.foreign,   w.units.spy,
                            w.units.movedIn,      w.units.troopers.front(), w.units.fullCargo.front()};
  return *named[in.ConsumeIntegralInRange<size_t>(0, std::size(named) - 1)];
}

int SomeTerritory(FuzzedDataProvider& in, const World& w) {
  switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0: return w.units.ter;
    case 1: return w.units.elsewhere;
    case 2: return w.units.movedFrom;
    case 3: return w.map.sea;
    default: return in.ConsumeIntegralInRange<int>(-2, NUM_TERRITORY_RECORDS + 2);
  }
}

tagTer& SomeTerritoryRecord(FuzzedDataProvider& in, const World& w) {
  const int t = SomeTerritory(in, w);
  return territory[t >= 1 && t < NUM_TERRITORY_RECORDS ? t : w.units.ter];
}

void Damage(FuzzedDataProvider& in, const World& w) {
  switch (in.ConsumeIntegralInRange<int>(0, 8)) {
    case 0: {  // a unit's byte; its list links stay (the loader relinks the lists)
      tagArmy& a = SomeUnit(in, w);
      PokeRecord(&a, sizeof a, in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
                 {{offsetof(tagArmy, nextArmy), 8}, {offsetof(tagArmy, cargo), 12}});
      break;
    }
    case 1: {  // a carrier's cargo slot or a unit's carrier: any record, used or free, or none
      tagArmy& a = SomeUnit(in, w);
      const int target = in.ConsumeIntegralInRange<int>(-1, ARMY_POOL_SIZE - 1);
      PACKED_SET(a.cargo, in.ConsumeIntegralInRange<int>(0, 2), target < 0 ? ArmyRef{} : ArmyRefOf(&armies[target]));
      break;
    }
    case 2: {  // a unit's owner, type, class, mission, orders, level or territory, set whole
      tagArmy& a = SomeUnit(in, w);
      a.owner = in.ConsumeIntegralInRange<int8_t>(-2, NUM_SEATS + 1);
      if (in.ConsumeBool()) a.type = in.ConsumeIntegral<int8_t>();
      if (in.ConsumeBool()) a.unitClass = in.ConsumeIntegral<int8_t>();
      a.mission = in.ConsumeIntegral<int8_t>();
      a.orders = in.ConsumeIntegral<int8_t>();
      a.level = in.ConsumeIntegral<int16_t>();
      a.damage = in.ConsumeIntegral<int16_t>();
      if (in.ConsumeBool()) a.curTerritory = TerRefFromNumber(std::clamp(SomeTerritory(in, w), 0, NUM_TERRITORY_RECORDS - 1));
      break;
    }
    case 3: {  // a territory's byte; its unit list heads and queue links stay
      tagTer& t = SomeTerritoryRecord(in, w);
      PokeRecord(&t, sizeof t, in.ConsumeIntegral<uint16_t>(), in.ConsumeIntegral<uint8_t>(),
                 {{offsetof(tagTer, defenders), 8}, {offsetof(tagTer, pQLandQueue), 5 * sizeof(t.pQLandQueue)}});
      break;
    }
    case 4: {  // what a seat sees of a territory, and who owns it
      tagTer& t = SomeTerritoryRecord(in, w);
      PACKED_SET(t.whoSees, in.ConsumeIntegralInRange<int>(0, NUM_SEATS - 1), in.ConsumeIntegral<int8_t>());
      t.owner = in.ConsumeIntegralInRange<int8_t>(-2, NUM_SEATS + 1);
      t.population = in.ConsumeIntegral<int16_t>();
      break;
    }
    case 5: {  // a building's byte; its list links stay
      tagBuilding& b = building[in.ConsumeIntegralInRange<int>(0, BUILDING_POOL_SIZE - 1)];
      PokeRecord(&b, sizeof b, in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
                 {{offsetof(tagBuilding, nextBuilding), 8}});
      break;
    }
    case 6: {  // a seat: race, controller, project, pacts
      PLAYER& p = player[in.ConsumeIntegralInRange<int>(0, NUM_SEATS - 1)];
      if (in.ConsumeBool()) p.race = in.ConsumeIntegral<int8_t>();
      if (in.ConsumeBool()) p.controller = in.ConsumeIntegral<int8_t>();
      p.curTechProject = in.ConsumeIntegral<int8_t>();
      const int q = in.ConsumeIntegralInRange<int>(0, NUM_SEATS - 1);
      PACKED_SET(p.alliance, q, in.ConsumeIntegral<int32_t>());
      PACKED_SET(p.pubAlliance, q, in.ConsumeIntegral<int32_t>());
      PACKED_SET(p.materials, CREDITS, in.ConsumeIntegral<int32_t>());
      break;
    }
    case 7:  // who knows a technology
      technology[in.ConsumeIntegralInRange<int>(0, TECHNOLOGY_COUNT - 1)].whoKnows = in.ConsumeIntegral<int16_t>();
      break;
    default:  // the planet's territory count
      world.numTerritories = in.ConsumeIntegral<int16_t>();
      break;
  }
}

// --- the army screen's table --------------------------------------------------------------------

bool OwnListed(const tagArmy* a) { return a != nullptr && a->type != NO_UNIT && a->owner == localHumanPlayer; }

// Each cell holds a live record once; only the local player's units are selected; rows past the
// last filled one are empty. After a fill (`filled`), every unit shown is seen in the territory,
// and every unit seen there that rides no carrier and is not another seat's unit under cover is
// shown unless the table is full.
void CheckRows(int shown, bool filled) {
  Check(armyScreen.totalRows >= 0 && armyScreen.totalRows <= kArmyRows);
  std::set<const tagArmy*> listed;
  for (int r = 0; r < kArmyRows; ++r) {
    const ROW& row = rowArry[r];
    if (r >= armyScreen.totalRows) Check(row.isEmpty);
    for (const UNIT_DISPLAY& cell : row.units) {
      if (cell.status == kCellEmpty) continue;
      Check(!row.isEmpty);
      Check(cell.status == kCellShown || cell.status == kCellSelected);
      const tagArmy* a = cell.armyPtr;
      Check(a >= armies && a < armies + ARMY_POOL_SIZE);
      Check(listed.insert(a).second);
      if (cell.status == kCellSelected) Check(OwnListed(a));
      if (!filled) continue;
      Check(a->type != NO_UNIT);
      Check(shown >= 1 && shown <= LastTerritoryNumber());
      Check(WhereSeeArmy(a, localHumanPlayer) == &territory[shown]);
    }
  }
  if (!filled || armyScreen.totalRows >= kArmyRows || shown < 1 || shown > LastTerritoryNumber()) return;
  for (tagArmy& a : armies) {
    if (a.type == NO_UNIT || ArmyRowKindOf(a.unitClass) < 0 || IsCargo(&a) != 0) continue;
    if (a.owner < 0 || a.owner >= NUM_SEATS || static_cast<uint8_t>(player[a.owner].race) >= NUM_PLAYABLE_RACES) continue;
    if (WhereSeeArmy(&a, localHumanPlayer) != &territory[shown]) continue;
    // Another seat's unit under cover is not shown, as on the map (unless debugging shows all).
    if (a.owner != localHumanPlayer && ArmyHidden(a) && debugVar2 == 0) continue;
    Check(listed.count(&a) == 1);
  }
}

// A play-window point: the middle of a visible cell, near its edge, or anywhere.
void SomePoint(FuzzedDataProvider& in, int* x, int* y) {
  if (in.ConsumeBool()) {
    const int v = in.ConsumeIntegralInRange<int>(-1, kArmyVisibleRows);
    const int c = in.ConsumeIntegralInRange<int>(-1, kArmyColumns);
    *x = kArmyGridLeft + kArmyCellWidth * c + in.ConsumeIntegralInRange<int>(0, kArmyCellWidth);
    *y = kArmyGridTop + kArmyCellHeight * v + in.ConsumeIntegralInRange<int>(0, kArmyCellHeight);
  } else {
    *x = in.ConsumeIntegralInRange<int>(-20, 660);
    *y = in.ConsumeIntegralInRange<int>(-20, 500);
  }
}

void HoldKeys(FuzzedDataProvider& in) {
  for (uint32_t vk : {plat::VK_SHIFT, plat::VK_CONTROL, plat::VK_MENU}) plat::detail::SetAsyncKey(vk, in.ConsumeBool());
}

void ReleaseKeys() {
  for (uint32_t vk : {plat::VK_SHIFT, plat::VK_CONTROL, plat::VK_MENU}) plat::detail::SetAsyncKey(vk, false);
}

// --- the unit properties dialog -----------------------------------------------------------------

std::vector<tagArmy*> SelectedOwnUnits() {
  std::vector<tagArmy*> units;
  for (const ROW& r : rowArry)
    for (const UNIT_DISPLAY& cell : r.units)
      if (cell.status == kCellSelected && cell.armyPtr != nullptr && IsUnitType(cell.armyPtr->type) &&
          cell.armyPtr->owner == localHumanPlayer)
        units.push_back(cell.armyPtr);
  return units;
}

int OwnerRace(const tagArmy* a) { return static_cast<uint8_t>(player[a->owner].race); }

// One list of the open dialog: its entries ascend, each legal for at least one selected unit (for
// one unit: legal for it, and its own value preselected when offered).
void CheckPropertyList(const std::vector<tagArmy*>& units, bool mission) {
  int entries = 0, last = -1;
  for (int e = 0; e < 27; ++e) {
    const int value = mission ? UnitPropMissionValue(e) : UnitPropOrdersValue(e);
    if (value == 255) break;
    Check(value > last);
    last = value;
    bool legal = false;
    for (const tagArmy* a : units) {
      legal = legal || (mission ? IsLegalMission(a, value, OwnerRace(a)) : IsLegalOrders(a, value, OwnerRace(a))) != 0;
    }
    Check(legal);
    ++entries;
  }
  for (int e = entries; e < 27; ++e) Check((mission ? UnitPropMissionValue(e) : UnitPropOrdersValue(e)) == 255);
  const int current = mission ? UnitPropCurrentMission() : UnitPropCurrentOrders();
  Check(current >= -1 && current < entries);
  if (units.size() == 1) {
    const int own = mission ? units[0]->mission : units[0]->orders;
    const int chosen = current < 0 ? -1 : mission ? UnitPropMissionValue(current) : UnitPropOrdersValue(current);
    bool offered = false;
    for (int e = 0; e < entries; ++e) offered = offered || (mission ? UnitPropMissionValue(e) : UnitPropOrdersValue(e)) == own;
    Check(offered ? chosen == own : current == -1);
  } else if (units.size() > 1) {
    Check(entries == 0 ? current == -1 : current == 0);
  }
}

// True when OK sent the choices.
bool PlayProperties(FuzzedDataProvider& in) {
  const std::vector<tagArmy*> units = SelectedOwnUnits();
  const int opened = InitUnitProp(rowArry);
  Check(opened == (units.empty() ? 0 : 1));
  if (opened == 0) return false;
  CheckPropertyList(units, true);
  CheckPropertyList(units, false);
  // The player picks an entry of each list, then OK or Cancel.
  for (int32_t list : {int32_t{UP_MISSION_LIST}, int32_t{UP_ORDER_LIST}}) {
    if (in.ConsumeBool()) {
      SendSMenuItemMessage(UnitPropMenu(), list, SM_BY_ID, SMM_SUB_SELECT, in.ConsumeIntegralInRange<int>(-1, 28), 1);
      if (list == UP_MISSION_LIST) SelectCurrentMission();
      else SelectCurrentOrder();
    }
  }
  if (in.ConsumeBool()) PercentTo(in.ConsumeIntegralInRange<int>(-10, 120));
  const bool ok = in.ConsumeBool();
  if (ok) {
    SetMission();
    SetOrders();
    SetRetreat();
    SendNewStats();
  }
  CloseUnitProp();
  Check(UnitPropMenu() == nullptr);
  return ok;
}

// --- the unit list --------------------------------------------------------------------------------

void CheckUnitList(const tagBuilding* bld, bool showAll) {
  int types[64];
  const int n = UnitListEntries(types, 64);
  Check(n >= 0 && n <= 39);
  std::vector<int> offered;  // what the building makes, in its order
  if (worldGen != 0 && bld == nullptr) {
    for (int type : iUnitOrder)
      if (IsAirUnitExcluded(type) == 0) offered.push_back(type);
    showAll = true;
  } else if (bld != nullptr && IsBuildingType(bld->type)) {
    for (int8_t type : buildingStats[bld->type].unitsProd)
      if (IsUnitType(type) && IsAirUnitExcluded(type) == 0) offered.push_back(type);
  }
  // Payable or not, the list is the building's in order; otherwise some of it, in order.
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    while (at < offered.size() && offered[at] != types[i]) {
      Check(!showAll);
      ++at;
    }
    Check(at < offered.size());
    ++at;
  }
  if (showAll) Check(n == static_cast<int>(std::min<size_t>(offered.size(), 39)));
  const int current = UnitListCurrentType();
  Check(current == 0 || std::find(types, types + n, current) != types + n);
}

void PlayUnitList(FuzzedDataProvider& in, const World& w) {
  tagBuilding* bld = nullptr;
  if (in.ConsumeBool()) {
    bld = &building[in.ConsumeIntegralInRange<int>(0, BUILDING_POOL_SIZE - 1)];
    // Any type a record may hold, most often one that makes units.
    if (in.ConsumeBool()) bld->type = in.ConsumeBool() ? in.ConsumeIntegral<int8_t>() : in.ConsumeIntegralInRange<int8_t>(1, 47);
  }
  activeTerritory = SomeTerritory(in, w);
  if (InitUnitList(bld) == 0) return;
  bool showAll = false;
  CheckUnitList(bld, showAll);
  const int changes = in.ConsumeIntegralInRange<int>(0, 3);
  for (int i = 0; i < changes; ++i) {
    if (in.ConsumeBool()) {
      unit_list::SwitchFocus();
      showAll = !showAll;
    } else {
      SendSMenuItemMessage(UnitListMenu(), kUnitListList, SM_BY_ID, SMM_SUB_SELECT, in.ConsumeIntegralInRange<int>(-1, 40), 1);
      unit_list::SelectCurrentItem();
      unit_list::WriteUnitData();
    }
    CheckUnitList(bld, showAll);
  }
  CloseUnitList();
  Check(UnitListMenu() == nullptr);
}

// --- the figures pattern --------------------------------------------------------------------------

// A pattern of pieces: text, "%%", and conversions with flags and widths, mostly of the kinds
// and in the order the pattern wants.
std::string ShapedPattern(FuzzedDataProvider& in) {
  static constexpr char kKinds[] = "ddsssss";
  std::string p;
  const int conversions = in.ConsumeIntegralInRange<int>(5, 9);
  for (int i = 0; i < conversions; ++i) {
    p += in.ConsumeRandomLengthString(12);
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) p += "%%";
    p += '%';
    const int flags = in.ConsumeIntegralInRange<int>(0, 3);
    for (int f = 0; f < flags; ++f) p += "-0+ #"[in.ConsumeIntegralInRange<int>(0, 4)];
    const int digits = in.ConsumeIntegralInRange<int>(0, 3);
    for (int d = 0; d < digits; ++d) p += static_cast<char>('0' + in.ConsumeIntegralInRange<int>(0, 9));
    const int pick = in.ConsumeIntegralInRange<int>(0, 15);
    p += pick < 13 ? kKinds[std::min(i, 6)] : "dsxn"[pick - 12];
  }
  p += in.ConsumeRandomLengthString(12);
  return p;
}

// The conversions printf formats alike whatever the flags: '#' and the numeric flags on %s are
// left to the filler alone.
bool PrintfAgrees(const std::string& pattern) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    size_t j = i + 1;
    bool numericFlag = false;
    while (j < pattern.size() && std::strchr("-0+ #", pattern[j]) != nullptr && pattern[j] != '\0') {
      if (pattern[j] == '#') return false;
      numericFlag = numericFlag || pattern[j] != '-';
      ++j;
    }
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') ++j;
    if (j < pattern.size() && pattern[j] == 's' && numericFlag) return false;
    i = j;
  }
  return true;
}

std::string Printf(const char* pattern, int attack, int defence, const std::string* texts) {
  std::vector<char> out(8192);
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
  const int n = std::snprintf(out.data(), out.size(), pattern, attack, defence, texts[0].c_str(), texts[1].c_str(),
                              texts[2].c_str(), texts[3].c_str(), texts[4].c_str());
#pragma clang diagnostic pop
  Check(n >= 0 && static_cast<size_t>(n) < out.size());
  return std::string(out.data(), static_cast<size_t>(n));
}

void PlayPattern(FuzzedDataProvider& in) {
  const std::string pattern = in.ConsumeBool() ? ShapedPattern(in) : in.ConsumeRandomLengthString(300);
  const int attack = in.ConsumeIntegral<int>();
  const int defence = in.ConsumeIntegral<int>();
  std::string texts[5];
  if (in.ConsumeBool()) {
    texts[0] = UnitSpeedText(in.ConsumeIntegral<int>());
    texts[1] = UnitRateOfFireText(in.ConsumeIntegral<int>());
    texts[2] = UnitRangeText(in.ConsumeIntegral<int>());
    texts[3] = UnitMovementText(in.ConsumeIntegral<int>());
    texts[4] = UnitUpkeepText(in.ConsumeIntegral<int>());
  } else {
    for (std::string& t : texts) t = in.ConsumeRandomLengthString(120);
  }
  for (std::string& t : texts) t = t.c_str();  // as the filler reads them: up to a NUL
  const char* text = pattern.c_str();
  const std::string out = FormatUnitData(text, attack, defence, texts[0], texts[1], texts[2], texts[3], texts[4]);
  // Bounded: the pattern's text and each value, widths at most 99.
  size_t bound = std::strlen(text) + 2 * 99;
  for (const std::string& t : texts) bound += std::max<size_t>(99, t.size());
  Check(out.size() <= bound);
  if (UnitDataPatternAccepted(text)) {
    if (PrintfAgrees(text)) Check(out == Printf(text, attack, defence, texts));
  } else {
    Check(out == Printf(kUnitDataPattern, attack, defence, texts));
  }
}

// --- the colony statistics ------------------------------------------------------------------------

void CheckLine(const StatsLine& line) {
  Check(line.text.size() < 512);
  const int p = line.picture;
  if (p >= 0) {
    Check(p < CritterFrameCount(1));
    Check(critters[1].baseObjcel[p].w > 0 && critters[1].baseObjcel[p].h > 0);
  } else {
    Check(p == -1 || p == kResearchPicture || p == kUnownedPicture || p == kUnitPicture);
  }
}

void DrawLine(const World& w, uint32_t data, int index, int top, bool selected) {
  plat::DRAWITEMSTRUCT dis{};
  dis.CtlType = plat::ODT_LISTBOX;
  dis.CtlID = kStatsList;
  dis.itemID = static_cast<uint32_t>(index);
  dis.itemState = selected ? plat::ODS_SELECTED : 0;
  dis.hwndItem = w.list;
  dis.hDC = w.port;
  dis.rcItem = RECT{0, top, kListWidth - 16, top + kLineHeight};
  dis.itemData = data;
  ColonyStatsDrawItem(&dis);
}

// What the statistics show and which lines are drawn, read before the rest of the input so that
// a short input still chooses them.
struct StatsView {
  int32_t who = 0;
  int32_t what = 0;
  int first = 0;  // the first line drawn, modulo the lines
  int offset = 0;
  int selected = 0;
};

StatsView ReadStatsView(FuzzedDataProvider& in) {
  StatsView v;
  v.who = in.ConsumeIntegralInRange<int32_t>(0, 0x7F) ^ 0x7F;
  v.what = in.ConsumeIntegralInRange<int32_t>(0, 63) ^ (kViewAllKinds | kViewPacts);
  v.first = in.ConsumeIntegral<uint16_t>();
  v.offset = in.ConsumeIntegralInRange<int>(0, kLineHeight - 1);
  v.selected = in.ConsumeIntegralInRange<int>(-1, kDrawnLines);
  return v;
}

void PlayStatistics(FuzzedDataProvider& in, const World& w, const StatsView& view) {
  Check(PSetDefDir(w.gameFolder.c_str()) == 0);
  listBox = w.list;
  statsInitialized = 1;
  viewWho = view.who;
  viewWhat = view.what;
  FillListBox();
  const auto n = static_cast<int>(plat::SendMessageA(listBox, plat::LB_GETCOUNT, 0, 0));
  Check(n >= 0);
  const int first = n == 0 ? 0 : view.first % n;
  const int offset = view.offset;
  const int selected = view.selected;
  for (int i = 0; i < n; ++i) {
    const auto data = static_cast<uint32_t>(plat::SendMessageA(listBox, plat::LB_GETITEMDATA, static_cast<plat::WPARAM>(i), 0));
    // One kind a line, and only the kinds the boxes show.
    const uint32_t kind = data & 0xFF000000u;
    Check(std::popcount(kind) == 1);
    const uint32_t shownBy[][2] = {{kTerritoryLine, kViewTerritories}, {kBuildingLine, kViewBuildings},
                                   {kUnitLine, kViewUnits},            {kTechLine, kViewResearch},
                                   {kProjectLine, kViewResearch},      {kPactLine, kViewPacts}};
    for (const auto& [line, box] : shownBy)
      if (kind == line) Check((static_cast<uint32_t>(viewWhat) & box) != 0);
    if (i < first || i >= first + kDrawnLines) continue;
    CheckLine(DescribeStatsLine(data));
    DrawLine(w, data, i, (i - first) * kLineHeight - offset, i - first == selected);
  }
  // Words no fill makes: seats, territories, tiles and identifiers out of range.
  const int strays = in.ConsumeIntegralInRange<int>(0, 4);
  for (int i = 0; i < strays; ++i) {
    const uint32_t data = in.ConsumeIntegral<uint32_t>();
    CheckLine(DescribeStatsLine(data));
    DrawLine(w, data, i, in.ConsumeIntegralInRange<int>(-kLineHeight, kListHeight), in.ConsumeBool());
  }
  // The colonists after a line's text: never past the clip.
  plat::DRAWITEMSTRUCT dis{};
  dis.hwndItem = w.list;
  dis.hDC = w.port;
  const RECT rect{in.ConsumeIntegralInRange<int>(-50, kListWidth), in.ConsumeIntegralInRange<int>(-50, kListHeight), 0, 0};
  const RECT clip{0, 0, in.ConsumeIntegralInRange<int>(0, kListWidth), in.ConsumeIntegralInRange<int>(0, kListHeight)};
  const int content = in.ConsumeIntegral<int16_t>(), discontented = in.ConsumeIntegral<int16_t>();
  const int drawn = ShowWorkers(&dis, rect, clip, content, discontented, in.ConsumeIntegralInRange<int>(-2, 8));
  Check(drawn >= 0 && drawn <= std::max(content, 0) + std::max(discontented, 0));
  Check(drawn <= std::max(0, static_cast<int>(clip.right - rect.left - 40)));
  listBox = 0;
  Check(PSetDefDir(w.ownFolder.c_str()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = Setup();
  Check(w.ready);
  RestoreMapSnapshot(w.game);
  numPlayers = w.players;
  FuzzedDataProvider in(data, size);
  const StatsView statsView = ReadStatsView(in);
  const bool showUnitList = in.ConsumeBool();
  localHumanPlayer = in.ConsumeIntegralInRange<int>(0, 3);
  human = &player[localHumanPlayer];
  const int changes = in.ConsumeIntegralInRange<int>(0, 16);
  for (int i = 0; i < changes && in.remaining_bytes() > 0; ++i) Damage(in, w);
  // The victory counters and the debugging view the statistics read.
  gameVictoryType = in.ConsumeIntegral<int8_t>();
  numShrinesToWin = in.ConsumeIntegralInRange<int32_t>(-2, 9);
  numTurnsToWin = in.ConsumeIntegralInRange<int32_t>(-2, 12);
  for (int p = 0; p < NUM_SEATS; ++p) {
    shrines[p] = in.ConsumeIntegralInRange<int32_t>(-2, 9);
    shrineTurns[p] = in.ConsumeIntegralInRange<int32_t>(-2, 12);
  }
  numPlayers = in.ConsumeBool() ? w.players : in.ConsumeIntegralInRange<int32_t>(-2, NUM_SEATS + 2);
  debugVar2 = in.ConsumeBool() ? 1 : 0;
  worldGen = in.ConsumeBool() ? 1 : 0;

  // The player's answer to the boxes; a modal screen ends at its first poll.
  const bool yes = in.ConsumeBool();
  gameHooks.userMessage = [yes](const char*, const char*, int, int) { return yes ? 1 : 2; };
  sessionDone = 1;

  // The army screen's table for a territory.
  if (ArmyMenu() == nullptr) Check(InitArmy(w.units.ter) == 1);
  const int shown = SomeTerritory(in, w);
  // The screen shows the active territory, as the map's handlers keep it.
  activeTerritory = shown;
  armyScreen.curTerritory = shown;
  FillRows();
  CheckRows(shown, true);
  // A properties OK may change what the table's units show (a mission): until the next fill the
  // table is only checked for its own soundness.
  bool statsSent = false;
  bool propertiesShown = false;  // once an input: it draws the whole dialog
  const int steps = in.ConsumeIntegralInRange<int>(0, 12);
  for (int i = 0; i < steps && in.remaining_bytes() > 0; ++i) {
    int x = 0, y = 0;
    bool filled = false;
    switch (in.ConsumeIntegralInRange<int>(0, 8)) {
      case 0:
        SomePoint(in, &x, &y);
        MarkUnit(x, y, in.ConsumeIntegralInRange<int>(0, 3));
        break;
      case 1:
        SomePoint(in, &x, &y);
        HoldKeys(in);
        ArmyMouseDown(x, y, 0, 0, 0, kArmyFirstRowHotSpot);
        DragDropCancel();
        break;
      case 2: SelectAllUnitsOfType(in.ConsumeIntegralInRange<int>(-1, 7)); break;
      case 3:
        if (in.ConsumeBool()) ClearUnits();
        else SelectAllUnits();
        break;
      case 4:  // the properties dialog, opened by a right click, ends at its first poll
        SomePoint(in, &x, &y);
        HoldKeys(in);
        if (!propertiesShown) ProcessArmyDialogRightClick(x, y);
        propertiesShown = true;
        break;
      case 5:
        if (!propertiesShown) statsSent = PlayProperties(in) || statsSent;
        propertiesShown = true;
        break;
      case 6:
        // Without Alt: one disband at most, as each redraws the world map.
        DeleteArmy();
        filled = !statsSent;
        break;
      case 8:
        armyScreen.curRow = in.ConsumeIntegralInRange<int>(-1, kArmyRows);
        SetupArmyHotspots();
        DisplayRows();
        armyScreen.curRow = std::clamp(armyScreen.curRow, 0, std::max(0, armyScreen.totalRows - 1));
        break;
      default:
        FillRows();
        filled = true;
        statsSent = false;
        break;
    }
    ReleaseKeys();
    CheckRows(armyScreen.curTerritory, filled && ArmyMenu() != nullptr);
    if (ArmyMenu() == nullptr) break;
  }
  DisplayRows();

  if (showUnitList) PlayUnitList(in, w);
  PlayPattern(in);
  PlayStatistics(in, w, statsView);

  ReleaseKeys();
  DragDropCancel();
  CloseUnitProp();
  gameHooks.userMessage = nullptr;
  sessionDone = 0;
  worldGen = 0;
  debugVar2 = 0;
  return 0;
}
