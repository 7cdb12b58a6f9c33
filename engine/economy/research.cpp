/*
 * Keeps the seats' chains of queued technologies and turns research points into discoveries.
 * BookKeepTech adds a turn's points to the seat's project; once the cost is met, DiscoverTech
 * records the knowledge and opens what now qualifies, and for the local human UpdateQueueTech
 * prunes the queue and requests the next project. Knowledge and openings are seat bits in the
 * shared technology table, while the chains draw on one node pool whose live flags decide whether
 * a reference may be followed. InitTech needs the seats' races in place, because it opens the
 * first level by race.
 */
#include "engine/economy/research.h"

#include <cstring>

#include "commands/command_layer.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/game/campaign.h"
#include "engine/game/pacts.h"
#include "engine/game/race_abilities.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "screens/event_log.h"
#include "platform/state_reset.h"

namespace {

// A territory never holds more than this much of a material.
constexpr int32_t kMaxTerritoryStock = 10000;
// Time Dilation's bonus per turn.
constexpr int32_t kTimeDilationCredits = 250;
constexpr int32_t kTimeDilationMaterial = 100;

// --- node pool ------------------------------------------------------------------------------
constinit tagTech techNodes[TECH_NODE_POOL_SIZE] = {};
// Parallel to techNodes: 1 while the slot is taken. NodeIndexOf tests it before a reference is
// followed, so a freed node ends a chain even when an old reference still names its slot.
constinit uint8_t techNodeLive[TECH_NODE_POOL_SIZE] = {};

bool ValidSeat(int who) { return who >= 0 && who < NUM_SEATS; }
bool ValidTech(int tech) { return tech > NO_TECH && tech < TOTAL_TECHNOLOGIES; }

// Row of a technology pointer, -1 when it is not a row of the table.
int TechIndex(const TECH* tech) {
  if (tech == nullptr) return -1;
  // Rows are matched by address, so a copy of a row gives -1. Equality is defined for unrelated
  // pointers, which subtracting the table's start from them would not be.
  for (int i = 0; i < TOTAL_TECHNOLOGIES; ++i) {
    if (tech == &technology[i]) return i;
  }
  return -1;
}

// Seat number of a seat pointer, -1 when it is not a seat of the table.
int SeatIndex(const PLAYER* p) {
  if (p == nullptr) return -1;
  for (int i = 0; i < NUM_SEATS; ++i) {
    if (p == &player[i]) return i;
  }
  return -1;
}

// who must already be a seat number, since a negative shift count is undefined. Seat 3 gives 8.
int SeatBit(int who) { return 1 << who; }
bool Knows(int who, int tech) { return (technology[tech].whoKnows & SeatBit(who)) != 0; }
bool IsOpen(int who, int tech) { return (technology[tech].whoCanBuild & SeatBit(who)) != 0; }
// Read as an unsigned byte, so a stored value with its top bit set gives 128 to 255 instead of a
// negative race.
int RaceOf(int who) { return static_cast<uint8_t>(player[who].race); }
bool MayResearch(int who, int tech) { return CanResearchTech(RaceOf(who), tech) != 0; }

uint32_t NodeIndexOf(TechNodeRef r) {
  // Reference 1 names slot 0. The range test has to come before the live flag is read, or a
  // damaged value would index outside the array.
  if (r.value == 0 || r.value > static_cast<uint32_t>(TECH_NODE_POOL_SIZE)) return 0;
  return techNodeLive[r.value - 1] ? r.value : 0;
}

// The live node after r, none at the end of the chain.
TechNodeRef NextNode(TechNodeRef r) {
  const tagTech* n = ResolveTechNode(r);
  if (n == nullptr) return TechNodeRef{0};
  const TechNodeRef next = n->nextTech;
  return NodeIndexOf(next) ? next : TechNodeRef{0};
}

TechNodeRef FirstNode(TechNodeRef head) { return NodeIndexOf(head) ? head : TechNodeRef{0}; }

// Walks a chain in order, at most the pool's size of steps so that a damaged chain that loops
// still ends. fn returns false to stop.
template <typename Fn>
void ForEachNode(TechNodeRef head, Fn fn) {
  TechNodeRef r = FirstNode(head);
  for (int n = 0; r.value != 0 && n < TECH_NODE_POOL_SIZE; ++n) {
    // The successor is read before fn runs, because fn may free r and FreeNode wipes its link.
    // ClearTechQueue depends on this.
    const TechNodeRef next = NextNode(r);
    if (!fn(r)) return;
    r = next;
  }
}

// Takes the first free slot. The new node has no successor and belongs to no chain yet: the caller
// must link it or free it, or the slot stays taken until ReleaseAllTechQueues.
TechNodeRef AllocNode(int techNum) {
  for (int i = 0; i < TECH_NODE_POOL_SIZE; ++i) {
    if (techNodeLive[i]) continue;
    techNodeLive[i] = 1;
    techNodes[i].techNum = techNum;
    techNodes[i].nextTech = TechNodeRef{0};
    return RefFromIndex<tagTech>(static_cast<size_t>(i));
  }
  return TechNodeRef{0};
}

// Releases the slot only; a node before it still names it. Unlink first when the rest of the chain
// is to survive, or the chain ends here, or runs into whatever queue takes the slot next.
void FreeNode(TechNodeRef r) {
  if (NodeIndexOf(r) == 0) return;
  techNodeLive[r.value - 1] = 0;
  techNodes[r.value - 1] = tagTech{};
}

void SetNext(TechNodeRef r, TechNodeRef next) {
  if (NodeIndexOf(r) != 0) techNodes[r.value - 1].nextTech = next;
}

// Adds n of material type to t's stock, never past the territory limit.
void AddToStock(tagTer& t, int type, int32_t n) {
  const int32_t stock = PACKED_GET(t.materials, type);
  // A stock already above the limit is left alone rather than cut.
  if (stock < kMaxTerritoryStock) {
    // Summed in 64 bits and then capped: a stock of 9950 plus 100 becomes 10000.
    const int64_t sum = static_cast<int64_t>(stock) + n;
    PACKED_SET(t.materials, type, sum > kMaxTerritoryStock ? kMaxTerritoryStock : sum);
  }
}


// Clamped so that loops over the seats stay inside the table whatever numPlayers holds.
int SeatsInPlay() { return numPlayers < 0 ? 0 : (numPlayers > NUM_SEATS ? NUM_SEATS : numPlayers); }

}  // namespace

