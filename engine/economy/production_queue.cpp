#include "engine/economy/production_queue.h"

#include <algorithm>
#include <cstring>

#include "engine/economy/building_tables.h"
#include "engine/economy/labour.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/game/assertion.h"
#include "engine/military/unit_medium.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "platform/state_reset.h"

namespace {

// --- entry pool -----------------------------------------------------------------------------
// Entries are handed out from the released stack first, then from the untouched tail, so the
// pool needs no set-up before the first game.
constinit UnitListElement entryPool[UNIT_ENTRY_POOL_SIZE] = {};
constinit uint32_t releasedEntries[UNIT_ENTRY_POOL_SIZE] = {};  // entry indices + 1
constinit int numReleasedEntries = 0;
constinit int entriesTouched = 0;
constinit int entriesInUse = 0;

// The live entry a link names, or nullptr: a dead or out-of-range link ends the list.
UnitListElement* Entry(uint32_t link) {
  if (link == 0 || link > static_cast<uint32_t>(UNIT_ENTRY_POOL_SIZE)) return nullptr;
  UnitListElement* e = &entryPool[link - 1];
  return e->live ? e : nullptr;
}

// The link to the next live entry (0 at the end).
uint32_t NextLink(uint32_t link) {
  const UnitListElement* e = Entry(link);
  if (e == nullptr) return 0;
  return Entry(e->pNext) != nullptr ? e->pNext : 0;
}

bool ValidEntry(const UnitTaskStats& d) {
  if (d.chType < 1 || d.chType >= TOTAL_UNIT_TYPES) return false;
  if (d.shTaskLaborToComplete < 0) return false;
  for (int i = 0; i < TOTAL_MATERIALS; ++i) {
    if (PACKED_GET(d.iMaterials, i) < 0) return false;
  }
  return true;
}

// A fresh entry holding a copy of data, or 0 when the pool is full.
uint32_t AllocEntry(const UnitTaskStats& data) {
  uint32_t link = 0;
  if (numReleasedEntries > 0) {
    link = releasedEntries[--numReleasedEntries];
  } else if (entriesTouched < UNIT_ENTRY_POOL_SIZE) {
    link = static_cast<uint32_t>(++entriesTouched);
  } else {
    return 0;
  }
  UnitListElement& e = entryPool[link - 1];
  e.data = data;
  e.data.pad1 = 0;
  e.pNext = 0;
  e.live = 1;
  ++entriesInUse;
  return link;
}

void FreeEntry(uint32_t link) {
  UnitListElement* e = Entry(link);
  if (e == nullptr) return;
  std::memset(e, 0, sizeof *e);
  releasedEntries[numReleasedEntries++] = link;
  --entriesInUse;
}

// --- list pool ------------------------------------------------------------------------------
struct ListOwner {
  int16_t tNum;  // territory number, 0 for a list outside the territory table
  int8_t uq;     // queue kind
  uint8_t live;
};

constinit UnitList listPool[UNIT_LIST_POOL_SIZE];
constinit ListOwner listOwner[UNIT_LIST_POOL_SIZE] = {};

int ListIndex(UnitListRef r) {
  if (r.value == 0 || r.value > static_cast<uint32_t>(UNIT_LIST_POOL_SIZE)) return -1;
  const int i = static_cast<int>(r.value) - 1;
  return listOwner[i].live ? i : -1;
}

int TerritoryNumber(const tagTer* t) { return TerRefNumber(TerRefOf(t)); }

UnitListRef QueueRef(const tagTer* t, int uq) {
  switch (uq) {
    case LAND_QUEUE: return t->pQLandQueue;
    case SEA_QUEUE: return t->pQSeaQueue;
    case AIR_QUEUE: return t->pQAirQueue;
    case MISSILE_QUEUE: return t->pQMissileQueue;
    case SPECIAL_QUEUE: return t->pQSpecialQueue;
    default: return UnitListRef{0};
  }
}

void SetQueueRef(tagTer* t, int uq, UnitListRef r) {
  switch (uq) {
    case LAND_QUEUE: t->pQLandQueue = r; break;
    case SEA_QUEUE: t->pQSeaQueue = r; break;
    case AIR_QUEUE: t->pQAirQueue = r; break;
    case MISSILE_QUEUE: t->pQMissileQueue = r; break;
    case SPECIAL_QUEUE: t->pQSpecialQueue = r; break;
    default: break;
  }
}

// The pool index of t's own live queue of kind uq, or -1. A reference left over from another
// territory or another kind is not t's queue.
int OwnQueueIndex(const tagTer* t, int uq) {
  const int i = ListIndex(QueueRef(t, uq));
  if (i < 0) return -1;
  if (listOwner[i].uq != uq || listOwner[i].tNum != TerritoryNumber(t)) return -1;
  return i;
}

}  // namespace

