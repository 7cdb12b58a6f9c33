// The taxes screen (screen 11, template "D006", modeless): the local seat's global tax level, one
// of six, and the local adjustment of the selected territory (the active one), one level down or
// up, with what they do to morale and revenue, for the colony and for the territory. It stands
// over the map, which stays live: a click on one of the player's territories in the satellite map
// selects that territory.
//
// The choices are tried out on the local records (the seat's taxRate, the territories' localTax)
// so that the figures here and on the main panel follow them at once; OK turns them into commands,
// Cancel puts back what the screen changed. No other machine holds the tried-out values, so none
// may outlive the human's phase: the phase's end closes an open screen as Cancel
// (CancelTaxesAtPhaseEnd, screens/screens_services.h).
//
// InitTaxes and DrawTaxes are declared in screens/screens_services.h with the other screens the
// main panel opens; the dispatch routines and the play window's map click are declared there too.
#pragma once

#include <cstdint>
#include <string>

#include "engine/state/game_limits.h"

struct SMenu;

// Items of "D006".
enum TaxesItem : int32_t {
  TAX_OK = 4,
  TAX_CANCEL = 5,
  TAX_HELP = 6,
  TAX_GLOBAL_FIRST = 7,   // 7-12: global levels 0-5
  TAX_GLOBAL_LAST = 12,
  TAX_LOCAL_REDUCED = 13, // local adjustment -1
  TAX_LOCAL_STANDARD = 14,
  TAX_LOCAL_INCREASED = 15,
  TAX_TITLE = 17,         // "<race> Colony's Global Tax Rate"
  TAX_TERRITORY_NAME = 18,
  TAX_COLONY_FIGURES = 19,
  TAX_TERRITORY_FIGURES = 20,
};

// The screen's area on the play window.
inline constexpr int kTaxesLeft = 103;
inline constexpr int kTaxesTop = 4;
inline constexpr int kTaxesRight = 537;
inline constexpr int kTaxesBottom = 315;

// What the screen keeps while it is open.
struct TaxesScreenState {
  int32_t oldTempDialog = 0;  // the screen below (0 world map, 1 settlement view)
  int8_t oldGlobalRate = 0;   // the local seat's taxRate at opening
  int8_t oldLocalRate[NUM_TERRITORY_RECORDS] = {};  // every territory's localTax at opening
  // What the screen itself has written. Cancel puts a rate back only where the screen wrote it
  // and it still stands: a rate a command set meanwhile (another seat's, or the seat's own sent
  // before), or a territory that changed hands, is every machine's and stays.
  bool globalTouched = false;
  int8_t globalWritten = 0;
  bool touched[NUM_TERRITORY_RECORDS] = {};
  int8_t written[NUM_TERRITORY_RECORDS] = {};
};
extern TaxesScreenState taxesScreen;

// The open menu, null when closed.
SMenu* TaxesMenu();
// Closes the screen as it stands (no rate is restored or sent); nothing when closed.
void CloseTaxes();
// Checks the local radio item of territory tNum's localTax: -1 item 13, +1 item 15, else 14.
void SetLocalTaxRates(int tNum);
// Items 17 to 20 for the local seat and the active territory.
void SetupTaxText();

// The figure texts, lines joined by "\r\n": the colony's (morale effect of the global level,
// taxes and trade of every owned territory, minus the army's upkeep) and a territory's (morale
// effect of its effective level, its taxes and its trade). Empty for a seat or territory out of
// range.
std::string ColonyTaxFigures(int seat);
std::string TerritoryTaxFigures(int seat, int tNum);
