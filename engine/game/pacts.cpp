/*
 * Keeps the pact masks between seats and answers questions about them. The functions that change a
 * pact first check both seats and the type, then edit the masks through small accessors that hide
 * which of the two arrays is meant. MakePact and BreakPact keep the real and announced masks in
 * step and report to the computer seats not involved. Backstab lets them drift apart silently, and
 * CheckForBackstabs later finds that difference, reports it and brings the masks back together.
 */
#include "engine/game/pacts.h"

#include <algorithm>

#include "engine/game/campaign.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "screens/event_log.h"

namespace {

// A victory pact carries these with it.
constexpr int32_t kVictoryCovers =
    ALLIANCE_MILITARY | ALLIANCE_INTELLIGENCE | ALLIANCE_TECHNOLOGY | ALLIANCE_VICTORY;
// Non-aggression excludes military, and so every victory pact, which implies military.
constexpr int32_t kWarPactBits = ALLIANCE_MILITARY | ALLIANCE_VICTORY;

// The clamp keeps loops and seat tests within the player array whatever numPlayers holds.
int SeatsInGame() { return std::clamp<int32_t>(numPlayers, 0, NUM_SEATS); }
bool IsGameSeat(int p) { return p >= 0 && p < SeatsInGame(); }
bool IsPactPair(int p1, int p2) { return IsGameSeat(p1) && IsGameSeat(p2) && p1 != p2; }
// Type 0 passes here, so the queries accept it, while 32 or a negative number has bits outside the
// five and fails. Changes use the stricter test below.
bool IsPactMask(int pType) { return (pType & ~ALL_PACT_BITS) == 0; }
// A type the executors act on: some bit, and none outside the five.
bool IsPactChange(int pType) { return pType != 0 && IsPactMask(pType); }

enum class Side { kReal, kPublic };

// Masks have a direction: this is what p1 holds toward p2, and the entry of p2 toward p1 is
// separate and may differ.
int32_t Mask(Side side, int p1, int p2) {
  const PLAYER& p = player[p1];
  return side == Side::kReal ? PACKED_GET(p.alliance, p2) : PACKED_GET(p.pubAlliance, p2);
}
void SetMask(Side side, int p1, int p2, int32_t value) {
  PLAYER& p = player[p1];
  if (side == Side::kReal) {
    PACKED_SET(p.alliance, p2, value);
  } else {
    PACKED_SET(p.pubAlliance, p2, value);
  }
}
int32_t RealMask(int p1, int p2) { return Mask(Side::kReal, p1, p2); }
int32_t PublicMask(int p1, int p2) { return Mask(Side::kPublic, p1, p2); }
void SetRealMask(int p1, int p2, int32_t m) { SetMask(Side::kReal, p1, p2, m); }
void SetPublicMask(int p1, int p2, int32_t m) { SetMask(Side::kPublic, p1, p2, m); }

// The bits of `bits` that any of the four masks between the two seats holds.
int32_t HeldBetween(int p1, int p2, int32_t bits) {
  return (RealMask(p1, p2) | RealMask(p2, p1) | PublicMask(p1, p2) | PublicMask(p2, p1)) & bits;
}

// Bits are added before others are removed, so a bit in both arguments ends up cleared. A mask of
// 2 with 8 added becomes 10; with 2 then removed it becomes 8.
void ChangeBothSides(int p1, int p2, int32_t add, int32_t remove) {
  SetRealMask(p1, p2, (RealMask(p1, p2) | add) & ~remove);
  SetRealMask(p2, p1, (RealMask(p2, p1) | add) & ~remove);
  SetPublicMask(p1, p2, (PublicMask(p1, p2) | add) & ~remove);
  SetPublicMask(p2, p1, (PublicMask(p2, p1) | add) & ~remove);
}

// Without the victory bit every asked bit must be present: mask 6 holds type 2 but not type 10.
// Mask 16 holds type 6, because victory covers it, but not type 1. Type 0 is held by any mask.
bool MaskHolds(int32_t mask, int pType) {
  if (mask & ALLIANCE_VICTORY) return (pType & ~kVictoryCovers) == 0;
  return (mask & pType) == pType;
}

// Event arguments are integers, so the text travels as a pointer. A race outside the playable ones
// gives an empty name instead of reading past the table.
intptr_t SeatRaceName(int seat) {
  const int race = player[seat].race;
  const char* name = race >= 0 && race < NUM_PLAYABLE_RACES ? raceNames[race] : "";
  return reinterpret_cast<intptr_t>(name);
}
intptr_t PactNameArg(int32_t mask) { return reinterpret_cast<intptr_t>(PactName(mask)); }

bool IsOtherComputerSeat(int seat, int p1, int p2) {
  return seat != p1 && seat != p2 && IsComputerController(player[seat].controller);
}

}  // namespace