// --- UnitList -------------------------------------------------------------------------------

int UnitList::Length() const {
  int n = 0;
  // A list is never longer than the pool; the bound also stops a damaged chain.
  for (uint32_t link = Entry(pHead) ? pHead : 0; link != 0 && n < UNIT_ENTRY_POOL_SIZE;
       link = NextLink(link)) {
    ++n;
  }
  return n;
}

int UnitList::Entries(UnitTaskStats* out, int max) const {
  int n = 0;
  for (uint32_t link = Entry(pHead) ? pHead : 0; link != 0 && n < max; link = NextLink(link)) {
    out[n++] = entryPool[link - 1].data;
  }
  return n;
}

int UnitList::Insert(const UnitTaskStats* data) {
  if (data == nullptr || !ValidEntry(*data) || Length() >= MAX_QUEUE_ENTRIES) return 0;
  const uint32_t link = AllocEntry(*data);
  if (link == 0) return 0;
  const uint32_t head = Entry(pHead) ? pHead : 0;
  const uint32_t at = Entry(pIterance) ? pIterance : 0;
  if (at == 0 || at == head) {
    entryPool[link - 1].pNext = head;
    pHead = link;
  } else {
    uint32_t before = head;
    while (before != 0 && NextLink(before) != at) before = NextLink(before);
    if (before == 0) {  // the iterator is not in this list: treat it as unset
      entryPool[link - 1].pNext = head;
      pHead = link;
    } else {
      entryPool[link - 1].pNext = at;
      entryPool[before - 1].pNext = link;
    }
  }
  pIterance = link;
  return 1;
}

int UnitList::Delete() {
  const uint32_t at = Entry(pIterance) ? pIterance : 0;
  if (at == 0) return 0;
  const uint32_t head = Entry(pHead) ? pHead : 0;
  if (at == head) {
    pHead = NextLink(at);
    pIterance = pHead;
  } else {
    uint32_t before = head;
    while (before != 0 && NextLink(before) != at) before = NextLink(before);
    if (before == 0) {
      pIterance = 0;
      return 0;
    }
    entryPool[before - 1].pNext = NextLink(at);
    pIterance = before;
  }
  FreeEntry(at);
  return 1;
}

int UnitList::EnQueue(const UnitTaskStats* data) {
  if (data == nullptr || !ValidEntry(*data) || Length() >= MAX_QUEUE_ENTRIES) return 0;
  const uint32_t link = AllocEntry(*data);
  if (link == 0) return 0;
  uint32_t tail = Entry(pHead) ? pHead : 0;
  if (tail == 0) {
    pHead = link;
    return 1;
  }
  for (uint32_t next = NextLink(tail); next != 0; next = NextLink(tail)) tail = next;
  entryPool[tail - 1].pNext = link;
  return 1;
}

int UnitList::EnQueueAll(const UnitTaskStats* data, int n) {
  if (n <= 0) return n == 0 ? 1 : 0;
  if (data == nullptr || n > MAX_QUEUE_ENTRIES) return 0;
  for (int i = 0; i < n; ++i) {
    if (!ValidEntry(data[i])) return 0;
  }
  uint32_t tail = 0;
  int length = 0;
  for (uint32_t link = Entry(pHead) ? pHead : 0; link != 0; link = NextLink(link)) {
    tail = link;
    if (++length + n > MAX_QUEUE_ENTRIES) return 0;
  }
  uint32_t links[MAX_QUEUE_ENTRIES];
  for (int i = 0; i < n; ++i) {
    links[i] = AllocEntry(data[i]);
    if (links[i] == 0) {
      while (i > 0) FreeEntry(links[--i]);
      return 0;
    }
  }
  for (int i = 0; i + 1 < n; ++i) entryPool[links[i] - 1].pNext = links[i + 1];
  if (tail == 0) {
    pHead = links[0];
  } else {
    entryPool[tail - 1].pNext = links[0];
  }
  return 1;
}