// --- queue ----------------------------------------------------------------------------------

tagTech* ResolveTechNode(TechNodeRef r) {
  const uint32_t v = NodeIndexOf(r);
  return v == 0 ? nullptr : &techNodes[v - 1];
}

void ReleaseAllTechQueues() {
  // Goes slot by slot rather than chain by chain, so nodes that no seat's head reaches are freed
  // too. The heads are cleared afterwards because a reused slot would make an old head live again.
  for (int i = 0; i < TECH_NODE_POOL_SIZE; ++i) {
    FreeNode(RefFromIndex<tagTech>(static_cast<size_t>(i)));
  }
  for (PLAYER& p : player) p.headTech = TechNodeRef{0};
}

int TechNodesInUse() {
  int n = 0;
  for (uint8_t live : techNodeLive) n += live;
  return n;
}

int FoundQueueTech(TechNodeRef headTech, int techNum) {
  int position = 0;
  int found = 0;
  ForEachNode(headTech, [&](TechNodeRef r) {
    ++position;
    if (techNodes[r.value - 1].techNum == techNum) {
      found = position;
      return false;
    }
    return true;
  });
  return found;
}

int AddQueueTech(TechNodeRef* headTech, int techNum) {
  // Refusing duplicates keeps a queue within the length that the pool size is calculated from.
  if (headTech == nullptr || !ValidTech(techNum) || FoundQueueTech(*headTech, techNum) != 0) {
    return 0;
  }
  // The node is taken before the chain is touched, so a full pool leaves nothing to undo.
  const TechNodeRef node = AllocNode(techNum);
  if (node.value == 0) return 0;
  TechNodeRef tail{0};
  ForEachNode(*headTech, [&](TechNodeRef r) {
    tail = r;
    return true;
  });
  // No tail means an empty chain or a dead head reference; in both cases the new node becomes the
  // head.
  if (tail.value == 0) {
    *headTech = node;
  } else {
    SetNext(tail, node);
  }
  return 1;
}

