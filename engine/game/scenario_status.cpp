/*
 * Builds the scenario status text, takes a seat out of the game, resets a territory that changes
 * hands and picks the local human's next research. The status text grows in one string: the small
 * helpers append formatted lines to it, and the finished text is cut to the message box limit
 * before it is shown. The prompts for the local human do not carry out a surrender or a research
 * choice themselves; they send a command, and _Surrender is the executor of the surrender one.
 * Seat, race, territory and technology numbers may come from files or other machines, so they are
 * mostly range-checked before they index the global tables.
 */
#include "engine/game/scenario_status.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_layer.h"
#include "commands/network_services.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/game/campaign.h"
#include "engine/game/computer_seats.h"
#include "engine/game/race_abilities.h"
#include "engine/game/victory.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"
#include "screens/message_box.h"

namespace {

constexpr int kNewOwnerMorale = 80;
constexpr int kLoyalMorale = 100;
// Ability row read for the new owner's race: a value other than 0 gives kLoyalMorale, 0 gives
// kNewOwnerMorale.
constexpr int kNewOwnerMoraleRow = 27;

constexpr int kStatusPicture = 9;
constexpr int kSurrenderPicture = 18;
constexpr int kOpponentSurrendersPicture = 5;
constexpr const char* kSeparator = "-------------------------------------------------------\n";

constexpr const char* kSkillNames[] = {"Hog Tied", "Hindered", "Fair Fight",
                                       "Boosted",  "Supercharged", "Custom"};
// Index of the last name and also the first level that is out of range: levels 0 to 4 have names
// of their own.
constexpr int kCustomSkill = 5;

// Gives an empty string, not null, for an unknown race, so the result can go straight into a %s.
const char* RaceName(int race) {
  return race >= 0 && race < NUM_PLAYABLE_RACES ? raceNames[race] : "";
}

// The cast turns a negative race into a large number, so -1 becomes 255 and gets the empty name.
// The seat itself is not checked here; callers must pass a valid one.
const char* SeatRace(int seat) { return RaceName(static_cast<uint8_t>(player[seat].race)); }

// The attribute lets the compiler check the arguments against the format string, which is
// parameter 2 with its values from parameter 3 on.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...) {
  // One call adds at most 255 characters, as vsnprintf cuts the rest; the buffer limits a single
  // line, not the whole text.
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
}

// Puts the joint between items, not after the last: two names with " or " give "A or B", one name
// stands alone, and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& items, const char* joint) {
  std::string s;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) s += joint;
    s += items[i];
  }
  return s;
}

// Reads a race list from a feature: detail[0] is the count and the races follow from detail[1].
// The second loop test stops a too large count from reading past the detail array.
std::vector<std::string> RaceItems(const CAMPAIGN_FEATURE& f) {
  std::vector<std::string> names;
  const int n = f.detail[0];
  for (int i = 0; i < n && 1 + i < CAMPAIGN_FEATURE_DETAILS; ++i) names.emplace_back(RaceName(f.detail[1 + i]));
  return names;
}

// An 'x' marks a goal that is met and an 'o' one still open. Restrictions have no met state, so
// their lines carry a fixed 'o'.
char Mark(bool met) { return met ? 'x' : 'o'; }