int UnitList::DeQueue(UnitTaskStats* out) {
  const uint32_t head = Entry(pHead) ? pHead : 0;
  if (head == 0) {
    pHead = 0;
    return 0;
  }
  if (out != nullptr) *out = entryPool[head - 1].data;
  pHead = NextLink(head);
  if (pIterance == head) pIterance = pHead;
  FreeEntry(head);
  return 1;
}

int UnitList::ResetIterance() {
  pIterance = Entry(pHead) ? pHead : 0;
  return pIterance != 0;
}

int UnitList::Iterate() {
  if (Entry(pIterance) == nullptr) {
    pIterance = 0;
    return 0;
  }
  pIterance = NextLink(pIterance);
  return pIterance != 0;
}

int UnitList::Type() const {
  const UnitListElement* e = Entry(pIterance);
  KASSERT(e != nullptr);
  return e->data.chType;
}

int UnitList::SetType(int c) {
  UnitListElement* e = Entry(pIterance);
  KASSERT(e != nullptr);
  if (c < 1 || c >= TOTAL_UNIT_TYPES) return 0;
  e->data.chType = static_cast<int8_t>(c);
  return 1;
}

int UnitList::Labor() const {
  const UnitListElement* e = Entry(pIterance);
  KASSERT(e != nullptr);
  return e->data.shTaskLaborToComplete;
}

int UnitList::SetLabor(int s) {
  UnitListElement* e = Entry(pIterance);
  KASSERT(e != nullptr);
  if (s < 0 || s > INT16_MAX) return 0;
  e->data.shTaskLaborToComplete = static_cast<int16_t>(s);
  return 1;
}

void UnitList::Materials(int32_t* out) const {
  const UnitListElement* e = Entry(pIterance);
  KASSERT(e != nullptr);
  std::memcpy(out, e->data.iMaterials, sizeof e->data.iMaterials);
}

int UnitList::SetMaterials(const int32_t* in) {
  UnitListElement* e = Entry(pIterance);
  KASSERT(e != nullptr);
  for (int i = 0; i < TOTAL_MATERIALS; ++i) {
    if (in[i] < 0) return 0;
  }
  std::memcpy(e->data.iMaterials, in, sizeof e->data.iMaterials);
  return 1;
}

void UnitList::Clear() {
  uint32_t link = Entry(pHead) ? pHead : 0;
  for (int n = 0; link != 0 && n < UNIT_ENTRY_POOL_SIZE; ++n) {
    const uint32_t next = NextLink(link);
    FreeEntry(link);
    link = next;
  }
  pHead = 0;
  pIterance = 0;
}

// --- pools ----------------------------------------------------------------------------------

UnitListRef NewUnitList(int tNum, int uq) {
  for (int i = 0; i < UNIT_LIST_POOL_SIZE; ++i) {
    if (listOwner[i].live) continue;
    listPool[i].Clear();
    listOwner[i] = ListOwner{static_cast<int16_t>(tNum), static_cast<int8_t>(uq), 1};
    return RefFromIndex<UnitList>(static_cast<size_t>(i));
  }
  return UnitListRef{0};
}

void FreeUnitList(UnitListRef r) {
  const int i = ListIndex(r);
  if (i < 0) return;
  listPool[i].Clear();
  listOwner[i] = ListOwner{};
}

UnitList* ResolveUnitList(UnitListRef r) {
  const int i = ListIndex(r);
  return i < 0 ? nullptr : &listPool[i];
}

void ReleaseAllUnitLists() {
  for (int i = 0; i < UNIT_LIST_POOL_SIZE; ++i) {
    if (listOwner[i].live) FreeUnitList(RefFromIndex<UnitList>(static_cast<size_t>(i)));
  }
  // Lists outside the pool may still hold entries; start the entry pool afresh as well.
  std::memset(entryPool, 0, sizeof entryPool);
  numReleasedEntries = 0;
  entriesTouched = 0;
  entriesInUse = 0;
}

