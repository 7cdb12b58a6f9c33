/*
 * Turns game events into finished sentences for the human at this machine and drives what the
 * start of a turn shows. A logged event is passed to the hooks first; if its seat is the local
 * human's, its table row is found by code, the values are formatted into the row's text, and the
 * text goes into one shared byte store while a fixed array keeps the code, a reference to the text
 * and a film number. At turn start the log's indexes are sorted into display queues, so the queues
 * hold good only until the log is next sorted or trimmed. End-of-game rows in the same log also
 * lead to the high score entry and the campaign's victory or defeat screen.
 */
#include "screens/event_log.h"

#include <algorithm>
#include <cstring>

#include "ai/ai_chat.h"
#include "commands/executor_hooks.h"
#include "engine/game/computer_player_hooks.h"
#include "engine/game/computer_seats.h"
#include "engine/game/debug_aids.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/high_scores.h"
#include "engine/game/pacts.h"
#include "engine/game/profile.h"
#include "engine/game/victory.h"
#include "engine/state/globals.h"
#include "platform/state_reset.h"
#include "screens/screens_services.h"

// Entries 0 to numEvents - 1 are live. An entry's index is not a lasting handle, because
// SortEvents and KillLeastImportantEvent move entries.
EVENT_LOG eventLog[EVENT_LOG_SIZE];
int32_t numEvents = 0;
// The queues hold indexes into eventLog, not copies, so they must be cleared and filled again
// after the log changes.
eQueRow eItemList[EVENT_QUEUES];
// Set to 1 by TurnStartEventLog only when it opens the tech tree itself in place of the event log.
int32_t techTreeOpenedThisTurn = 0;

// constinit makes both objects ready before any dynamic initialiser runs, so code that installs
// screens during startup cannot have its work overwritten. The state reset copies the defaults
// over endGameScreens.
constinit EndGameScreens endGameScreenDefaults{};
constinit EndGameScreens endGameScreens{};

