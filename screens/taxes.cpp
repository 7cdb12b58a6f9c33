#include "screens/taxes.h"

#include <cstdio>
#include <cstring>

#include "commands/world_commands.h"
#include "engine/economy/logistics.h"
#include "engine/game/dialog_helpers.h"
#include "engine/game/session_loop.h"
#include "engine/state/enums.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "gamelib/input/mouse.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/state_reset.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "presentation/screen_dispatch.h"
#include "screens/help_tree.h"
#include "screens/screens_services.h"

TaxesScreenState taxesScreen;

namespace {

constexpr uint32_t kTaxesTemplate = KVLibCode('D', '0', '0', '6');
constexpr RECT kTaxesRect = {kTaxesLeft, kTaxesTop, kTaxesRight, kTaxesBottom};

constexpr const char* kHelpTitle = "Taxation";

// The screen's texts.
constexpr const char* kTaxRevenue = "Tax Revenue\t\t\t%s Cr.";
constexpr const char* kMoraleEffect = "Morale Effect\t\t%d";
constexpr const char* kTradeRevenue = "Trade Revenue\t\t%s Cr.";
constexpr const char* kTroopUpkeep = "Troop Upkeep\t\t%s Cr.";
constexpr const char* kTitle = "%s Colony's Global Tax Rate";
constexpr const char* kLineBreak = "\r\n";

// The figures' tab stop: narrow enough that every line, its number included, stays on one line
// of its box, so that the numbers stand in a column (tax revenue, with its extra tab, one stop
// further right).
constexpr int32_t kFigureTabStop = 32;

// The screen's tab stop while its texts are laid out and drawn; the one before comes back after.
class FigureTabStop {
 public:
  FigureTabStop() : previous_(gTabStopWidth) { gTabStopWidth = kFigureTabStop; }
  ~FigureTabStop() { gTabStopWidth = previous_; }
  FigureTabStop(const FigureTabStop&) = delete;
  FigureTabStop& operator=(const FigureTabStop&) = delete;

 private:
  int32_t previous_;
};

InterfaceScreen& Screen() {
  static InterfaceScreen screen;
  return screen;
}

SMenu* Menu() { return Screen().menu(); }

int32_t Send(int32_t id, int32_t message, int32_t iParam, intptr_t lParam = 0) {
  return SendSMenuItemMessage(Menu(), id, SM_BY_ID, message, iParam, lParam);
}

void SetText(int32_t id, const char* text) {
  Send(id, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(text[0] != 0 ? text : " "));
}

PLAYER* LocalSeat() {
  if (localHumanPlayer < 0 || localHumanPlayer >= NUM_SEATS) return nullptr;
  return &player[localHumanPlayer];
}

bool ValidTerritoryNumber(int t) { return t >= 1 && t < NUM_TERRITORY_RECORDS; }

bool OwnedByLocalSeat(int t) {
  return ValidTerritoryNumber(t) && LocalSeat() != nullptr && territory[t].owner == localHumanPlayer;
}

// A level held to the six the tables have.
int Level(int rate) { return rate < 0 ? 0 : (rate >= TAX_LEVELS ? TAX_LEVELS - 1 : rate); }

std::string Line(const char* format, int value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string Credits(const char* format, int value) {
  char number[kFormatNumberSize];
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, FormatNumber(value, number));
  return buffer;
}

// The territory the texts and the local items were last set for.
int shownTerritory = 0;

void Refresh() {
  SetLocalTaxRates(activeTerritory);
  SetupTaxText();
  InvalidateTaxes();
  DrawTaxes();
}

// Every tried-out rate back to what it was at opening: only those the screen wrote and that still
// hold the screen's value in a territory the seat still holds. Anything else was set by a command
// every machine ran, and putting the opening value back on this machine alone would part it from
// the others.
void RestoreRates() {
  TaxesScreenState& s = taxesScreen;
  PLAYER* seat = LocalSeat();
  if (seat != nullptr && s.globalTouched && seat->taxRate == s.globalWritten) seat->taxRate = s.oldGlobalRate;
  s.globalTouched = false;
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
    if (s.touched[t] && territory[t].owner == localHumanPlayer && territory[t].localTax == s.written[t]) {
      territory[t].localTax = s.oldLocalRate[t];
    }
    s.touched[t] = false;
  }
}