int UnitListsInUse() {
  int n = 0;
  for (const ListOwner& o : listOwner) n += o.live;
  return n;
}

int UnitEntriesInUse() { return entriesInUse; }

// --- territory queues -----------------------------------------------------------------------

void CreateTerritoryQueues(tagTer* t) {
  if (t == nullptr) return;
  const int tNum = TerritoryNumber(t);
  // The pool's lists of this territory, found in one walk. Only the queue kinds already renewed
  // below gain lists meanwhile, so a later kind's lists are all among these.
  int mine[UNIT_LIST_POOL_SIZE];
  int mineCount = 0;
  if (tNum > 0) {
    for (int i = 0; i < UNIT_LIST_POOL_SIZE; ++i) {
      if (listOwner[i].live && listOwner[i].tNum == tNum) mine[mineCount++] = i;
    }
  }
  for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
    const int own = OwnQueueIndex(t, uq);
    if (own >= 0) FreeUnitList(RefFromIndex<UnitList>(static_cast<size_t>(own)));
    // A record cleared without deleting its queues left them orphaned in the pool; reclaim them
    // so that a new game cannot run the pool dry.
    for (int k = 0; k < mineCount; ++k) {
      const int i = mine[k];
      if (listOwner[i].live && listOwner[i].tNum == tNum && listOwner[i].uq == uq) {
        FreeUnitList(RefFromIndex<UnitList>(static_cast<size_t>(i)));
      }
    }
    SetQueueRef(t, uq, NewUnitList(tNum, uq));
  }
}

void DeleteTerritoryQueues(tagTer* t) {
  if (t == nullptr) return;
  for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
    const int own = OwnQueueIndex(t, uq);
    // A stale reference may name another territory's queue now: only t's own is freed.
    if (own >= 0) FreeUnitList(RefFromIndex<UnitList>(static_cast<size_t>(own)));
    SetQueueRef(t, uq, UnitListRef{0});
  }
}

UnitList* GetQueuePointer(tagTer* t, int uq) {
  if (t == nullptr || uq < LAND_QUEUE || uq > SPECIAL_QUEUE) return nullptr;
  const int i = OwnQueueIndex(t, uq);
  return i < 0 ? nullptr : &listPool[i];
}

UnitList* BuildingQueue(const tagBuilding* b) {
  if (b == nullptr || !IsBuildingType(b->type)) return nullptr;
  const int tNum = b->tNum;
  if (tNum < 1 || tNum > MAX_TERRITORY_NUMBER) return nullptr;
  return GetQueuePointer(&territory[tNum], buildingStats[b->type].queueType);
}

int QueueOfUnitClass(int unitClass) {
  switch (MediumOfClass(unitClass)) {
    case UnitMedium::kLand:
      // Fighting ground units have their own queue; generals, spies, colonizers and medics share
      // the special one.
      return unitClass == UC_TROOPER || unitClass == UC_ARTILLERY ? LAND_QUEUE : SPECIAL_QUEUE;
    case UnitMedium::kAmphibious:
    case UnitMedium::kSea:
      return SEA_QUEUE;
    case UnitMedium::kAir:
      return AIR_QUEUE;
    case UnitMedium::kMissile:
      return MISSILE_QUEUE;
    default:
      return NO_QUEUE;
  }
}

int RemoveQueueEntry(UnitList* q, int which, UnitTaskStats* out) {
  if (q == nullptr || which < 0 || !q->ResetIterance()) return 0;
  for (int i = 0; i < which; ++i) {
    if (!q->Iterate()) return 0;
  }
  if (out != nullptr) {
    UnitTaskStats entry{};
    entry.chType = static_cast<int8_t>(q->Type());
    entry.shTaskLaborToComplete = static_cast<int16_t>(q->Labor());
    int32_t m[TOTAL_MATERIALS];
    q->Materials(m);
    std::memcpy(entry.iMaterials, m, sizeof m);
    *out = entry;
  }
  return q->Delete();
}

