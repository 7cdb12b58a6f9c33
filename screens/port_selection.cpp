// The ship launch site picker: a small map of the planet on which only the sea territories next to
// the active settlement can be picked.
#include "screens/port_selection.h"

#include <cassert>
#include <vector>

#include "engine/state/globals.h"
#include "engine/state/territory_record.h"
#include "engine/world/map.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/input/mouse.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_types.h"
#include "platform/state_reset.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "presentation/satellite_map.h"
#include "presentation/screen_dispatch.h"
#include "screens/editor_dialogs.h"
#include "screens/item_satellite_map.h"

int16_t portNum = 0;
int portChanged = 0;

namespace {

constexpr uint32_t kSelectPortTemplate = KVLibCode('D', '9', '0', '7');

// The template's items.
constexpr int32_t kPortMap = 2;
constexpr int32_t kPortTitle = 3;
constexpr int32_t kPortPrompt = 4;
constexpr int32_t kPortDone = 6;
constexpr int32_t kPortClose = 7;

constexpr char kTitle[] = "Select Ship Launch Site";
constexpr char kPrompt[] = "Please select where to launch your ships.";

// Territory marks while the picker is open: 4 cannot be picked, 2 picked (highlighted).
constexpr int32_t kMarkChosen = 0x2;
constexpr int32_t kMarkUnreachable = 0x4;

InterfaceScreen& Screen() {
  static InterfaceScreen screen;
  return screen;
}

SMenu* Menu() { return Screen().menu(); }

struct PickerState {
  ItemSatelliteMap map;
  int16_t prevPortTerNum = 0;  // portNum when the picker opened
  int32_t oldMapHotSpot = 0;   // the world map's hot spot before the picker switched it off
};
PickerState state;

int TerritoryAtTile(int tx, int ty) {
  if (OnMap(tx, ty) == 0) return -1;
  const int t = worldMap[ty][tx].tNum;
  return t >= 0 && t <= LastTerritoryNumber() ? t : -1;
}

bool Pickable(int t) {
  return t >= 0 && t <= LastTerritoryNumber() && (territory[t].flags & kMarkUnreachable) == 0;
}

void MakeMap(SMenuItem* item) {
  state.map.Make(item);
  hotSpot[kMapHotSpot].active = 0;
}

void ClickMap(SMenuItem* item, const SMPressInfo* press) {
  int tx = -1, ty = -1;
  if (!state.map.TileAt(press, &tx, &ty)) return;
  const int t = TerritoryAtTile(tx, ty);
  if (!Pickable(t)) return;
  portNum = static_cast<int16_t>(t);
  UnFlagAllTerritories(kMarkChosen);
  territory[t].flags |= kMarkChosen;
  portChanged = 1;
  SendItemMessage(item, SMM_INVALIDATE, 0, 0);
  InvalidateSelectPort();
}

int32_t SelPortMapItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  switch (message) {
    case SMM_INIT:
      MakeMap(item);
      return 1;
    case SMM_DRAW:
      if (item->visible >= 1) state.map.Draw(item, SAT_MODE_BANNERS);
      return 1;
    case SMM_PRESS:
      ClickMap(item, reinterpret_cast<const SMPressInfo*>(lParam));
      return 1;
    case SMM_DISPOSE:
      state.map.Free();
      return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
    default: return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  }
}

}  // namespace

// Every record is marked unpickable, then the sea territories beside the active settlement's
// territory (and that territory itself, when it is such a sea) are freed of the mark.
void MarkReachablePorts() {
  const int last = LastTerritoryNumber();
  for (int t = 0; t <= last; ++t) territory[t].flags |= kMarkUnreachable;
  const tagTer* home = activeSettlement;
  if (home == nullptr || home < &territory[0] || home > &territory[last]) return;
  auto reachable = [](tagTer& t) { return IsSeaTerritory(t) && IsRealTerritory(t); };
  for (int t = 0; t <= last; ++t) {
    if (IsConnected(*home, t) && reachable(territory[t])) territory[t].flags &= ~kMarkUnreachable;
  }
  tagTer& own = territory[home - &territory[0]];
  if (reachable(own)) own.flags &= ~kMarkUnreachable;
}

// The previous choice when it can still be picked, else the first territory that can; marked as
// chosen. -1 when none can.
int SelectDefaultPortTerritory() {
  const int last = LastTerritoryNumber();
  int chosen = -1;
  if (state.prevPortTerNum != 0 && Pickable(state.prevPortTerNum)) {
    chosen = state.prevPortTerNum;
    curSelTer = chosen;
  } else {
    for (int t = 0; t <= last && chosen < 0; ++t) {
      if (Pickable(t)) chosen = t;
    }
  }
  if (chosen >= 0) territory[chosen].flags |= kMarkChosen;
  return chosen;
}

int InitSelectPort() {
  InterfaceScreen& screen = Screen();
  if (screen.IsOpen()) return 0;
  DontProcessMessagesGuard guard;
  const int32_t mapHotSpot = hotSpot[kMapHotSpot].active;
  if (!screen.Open(DLG_SELECT_PORT, kSelectPortTemplate, &kWholeScreenRect)) return 0;
  state.oldMapHotSpot = mapHotSpot;
  SendSMenuItemMessage(Menu(), kPortMap, SM_BY_ID, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&SelPortMapItemProc));
  SendSMenuItemMessage(Menu(), kPortMap, SM_BY_ID, SMM_INIT, 0, 0);
  state.prevPortTerNum = portNum;
  UnFlagAllTerritories(kMarkChosen | kMarkUnreachable);
  MarkReachablePorts();
  SelectDefaultPortTerritory();
  SendSMenuItemMessage(Menu(), kPortTitle, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(kTitle));
  SendSMenuItemMessage(Menu(), kPortPrompt, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(kPrompt));
  InvalidateSelectPort();
  DrawSelectPort();
  return 1;
}

int CheckSelectPort() {
  InterfaceScreen& screen = Screen();
  assert(screen.IsOpen());
  if (!screen.IsOpen()) return 0;
  int item = screen.PollClick(DrawSelectPort);
  if (item == 0 || !screen.IsOpen()) {
    DrawSelectPort();
    return 0;
  }
  if (item == kPortDone || item == kPortClose) CloseSelectPort();
  return 1;
}

void CloseSelectPort() {
  InterfaceScreen& screen = Screen();
  if (!screen.IsOpen()) return;
  hotSpot[kMapHotSpot].active = state.oldMapHotSpot;
  // The marks are this machine's display of the picker, but they live in the territory records
  // that saved games and the other machines' checks hold: none outlives the picker.
  UnFlagAllTerritories(kMarkChosen | kMarkUnreachable);
  // Disposing of the menu frees the map through its item procedure.
  screen.Close();
  state.map.Free();
}

void DrawSelectPort() {
  if (Screen().IsOpen()) Screen().Draw();
}

void InvalidateSelectPort() {
  if (Screen().IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

void DisableSelectPort(bool flag) { Screen().Disable(flag); }

SMenu* SelectPortMenu() { return Menu(); }

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  Screen().Close();
  state.map.Free();
  state = PickerState{};
  portNum = 0;
  portChanged = 0;
});