// The rates as they stand, as commands: the global level, then the local one of every territory
// the seat holds.
void SendRates() {
  const PLAYER* seat = LocalSeat();
  if (seat == nullptr) return;
  const int who = localHumanPlayer;
  SendSetTaxRate(who, seat->taxRate);
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    if (IsRealTerritory(territory[t]) && territory[t].owner == who) SendSetLocalTaxRate(who, t, territory[t].localTax);
  }
}

void SetGlobalRate(int rate) {
  PLAYER* seat = LocalSeat();
  if (seat == nullptr) return;
  seat->taxRate = static_cast<int8_t>(rate);
  taxesScreen.globalTouched = true;
  taxesScreen.globalWritten = seat->taxRate;
}

void SetLocalRate(int adjustment) {
  const int t = activeTerritory;
  // Only a territory of the seat's has a local rate to set here.
  if (!OwnedByLocalSeat(t)) return;
  territory[t].localTax = static_cast<int8_t>(adjustment);
  taxesScreen.touched[t] = true;
  taxesScreen.written[t] = territory[t].localTax;
}

}  // namespace

SMenu* TaxesMenu() { return Menu(); }

// --- opening and closing -------------------------------------------------------------------------

int InitTaxes() {
  InterfaceScreen& screen = Screen();
  PLAYER* seat = LocalSeat();
  if (seat == nullptr || screen.IsOpen()) return 0;
  const int below = curDialog;
  if (!screen.Open(DLG_TAXES, kTaxesTemplate, &kTaxesRect)) return 0;
  TaxesScreenState& s = taxesScreen;
  s = TaxesScreenState{};
  s.oldTempDialog = below;
  s.oldGlobalRate = seat->taxRate;
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) s.oldLocalRate[t] = territory[t].localTax;
  SetLocalTaxRates(activeTerritory);
  const int rate = seat->taxRate;
  if (rate >= 0 && rate < TAX_LEVELS) Send(TAX_GLOBAL_FIRST + rate, SMM_CHECK, 1);
  SetupTaxText();
  InvalidateTaxes();
  return 1;
}

void CloseTaxes() {
  InterfaceScreen& screen = Screen();
  if (!screen.IsOpen()) return;
  screen.Close();
  shownTerritory = 0;
}

int CancelTaxesAtPhaseEnd() {
  if (!Screen().IsOpen()) return 0;
  RestoreRates();
  CloseTaxes();
  return 1;
}

// --- the dispatch routines ------------------------------------------------------------------------

void InvalidateTaxes() {
  if (Screen().IsOpen()) InvalidateInterfaceRect(&kTaxesRect);
}

void DrawTaxes() {
  if (!Screen().IsOpen()) return;
  FigureTabStop tabs;
  Screen().Draw();
}

void DisableTaxes(bool flag) { Screen().Disable(flag); }

int CheckTaxes() {
  InterfaceScreen& screen = Screen();
  if (!screen.IsOpen()) return 0;
  int item = screen.PollClick(DrawTaxes);
  if (!screen.IsOpen()) return 0;
  // The territory may have changed under the screen (the keys that step through territories).
  if (activeTerritory != shownTerritory) Refresh();
  switch (item) {
    case TAX_OK:
      SendRates();
      CloseTaxes();
      return TAX_OK;
    case TAX_CANCEL:
      RestoreRates();
      CloseTaxes();
      return TAX_CANCEL;
    case TAX_HELP:
      RunHelpScreenDialog(FindHelpPage(kHelpTitle));
      break;
    default:
      if (item >= TAX_GLOBAL_FIRST && item <= TAX_GLOBAL_LAST) {
        SetGlobalRate(item - TAX_GLOBAL_FIRST);
        Refresh();
      } else if (item >= TAX_LOCAL_REDUCED && item <= TAX_LOCAL_INCREASED) {
        SetLocalRate(item - TAX_LOCAL_STANDARD);
        Refresh();
      }
      break;
  }
  if (screen.IsOpen()) DrawTaxes();
  return 0;
}

