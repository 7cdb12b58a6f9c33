/*
 * Decides when computer players propose, accept, break or switch pacts, and carries out the
 * resulting offers. The Consider functions turn pact kinds, relative standing and feelings into a
 * percentage and draw against it; the proposing functions combine the chosen kinds, pass them
 * through ResolveConflicts and hand what is left to OfferAndWait. An offer is synchronous: it sets
 * negStatus to PROPOSE_NEG and serves the window and incoming commands until that changes, so game
 * state may differ after any offer. Feelings are both input and output, since answers and broken
 * pacts shift them and so sway later draws.
 */
#include "ai/ai_pacts.h"

#include "ai/ai_chat.h"
#include "ai/ai_services.h"
#include "ai/feelings.h"
#include "ai/world_analysis.h"
#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "commands/net_intake.h"
#include "commands/player_commands.h"
#include "engine/game/debug_aids.h"
#include "engine/game/message_pump.h"
#include "engine/game/pacts.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"

namespace {

// Counted from the last offer whatever its outcome: after one on turn 10, the next to the same
// seat can go out on turn 15.
constexpr int kMinTurnsBetweenOffers = 5;

int Feeling(int me, int other) { return feelingsTowards[me][other]; }

// Real masks are read here for the deciding seat's own pacts, public masks for ties between other
// seats.
int RealMask(int p, int q) { return PACKED_GET(player[p].alliance, q); }
int PublicMask(int p, int q) { return PACKED_GET(player[p].pubAlliance, q); }

// A chance of 100 or more always succeeds, and zero or less fails for non-negative random numbers,
// so callers pass sums without clamping them.
bool Draw(int chance) { return LocalRand() % 100 < chance; }

const char* RaceName(int p) {
  const int race = IsSeat(p) ? player[p].race : -1;
  return race >= 0 && race < NUM_PLAYABLE_RACES ? raceNames[race] : "";
}

// The part of a chance that comes from the kinds in mask.
int KindCost(int mask) {
  // Non-aggression costs nothing. Military with technology gives -20 - 10 = -30, and all four
  // costly kinds together give -70.
  int c = 0;
  if (mask & PACT_MILITARY) c -= 20;
  if (mask & PACT_TECHNOLOGY) c -= 10;
  if (mask & PACT_INTELLIGENCE) c -= 10;
  if (mask & PACT_VICTORY) c -= 30;
  return c;
}

bool HasPublicVictoryPartner(int s) {
  for (int q = 0; q < NUM_SEATS; ++q)
    if (q != s && SeatInPlay(q) && (PublicMask(q, s) & PACT_VICTORY) != 0) return true;
  return false;
}

// One round of the window's messages without its tick taking received commands; 1 on quit.
int ServeWindow() {
  // The destructor restores the saved value after CheckMessages returns, so a nested call leaves
  // the outer hold in place.
  struct Hold {
    int saved = dontRetrieveCapsules;
    Hold() { dontRetrieveCapsules = 1; }
    ~Hold() { dontRetrieveCapsules = saved; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
  } hold;
  return CheckMessages();
}

}  // namespace

// The window is served in every round, but received commands are taken one per round here
// rather than drained by the window's tick, so the wait stops right after the command that answers.
NEG_STATUS WaitForAnswer(int me, int other) {
  // NO_NEG is returned when the wait is cut short by a quit, the end of the game or the other seat
  // leaving play. Without a network game there is nothing to wait for, so an answer counts only if
  // it is already in negStatus here.
  while (negStatus[me] == PROPOSE_NEG) {
    if (!NetworkGameStarted() || gameOver != 0 || !SeatInPlay(other)) return NO_NEG;
    if (ServeWindow() != 0) return NO_NEG;
    RetrieveNetCapsule();
  }
  return negStatus[me];
}

namespace {

// Sends the offer of mask, waits and settles feelings; 1 when the pact was made.
int OfferAndWait(int me, int other, int mask) {
  // The status has to be PROPOSE_NEG before the wait starts, because any other value ends the loop
  // at once and is taken as the answer.
  SendSetNegStatus(me, PROPOSE_NEG);
  lastProposal[me][other] = gameTurn;
  SendOfferPact(me, other, mask);
  const NEG_STATUS answer = WaitForAnswer(me, other);
  int made = 0;
  // Commands dispatched during the wait may have changed anything: every value is read afresh,
  // and the accepted offer is made only as far as it still fits (a victory pact announced
  // meanwhile leaves no room for this one).
  if (answer == ACCEPT_NEG) {
    // ResolveConflicts can also add kinds, so the result is masked with the offer: the pact made
    // never holds more than the other seat accepted.
    const int still = SeatInPlay(other) && gameOver == 0 && !AtWar(me, other)
                          ? ResolveConflicts(me, other, mask) & mask
                          : 0;
    if (still != 0) {
      SendMakePact(me, other, still);
      AdjustAIFeelings(me, other, 10);
      made = 1;
    }
  } else if (answer != BUSY_NEG) {
    // A busy seat has not judged the offer, so feelings stay as they are. Every other failure to
    // accept costs 10, including a wait that was cut short.
    AdjustAIFeelings(me, other, -10);
  }
  // Reached on every outcome, since OfferAllowed refuses all further offers until the status is
  // NO_NEG again.
  SendSetNegStatus(me, NO_NEG);
  return made;
}

// A seat already negotiating makes no second offer: a reaction to a command received during
// its own wait would otherwise take over the answer it is waiting for.
bool OfferAllowed(int me, int other) {
  return negStatus[me] == NO_NEG && SeatInPlay(other) && other != me &&
         gameTurn - lastProposal[me][other] >= kMinTurnsBetweenOffers;
}

}  // namespace

// Accepting starts at 20, proposing at 0. For example, accepting a military pact from a stronger
// seat with non-aggression already held and a feeling of 10 gives 20 - 20 + 10 + 10 + 20 = 40
// percent.
int ConsiderMakePact(int me, int who, int mask, int isActive) {
  if (!IsSeat(me) || !IsSeat(who) || AtWar(me, who)) return 0;
  int chance = isActive != 0 ? 0 : 20;
  chance += KindCost(mask);
  if (HasPactType(me, who, PACT_NONAGGRESSION)) chance += 10;
  if (HasPactType(me, who, PACT_MILITARY)) chance += 20;
  if (HasPactType(me, who, PACT_TECHNOLOGY)) chance += 10;
  if (HasPactType(me, who, PACT_INTELLIGENCE)) chance += 10;
  // Each victory partner me already has, who included, makes a further pact less likely.
  for (int s = 0; s < NUM_SEATS; ++s)
    if (s != me && SeatInPlay(s) && (RealMask(me, s) & PACT_VICTORY) != 0) chance -= 20;
  const int mine = PlayerStanding(me);
  const int theirs = PlayerStanding(who);
  if (theirs > mine) chance += 10;
  if (theirs < mine) chance -= 10;
  // Each point of feeling is worth two points of chance, in either direction.
  chance += Feeling(me, who) * 100 / 50;
  DebugMessageF("The %s %s a %s pact with the %s with prob %d", RaceName(me),
                isActive != 0 ? "propose" : "accept", PactName(mask), RaceName(who), chance);
  return Draw(chance) ? 1 : 0;
}

// The kinds' cost counts against breaking too, so valuable pacts last longer. Breaking a military
// pact with a weaker seat at a feeling of -15 gives -20 + 10 + 30 = 20 percent. At war the answer
// is yes without a draw.
int ConsiderBreakPact(int me, int who, int mask) {
  if (!IsSeat(me) || !IsSeat(who)) return 0;
  if (AtWar(me, who)) return 1;
  int chance = KindCost(mask);
  const int mine = PlayerStanding(me);
  const int theirs = PlayerStanding(who);
  if (theirs > mine) chance -= 10;
  if (theirs < mine) chance += 10;
  chance += -Feeling(me, who) * 100 / 50;
  DebugMessageF("The %s break a %s pact with the %s with prob %d", RaceName(me), PactName(mask),
                RaceName(who), chance);
  return Draw(chance) ? 1 : 0;
}

// Returns the kinds that can be offered together, possibly 0. A victory pact brings in the three
// alliances not yet public: with technology already public, it becomes victory, military and
// intelligence. Military makes non-aggression redundant, so that check must follow the one that
// may add military.
int ResolveConflicts(int me, int other, int mask) {
  if ((mask & PACT_VICTORY) && (HasPublicVictoryPartner(me) || HasPublicVictoryPartner(other)))
    mask &= ~PACT_VICTORY;
  if (mask & PACT_VICTORY) {
    for (int kind : {PACT_MILITARY, PACT_TECHNOLOGY, PACT_INTELLIGENCE})
      if (!HasPublicPactType(me, other, kind)) mask |= kind;
  }
  if ((mask & PACT_NONAGGRESSION) &&
      ((mask & PACT_MILITARY) || HasPublicPactType(me, other, PACT_MILITARY)))
    mask &= ~PACT_NONAGGRESSION;
  return mask;
}

int ProposePactTo(int me, int other) {
  if (!IsSeat(me) || !OfferAllowed(me, other)) return 0;
  int mask = 0;
  if (!HasPublicPactType(me, other, PACT_NONAGGRESSION) &&
      !HasPublicPactType(me, other, PACT_MILITARY) &&
      ConsiderMakePact(me, other, PACT_NONAGGRESSION, 1))
    mask = PACT_NONAGGRESSION;
  // Military is tried only when non-aggression was not chosen, so an offer starts with at most one
  // of the two.
  if (!HasPublicPactType(me, other, PACT_MILITARY) && mask == 0 &&
      ConsiderMakePact(me, other, PACT_MILITARY, 1))
    mask = PACT_MILITARY;
  // The kinds already chosen are judged along with the new one, so each addition lowers the
  // chance: technology alone costs 10, on top of military 30.
  if (!HasPublicPactType(me, other, PACT_TECHNOLOGY) &&
      ConsiderMakePact(me, other, mask | PACT_TECHNOLOGY, 1))
    mask |= PACT_TECHNOLOGY;
  if (!HasPublicPactType(me, other, PACT_INTELLIGENCE) &&
      ConsiderMakePact(me, other, mask | PACT_INTELLIGENCE, 1))
    mask |= PACT_INTELLIGENCE;
  // Victory replaces the kinds gathered so far; ResolveConflicts then puts back the alliances it
  // needs.
  if (!HasPublicPactType(me, other, PACT_VICTORY) &&
      HasPactType(me, other, PACT_MILITARY | PACT_INTELLIGENCE | PACT_TECHNOLOGY) &&
      ConsiderMakePact(me, other, PACT_VICTORY, 1))
    mask = PACT_VICTORY;
  mask = ResolveConflicts(me, other, mask);
  if (mask == 0) return 0;
  return OfferAndWait(me, other, mask);
}

int ProposeAIPacts(int p) {
  if (allowAlliances == 0 || !IsSeat(p)) return 0;
  int made = 0;
  for (int s = 0; s < NUM_SEATS; ++s) {
    // Feelings and wars are read per seat: an earlier offer's wait may have changed them.
    if (s == p || !SeatInPlay(s) || Feeling(p, s) < 0 || AtWar(p, s)) continue;
    made |= ProposePactTo(p, s);
  }
  return made;
}

int BreakAIPacts(int p) {
  if (allowAlliances == 0 || !IsSeat(p)) return 0;
  int broke = 0;
  for (int s = 0; s < NUM_SEATS; ++s) {
    if (s == p || RealMask(p, s) == 0 || Feeling(p, s) > 0) continue;
    int mask = 0;
    // Ending a victory pact takes the three alliances with it in one command. If the draw fails,
    // the lesser kinds are still considered one by one.
    if (HasPactType(p, s, PACT_VICTORY) && ConsiderBreakPact(p, s, PACT_VICTORY)) {
      mask = PACT_MILITARY | PACT_INTELLIGENCE | PACT_TECHNOLOGY | PACT_VICTORY;
    } else {
      if (HasPactType(p, s, PACT_NONAGGRESSION) && ConsiderBreakPact(p, s, PACT_NONAGGRESSION))
        mask |= PACT_NONAGGRESSION;
      for (int kind : {PACT_MILITARY, PACT_TECHNOLOGY, PACT_INTELLIGENCE})
        if (HasPactType(p, s, kind) && ConsiderBreakPact(p, s, mask | kind)) mask |= kind;
    }
    if (mask == 0) continue;
    DebugMessageF("The %s break a %s pact with the %s", RaceName(p), PactName(mask), RaceName(s));
    // The colder the feeling, the likelier a backstab: -30 gives 60 percent, while 0 leads to an
    // ordinary break.
    if (Draw(-2 * Feeling(p, s)))
      SendBackstab(p, s, mask);
    else
      SendBreakPact(p, s, mask);
    broke = 1;
  }
  return broke;
}

void BreakAllPacts(int p, int e) {
  if (!IsSeat(p) || !IsSeat(e)) return;
  const int mask = RealMask(p, e);
  if (mask == 0) return;
  // Unlike BreakAIPacts this also runs for a liked seat, where the negative chance leads to an
  // ordinary break.
  if (Draw(-2 * Feeling(p, e)))
    SendBackstab(p, e, mask);
  else
    SendBreakPact(p, e, mask);
}

int ComputerAnswerToPact(int offerer, int ai, int mask) {
  if (!IsSeat(offerer) || !IsSeat(ai)) return 0;
  // The conditions are tested in order, so a dislike or a war rejects the offer before any chance
  // is drawn.
  const bool accepted = IsComputerController(player[ai].controller) &&
                        Feeling(ai, offerer) >= 0 && !AtWar(ai, offerer) &&
                        ConsiderMakePact(ai, offerer, mask, 0) != 0;
  DebugMessageF("The %s %s a %s pact with the %s", RaceName(ai), accepted ? "accept" : "reject",
                PactName(mask), RaceName(offerer));
  // Acceptance always warms feelings; a rejection warms or cools them with equal chance.
  if (accepted || (LocalRand() & 1) == 0)
    AdjustAIFeelings(ai, offerer, 4);
  else
    AdjustAIFeelings(ai, offerer, -4);
  return accepted ? 1 : 0;
}

void ComputerPactBroken(int me, int who, int pType, int backStab) {
  if (!IsSeat(me) || !IsSeat(who)) return;
  // Victory counts 20 here instead of KindCost's 30, so it is masked out and added separately.
  // Losing all four costly kinds gives -40 - 20 = -60, or -120 for a backstab; non-aggression
  // alone changes nothing.
  int d = KindCost(pType & (PACT_MILITARY | PACT_TECHNOLOGY | PACT_INTELLIGENCE));
  if (pType & PACT_VICTORY) d -= 20;
  if (backStab != 0) d *= 2;
  AdjustAIFeelings(me, who, d);
}

// Judges b by its new partner a, so callers run it a second time with the seats swapped to cover
// both. Feelings towards a strictly between -20 and 20 bring no reaction.
void RespondToNewPact(int me, int a, int b) {
  if (!IsSeat(me) || !IsSeat(a) || !IsSeat(b)) return;
  if (Feeling(me, a) <= -20) {
    if (Feeling(me, b) >= 0 && !AtWar(me, b) && PublicMask(a, b) > RealMask(me, b) &&
        PlayerStanding(b) > PlayerStanding(me)) {
      LogAIChat(me, 1 << b, CHAT_SPECIAL_EVENT, AE_BREAK_ALLY, a, 0, 0);
      return;
    }
    AdjustAIFeelings(me, b, -4);
  } else if (Feeling(me, a) >= 20 && Feeling(me, b) >= 0 && !AtWar(me, b)) {
    AdjustAIFeelings(me, b, 4);
    ProposePactTo(me, b);
  }
}

void RespondToEndPact(int me, int a, int b) {
  if (!IsSeat(me) || !IsSeat(a) || !IsSeat(b)) return;
  if (Feeling(me, b) >= 0 && !AtWar(me, b)) ProposePactTo(me, b);
}

int SwitchSides(int me, int leader) {
  if (allowAlliances == 0 || !IsSeat(me) || !OfferAllowed(me, leader)) return 0;
  int myPartner = -1;
  int leaderPartner = -1;
  for (int s = 0; s < NUM_SEATS; ++s) {
    if (s != me && SeatInPlay(s) && (RealMask(me, s) & PACT_VICTORY) != 0) myPartner = s;
    if (s != leader && (PublicMask(leader, s) & PACT_VICTORY) != 0) leaderPartner = s;
  }
  // Raised before the draw so that the warmer feeling counts in ConsiderMakePact; it stays even if
  // no offer follows.
  AdjustAIFeelings(me, leader, 20);
  if (!ConsiderMakePact(me, leader, PACT_VICTORY, 0)) return 0;
  // A leader with a public victory partner has no room for another, so it is only asked to drop
  // that partner, and me keeps its own pacts.
  if (leaderPartner >= 0) {
    LogAIChat(me, 1 << leader, CHAT_SPECIAL_EVENT, AE_BREAK_ALLY, leaderPartner, 0, 0);
    return 0;
  }
  if (myPartner >= 0) {
    AdjustAIFeelings(me, myPartner, -20);
    if (!ConsiderBreakPact(me, myPartner, PACT_VICTORY)) return 0;
    // The old victory pact has to go before ResolveConflicts runs, which would otherwise strip
    // victory from the offer because me still has a public partner. It is not restored if the
    // leader then refuses.
    SendBreakPact(me, myPartner, PACT_VICTORY);
  }
  const int mask = ResolveConflicts(me, leader, PACT_VICTORY);
  if (mask == 0) return 0;
  return OfferAndWait(me, leader, mask);
}
