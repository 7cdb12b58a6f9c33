// Single elements of the arrays inside packed records, read and written by value. Such arrays
// can sit at misaligned offsets, so no reference or pointer to an element is ever formed.
//   const int32_t mask = PACKED_GET(player[p].alliance, q);
//   PACKED_SET(territory[t].materials, FOOD, 100);
#pragma once
#include <cstddef>
#include <cstring>
#include <type_traits>

template <typename T>
T PackedGet(const void* array, size_t index) {
  static_assert(std::is_trivially_copyable_v<T>);
  T value;
  std::memcpy(&value, static_cast<const char*>(array) + index * sizeof(T), sizeof(T));
  return value;
}

template <typename T>
void PackedSet(void* array, size_t index, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(static_cast<char*>(array) + index * sizeof(T), &value, sizeof(T));
}

// The element type comes from the array itself, so a read or write can never use the wrong width.
#define PACKED_ELEMENT_TYPE(array) std::remove_cv_t<std::remove_reference_t<decltype((array)[0])>>
#define PACKED_GET(array, index) PackedGet<PACKED_ELEMENT_TYPE(array)>((array), (index))
#define PACKED_SET(array, index, value) \
  PackedSet<PACKED_ELEMENT_TYPE(array)>((array), (index), static_cast<PACKED_ELEMENT_TYPE(array)>(value))