// --- the map --------------------------------------------------------------------------------------

void TaxesSetNewTerritory(int x, int y) {
  if (!Screen().IsOpen()) return;
  const int t = TileOwner(x, y);
  if (t < 1 || t > LastTerritoryNumber() || !OwnedByLocalSeat(t)) return;
  if (taxesScreen.oldTempDialog == DLG_WORLD) {
    CenterOnPos(x, y);
  } else if (taxesScreen.oldTempDialog == DLG_SETTLEMENT) {
    ChangeSettlementTerritory(x, y);
  }
  if (Screen().IsOpen()) Refresh();
}

// --- the texts ------------------------------------------------------------------------------------

void SetLocalTaxRates(int tNum) {
  if (!Screen().IsOpen()) return;
  const int tax = ValidTerritoryNumber(tNum) ? territory[tNum].localTax : 0;
  const int32_t id = tax == -1 ? TAX_LOCAL_REDUCED : (tax == 1 ? TAX_LOCAL_INCREASED : TAX_LOCAL_STANDARD);
  Send(id, SMM_CHECK, 1);
}

std::string ColonyTaxFigures(int seat) {
  if (seat < 0 || seat >= NUM_SEATS) return {};
  PLAYER_STATS stats{};
  GetPlayerStats(&stats, seat);
  std::string text = Line(kMoraleEffect, taxMorale[Level(player[seat].taxRate)]);
  text += kLineBreak;
  text += Credits(kTaxRevenue, stats.taxes);
  text += kLineBreak;
  text += Credits(kTradeRevenue, stats.trade);
  text += kLineBreak;
  text += Credits(kTroopUpkeep, -CalcUpkeep(seat));
  return text;
}

std::string TerritoryTaxFigures(int seat, int tNum) {
  if (seat < 0 || seat >= NUM_SEATS || !ValidTerritoryNumber(tNum)) return {};
  const PLAYER* p = &player[seat];
  const tagTer* t = &territory[tNum];
  std::string text = Line(kMoraleEffect, taxMorale[Level(TaxRate(p, t))]);
  text += kLineBreak;
  text += Credits(kTaxRevenue, CalcTaxes(p, t));
  text += kLineBreak;
  text += Credits(kTradeRevenue, t->trade);
  return text;
}

void SetupTaxText() {
  if (!Screen().IsOpen()) return;
  FigureTabStop tabs;
  const PLAYER* seat = LocalSeat();
  const int race = seat != nullptr ? seat->race : -1;
  char title[64];
  std::snprintf(title, sizeof title, kTitle, race >= 0 && race < NUM_PLAYABLE_RACES ? raceNames[race] : "");
  SetText(TAX_TITLE, title);

  const int t = activeTerritory;
  char name[TERRITORY_NAME_SIZE + 1] = {};
  if (ValidTerritoryNumber(t)) std::memcpy(name, territory[t].name, TERRITORY_NAME_SIZE);
  SetText(TAX_TERRITORY_NAME, name);

  SetText(TAX_COLONY_FIGURES, ColonyTaxFigures(localHumanPlayer).c_str());
  SetText(TAX_TERRITORY_FIGURES, TerritoryTaxFigures(localHumanPlayer, t).c_str());
  shownTerritory = t;
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  Screen().Close();
  taxesScreen = TaxesScreenState{};
  shownTerritory = 0;
});