int RemoveQueueTech(TechNodeRef* headTech, const TECH* tech) {
  const int techNum = TechIndex(tech);
  if (headTech == nullptr || techNum < 0) return 0;
  TechNodeRef before{0};
  TechNodeRef target{0};
  ForEachNode(*headTech, [&](TechNodeRef r) {
    if (techNodes[r.value - 1].techNum == techNum) {
      target = r;
      return false;
    }
    before = r;
    return true;
  });
  if (target.value == 0) return 0;
  // Must be fetched before FreeNode clears the target's link, or everything queued behind it would
  // be cut off.
  const TechNodeRef next = NextNode(target);
  if (before.value == 0) {
    *headTech = next;
  } else {
    SetNext(before, next);
  }
  FreeNode(target);
  return 1;
}

int GetHeadTech(TechNodeRef headTech) {
  const tagTech* n = ResolveTechNode(headTech);
  return n == nullptr ? -1 : n->techNum;
}

void ClearTechQueue(TechNodeRef* headTech) {
  if (headTech == nullptr) return;
  ForEachNode(*headTech, [](TechNodeRef r) {
    FreeNode(r);
    return true;
  });
  *headTech = TechNodeRef{0};
}

int CopyTechQueue(TechNodeRef src, TechNodeRef* dst) {
  if (dst == nullptr) return 0;
  // Both references name the same chain, which needs no copying. Going on would end with
  // ClearTechQueue(dst) freeing the nodes that src still names. An empty src does go on, and
  // empties dst.
  if (FirstNode(src) == FirstNode(*dst) && FirstNode(src).value != 0) return 1;
  // Build the copy aside first, so that a full pool leaves dst as it was.
  TechNodeRef copy{0};
  TechNodeRef tail{0};
  bool ok = true;
  ForEachNode(src, [&](TechNodeRef r) {
    const TechNodeRef node = AllocNode(techNodes[r.value - 1].techNum);
    if (node.value == 0) {
      ok = false;
      return false;
    }
    if (tail.value == 0) {
      copy = node;
    } else {
      SetNext(tail, node);
    }
    tail = node;
    return true;
  });
  if (!ok) {
    ClearTechQueue(&copy);
    return 0;
  }
  ClearTechQueue(dst);
  *dst = copy;
  return 1;
}

void MoveTechQueue(TechNodeRef* src, TechNodeRef* dst) {
  if (src == nullptr || dst == nullptr) return;
  const TechNodeRef moved = FirstNode(*src);
  // When both already name the same chain, clearing dst would free the very nodes being handed
  // over.
  if (FirstNode(*dst) != moved) ClearTechQueue(dst);
  *dst = moved;
  *src = TechNodeRef{0};
}

void FixQueue(int who, TechNodeRef* headTech) {
  if (headTech == nullptr) return;
  // Dropping one technology can strand another that counted on it wherever it stands in the
  // queue, so repeat until a pass removes nothing.
  bool removed = true;
  // A pass stops at its first removal and the next starts again from the head. If 9 needs 5 and 5
  // is no longer available, one pass removes 5 and a later one finds 9 with a prerequisite neither
  // known nor queued, and removes it too. Each removal shortens the queue, so the loop ends.
  while (removed) {
    removed = false;
    ForEachNode(*headTech, [&](TechNodeRef r) {
      const int tech = techNodes[r.value - 1].techNum;
      if (IsAvailable(who, *headTech, tech)) return true;
      if (ValidTech(tech)) {
        RemoveQueueTech(headTech, &technology[tech]);
      } else {
        // A node that names no technology: unlink it by hand.
        TechNodeRef before{0};
        ForEachNode(*headTech, [&](TechNodeRef q) {
          if (q == r) return false;
          before = q;
          return true;
        });
        const TechNodeRef next = NextNode(r);
        if (before.value == 0) {
          *headTech = next;
        } else {
          SetNext(before, next);
        }
        FreeNode(r);
      }
      removed = true;
      return false;
    });
  }
}

