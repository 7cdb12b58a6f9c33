// 32-bit references used inside byte-copied records in place of pointers.
//
// The records keep their 32-bit layouts on a 64-bit build, so a link to another record is a
// 32-bit value: 0 for none, otherwise the target's pool index + 1. Territory references hold the
// territory number instead (territory 0 is never a real territory, so 0 still means none).
// Every reference type is a packed 4-byte struct with an alignment of 2, so it sits at the
// documented offset of a 2-byte-packed record, and distinct target types cannot be mixed up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#pragma pack(push, 2)

// Reference to an element of a fixed pool of T.
template <typename T>
struct Ref {
  uint32_t value;  // 0 = none, else pool index + 1

  constexpr bool IsNull() const { return value == 0; }
  constexpr explicit operator bool() const { return value != 0; }
  friend constexpr bool operator==(Ref a, Ref b) { return a.value == b.value; }
};

// Reference to a territory: its number 1..111, 0 = none.
struct TerRef {
  uint32_t value;

  constexpr bool IsNull() const { return value == 0; }
  constexpr explicit operator bool() const { return value != 0; }
  friend constexpr bool operator==(TerRef a, TerRef b) { return a.value == b.value; }
};

// A function stored in a record is stored as its row in one fixed table per signature. Fn is the
// function-pointer type of that table; the index is meaningless in a file or a state transfer and
// is filled again from the seat's controller after every load.
template <typename Fn>
struct HandlerIndex {
  uint32_t value;

  friend constexpr bool operator==(HandlerIndex a, HandlerIndex b) { return a.value == b.value; }
};

#pragma pack(pop)

static_assert(sizeof(Ref<int>) == 4 && alignof(Ref<int>) <= 2);
static_assert(sizeof(TerRef) == 4 && alignof(TerRef) <= 2);
static_assert(sizeof(HandlerIndex<void (*)()>) == 4 && alignof(HandlerIndex<void (*)()>) <= 2);

// Targets of the references (defined with their records or by the modules that own the pools).
struct tagArmy;
struct tagBuilding;
struct TILE;
struct tagTech;
struct tagJob;
struct TASK_FORCE;
class UnitList;

using ArmyRef = Ref<tagArmy>;
using BuildingRef = Ref<tagBuilding>;
using TileRef = Ref<TILE>;          // index row * 40 + column of worldMap
using TechNodeRef = Ref<tagTech>;   // node of a research queue
using JobRef = Ref<tagJob>;         // computer-player job or job-list head
using TaskForceRef = Ref<TASK_FORCE>;
using UnitListRef = Ref<UnitList>;  // production queue object

inline constexpr ArmyRef NO_ARMY_REF{0};
inline constexpr BuildingRef NO_BUILDING_REF{0};
inline constexpr TerRef NO_TER_REF{0};

// --- generic pool helpers -----------------------------------------------------------------

template <typename T>
constexpr Ref<T> RefFromIndex(size_t index) {
  return Ref<T>{static_cast<uint32_t>(index + 1)};
}

// Pool index of a reference, -1 for none.
template <typename T>
constexpr int32_t RefIndex(Ref<T> r) {
  return static_cast<int32_t>(r.value) - 1;
}

// The referenced record, or nullptr for none or an index outside the pool.
template <typename T>
T* ResolveRef(Ref<T> r, std::span<T> pool) {
  if (r.value == 0 || r.value > pool.size()) return nullptr;
  return &pool[r.value - 1];
}

// Reference to a record of the pool; none for nullptr or a pointer that is not into the pool.
template <typename T>
Ref<T> RefOf(const T* p, std::span<T> pool) {
  if (p == nullptr || pool.empty()) return Ref<T>{0};
  // Compare addresses as integers: relational comparison of unrelated pointers is unspecified.
  const auto addr = reinterpret_cast<uintptr_t>(p);
  const auto first = reinterpret_cast<uintptr_t>(pool.data());
  const uintptr_t bytes = pool.size() * sizeof(T);
  if (addr < first || addr - first >= bytes || (addr - first) % sizeof(T) != 0) return Ref<T>{0};
  return RefFromIndex<T>((addr - first) / sizeof(T));
}

template <typename T, size_t N>
T* ResolveRef(Ref<T> r, T (&pool)[N]) {
  return ResolveRef(r, std::span<T>(pool));
}
template <typename T, size_t N>
Ref<T> RefOf(const T* p, T (&pool)[N]) {
  return RefOf(p, std::span<T>(pool));
}

// --- territories and world tiles ----------------------------------------------------------

constexpr TerRef TerRefFromNumber(int number) {
  return TerRef{number > 0 ? static_cast<uint32_t>(number) : 0u};
}
constexpr int TerRefNumber(TerRef r) { return static_cast<int>(r.value); }

inline constexpr int WORLD_MAP_STRIDE = 40;

constexpr TileRef TileRefAt(int column, int row) {
  return TileRef{static_cast<uint32_t>(row * WORLD_MAP_STRIDE + column + 1)};
}
constexpr int TileRefColumn(TileRef r) { return RefIndex(r) % WORLD_MAP_STRIDE; }
constexpr int TileRefRow(TileRef r) { return RefIndex(r) / WORLD_MAP_STRIDE; }