// One line per goal or restriction of the scenario; false when the feature has no line.
bool FeatureLine(std::string& out, const CAMPAIGN_FEATURE& f) {
  switch (f.attribute) {
    case ESTABLISH_GOOD_PACT:
      Append(out, "%c Establish Military or Victory pact with %s\n", Mark(f.fSatisfied != 0),
             Joined(RaceItems(f), " or ").c_str());
      return true;
    case OBTAIN_TERRITORY: {
      // This game has a fixed text in place of the territory list, and its mark stays 'o' whatever
      // is held.
      if (CurrentCampaignGame() == 42) {
        out += "o Capture both shrines and their surrounding territories\n";
        return true;
      }
      std::vector<std::string> names;
      // Here detail[0] holds the turns and detail[1] the count, so the territory numbers start at
      // detail[2]. Numbers outside the territory records are left out of the list.
      const int n = f.detail[1];
      for (int i = 0; i < n && 2 + i < CAMPAIGN_FEATURE_DETAILS; ++i) {
        const int number = f.detail[2 + i];
        if (number >= 1 && number < NUM_TERRITORY_RECORDS) {
          // The length is bounded because a name that fills its whole field has no terminating
          // zero.
          names.emplace_back(territory[number].name,
                             strnlen(territory[number].name, TERRITORY_NAME_SIZE));
        }
      }
      // The mark comes from a check made now, not from the stored fSatisfied flag that the pact
      // and elimination goals use.
      Append(out, "%c Capture %s for %d turns\n", Mark(HaveTerritories(OBTAIN_TERRITORY) != 0),
             Joined(names, ", and ").c_str(), f.detail[0]);
      return true;
    }
    case LOSE_IF_PLAYER_ELIMINATED:
      Append(out, "o Lose if %s are eliminated\n", Joined(RaceItems(f), " or ").c_str());
      return true;
    case CANT_RESEARCH_TECH: {
      const int n = f.detail[0];
      const int tech = n >= 0 && n + 1 < CAMPAIGN_FEATURE_DETAILS ? f.detail[n + 1] : -1;
      const char* name = tech >= 0 && tech < TOTAL_TECHNOLOGIES && technology[tech].name != nullptr
                             ? technology[tech].name
                             : "";
      Append(out, "o Can't research %s\n", name);
      return true;
    }
    case NO_AIR_UNITS:
      out += "o Aircraft and their support buildings are not available\n";
      return true;
    case OBTAIN_RESOURCES: {
      std::vector<std::string> items;
      // After the count come pairs of material and amount: the first pair is detail[1] and
      // detail[2], the second detail[3] and detail[4]. The loop tests the index of the amount, the
      // higher of the two, so both reads stay inside the array.
      const int n = f.detail[0];
      for (int i = 0; i < n && 2 + 2 * i < CAMPAIGN_FEATURE_DETAILS; ++i) {
        const int material = f.detail[1 + 2 * i];
        if (material < 0 || material >= TOTAL_MATERIALS) continue;
        char item[64];
        std::snprintf(item, sizeof item, "%d %s", f.detail[2 + 2 * i], SZ_RESOURCE_NAMES[material]);
        items.emplace_back(item);
      }
      Append(out, "%c Obtain %s\n", Mark(AreResourcesObtained() != 0), Joined(items, ", and ").c_str());
      return true;
    }
    case TIME_LIMIT:
      Append(out, "o Scenario ends after %d turns\n", f.detail[0]);
      return true;
    case COLONISTS_CANT_REPRODUCE:
      out += "o Colonists can't reproduce\n";
      return true;
    case MUST_ELIMINATE_RACE:
      Append(out, "%c Eliminate the %s\n", Mark(f.fSatisfied != 0),
             Joined(RaceItems(f), ", and ").c_str());
      return true;
    case TARTH_SPECIAL_ALTAR_STRIFE:
      // Without the special rule there is no line, and the false result keeps the caller from
      // drawing a separator for it.
      if (!IsTarthSpecialActivated()) return false;
      out += "o Destroy all shrines and your opponents' city centers\n";
      return true;
    case HOLD_OCEAN_TERRITORIES:
      // The order is turns first, then count, so the two details are printed in reverse.
      Append(out, "o Obtain %d sea territories for %d turns\n", f.detail[1], f.detail[0]);
      return true;
    default:
      return false;
  }
}

const char* SkillName(int seat) {
  const int level = chSkillLevel[seat];
  // A level from a damaged file or launch file is shown as what it is: not one of the five.
  return level >= 0 && level < kCustomSkill ? kSkillNames[level] : kSkillNames[kCustomSkill];
}

}  // namespace