void UpdateQueueTech(int tech) {
  const int who = localHumanPlayer;
  if (!ValidSeat(who) || !ValidTech(tech)) return;
  TechNodeRef head = player[who].headTech;
  // Has to happen before FixQueue. IsAvailable compares queued prerequisites with unknown ones;
  // tech is known by now, so while still queued it would count on one side only and could get its
  // dependents dropped.
  RemoveQueueTech(&head, &technology[tech]);
  FixQueue(who, &head);
  player[who].headTech = head;
  const int next = GetHeadTech(head);
  // An empty queue gives -1. The new project is not written here but requested through
  // SendSetResearch, after the pruned queue has been stored.
  if (next > 0) {
    SendSetResearch(who, next);
  } else {
    LogEvent(who, E_TQ_EMPTY);
  }
}

// --- rules ----------------------------------------------------------------------------------

int WhoHasJumpResearch() {
  int mask = 0;
  // The ability table is kept by race; a seat has jump research when the race it plays has it.
  for (int p = 0; p < NUM_SEATS; ++p) {
    if (SeatAbility(p, JUMP_RESEARCH_ABILITY_ROW) != 0) mask |= SeatBit(p);
  }
  return mask;
}

// An open technology passes at once. Otherwise the prerequisites the seat lacks must stand in the
// queue, at any position. With requirements 3 and 7, 3 known and 7 queued, unknown and queued are
// both 1 and the answer is 1; without 7 in the queue it is 0 against 1, so 0. With jump research a
// single queued prerequisite is enough.
int IsAvailable(int who, TechNodeRef headTech, int techNum) {
  if (!ValidSeat(who) || !ValidTech(techNum)) return 0;
  if (IsOpen(who, techNum)) return 1;
  // Time Dilation passes only when already open: DiscoverTech opens it by a rule of its own, not
  // by prerequisites.
  if (Knows(who, techNum) || techNum == TIME_DILATION || !MayResearch(who, techNum)) return 0;
  const TECH& t = technology[techNum];
  int16_t req[4];
  std::memcpy(req, t.requires_, sizeof req);
  int unknown = 0;
  for (int16_t r : req) {
    if (ValidTech(r) && !Knows(who, r)) ++unknown;
  }
  const bool jump = (WhoHasJumpResearch() & SeatBit(who)) != 0;
  int queued = 0;
  bool jumped = false;
  ForEachNode(headTech, [&](TechNodeRef n) {
    const int q = techNodes[n.value - 1].techNum;
    for (int16_t r : req) {
      // The zero test keeps an unused requirement from matching a damaged node whose techNum is 0.
      if (r != 0 && r == q) {
        if (jump) {
          jumped = true;
          return false;
        }
        ++queued;
        break;
      }
    }
    return true;
  });
  if (jumped) return 1;
  return queued == unknown ? 1 : 0;
}

int NextAvailTech(const PLAYER* p, int techInx) {
  (void)techInx;
  const int who = SeatIndex(p);
  if (who < 0) return 0;
  for (int tech = 1; tech < TOTAL_TECHNOLOGIES; ++tech) {
    if (IsOpen(who, tech)) return tech;
  }
  if (!Knows(who, TIME_DILATION) && MayResearch(who, TIME_DILATION)) return TIME_DILATION;
  return 0;
}