// --- the queue commands ---------------------------------------------------------------------

namespace {

constexpr int kQueueRefused = -1;
constexpr int kColonistsPerColonizer = 100;
// What a paid entry holds: the credits and everything a price can ask for but the metals that
// count toward iron.
constexpr int kPricedMaterials[] = {CREDITS, FOOD,        ENERGY,           WOOD,
                                    IRON,    ELECTRONICS, ANTI_MATTER_PODS, ART_OBJECTS};

bool IsColonizer(int type) { return type == COLONIZER || type == SEA_COLONIZER; }

bool OwnedBy(const tagTer* t, int p) {
  return IsTerritoryRecord(t) && IsRealTerritory(*t) && IsSeat(p) && t->owner == p;
}

// Gives back what an entry holds: credits to seat p, materials to t.
void Refund(tagTer* t, int p, const int32_t* paid) {
  PACKED_SET(player[p].materials, CREDITS, PACKED_GET(player[p].materials, CREDITS) + paid[CREDITS]);
  for (int i = 1; i < TOTAL_MATERIALS; ++i) {
    PACKED_SET(t->materials, i, PACKED_GET(t->materials, i) + paid[i]);
  }
}

}  // namespace

int UnitEntryIsPaid(int unitType, const int32_t* materials) {
  if (!IsUnitType(unitType) || materials == nullptr) return 0;
  COST cost;
  GetUnitCost(nullptr, unitType, &cost);
  for (const int m : kPricedMaterials) {
    const int held = m == IRON ? CalcCollectedMetals(materials) : materials[m];
    if (held < cost.materials[m]) return 0;
  }
  return 1;
}

int _QueueUnit(tagTer* t, int p, int unitType) {
  // Types no building lists cost nothing and need no labour: a circular queue of them would
  // fill the unit pool in one turn.
  if (!OwnedBy(t, p) || !IsProducedUnitType(unitType)) return kQueueRefused;
  UnitList* q = GetQueuePointer(t, QueueOfUnitClass(unitStats[unitType].unitClass));
  if (q == nullptr || q->Length() >= MAX_QUEUE_ENTRIES ||
      UnitEntriesInUse() >= UNIT_ENTRY_POOL_SIZE) {
    return kQueueRefused;
  }
  const bool colonizer = IsColonizer(unitType);
  if (colonizer && t->population <= kColonistsPerColonizer) return kQueueRefused;
  COST cost;
  GetUnitCost(&player[p], unitType, &cost);
  int32_t paid[TOTAL_MATERIALS] = {};
  const int result = PayForItem(&player[p], t, &cost, paid);
  if (result != 0) return result;
  UnitTaskStats entry{};
  entry.chType = static_cast<int8_t>(unitType);
  entry.shTaskLaborToComplete = static_cast<int16_t>(cost.labor);
  std::memcpy(entry.iMaterials, paid, sizeof paid);
  if (!q->EnQueue(&entry)) {  // checked above; never keep a price without its entry
    Refund(t, p, paid);
    return kQueueRefused;
  }
  if (colonizer) {
    t->population = static_cast<int16_t>(t->population - kColonistsPerColonizer);
    VerifyLaborUnits(t);
  }
  return 0;
}

int _UnQueueUnit(tagTer* t, int p, int uqThis, int which) {
  if (!OwnedBy(t, p)) return 0;
  UnitTaskStats entry{};
  if (!RemoveQueueEntry(GetQueuePointer(t, uqThis), which, &entry)) return 0;
  int32_t paid[TOTAL_MATERIALS];
  std::memcpy(paid, entry.iMaterials, sizeof paid);
  // What the entry holds, not the table price: an entry back unpaid from a circular queue
  // holds no credits.
  Refund(t, p, paid);
  if (IsColonizer(entry.chType) && UnitEntryIsPaid(entry.chType, paid)) {
    t->population =
        static_cast<int16_t>(std::min(t->population + kColonistsPerColonizer, int{INT16_MAX}));
    VerifyLaborUnits(t);
  }
  return 1;
}

KESTRANE_STATE_RESET(kResetPools + 1, [] {
  ReleaseAllUnitLists();
});