// Reads the globals and changes none of them here. The order of the parts is campaign title,
// victory condition and score, goals, seat table, and last the warning about a seat close to
// winning.
std::string ScenarioStatusText() {
  std::string out;
  const int me = localHumanPlayer;
  // With no valid local seat the race name is left blank and the score is zero, instead of reading
  // outside the seat tables.
  const bool meValid = IsSeat(me);
  const int campaign = CurrentCampaignGame();
  if (campaign != 0) {
    // Campaign games are numbered through in groups of six: game 6 shows as #6, game 7 as #1 and
    // game 42 as #6.
    Append(out, "%s Campaign Scenario #%d\n\n", meValid ? SeatRace(me) : "",
           (campaign - 1) % 6 + 1);
  }

  const int type = gameVictoryType;
  if (type == MANIFEST_DESTINY) {
    Append(out, "Victory Condition: %s - %d City Centers\n", "Manifest Destiny", curCitiesToWin);
  } else if (type == ALTAR_STRIFE) {
    Append(out, "Vict. Cond.: %s - %d Shrines for %d Turns\n", "Altar Strife", numShrinesToWin,
           numTurnsToWin);
  } else {
    Append(out, "Victory Condition: %s\n", "Conquest");
  }
  const SCORE_STRUCT score = meValid ? ScoreArray[me] : SCORE_STRUCT{};
  Append(out, "Score: %u\n", static_cast<unsigned>(score.iScore));
  out += kSeparator;

  if (campaign != 0) {
    bool any = false;
    for (const CAMPAIGN_FEATURE& f : CampaignFeatures[campaign].feature) {
      // IsFeatureOn must be tested first, because FeatureLine appends its text as it runs. The
      // separator below is added when at least one line was written.
      if (IsFeatureOn(f.attribute) && FeatureLine(out, f)) any = true;
    }
    if (any) out += kSeparator;
  }

  if (type == MANIFEST_DESTINY) {
    out += "Race   City Ctrs.\tPlayer Name (Skill Level)\n";
  } else if (type == ALTAR_STRIFE) {
    out += "Race     Shrines\tPlayer Name (Skill Level)\n";
  } else {
    out += "Race\t\tPlayer Name (Skill Level)\n";
  }
  out += kSeparator;

  int winning = -1;
  const int goalsSeat = CampaignSeat();
  for (int s = 0; s < NUM_SEATS; ++s) {
    const PLAYER& p = player[s];
    if (p.controller == CONTROLLER_EMPTY) {
      // One bit per seat, so seat 3 is 0x08. An empty seat that was in the game at its start is
      // listed as defeated; one that was not is left out.
      if ((fOriginalPlayers & (1 << s)) == 0) continue;
      Append(out, "%s\tdefeated", SeatRace(s));
    } else if (type == ALTAR_STRIFE && shrines[s] >= numShrinesToWin &&
               (s != goalsSeat || AreFeaturesSatisfied())) {
      Append(out, "%s\t *%d*", SeatRace(s), shrines[s]);
      // If several seats qualify, the last one in seat order is named in the closing warning.
      winning = s;
    } else if (type == MANIFEST_DESTINY || type == ALTAR_STRIFE) {
      const int count = type == MANIFEST_DESTINY ? cities[s] : shrines[s];
      if (count > 0) {
        Append(out, "%s\t  %d ", SeatRace(s), count);
      } else {
        Append(out, "%s\t     ", SeatRace(s));
      }
    } else {
      Append(out, "%s\t     ", SeatRace(s));
    }
    // The extra zeroed byte ends the name even when it fills the whole stored field.
    char name[PLAYER_NAME_SIZE + 1] = {};
    std::memcpy(name, p.szPlayerName, PLAYER_NAME_SIZE);
    Append(out, "\t%s  (%s)\n", name, SkillName(s));
  }
  out += kSeparator;

  if (winning >= 0) {
    // With 5 turns needed and 3 held, 2 are left and the text says so; 1 or less gives the "THIS
    // TURN" line.
    const int left = numTurnsToWin - shrineTurns[winning];
    if (left < 2) {
      Append(out, "*** %s *** Will win THIS TURN!!! ***\n", SeatRace(winning));
    } else {
      Append(out, "*** %s *** Will win in %d turns! ***\n", SeatRace(winning), left);
    }
  }
  // The message box takes texts of up to 999 characters.
  if (out.size() > kStatusTextLimit) out.resize(kStatusTextLimit);
  return out;
}

void ShowScenarioStatus() {
  const std::string text = ScenarioStatusText();
  UserMessage("Scenario Status", text.c_str(), MB_STYLE_OK_ONLY, nullptr, kStatusPicture);
}

// --- surrender ---------------------------------------------------------------------------------

void _Surrender(int who) {
  // An empty seat is skipped, so running the command twice for the same seat only redraws the
  // second time.
  if (IsSeat(who) && player[who].controller != CONTROLLER_EMPTY) {
    const bool other = who != localHumanPlayer;
    // Surrender leaves nothing behind, shrines included.
    RemoveSeatFromPlanet(who, 0);
    // Reads the seat's controller, so it has to stand before the line that empties it.
    if (netGameStarted && other && IsHumanController(player[who].controller)) {
      DisconnectPlayer(who, 1);
    }
    player[who].controller = CONTROLLER_EMPTY;
    // The local human gets no box here, as TestHumanSurrender shows him its own messages.
    if (!gameWon && other) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "The %s colony has given up all claims to the planet.  Their colonists have "
                    "left.",
                    SeatRace(who));
      UserMessage("Opponent Surrenders", text, MB_STYLE_OK_ONLY, nullptr,
                  kOpponentSurrendersPicture);
    }
    // Comes after the seat was emptied. With one human left the network game goes on as a
    // single-player game.
    if (netGameStarted && other && !gameWon && HumanSeatCount() == 1) MakeSinglePlayerGame();
  }
  RedrawBackWnd();
}