// Does not ask MayResearch about tech itself, so a pact can bring a seat something its race could
// not research. Repeating the call for a known technology changes nothing.
void DiscoverTech(int who, TECH* tech) {
  const int index = TechIndex(tech);
  // Row 0 is "nothing": there is nothing to learn.
  if (!ValidSeat(who) || !ValidTech(index) || Knows(who, index)) return;

  if (index == NATIVE_LANGUAGES) {
    // The natives' language tells where their shrines stand, and that nowhere else has one.
    const int last = LastTerritoryNumber();
    for (int t = 1; t <= last; ++t) {
      tagTer& ter = territory[t];
      const bool shrine = FindBuilding(&ter, CLASS_SHRINE, 0) >= 0;
      if (shrine) ter.shrineDetected |= SeatBit(who);
      PACKED_SET(ter.shrinePresent, who, shrine ? 1 : 0);
    }
  }

  // Both bits must change before the queue update and the opening passes below, which read them.
  tech->whoKnows = static_cast<int16_t>(tech->whoKnows | SeatBit(who));
  tech->whoCanBuild = static_cast<int16_t>(tech->whoCanBuild & ~SeatBit(who));
  if (who == localHumanPlayer && player[who].controller == CONTROLLER_LOCAL_HUMAN) {
    UpdateQueueTech(index);
  }

  const bool jump = (WhoHasJumpResearch() & SeatBit(who)) != 0;
  // Stops short of Time Dilation, which is handled after the loop. With requirements 3 and 7 and
  // only 3 known, all is false and any is true, so the row opens only for a seat with jump
  // research. A row without valid requirements keeps all true and opens.
  for (int t = 1; t < TIME_DILATION; ++t) {
    if (Knows(who, t) || !MayResearch(who, t)) continue;
    int16_t req[4];
    std::memcpy(req, technology[t].requires_, sizeof req);
    bool all = true;
    bool any = false;
    for (int16_t r : req) {
      if (!ValidTech(r)) continue;
      if (Knows(who, r)) {
        any = true;
      } else {
        all = false;
      }
    }
    if (all || (jump && any)) {
      technology[t].whoCanBuild = static_cast<int16_t>(technology[t].whoCanBuild | SeatBit(who));
    }
  }

  if (!Knows(who, TIME_DILATION) && MayResearch(who, TIME_DILATION)) {
    bool allKnown = true;
    for (int t = 1; t < TIME_DILATION && allKnown; ++t) allKnown = Knows(who, t);
    if (allKnown) {
      TECH& td = technology[TIME_DILATION];
      td.whoCanBuild = static_cast<int16_t>(td.whoCanBuild | SeatBit(who));
    }
  }
}

int GetTechCost(const PLAYER* p, const TECH* tech) {
  (void)p;
  return tech == nullptr ? 0 : tech->cost;
}

int GetResearchETA(const PLAYER* p, int which) {
  return p == nullptr ? -1 : ResearchETAAtRate(p, which, p->techBonus);
}

int ResearchETAAtRate(const PLAYER* p, int which, int rate) {
  const int who = SeatIndex(p);
  if (who < 0 || which < 0 || which >= TOTAL_TECHNOLOGIES) return -1;
  const TECH& t = technology[which];
  const int needed = GetTechCost(p, &t) - PACKED_GET(t.amountInvested, who);
  // Also the answer for a finished project, because BookKeepTech leaves its investment exactly at
  // the cost.
  if (needed == 0) return -1;
  if (rate <= 0) return 0;
  // Rounds up: 90 points needed at 40 a turn give 129 / 40 = 3 turns. An investment above the cost
  // makes needed negative, and the result is then raised to 1.
  const int turns = (needed + rate - 1) / rate;
  return turns < 1 ? 1 : turns;
}

void BookKeepTech(PLAYER* p, int funding) {
  const int who = SeatIndex(p);
  if (who < 0) return;
  int project = p->curTechProject;
  if (project < 0 || project >= TOTAL_TECHNOLOGIES) project = NO_TECH;  // damaged: no project
  TECH* tech = &technology[project];

  // Add in a wide type: a turn's research can pass the field's range.
  int64_t total = static_cast<int64_t>(PACKED_GET(tech->amountInvested, who)) + funding;
  if (total < 0) total = 0;

  const int cost = GetTechCost(p, tech);
  // Funding without a project is booked on row 0 and can still become electronics; with neither
  // funding nor a project there is nothing to complete.
  if ((funding != 0 || project != NO_TECH) && cost <= total) {
    if (Knows(who, ELECTRONIC_TECH)) {
      // One electronics for every five points over the cost: with cost 100, 80 invested and 50
      // funded, the excess of 30 yields 6.
      const int64_t excess = (total - cost) / 5;
      DistributeExcess(who, ELECTRONICS, static_cast<int>(excess > INT32_MAX ? INT32_MAX : excess));
    }
    // The excess has been paid out: the investment stops at the cost, so a project that stays
    // set after its discovery turns only each new turn's research into electronics.
    PACKED_SET(tech->amountInvested, who, cost);
    // Only the first completion is announced and shared, since a project left set comes through
    // here again on later turns. Partners get the technology straight from DiscoverTech, so it
    // does not travel on to their own partners.
    if (project != NO_TECH && !Knows(who, project)) {
      LogEvent(who, E_NEW_TECH, reinterpret_cast<intptr_t>(tech->name), project);
      // The discoverer's real technology pacts share it, in seat order.
      const int seats = SeatsInPlay();
      for (int other = 0; other < seats; ++other) {
        if (other == who || !HasPactType(who, other, ALLIANCE_TECHNOLOGY)) continue;
        LogEvent(other, E_ALLIANCE_TECH, reinterpret_cast<intptr_t>(tech->name), who);
        DiscoverTech(other, tech);
      }
    }
    DiscoverTech(who, tech);
    return;
  }
  // Below the cost, so inside the field's range.
  PACKED_SET(tech->amountInvested, who, total);
}