const char* PactName(int32_t mask) {
  return mask >= 0 && mask < NUM_PACT_NAMES ? pactNames[mask] : "ILLEGAL";
}

// Only p1's side is read. After a backstab by p1 the answer can differ from that of
// HasPublicPactType, which reads the announcement, until the next CheckForBackstabs.
int HasPactType(int p1, int p2, int pType) {
  if (!allowAlliances || !IsGameSeat(p1) || !IsGameSeat(p2) || !IsPactMask(pType)) return 0;
  return MaskHolds(RealMask(p1, p2), pType) ? 1 : 0;
}

int HasPublicPactType(int p1, int p2, int pType) {
  if (!allowAlliances || !IsGameSeat(p1) || !IsGameSeat(p2) || !IsPactMask(pType)) return 0;
  return MaskHolds(PublicMask(p1, p2), pType) ? 1 : 0;
}

int HasAPact(int p1, int p2) {
  // Callers pass any seat number; the masks have seven entries.
  if (!allowAlliances || p1 < 0 || p1 >= NUM_SEATS || p2 < 0 || p2 >= NUM_SEATS) return 0;
  return RealMask(p1, p2) != 0 ? 1 : 0;
}

int MakePact(int p1, int p2, int pType) {
  if (!allowAlliances || !IsPactPair(p1, p2) || !IsPactChange(pType)) return 0;
  // Non-aggression together with military (or victory, which implies it) has no meaning.
  if ((pType & ALLIANCE_NON_AGGRESSION) && (pType & kWarPactBits)) return 0;

  // The campaign goal: a military or a victory pact between the campaign's player and one of
  // the races it names.
  if (IsFeatureOn(ESTABLISH_GOOD_PACT) && (pType == ALLIANCE_MILITARY || pType == ALLIANCE_VICTORY)) {
    // The type must be exactly military or exactly victory, so a combined mask such as 6 does not
    // meet the goal. When neither party is the campaign's seat, other stays -1 and nothing is
    // credited.
    const int seat = CampaignSeat();
    const int other = p1 == seat ? p2 : (p2 == seat ? p1 : -1);
    if (other >= 0 && IsRaceInFeature(ESTABLISH_GOOD_PACT, static_cast<uint8_t>(player[other].race))) {
      SetFeatureSatisfied(ESTABLISH_GOOD_PACT);
    }
  }

  // Excluded bits go before the new ones are added. With mask 10 on both sides, making type 1
  // first breaks 2, leaving 8, and then gives 9. All four masks are searched, so a bit that
  // survives on one side only after a backstab is ended too. The break is therefore logged ahead
  // of the new pact.
  if (pType & ALLIANCE_NON_AGGRESSION) {
    const int32_t war = HeldBetween(p1, p2, kWarPactBits);
    if (war) BreakPact(p1, p2, war);
  }
  if (pType & kWarPactBits) {
    if (HeldBetween(p1, p2, ALLIANCE_NON_AGGRESSION)) BreakPact(p1, p2, ALLIANCE_NON_AGGRESSION);
  }
  ChangeBothSides(p1, p2, pType, 0);

  for (int seat = 0; seat < SeatsInGame(); ++seat) {
    if (!IsOtherComputerSeat(seat, p1, p2)) continue;
    LogEventEx(seat, E_MAKE_PACT, SeatRaceName(p1), SeatRaceName(p2), PactNameArg(pType), 0, p1,
               p2);
  }
  return 1;
}

