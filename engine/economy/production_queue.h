// Production queues of the territories.
//
// Every territory has five queues of units (land, sea, air, missile, special). A queue is a
// UnitList: a singly linked list of UnitTaskStats entries with one iterator. Both the list
// objects and their entries live in fixed pools; a territory names its queues by UnitListRef
// (pool index + 1), and entries link to each other by entry index + 1. A reference that does not
// name a live record of the pool is treated as none and never followed.
#pragma once
#include <cstdint>

#include "engine/state/queue_record.h"
#include "engine/state/records.h"

// One entry in memory: the saved image followed by the link to the next entry.
struct UnitListElement {
  UnitTaskStats data;
  uint32_t pNext;  // 0 = last entry, else entry pool index + 1
  uint8_t live;    // 1 while the entry belongs to a list
};

// A production queue. Every operation that would add an entry refuses (returns 0) when the new
// entry is invalid, the list already holds MAX_QUEUE_ENTRIES or the entry pool is full, and
// leaves the list as it was.
class UnitList {
 public:
  constexpr UnitList() = default;
  ~UnitList() { Clear(); }
  UnitList(const UnitList&) = delete;
  UnitList& operator=(const UnitList&) = delete;

  // Inserts a copy of data before the iterator and moves the iterator to it; with no iterator,
  // or the iterator at the head, the copy becomes the new head. 1 when inserted.
  int Insert(const UnitTaskStats* data);
  // Removes the entry at the iterator; the iterator moves to the entry before it, or to the new
  // head when the head was removed. 0 when there is no iterator.
  int Delete();
  // Appends a copy of data at the tail. 1 when appended.
  int EnQueue(const UnitTaskStats* data);
  // Appends copies of n entries at the tail in order, walking the list once (a loaded queue is
  // filled this way). All or nothing: 0, with the list as it was, when an entry is invalid, the
  // list would hold more than MAX_QUEUE_ENTRIES or the pool cannot supply them all.
  int EnQueueAll(const UnitTaskStats* data, int n);
  // Copies the head into out and removes it; an iterator on the head moves to the next entry.
  // 0 for an empty list (out untouched), else 1.
  int DeQueue(UnitTaskStats* out);
  int Length() const;
  // Copies up to max entries into out, head first, leaving the iterator alone; how many it
  // copied.
  int Entries(UnitTaskStats* out, int max) const;
  // Iterator = head; 1 when the list is not empty.
  int ResetIterance();
  // Iterator = next entry (when set); 1 while it points at an entry.
  int Iterate();

  // Accessors of the entry at the iterator; a missing iterator is an internal fault.
  int Type() const;
  // Refuses (0) a type outside 1..38.
  int SetType(int c);
  int Labor() const;
  // Refuses (0) a negative labour.
  int SetLabor(int s);
  void Materials(int32_t* out) const;
  // Refuses (0) a negative material.
  int SetMaterials(const int32_t* in);

  // Frees every entry; the iterator is cleared.
  void Clear();

 private:
  uint32_t pHead = 0;      // entry pool index + 1
  uint32_t pIterance = 0;  // entry pool index + 1, 0 = no iterator
};

// Pool sizes: five queues for every territory number, and one more territory's worth for a
// territory being rebuilt (loading, state transfer). Each queue holds at most MAX_QUEUE_ENTRIES,
// so the entry pool covers every pool list full at once.
inline constexpr int UNIT_LIST_POOL_SIZE = (MAX_TERRITORY_NUMBER + 1) * NUM_PRODUCTION_QUEUES;
inline constexpr int UNIT_ENTRY_POOL_SIZE = UNIT_LIST_POOL_SIZE * MAX_QUEUE_ENTRIES;

// Takes a list from the pool for territory number tNum and queue kind uq; none when the pool is
// full. The owner is remembered so that a stale reference from another territory is refused.
UnitListRef NewUnitList(int tNum, int uq);
// Empties the list and returns it to the pool; none or a dead reference does nothing.
void FreeUnitList(UnitListRef r);
// The live list a reference names, or nullptr.
UnitList* ResolveUnitList(UnitListRef r);
// Returns every list and entry to the pools, whoever holds them; territory references are not
// touched. For a reset that clears the territory records wholesale.
void ReleaseAllUnitLists();
// Lists and entries in use (both pools empty means every queue was deleted).
int UnitListsInUse();
int UnitEntriesInUse();

// Gives territory t its five empty production queues (land, sea, air, missile, special). Queues
// t had already are deleted first. A queue the pool cannot supply stays none.
void CreateTerritoryQueues(tagTer* t);
// Deletes whichever of t's five queues exist and clears the references.
void DeleteTerritoryQueues(tagTer* t);

// t's queue of kind uq (1..5): nullptr for another value, a null t, or a reference that does not
// name t's own live queue of that kind.
UnitList* GetQueuePointer(tagTer* t, int uq);
// The queue of b's territory that b's type feeds; nullptr for a null or free b, a type without
// a queue or a territory number outside the table.
UnitList* BuildingQueue(const tagBuilding* b);
// The queue kind (UNIFIED_QUEUE) of a unit class; NO_QUEUE for a class that cannot be queued.
int QueueOfUnitClass(int unitClass);
// Takes entry number which (0 = head) out of the queue into out (when given). 1 when taken,
// 0 when there is no such entry.
int RemoveQueueEntry(UnitList* q, int which, UnitTaskStats* out);

// --- the queue commands ---------------------------------------------------------------------
// Their arguments come as a command brings them (in a network game, from another machine).

// Queues a unit of unitType in t for seat p, paying its price at once (a colonizer also takes
// 100 of t's colonists). 0 when queued, else the refusal: -1 for a type no building produces, a
// territory that is not p's, a colonizer without more than 100 colonists to take, or a queue
// that cannot take the entry (all checked before anything is paid); otherwise the affordability
// code of the payment, which then takes nothing.
int _QueueUnit(tagTer* t, int p, int unitType);
// Takes entry number which (0 = head) out of t's queue uqThis with a refund of what it holds:
// the credits and materials paid, and a colonizer's colonists once it had them. 1 when taken; 0
// for no such entry, a queue kind outside 1..5, or a seat that is not t's owner.
int _UnQueueUnit(tagTer* t, int p, int uqThis, int which);
// Whether an entry of unitType holding materials has its price's credits and materials 1 to 4
// and 8 to 10 (iron as the metal value of all four metals). A colonizer entry that holds them
// has also had its colonists.
int UnitEntryIsPaid(int unitType, const int32_t* materials);
