// The unit list and the unit pictures and figure texts it shares with the other unit screens.
#include "screens/unit_list.h"

#include <algorithm>
#include <cstdio>

#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/state/unit_types.h"
#include "gamelib/ui/smenu_types.h"

// --- the unit pictures ---------------------------------------------------------------------------

namespace {

// The list pictures' image sets by the map creature they show.
constexpr int kCreatureSquad = 152;      // one picture a race
constexpr int kCreatureVehicle = 159;    // eight a race
constexpr int kCreatureTrooper = 166;    // seven a race
constexpr int kCreatureShip = 173;       // fourteen a race
constexpr int kCreatureMissile = 180;    // one set, no race

int OwnerRace(int owner) {
  if (owner < 0 || owner >= NUM_SEATS) return 0;
  const int race = static_cast<uint8_t>(player[owner].race);
  return race < NUM_PLAYABLE_RACES ? race : 0;
}

}  // namespace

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

std::string Format(const char* format, int value, const char* word = "") {
  char text[64];
  std::snprintf(text, sizeof text, format, value, word);
  return text;
}

int IntegerSquareRoot(int value) {
  if (value <= 0) return 0;
  int r = 0;
  while ((r + 1) * (r + 1) <= value) ++r;
  return r;
}

}  // namespace

std::string UnitSpeedText(int speed) {
  static const char* const kSpeeds[] = {"Does Not Move", "Ultra Fast", "Very Fast", "Fast",
                                        "Medium",        "Slow",       "Very Slow", "Ultra Slow"};
  const int entry = std::clamp(speed + 1, 0, 7);
  return kSpeeds[entry];
}

std::string UnitRateOfFireText(int rateOfFire) {
  static const char* const kRates[] = {"Does Not Shoot", "200", "100", "50", "40", "33", "25", "17", "8", "5"};
  const int entry = std::clamp(rateOfFire + 1, 0, 9);
  if (entry == 0) return kRates[0];
  return std::string(kRates[entry]) + (entry == 1 ? " round/sec." : " rounds/sec.");
}

std::string UnitRangeText(int range) {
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