int BreakPact(int p1, int p2, int pType) {
  if (!allowAlliances || !IsPactPair(p1, p2) || !IsPactChange(pType)) return 0;
  ChangeBothSides(p1, p2, 0, pType);
  for (int seat = 0; seat < SeatsInGame(); ++seat) {
    if (!IsOtherComputerSeat(seat, p1, p2)) continue;
    // The pact name stands between the two races here, whereas E_MAKE_PACT takes it after both.
    // The order must match the event's text.
    LogEventEx(seat, E_BREAK_PACT, SeatRaceName(p1), PactNameArg(pType), SeatRaceName(p2), 0, p1,
               p2);
  }
  return 1;
}

int Backstab(int p1, int p2, int pType) {
  if (!allowAlliances || !IsPactPair(p1, p2) || !IsPactChange(pType)) return 0;
  SetRealMask(p1, p2, RealMask(p1, p2) & ~pType);
  return 1;
}

// Plain bits are compared, without the victory rule of MaskHolds: an announced 16 does not count
// as an announced 2. Losing one bit of a combined type is enough for a 1.
int BackstabbedPact(int p1, int p2, int pType) {
  if (!allowAlliances || !IsPactPair(p1, p2) || !IsPactChange(pType)) return 0;
  return (PublicMask(p1, p2) & pType) == pType && (RealMask(p1, p2) & pType) != pType ? 1 : 0;
}

// Announced masks are read, so a victory pact that was secretly dropped still blocks a new one
// until the comparison at the turn. A victory pact between p1 and p2 themselves blocks it as well.
int CanMakeAlliance(int p1, int p2) {
  if (!allowAlliances || !IsGameSeat(p1) || !IsGameSeat(p2)) return 0;
  for (int other = 0; other < NUM_SEATS; ++other) {
    if ((PublicMask(p1, other) | PublicMask(p2, other)) & ALLIANCE_VICTORY) return 0;
  }
  return 1;
}

void CheckForBackstabs() {
  if (!allowAlliances) return;
  const int seats = SeatsInGame();

  // Every betrayal is found before any pair is reconciled: reconciling a pair makes its masks
  // agree, which would hide a betrayal by the later seat of the pair from its victim.
  for (int i = 0; i < seats; ++i) {
    // Both orders of a pair are visited, because each looks only at what i did to j.
    for (int j = 0; j < seats; ++j) {
      if (i == j) continue;
      if (player[i].controller == CONTROLLER_EMPTY || player[j].controller == CONTROLLER_EMPTY) {
        SetRealMask(i, j, 0);
        SetRealMask(j, i, 0);
        SetPublicMask(i, j, 0);
        SetPublicMask(j, i, 0);
        continue;
      }
      // An announced 10 with a real 8 gives 2, the military part that i dropped. The victim hears
      // of it as a backstab, the other computer seats as a broken pact.
      const int32_t betrayed = PublicMask(i, j) ^ RealMask(i, j);
      if (betrayed == 0) continue;
      LogEventEx(j, E_BACKSTAB, SeatRaceName(i), PactNameArg(betrayed), betrayed, 0, i, j);
      for (int seat = 0; seat < seats; ++seat) {
        if (!IsOtherComputerSeat(seat, i, j)) continue;
        LogEventEx(seat, E_BREAK_PACT, SeatRaceName(i), PactNameArg(betrayed), SeatRaceName(j), 0,
                   i, j);
      }
    }
  }

  for (int i = 0; i < seats; ++i) {
    for (int j = 0; j < seats; ++j) {
      if (i == j) continue;
      // If i kept 8 and j still holds 10, the common part is 8 and all four masks become 8. The
      // second visit to the pair then changes nothing, and the same betrayal is not reported again
      // next turn.
      const int32_t common = RealMask(i, j) & RealMask(j, i);
      SetRealMask(i, j, common);
      SetRealMask(j, i, common);
      SetPublicMask(i, j, common);
      SetPublicMask(j, i, common);
    }
  }
}