// clang-format off
// sort order, end of game, code, filter, film category, text, the values' kinds
const EVENT_TYPE eventText[EVENT_TYPE_ROWS] = {
    {0, 0, E_NO_EVENT, 0, -1, "No event.", ""},
    {20, 0, E_UNIT_NOT_PAID, 2, 1, "Some of our units could not be paid and have left our service.", ""},
    {20, 0, E_UNIT_NOT_FED, 2, 1, "Some of our units went without food and have left our service.", ""},
    {20, 0, E_UNIT_DISBAND, 2, 1, "We could not keep our %s at %s, so it has been disbanded.", "st"},
    {29, 0, E_UNIT_VETERAN, 5, 6, "Our %s has become a veteran unit.", "s"},
    {28, 0, E_UNIT_ELITE, 5, 6, "Our %s has become an elite unit.", "s"},
    {30, 0, E_UNIT_SUPPRESSING, 5, -1, "Our %s is keeping order at %s.", "st"},
    {30, 0, E_UNIT_SPYING, 5, -1, "Our %s is spying on %s.", "st"},
    {30, 0, E_CAUGHT_SPYING, 10, 5, "The %s caught our %s spying at %s.", "sst"},
    {30, 0, E_CAUGHT_SPY_MACHINE, 10, 5, "The %s found and destroyed our %s at %s.", "sst"},
    {30, 0, E_CAUGHT_SPY, 10, 4, "We caught a spy of the %s at %s.", "st"},
    {30, 0, E_UNIT_STOLE_TECH, 10, 4, "Our %s stole the secret of %s from the %s at %s.", "ssst"},
    {30, 0, E_UNIT_SAWTECH, 10, 4, "Our %s searched the laboratories of the %s at %s but learned nothing new.", "sst"},
    {30, 0, E_SUBVERTER_CAUGHT, 10, 5, "Agents of the %s were caught stirring up unrest at %s.", "st"},
    {30, 0, E_CAUGHT_SUBVERSION, 10, 4, "Our %s was caught stirring up unrest at %s.", "st"},
    {30, 0, E_UNIT_SUBVERTING, 10, 4, "Our %s is stirring up unrest at %s.", "st"},
    {30, 0, E_ENEMY_SUBVERTING, 10, 6, "Unrest is spreading at %s: agents of the %s are at work there.", "ts"},
    {30, 0, E_UNIT_SHAMAN, 5, 4, "Our %s has found %s at %s.", "sst"},
    {30, 0, E_ENEMY_POISONING, 10, 6, "The crops at %s have been poisoned by agents of the %s!", "ts"},
    {30, 0, E_UNIT_POISONING, 10, 4, "Our %s has poisoned the crops at %s.", "st"},
    {30, 0, E_UNIT_ROBBING, 10, 4, "Our %s stole %d %s from %s.", "snst"},
    {30, 0, E_ENEMY_ROBBED, 10, 6, "Thieves have stolen %d %s from %s.", "nst"},
    {30, 0, E_UNIT_SABOTAGE, 10, 4, "Our %s destroyed the %s at %s.", "sst"},
    {30, 0, E_ENEMY_SABOTAGE, 10, 6, "Saboteurs struck at %s and destroyed our %s.", "ts"},
    {30, 0, E_MISSILE_SABOTAGE, 10, 6, "Saboteurs have destroyed our missile at %s.", "ts"},
    {30, 0, E_MISSILE_BOMBARDED, 10, 4, "Our saboteurs destroyed a missile at %s before the %s could launch it.", "ts"},
    {31, 0, E_UNIT_COLONIZED, 11, 6, "Our %s has founded a new colony at %s.", "st"},
    {31, 0, E_UNIT_RECOLONIZE, 11, 6, "Our %s has settled among the colonists of %s.", "st"},
    {30, 0, E_UNIT_REPAIRED, 5, 6, "Our %s has been fully repaired at %s.", "st"},
    {30, 0, E_UNIT_TRANSFERED, 5, 6, "The %s now command our %s.", "ss"},
    {30, 0, E_UNIT_CANT_TRANSFER, 5, 6, "Our %s could not be handed over to the %s.", "ss"},
    {30, 0, E_UNIT_GIVEN_TO_ME, 5, 6, "The %s have handed their %s over to us.", "ss"},
    {30, 0, E_PLANE_CRASH, 5, 6, "Our %s ran out of fuel and crashed near %s.", "st"},
    {111, 0, E_WE_FIGHT, 0, 1, "Our forces are fighting at %s.", "t"},
    {109, 0, E_ARMIES_BOUNCE, 0, 5, "Our forces and those of the %s both marched on %s, and both fell back.", "st"},
    {110, 0, E_WON_INVASION, 0, 4, "We have beaten %s and taken %s!", "st"},
    {110, 0, E_DEFENDED_TER, 0, 4, "Our defenders have held %s against %s.", "ts"},
    {110, 0, E_LOST_TER, 0, 21, "The %s have taken %s from us!", "st"},
    {110, 0, E_LOST_INVASION, 0, 21, "Our invasion of %s was thrown back by %s.", "ts"},
    {110, 0, E_LOST_INV2INV, 0, 21, "%s reached %s before us, and our invasion has failed.", "st"},
    {110, 0, E_TOOK_HOME_TER, 0, 4, "We have taken the home colony of the %s at %s!", "st"},
    {110, 0, E_LOST_HOME_TER, 0, 5, "The %s have taken our home colony at %s!", "st"},
    {110, 0, E_DEF_MISSILE, 0, 5, "The missile attack on %s by %s has been beaten off.", "ts"},
    {110, 0, E_INV_MISSILE, 0, 21, "Our missiles have struck %s.", "t"},
    {110, 0, E_DEF_MINE, 0, 21, "Forces of the %s ran into our mines at %s.", "st"},
    {110, 0, E_INV_MINE, 0, 5, "Our forces ran into mines at %s laid by the %s.", "ts"},
    {30, 0, E_MIND_CTRL_WON, 0, 4, "Our mind control has won %d enemy %s over to our side.", "ns"},
    {30, 0, E_MIND_CTRL_LOST, 0, 3, "The %s have seized the minds of our troops: %d %s now fighting for them.", "sns"},
    {35, 0, E_WON_NEUTRAL, 0, -1, "We have taken the unclaimed colony of %s.", "t"},
    {20, 0, E_NEED_FOOD, 12, 1, "The people of %s are starving: %d have died for lack of food.", "tn"},
    {20, 0, E_NEED_ENERGY, 13, 1, "%s is short of %d%% of the energy it needs.", "tnn"},
    {20, 0, E_MAX_POP, 12, 6, "%s has reached the most people it can hold: %d.", "tn"},
    {20, 0, E_MAX_POP_HOUSING, 12, 1, "%s needs more housing: its %d people can grow no further.", "tn"},
    {20, 0, E_NEW_TECH, 1, 12, "%s technology has been thoroughly researched!  This technology is yours to use.  Congratulations, colony leader!", "sn"},
    {20, 0, E_TECH_STARTED, 1, 13, "The laboratories at %s are ready: choose what our scientists should research.", "t"},
    {20, 0, E_ALLIANCE_TECH, 1, 12, "Our allies have shared the secret of %s with us.", "sn"},
    {20, 0, E_TQ_EMPTY, 1, 13, "Our scientists have nothing left to research.  Choose their next project.", ""},
    {70, 0, E_BACKSTAB, 2, 3, "We have been betrayed! The %s secretly ended the %s we had with them!  You should destroy both them and their deceitful leader.", "ssn"},
    {10, 0, E_SHIPMENT, 6, -1, "%s has just been shipped from %s to %s.  This cost %d credits.", "sttn"},
    {90, 0, E_BLOCKADE, 2, 5, "A blockade keeps %s from the %s it needs.", "tsnn"},
    {20, 0, E_MASTERPIECE, 3, 6, "The artists of %s have created a masterpiece!", "t"},
    {10, 0, E_BUILD_DONE, 3, 6, "The %s at %s is finished.", "st"},
    {10, 0, E_BUILD_REDONE, 3, 6, "The %s at %s has been rebuilt.", "st"},
    {20, 0, E_BUILD_START, 3, 6, "Work has begun on the %s at %s.", "st"},
    {100, 0, E_OPP_BLD_CITY, 2, 7, "The %s have finished a City Center at %s.", "st"},
    {100, 0, E_FRD_BLD_CITY, 2, 7, "Our allies the %s have finished a City Center at %s.", "st"},
    {100, 0, E_WE_BLD_CITY, 2, 7, "Our City Center at %s is finished.", "t"},
    {20, 0, E_UNIT_BUILT, 4, 6, "A new %s is ready at %s.", "st"},
    {15, 0, E_EMPTY_LAND_QUEUE, 9, 6, "The ground forces queue at %s is empty.", "t"},
    {15, 0, E_EMPTY_SEA_QUEUE, 9, 6, "The shipyard queue at %s is empty.", "t"},
    {15, 0, E_EMPTY_AIR_QUEUE, 9, 6, "The aircraft queue at %s is empty.", "t"},
    {15, 0, E_EMPTY_MISSILE_QUEUE, 9, 6, "The missile queue at %s is empty.", "t"},
    {15, 0, E_EMPTY_SPECIAL_QUEUE, 9, 6, "The special units queue at %s is empty.", "t"},
    {17, 0, E_CANT_QUEUE, 9, 6, "%s cannot start another %s, so its repeating queue has stopped.", "ts"},
    {10, 0, E_UPGRADE_DONE, 3, 6, "The %s at %s has been upgraded to a %s.", "sts"},
    {70, 0, E_NATIVE_SHRINE, 2, 2, "Our scouts have found a native shrine at %s.", "t"},
    {70, 0, E_FRIEND_SHRINE, 2, 2, "Our allies the %s have found a shrine at %s.", "st"},
    {70, 0, E_ENEMY_SHRINE, 2, 3, "The %s have found a shrine at %s.", "st"},
    {60, 0, E_TREASURE, 2, 2, "Our explorers have found a treasure at %s: %d %s.", "tns"},
    {65, 0, E_WE_KILL_SHRINE, 2, 2, "We have destroyed the shrine at %s.", "t"},
    {65, 0, E_OTHER_KILL_SHRINE, 2, 3, "The %s have destroyed the shrine at %s.", "st"},
    {60, 0, E_ARTIFACT, 2, 2, "An ancient artifact found at %s has taught us the secret of %s.", "tsn"},
    {40, 0, E_BLD_BROKE, 3, 5, "At %s the %s has broken down and must be repaired.", "ts"},
    {40, 0, E_RIOT, 2, 5, "Riots have broken out at %s: %d people have died.", "tn"},
    {40, 0, E_DEFECT, 2, 5, "%d people of %s have gone over to the %s.", "nts"},
    {50, 0, E_ENEMY_DEFECT, 2, 2, "%d people of the %s have come over to us at %s.", "nst"},
    {50, 0, E_ENEMY_TECH, 2, 2, "Defectors from the %s have brought us the secret of %s.", "ssn"},
    {40, 0, E_COL_UNHAPPY, 8, 5, "The people of %s are unhappy.", "t"},
    {40, 0, E_ALMOST_RIOT, 8, 5, "The people of %s are close to rioting!", "t"},
    {40, 0, E_UNIT_QUITS, 2, 3, "Our %s at %s has left our service.", "st"},
    {10, 0, E_NEW_TURN, 7, 8, "Please give us your new orders.  What will the next part of your strategy be?", ""},
    {40, 0, E_SKIRINEEN_PLOT, 2, 5, "Black marketeers are stirring up trouble at %s.", "t"},
    {40, 0, E_PLAGUE, 2, 3, "Plague has broken out at %s: %d people have died.", "tnn"},
    {39, 0, E_PLAGUE_DONE, 2, 2, "The plague at %s is over.", "t"},
    {39, 0, E_PLAGUE_SPREAD, 2, 5, "The plague has spread from %s to %s.", "tt"},
    {39, 0, E_PLAGUE_MORE, 2, 5, "The plague at %s has reached %s.", "tt"},
    {40, 0, E_CROP_PLAGUE, 2, 3, "A blight at %s has destroyed %d tons of food.", "tn"},
    {40, 0, E_QUAKE, 2, 3, "An earthquake at %s has done %s damage.", "ts"},
    {40, 0, E_RND_FLOOD, 2, 3, "A flood at %s has done %s damage.", "ts"},
    {40, 0, E_NO_SATELLITE, 2, 6, "Solar storms have blinded our satellites.", ""},
    {40, 0, E_ROUGH_SEAS, 2, 3, "Rough seas are keeping our ships in port.", ""},
    {40, 0, E_NO_AIR, 2, 3, "Storms are keeping our aircraft on the ground.", ""},
    {40, 0, E_BONUS_GONE, 2, 3, "The %s at %s has run out.", "st"},
    {40, 0, E_SAW_HURRICANE, 2, 1, "A hurricane has been sighted near %s.", "t"},
    {40, 0, E_HURRICANE_STRUCK, 2, 3, "A hurricane has struck %s.", "t"},
    {40, 0, E_SAW_SEA_BEAST, 2, 1, "A sea beast has been sighted near %s.", "t"},
    {40, 0, E_SEA_BEAST_ATTACKED, 2, 3, "A sea beast has attacked our %s near %s.", "st"},
    {50, 0, E_HAPPY_COL, 2, 2, "The happy people of %s have given us %d credits.", "tn"},
    {50, 0, E_NEW_BONUS, 2, 2, "A new source of %s has been found at %s.", "st"},
    {50, 0, E_NATIVE_JOIN, 2, 2, "%d natives have joined our colony at %s.", "nt"},
    {50, 0, E_GOOD_GROWTH, 2, 2, "The population of %s is growing fast.", "t"},
    {50, 0, E_LOYAL_TROOPS, 2, 2, "The troops at %s have sworn their loyalty anew.", "t"},
    {50, 0, E_GOOD_FOOD, 2, 2, "An excellent harvest has filled the stores of %s.", "t"},
    {50, 0, E_MAKE_PACT, 2, 1, "The %s and the %s have made a %s.", "sss"},
    {50, 0, E_BREAK_PACT, 2, 4, "The %s have ended their %s with the %s.", "sss"},
    {40, 0, E_FLOOD, 2, 3, "%s has been flooded by the %s; the waters did %s damage.", "tssn"},
    {40, 0, E_CAUSED_FLOOD, 2, 2, "We have flooded the %s at %s; the waters did %s", "stsn"},
    {40, 0, E_SINK_SHIP_FOE, 2, 2, "Near %s the sea we raised has %s the %s of the %s.", "tsss"},
    {40, 0, E_SINK_SHIP_FRIEND, 2, 3, "Near %s the sea we raised has %s the %s of our friends the %s.", "tsss"},
    {40, 0, E_SUNK_OWN_SHIP, 2, 3, "Near %s the sea we raised has %s our own %s.", "tss"},
    {40, 0, E_SHIP_SUNK, 2, 3, "Our %s has been %s near %s by a sea the %s raised.", "ssts"},
    {90, 0, E_OPP_CRUSHED, -1, 25, "The %s colony has lost all its primary defenses; many of its buildings are in flames. All remaining colonists have escaped in their emergency spacecraft.", "s"},
    {90, 0, E_OPP_QUIT, -1, 24, "The %s have left the planet.", "s"},
    {80, 1, E_WE_LOSE_MILITARY, -1, 26, "We lost the battle and enemy forces are ransacking our colony!  Rescue the wounded and save what you can!  WE MUST LEAVE THE PLANET RIGHT NOW!", ""},
    {80, 1, E_WE_LOSE_CITIES, -1, 27, "%s held %d City Centers and have won.  Our colony has lost the planet.", "sn"},
    {80, 1, E_WE_WON, -1, 2, "Every rival has fallen or fled.  The planet is ours!", ""},
    {80, 0, E_TIE, -1, 2, "%s are level in the race for the planet.  It now takes %d City Centers to win.", "sn"},
    {80, 1, E_ALLIANCE_WON, -1, 2, "Our alliance has won!  The planet belongs to us and our allies.", ""},
    {80, 1, E_SHRINE_LOSS, -1, 3, "A rival has held %d shrines long enough.  We have lost the planet.", "n"},
    {80, 1, E_WE_LOSE_SHRINES, -1, 27, "%s held the shrines long enough.  We have lost the planet.", "s"},
    {80, 1, E_WE_WON_SHRINES, -1, 2, "We have held the shrines long enough.  The planet is ours!", ""},
    {100, 0, E_OPP_ACHIEVE_SHRINES, 2, 3, "The %s hold enough shrines to win.  Take them before it is too late!", "s"},
    {69, 0, E_WE_ACHIEVE_SHRINES, 2, 2, "We hold enough shrines to win.  Keep them!", ""},
    {81, 1, E_HUMAN_TIME_LIMIT, -1, 27, "Our time has run out before we reached our goal.", ""},
    {81, 1, E_RELU_TIME_LIMIT, -1, 27, "Our time has run out before we reached our goal.", ""},
    {81, 1, E_TARTH_TIME_LIMIT, -1, 27, "Our time has run out before we reached our goal.", ""},
    {81, 1, E_CHCHT_ELIMINATED_MAUG, -1, 27, "Our ally has been wiped out.  Our mission has failed.", ""},
    {81, 1, E_HUMAN_OBTAIN_RESOURCE, -1, 27, "We did not gather %d %s in time.  Our mission has failed.", "ns"},
    {81, 1, E_RELU_OBTAIN_RESOURCE, -1, 27, "We did not gather what we came for in time.  Our mission has failed.", ""},
    {81, 1, E_FAILED_ESTABLISH_PACT, -1, 27, "The %s fell before we could make our pact with them.  Our mission has failed.", "s"},
    {100, 0, E_TARTH_CHANGE_CONDITIONS, -1, 3, "Our orders have changed: the conditions of our victory are no longer the same.", ""},
    {69, 0, E_SHRINE_VICTORY_IMMINENT, 2, 2, "We have held the shrines for %s; %s more and the planet is ours.", "ss"},
    {69, 0, E_OTHER_VICTORY_IMMINENT, 2, 3, "The %s hold the shrines; in %s they will have won.", "ss"},
    {70, 0, E_LATE_ARRIVING_RACE, 2, 6, "The %s have arrived on the planet and landed at %s.", "st"},
    {109, 0, E_UNDEFENDED_LOSS, 0, 21, "The %s have walked into %s, which had no defenders.", "st"},
    {30, 0, E_DISARM_MINE_SUCCESS, 10, 4, "Our %s has cleared the mines at %s.", "st"},
    {30, 0, E_DISARM_MINE_FAILURE, 10, 5, "Our %s was lost clearing the mines at %s.", "st"},
    {30, 0, E_OPPONENT_DISARMED_MINES, 10, 3, "The %s have cleared our mines at %s.", "st"},
    {0, 0, E_ANY, 2, -1, "%s", "s"},
};
// clang-format on