void TestHumanSurrender() {
  const int me = localHumanPlayer;
  // Only a human is asked: not an observer's empty seat, nor a local seat a computer plays.
  if (!IsSeat(me) || player[me].controller == CONTROLLER_EMPTY || PlayedByComputer(me)) return;
  const int home = player[me].homeTerritory;
  // A home number outside the planet (a damaged file) counts as no home.
  if (home < 1 || home > LastTerritoryNumber()) return;
  const int holder = territory[home].owner;
  if (holder == me) return;
  // The number is used just to find out whether an opponent is left. A home held by nobody falls
  // back to the first other seat in play; if there is none, no question is asked.
  int conqueror = IsSeat(holder) ? holder : -1;
  for (int s = 0; s < NUM_SEATS && conqueror < 0; ++s) {
    if (s != me && player[s].controller != CONTROLLER_EMPTY) conqueror = s;
  }
  if (conqueror < 0) return;

  // From now on the home check above ends this method early. It is set before the box opens, so a
  // refusal counts as well.
  player[me].homeTerritory = -1;  // asked once, whatever the answer
  if (UserMessage("Surrender", "Are you quite sure you wish to surrender?", 0, nullptr,
                  kSurrenderPicture) == 1) {
    UserMessage("Accepting Surrender",
                "All colonists are evacuating to our colony ship.  The invaders are forcing us "
                "to leave behind everything!",
                MB_STYLE_OK_ONLY, nullptr, kSurrenderPicture);
    UserMessage("We have lost the planet!",
                "Fill your thoughts with vengeance, colony leader.  Someday we shall return!",
                MB_STYLE_OK_ONLY, nullptr, kSurrenderPicture);
    // Goes out as a command so that _Surrender does the removal; gameOver then ends the turn loop
    // on this machine.
    SendSurrender(me);
    PlayFinalVideo(E_WE_LOSE_MILITARY);
    gameOver = 1;
  } else {
    UserMessage("Refusing Surrender",
                "So you are going to fight on.  You must have something planned.  What could it "
                "be?",
                MB_STYLE_OK_ONLY, nullptr, kSurrenderPicture);
  }
}

// --- change of owner -----------------------------------------------------------------------------

void SetNewTerritoryOwner(tagTer* t, int owner) {
  // An owner that is neither a seat nor nobody (a peer's damaged value) changes nothing.
  if (!IsTerritoryRecord(t) || (owner != OWNER_NONE && !IsSeat(owner))) return;
  // There is no test for an unchanged owner: a call with the present one still empties the colony
  // and its queues.
  const bool seat = IsSeat(owner);
  t->peopleStarved = 0;
  t->population = 0;
  t->localTax = 0;
  t->fCircularQueue = 0;
  t->owner = seat ? static_cast<int8_t>(owner) : OWNER_NONE;
  // What the old owner had ordered goes with the old owner: the queues start empty.
  CreateTerritoryQueues(t);
  if (seat) {
    // A seat playing none of the seven races has no ability row to read.
    const int race = static_cast<uint8_t>(player[owner].race);
    // The race test must come first, because it keeps SeatAbility from being asked about a race
    // without abilities. A territory given to nobody keeps its morale.
    const bool loyal = race < NUM_PLAYABLE_RACES && SeatAbility(owner, kNewOwnerMoraleRow) != 0;
    t->morale = static_cast<int8_t>(loyal ? kLoyalMorale : kNewOwnerMorale);
  }
}

// --- research -----------------------------------------------------------------------------------

int HumanOutputResearch() {
  const int me = localHumanPlayer;
  for (const tagBuilding& b : BuildingPool()) {
    if (b.type == 0 || b.buildingClass != CLASS_RESEARCH) continue;
    // Both bits must be set; a laboratory that is paid for but switched off, or the reverse, does
    // not count.
    if ((b.flags & (BLDG_FLAG_PAID | BLDG_FLAG_ON)) != (BLDG_FLAG_PAID | BLDG_FLAG_ON)) continue;
    // Only the human's own laboratories make research for him.
    const int number = b.tNum;
    if (number >= 1 && number <= LastTerritoryNumber() && territory[number].owner == me) return 1;
  }
  return 0;
}

// Leaves the choice alone while the current project is still unknown to the seat. The new project
// is sent as a command rather than written to the seat here.
void SelectHumanTech() {
  const int me = localHumanPlayer;
  // A local seat that a computer plays chooses its research through its own ministers.
  if (!IsSeat(me) || PlayedByComputer(me)) return;
  PLAYER& p = player[me];
  const int project = p.curTechProject;
  // The laboratory is required just for a seat without a project; a seat whose project is done
  // gets the next one even with none working.
  if (project == 0 && !HumanOutputResearch()) return;
  // No project, or a number outside the table, is looked up as record 0. The seat's bit in
  // whoKnows of that record must then be set for a choice to be made.
  const int record = project > 0 && project < TOTAL_TECHNOLOGIES ? project : 0;
  const int known = technology[record].whoKnows;
  if ((known & (1 << me)) == 0) return;
  const int next = NextAvailTech(&p, 0);
  // A result of 0 or less means there is nothing to choose, and the current project stays.
  if (next > 0) SendSetResearch(me, next);
}