void DistributeExcess(int pNum, int type, int amount) {
  if (!ValidSeat(pNum) || type < 0 || type >= TOTAL_MATERIALS || amount <= 0) return;
  const int last = LastTerritoryNumber();
  int count = 0;
  for (int t = 1; t <= last; ++t) {
    const tagTer& ter = territory[t];
    if (ter.owner == pNum && ter.numTiles > 0 && ter.population > 0) ++count;
  }
  if (count == 0) return;
  // Rounds down: 100 over 3 territories gives 33 each and the last 1 is not handed out. Both loops
  // must use the same territory test, or the shares would not match the count.
  const int32_t share = amount / count;
  for (int t = 1; t <= last; ++t) {
    tagTer& ter = territory[t];
    if (ter.owner == pNum && ter.numTiles > 0 && ter.population > 0) AddToStock(ter, type, share);
  }
}

void _SetResearch(int pNum, int choice) {
  if (!ValidSeat(pNum) || choice < NO_TECH || choice >= TOTAL_TECHNOLOGIES) return;
  // NO_TECH is a valid choice and leaves the seat without a project.
  player[pNum].curTechProject = static_cast<int8_t>(choice);
}

void ClearTechKnowledge() {
  for (TECH& tech : technology) {
    tech.whoKnows = 0;
    tech.whoCanBuild = 0;
    std::memset(tech.amountInvested, 0, sizeof tech.amountInvested);
  }
}

void InitTech() {
  // A new game: every queue is empty, including nodes that a cleared seat record left behind.
  ReleaseAllTechQueues();
  ClearTechKnowledge();

  const int seats = SeatsInPlay();
  for (int t = 0; t < TOTAL_TECHNOLOGIES; ++t) {
    TECH& tech = technology[t];
    int mask = 0;
    // Only first-level rows start open; the others wait for DiscoverTech.
    if (tech.level == 1) {
      for (int p = 0; p < seats; ++p) {
        if (MayResearch(p, t)) mask |= SeatBit(p);
      }
    }
    tech.whoCanBuild = static_cast<int16_t>(mask);
  }
}

void TimeDilation() {
  const int last = LastTerritoryNumber();
  for (int p = 0; p < NUM_SEATS; ++p) {
    if (player[p].controller == CONTROLLER_EMPTY || !Knows(p, TIME_DILATION)) continue;
    const int32_t credits = PACKED_GET(player[p].materials, CREDITS);
    // Tested before adding, so the sum cannot overflow. A seat too close to the limit gets no
    // credits at all rather than a part.
    if (credits <= INT32_MAX - kTimeDilationCredits) {
      PACKED_SET(player[p].materials, CREDITS, credits + kTimeDilationCredits);
    }
    for (int t = 1; t <= last; ++t) {
      tagTer& ter = territory[t];
      if (ter.owner != p || (ter.flags & TER_FLAG_NOT_REAL) != 0 || ter.population <= 0 ||
          ter.numTiles <= 0) {
        continue;
      }
      for (int m : {FOOD, ENERGY, IRON, ELECTRONICS, ANTI_MATTER_PODS}) {
        AddToStock(ter, m, kTimeDilationMaterial);
      }
    }
  }
}

KESTRANE_STATE_RESET(kResetPools + 1, [] {
  ReleaseAllTechQueues();
});