namespace {

// Texts back to back in the order logged, each with its NUL; an entry's text reference is its
// offset here + 1. Bytes from eventTextUsed on are zero.
char eventBuffer[EVENT_BUFFER_SIZE];
// Offset of the first free byte in eventBuffer. SaveEventText keeps it at EVENT_BUFFER_SIZE - 1 or
// less, so the store ends with at least one zero byte.
int eventTextUsed = 0;

// Row of each code, found once; codes without a row answer row 0.
struct RowIndex {
  // Indexed by event code. Row 0 doubles as the answer for a code the table lacks, so a lookup
  // always yields a usable row.
  int16_t rowOf[256];
  RowIndex() {
    std::fill(std::begin(rowOf), std::end(rowOf), int16_t{0});
    // Runs from the last row to the first so that, if a code stood in two rows, the earlier row
    // would be written last and win, as in a search from the top.
    for (int i = EVENT_TYPE_ROWS - 1; i >= 0; --i) {
      const int code = eventText[i].type;
      if (code >= 0 && code < 256) rowOf[code] = static_cast<int16_t>(i);
    }
  }
};
// The index is built on the first call and then kept, so table lookups cost one array read.
const RowIndex& Rows() {
  static const RowIndex rows;
  return rows;
}

// A code without a row gets row 0: the text "No event.", sort order 0, no film and no end of game.
const EVENT_TYPE& RowOf(int event) { return eventText[FindEventText(event)]; }

int SortOrderOf(const EVENT_LOG& e) { return RowOf(e.type).sortOrder; }

// --- films ---------------------------------------------------------------------------------------

// Calls visit(list, base) for every film list in the order of the one numbering of all films
// (the races' lists category by category, then the dealers' and the narrator's), base being
// numbering's first number of the list; stops at the first visit that answers true.
template <class Numbering, class Visit>
void ForEachFilmList(Numbering& numbering, Visit visit) {
  // FilmNumbering assigns the numbers through this walk and EventFilmName reads them back through
  // it. A changed order here changes both together, but film numbers already held in log entries
  // would then name other films.
  for (int c = 0; c < TOTAL_CHAT_CATEGORIES; ++c) {
    for (int r = 0; r < CHAT_RACES; ++r) {
      if (visit(MESSAGE_RANGE[c][r], numbering.raceBase[c][r])) return;
    }
  }
  for (int i = 0; i < SK_MESSAGE_LISTS; ++i) {
    if (visit(SK_MESSAGE_RANGE[i], numbering.dealerBase[i])) return;
  }
  for (int i = 0; i < NA_MESSAGE_LISTS; ++i) {
    if (visit(NA_MESSAGE_RANGE[i], numbering.narratorBase[i])) return;
  }
}

// Where each film list starts in the one numbering of all films.
struct FilmNumbering {
  int raceBase[TOTAL_CHAT_CATEGORIES][CHAT_RACES];
  int dealerBase[SK_MESSAGE_LISTS];
  int narratorBase[NA_MESSAGE_LISTS];
  int total = 0;
  // Gives each list the running total as its base. Lists of 3, 0 and 2 films get bases 0, 3 and 3,
  // and total ends at 5. A negative count is taken as 0, and the visitor answers false so that no
  // list is skipped.
  FilmNumbering() {
    ForEachFilmList(*this, [this](const FILM_LIST& list, int& base) {
      base = total;
      total += std::max(list.count, 0);
      return false;
    });
  }
};
// Built on first use and kept; the numbering assumes that the lists' counts do not change
// afterwards.
const FilmNumbering& Films() {
  static const FilmNumbering films;
  return films;
}

// The list of race (a race, the dealers or the narrator) for category and its first number.
const FILM_LIST* FilmListOf(int race, int category, int* base) {
  // Writes *base only when a list is found, so a caller must test the returned pointer before
  // using the base.
  const FilmNumbering& f = Films();
  if (race >= 0 && race < CHAT_RACES && category >= 0 && category < TOTAL_CHAT_CATEGORIES) {
    *base = f.raceBase[category][race];
    return &MESSAGE_RANGE[category][race];
  }
  if (race == SKIRINEEN_FILMS && category >= 0 && category < SK_MESSAGE_LISTS) {
    *base = f.dealerBase[category];
    return &SK_MESSAGE_RANGE[category];
  }
  if (race == NARRATOR_FILMS && category >= 0 && category < NA_MESSAGE_LISTS) {
    *base = f.narratorBase[category];
    return &NA_MESSAGE_RANGE[category];
  }
  return nullptr;
}

// The variant of a new city centre's film: how the local side's count of city centres compares
// with the best of the seats outside its victory pacts.
int CityFilmVariant(int event) {
  // Finds two maxima in one pass over the seats: the best count among the local player and its
  // victory allies, and the best among the rest. Counts are compared seat against seat, never
  // added up across an alliance.
  const int local = localHumanPlayer;
  int ours = 0;
  int theirs = 0;
  for (int s = 0; s < NUM_SEATS; ++s) {
    const bool ourSide = s == local || HasPactType(local, s, ALLIANCE_VICTORY) != 0;
    // A reference to whichever maximum this seat belongs to, so the next line updates the right
    // one.
    int& best = ourSide ? ours : theirs;
    best = std::max(best, static_cast<int>(cities[s]));
  }
  // With 3 centres against 2 the answer is 0, and with 2 against 2 it is 1. With 1 against 2 it
  // depends on who built: 3 if the new centre is ours or an ally's, 2 if it is a rival's.
  if (ours > theirs) return 0;
  if (ours == theirs) return 1;
  return event == E_FRD_BLD_CITY || event == E_WE_BLD_CITY ? 3 : 2;
}

// Answers the film's number in the common numbering, or 0 when the row has no film category. Only
// city centre events choose a variant; the others pass -1. A film that PickVideo does not supply
// also ends as 0, through EventFilmHead.
uint32_t PickEventFilm(int event) {
  const EVENT_TYPE& row = RowOf(event);
  if (row.chatCategory < 0) return 0;
  const int variant = row.chatCategory == MSG_EVNT_CITY ? CityFilmVariant(event) : -1;
  const int local = localHumanPlayer;
  // The range test comes before the array read because there may be no valid local seat; race is
  // then -1.
  const int race = local >= 0 && local < NUM_SEATS ? player[local].race : -1;
  return EventFilmHead(race, row.chatCategory, PickVideo(race, row.chatCategory, variant));
}

// --- formatting ----------------------------------------------------------------------------------

struct TextOut {
  // A bounded writer: text that does not fit is cut off without an error. It does not write the
  // NUL itself, so FormatEventText adds it at the end.
  char* out;
  int size;  // bytes of out, its NUL included
  int used = 0;
  void Put(const char* s, size_t n) {
    // used never passes size - 1, so this subtraction cannot go below zero and one byte always
    // stays free for the NUL. With size 10 and used 7 there is room for 2 more characters.
    const size_t room = static_cast<size_t>(size - 1 - used);
    n = std::min(n, room);
    std::memcpy(out + used, s, n);
    used += static_cast<int>(n);
  }
  void Put(char c) { Put(&c, 1); }
};

// A value printed with %s: a text read to 255 characters, or a territory's name.
void PutTextValue(TextOut& w, char kind, intptr_t value) {
  // A null pointer prints nothing, and the rest of the sentence is still formatted.
  if (value == 0) return;
  if (kind == 't') {
    // The value is a pointer carried as an integer, and the kind letter alone decides how it is
    // read. A wrong letter in the table would make this read a string as a territory, or the
    // reverse.
    const auto* t = reinterpret_cast<const tagTer*>(value);
    // The length is bounded by the field's size, so a name that fills the field without a NUL is
    // not read past its end.
    w.Put(t->name, strnlen(t->name, sizeof t->name));
    return;
  }
  const auto* text = reinterpret_cast<const char*>(value);
  w.Put(text, strnlen(text, EVENT_ARG_TEXT_MAX));
}

// Digits are produced from the last to the first into the end of the array. Twelve bytes are
// enough, since the longest result, -2147483648, takes 11.
void PutNumber(TextOut& w, int32_t n) {
  char digits[12];
  int i = static_cast<int>(sizeof digits);
  // Negating in unsigned arithmetic avoids the overflow that -n would cause for the lowest value:
  // -2147483648 becomes 2147483648.
  uint32_t u = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  // The test stands at the end so that 0 still prints one digit.
  do {
    digits[--i] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (n < 0) digits[--i] = '-';
  w.Put(digits + i, sizeof digits - static_cast<size_t>(i));
}

}  // namespace

// Answers a row number that is always valid for eventText; codes outside 0 to 255 and codes
// without a row both give 0.
int FindEventText(int event) {
  if (event < 0 || event >= 256) return 0;
  return Rows().rowOf[event];
}

// Expands only %s, %d and %%, taking values from left to right as the row's kinds describe them.
// "%s is short of %d%% of the energy it needs." with kinds "tnn" uses the name and then the
// number, so 30 prints as 30%; the third value has no conversion and is ignored. Answers the
// length without the NUL.
int FormatEventText(const EVENT_TYPE& row, const intptr_t values[EVENT_MAX_ARGS],
                    char out[EVENT_TEXT_MAX]) {
  TextOut w{out, EVENT_TEXT_MAX};
  const char* kinds = row.kinds != nullptr ? row.kinds : "";
  // Stopping at EVENT_MAX_ARGS keeps next inside the values array even if a row listed more kinds.
  const size_t numKinds = strnlen(kinds, EVENT_MAX_ARGS);
  size_t next = 0;
  for (const char* p = row.text != nullptr ? row.text : ""; *p != 0; ++p) {
    // A percent sign before any other character is copied as it stands. Reading p[1] is valid at
    // the end of the text too, where it is the NUL and matches none of the three.
    if (p[0] != '%' || (p[1] != 's' && p[1] != 'd' && p[1] != '%')) {
      w.Put(*p);
      continue;
    }
    ++p;
    if (*p == '%') {
      w.Put('%');
      continue;
    }
    // A conversion without a value of its kind prints nothing (the table's tests rule it out).
    if (next >= numKinds) continue;
    const char kind = kinds[next];
    // The value is used up even if its kind does not suit the conversion, so that the values after
    // it stay in step with their conversions.
    const intptr_t value = values[next++];
    if (*p == 'd' && kind == 'n') {
      // Only the low 32 bits are printed; wider values are narrowed here.
      PutNumber(w, static_cast<int32_t>(value));
    } else if (*p == 's' && (kind == 's' || kind == 't')) {
      PutTextValue(w, kind, value);
    }
  }
  out[w.used] = 0;
  return w.used;
}

// Entries and text store are emptied together, since an entry's reference means nothing without
// the bytes it points to. Pointers obtained from GetEventText read as empty strings afterwards.
void DoClearEventLog() {
  std::memset(eventLog, 0, sizeof eventLog);
  numEvents = 0;
  std::memset(eventBuffer, 0, sizeof eventBuffer);
  eventTextUsed = 0;
}

// Negative when a has the higher sort order, so higher numbers come first: a battle at 111 stands
// ahead of a finished building at 10.
int CompareEvents(const EVENT_LOG* a, const EVENT_LOG* b) {
  return SortOrderOf(*b) - SortOrderOf(*a);
}

void SortEvents() {
  const int n = std::clamp<int>(numEvents, 0, EVENT_LOG_SIZE);
  // The sort is stable, so events of equal order keep the sequence in which they stood. Entries
  // move but their texts do not: the references are offsets and stay right, while indexes held by
  // callers or in the queues do not.
  std::stable_sort(eventLog, eventLog + n, [](const EVENT_LOG& a, const EVENT_LOG& b) {
    return CompareEvents(&a, &b) < 0;
  });
}

// Answers 1 when an entry was removed and 0 when none was. The log is sorted before that is
// decided, so even an answer of 0 can leave entries at other indexes.
int KillLeastImportantEvent(int sortOrder) {
  if (numEvents <= 0 || numEvents > EVENT_LOG_SIZE) return 0;
  SortEvents();
  // Copied because the array is shifted further down.
  const EVENT_LOG gone = eventLog[0];
  if (SortOrderOf(gone) > sortOrder) return 0;
  const uint32_t ref = gone.text;
  // An entry without a text, or with a reference beyond the used bytes, is removed without
  // touching the store.
  if (ref != 0 && ref <= static_cast<uint32_t>(eventTextUsed)) {
    const int offset = static_cast<int>(ref - 1);
    const int length =
        static_cast<int>(strnlen(eventBuffer + offset, static_cast<size_t>(eventTextUsed - offset)));
    // The text's NUL goes with it; the limit keeps the count inside the used bytes should no NUL
    // be found.
    const int removed = std::min(length + 1, eventTextUsed - offset);
    // Closes the gap so the texts stay back to back. With texts of 4, 6 and 3 characters at
    // references 1, 6 and 13, 16 bytes are used. Removing the second takes out 7 bytes, moves the
    // last 4 down, leaves 9 in use and turns reference 13 into 6.
    std::memmove(eventBuffer + offset, eventBuffer + offset + removed,
                 static_cast<size_t>(eventTextUsed - offset - removed));
    eventTextUsed -= removed;
    // Clears the bytes freed at the end, which still hold a copy of the moved text.
    std::memset(eventBuffer + eventTextUsed, 0, static_cast<size_t>(removed));
    // Starts at 1 because entry 0 is the one going. Only texts stored behind the removed one have
    // moved, so smaller references stay as they are.
    for (int i = 1; i < numEvents; ++i) {
      if (eventLog[i].text > ref) eventLog[i].text -= static_cast<uint32_t>(removed);
    }
  }
  // Shifts the remaining entries down by one; the slot left over at the end is then blanked.
  std::memmove(eventLog, eventLog + 1, sizeof(EVENT_LOG) * static_cast<size_t>(numEvents - 1));
  eventLog[numEvents - 1] = EVENT_LOG{};
  --numEvents;
  return 1;
}

// Answers the new entry's index or -1 when nothing was stored. The text must not lie inside
// eventBuffer, because making room moves the store's contents and memcpy does not allow overlap.
int SaveEventText(const char* text, int event, int len) {
  if (text == nullptr || len < 0 || len > EVENT_TEXT_MAX - 1) return -1;
  // A full array is refused here, not trimmed: LogEventFor frees a slot before calling.
  if (numEvents < 0 || numEvents >= EVENT_LOG_SIZE) return -1;
  // The caller's length is trusted only as far as its text goes.
  const int n = static_cast<int>(strnlen(text, static_cast<size_t>(len)));
  const int sortOrder = RowOf(event).sortOrder;
  // The text and its NUL must leave at least one byte of the store free.
  while (eventTextUsed + n + 1 > EVENT_BUFFER_SIZE - 1) {
    // One removal may free too few bytes, so the loop goes on until the text fits or an entry is
    // refused. It ends in any case, because each success shortens the log and an empty log answers
    // 0.
    if (KillLeastImportantEvent(sortOrder) == 0) {
      DebugMessage("Not enough memory to log event.");
      return -1;
    }
  }
  // Offset and index are read only after the loop, since every removal lowers both eventTextUsed
  // and numEvents.
  const int offset = eventTextUsed;
  std::memcpy(eventBuffer + offset, text, static_cast<size_t>(n));
  eventBuffer[offset + n] = 0;
  eventTextUsed += n + 1;
  const int index = numEvents;
  eventLog[index] = EVENT_LOG{};
  eventLog[index].type = event;
  // One more than the offset, so that 0 can stand for no text: the first text in an empty store
  // gets reference 1.
  eventLog[index].text = static_cast<uint32_t>(offset + 1);
  // The film is chosen when the event is logged, so a city centre film reflects the counts of that
  // moment, not those when the log is shown.
  eventLog[index].head = PickEventFilm(event);
  ++numEvents;
  return index;
}

// Answers an empty string, never null, for a bad index or reference. The pointer leads into the
// shared store, so use or copy the text before the log changes again.
const char* GetEventText(int index) {
  if (index < 0 || index >= numEvents || index >= EVENT_LOG_SIZE) return "";
  const uint32_t ref = eventLog[index].text;
  if (ref == 0 || ref > static_cast<uint32_t>(eventTextUsed)) return "";
  return eventBuffer + (ref - 1);
}

const char* GetEventFilm(int index) {
  if (index < 0 || index >= numEvents || index >= EVENT_LOG_SIZE) return nullptr;
  return EventFilmName(eventLog[index].head);
}

// The inverse of EventFilmHead: valid numbers run from 1 to the total, and the rest give null.
const char* EventFilmName(uint32_t head) {
  const FilmNumbering& f = Films();
  if (head == 0 || head > static_cast<uint32_t>(f.total)) return nullptr;
  const int n = static_cast<int>(head - 1);
  const char* name = nullptr;
  ForEachFilmList(f, [n, &name](const FILM_LIST& list, int base) {
    // With bases 0, 3 and 3 for lists of 3, 0 and 2 films, head 5 becomes n = 4. The first list
    // ends at 2, the empty one contains nothing although it shares base 3, and the third answers
    // its names[1].
    if (n < base || n >= base + list.count) return false;
    name = list.names[n - base];
    return true;
  });
  return name;
}

// Answers base + position + 1, or 0 for a null film, an unknown list or a name the list does not
// hold. The third film of a list with base 10 gets 13.
uint32_t EventFilmHead(int race, int category, const char* film) {
  if (film == nullptr) return 0;
  int base = 0;
  const FILM_LIST* list = FilmListOf(race, category, &base);
  if (list == nullptr) return 0;
  // Compares pointers first, which finds a name taken from this same list without reading any
  // text.
  for (int i = 0; i < list->count; ++i) {
    if (list->names[i] == film) return static_cast<uint32_t>(base + i + 1);
  }
  // Falls back to comparing characters, for an equal name stored at another address.
  for (int i = 0; i < list->count; ++i) {
    if (std::strcmp(list->names[i], film) == 0) return static_cast<uint32_t>(base + i + 1);
  }
  return 0;
}

int EventTextBytesUsed() { return eventTextUsed; }

// The texts lie one after another, each with its own NUL, so reading this as one string gives only
// the first. EventTextBytesUsed tells how far the contents go.
const char* EventTextStore() { return eventBuffer; }

// Answers the event's code, not just a yes: EndGame chooses its screen by it. If several such
// events are logged, the one standing first in the log decides.
int IsEndGame() {
  const int n = std::clamp<int>(numEvents, 0, EVENT_LOG_SIZE);
  for (int i = 0; i < n; ++i) {
    if (RowOf(eventLog[i].type).fEndGameEvent == 1) return eventLog[i].type;
  }
  return 0;
}

// Looks for the two events that ask the player to choose a research project: laboratories now
// ready, or nothing left to research.
int NeedNewTech() {
  const int n = std::clamp<int>(numEvents, 0, EVENT_LOG_SIZE);
  for (int i = 0; i < n; ++i) {
    if (eventLog[i].type == E_TECH_STARTED || eventLog[i].type == E_TQ_EMPTY) return 1;
  }
  return 0;
}

namespace {

// What both entry points share. The log belongs to the human at this machine; every other seat's
// event (a local seat that a computer plays included) goes to the computer players, which act on
// it on the master only.
int LogEventFor(int seat, EVENT_LIST event, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                int culprit, int other) {
  // This hook sees every event with its raw values, before the seat is checked and whether or not
  // the event ends up in the log.
  if (gameHooks.logEvent) gameHooks.logEvent(seat, event, a, b, c, d, culprit, other);
  if (seat < 0 || seat >= NUM_SEATS) return -1;
  // Events of other seats are handed on unformatted and answer -1, the same as an event that could
  // not be stored.
  if (!IsLocalHuman(seat)) {
    if (computerPlayerHooks.routeEvent) {
      computerPlayerHooks.routeEvent(seat, event, a, b, c, d, culprit, other);
    }
    return -1;
  }
  const EVENT_TYPE& row = RowOf(event);
  // Removing one entry is enough to free a slot. If none may go, the event is dropped before any
  // text is made.
  if (numEvents >= EVENT_LOG_SIZE && KillLeastImportantEvent(row.sortOrder) == 0) return -1;
  const intptr_t values[EVENT_MAX_ARGS] = {a, b, c, d};
  char text[EVENT_TEXT_MAX];
  // Names and texts behind the pointer values are copied into the sentence here, so for the log
  // they need to stay valid only during this call.
  const int length = FormatEventText(row, values, text);
  const int index = SaveEventText(text, event, length);
  if (index >= 0) {
    // Set after saving because SaveEventText blanks the entry first; the index is still right, as
    // nothing has been sorted in between.
    eventLog[index].exData[0] = culprit;
    eventLog[index].exData[1] = other;
  }
  return index;
}

}  // namespace

// Records 0 for both extra values. The index returned can go stale with the next logged event,
// which may sort the log to make room.
int LogEvent(int player, EVENT_LIST event, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  return LogEventFor(player, event, a, b, c, d, 0, 0);
}

void LogEventEx(int player, EVENT_LIST event, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                int culprit, int other) {
  LogEventFor(player, event, a, b, c, d, culprit, other);
}

// --- queues --------------------------------------------------------------------------------------

int EventQueueOfFilter(int messageFilter) {
  // Groups the table's filter numbers into display queues. A battle (filter 0) goes to queue 0,
  // and an end-of-game row (filter -1) shares queue 1 with filter 2. E_NEW_TURN has filter 7,
  // which has no case, so it enters no queue.
  switch (messageFilter) {
    case 0: return 0;
    case -1: case 2: return 1;
    case 8: case 9: case 12: case 13: return 2;
    case 5: case 10: return 3;
    case 1: case 3: case 4: case 11: return 4;
    case 6: return 5;
    default: return -1;
  }
}

// Only the flags are cleared. Old itemIndex values remain, so a reader must check itemUsed before
// using one.
void ClearEventQueues() {
  for (eQueRow& row : eItemList) {
    row.rowUsed = false;
    for (eQueItem& item : row.itemList) item.itemUsed = false;
  }
}

void ProcItem(int queue, int index) {
  if (queue < 0 || queue >= EVENT_QUEUES) return;
  eQueRow& row = eItemList[queue];
  row.rowUsed = true;
  // Takes the first free slot, which keeps the items in the order they were added. When all slots
  // are taken the index is left out, while rowUsed stays set.
  for (eQueItem& item : row.itemList) {
    if (item.itemUsed) continue;
    item.itemIndex = index;
    item.itemUsed = true;
    return;
  }
}

// Resets only the row's flag, not its items. ClearEventQueues has to run first, or the new indexes
// are added behind those of the earlier fill.
void FillEQueue(int queue) {
  if (queue < 0 || queue >= EVENT_QUEUES) return;
  eItemList[queue].rowUsed = false;
  const int n = std::clamp<int>(numEvents, 0, EVENT_LOG_SIZE);
  for (int i = 0; i < n; ++i) {
    if (EventQueueOfFilter(RowOf(eventLog[i].type).messageFilter) == queue) ProcItem(queue, i);
  }
}

void FillEventQueues() {
  // Each pass scans the whole log for one queue; a filter maps to a single queue, so an event is
  // never listed twice.
  for (int q = 0; q < EVENT_QUEUES; ++q) FillEQueue(q);
}

// --- turns and the end of the game ----------------------------------------------------------------

void TurnStartEventLog() {
  // Runs once per turn, after the turn's events are logged: every call that finds an end-of-game
  // event enters another high score. The queues must be filled before the choice of screen below,
  // which reads their rowUsed flags.
  techTreeOpenedThisTurn = 0;
  ClearEventQueues();
  FillEventQueues();
  const int local = localHumanPlayer;
  if (IsEndGame() != 0 && local >= 0 && local < NUM_SEATS) {
    // The record starts zeroed, so the name keeps a closing NUL even when strncpy copies the full
    // HIGH_SCORE_NAME_SIZE - 1 characters.
    tagHi rec{};
    std::strncpy(rec.playerName, playerName, HIGH_SCORE_NAME_SIZE - 1);
    rec.race = player[local].race;
    rec.victory = winners[local] != 0 ? 1 : 0;
    rec.score = ScoreArray[local].iScore;
    InsertHighScore(&rec);
    // Set before the test below, so the final log is shown even if the player's filter would hide
    // it.
    gameOver = 1;
  }
  // FILTER_SOMETIMES opens the log only if something stands in queue 0 or 1; a turn with nothing
  // but finished buildings (queue 4) does not open it.
  const bool battlesOrCourse = eItemList[0].rowUsed || eItemList[1].rowUsed;
  if (gameOver != 0 || fEventLogFilter == FILTER_ALWAYS ||
      (fEventLogFilter == FILTER_SOMETIMES && battlesOrCourse)) {
    if (endGameScreens.eventLog) endGameScreens.eventLog();
  } else if (NeedNewTech() != 0) {
    // Reached only when the log is not due this turn, so the two screens never open together from
    // here.
    InitTechTree();
    techTreeOpenedThisTurn = 1;
  }
}

void EndGame() {
  const int code = IsEndGame();
  // Outside a campaign game, or without an end-of-game event, nothing is shown.
  if (code == 0 || CampaignGameNumber <= 0) return;
  switch (code) {
    // The defeat and victory cases together cover every row flagged as end of game in eventText. A
    // newly flagged row needs a case here too, or the campaign shows no closing screen for it.
    case E_WE_LOSE_MILITARY: case E_WE_LOSE_CITIES: case E_SHRINE_LOSS: case E_WE_LOSE_SHRINES:
    case E_HUMAN_TIME_LIMIT: case E_RELU_TIME_LIMIT: case E_TARTH_TIME_LIMIT:
    case E_CHCHT_ELIMINATED_MAUG: case E_HUMAN_OBTAIN_RESOURCE: case E_RELU_OBTAIN_RESOURCE:
    case E_FAILED_ESTABLISH_PACT:
      if (endGameScreens.scenarioDefeat) endGameScreens.scenarioDefeat();
      break;
    case E_WE_WON: case E_ALLIANCE_WON: case E_WE_WON_SHRINES:
      if (endGameScreens.scenarioVictory) endGameScreens.scenarioVictory();
      break;
    default: break;
  }
}

// Brings the log, its text store and the queues back to empty and replaces any installed screens
// with the defaults. gameOver, which TurnStartEventLog sets, is not touched here.
KESTRANE_STATE_RESET(kResetRecords, [] {
  DoClearEventLog();
  std::memset(eItemList, 0, sizeof eItemList);
  techTreeOpenedThisTurn = 0;
  endGameScreens = endGameScreenDefaults;
});
