// String tables: "STRT" resources holding numbered strings, above all the labels of the widget
// menus. A table is held in a movable handle byte for byte as stored:
//
//   offset 0   count   (16-bit)        number of strings
//   offset 2   lang    (8-bit)         carried along
//   offset 3   info    (8-bit)         carried along
//   offset 4   count 16-bit offsets    where each string begins, from the start of the table
//   then       the zero-terminated strings, packed in index order
//
// so a table is at most 65535 bytes long. Everything read from a table is checked against the
// handle's size before it is used.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"
#include "gamelib/res/resource_library.h"

constexpr uint32_t KVSTR_TYPE = KVLibCode('S', 'T', 'R', 'T');
constexpr int32_t KVSTR_HEAD_SIZE = 4;
constexpr int32_t KVSTR_MAX_SIZE = 0xFFFF;

// The table's head as laid out above; tables are read field by field, never through this.
struct KVStrTblHeader {
  uint16_t count;
  uint8_t lang;
  uint8_t info;
};
static_assert(sizeof(KVStrTblHeader) == KVSTR_HEAD_SIZE);

// Looks the table up with one counted reference, locks it and leaves it locked; null when it
// is missing or malformed (a malformed table's reference is given back at once).
MPHandle LoadKVStrTblEx(MPHandle lib, intptr_t dataID, int32_t idType);
MPHandle LoadKVStrTbl(MPHandle lib, uint32_t id);
// Unlocks and gives the reference back.
void UnloadKVStrTbl(MPHandle strH);
// The address of string `index`. With lib null or an open library, the table is the "STRT"
// resource `id` there (looked up without a counted reference); otherwise lib is a table handle
// and id is ignored. Null for an index outside the table or a malformed entry.
char* GetKVStrPtr(MPHandle lib, uint32_t id, int32_t index);

// A new empty table (the 4-byte head, all zero), or null.
MPHandle CreateKVStrTbl();
// 4 + 2 x count + every string with its terminator; 0 for a null or malformed table.
int32_t GetKVStrTblSize(MPHandle strH);
// Rewrites every offset from the packed strings; 1, or 0 for a null or malformed table.
int32_t ReoffsetKVStrTbl(MPHandle strH);
// Inserts str as string `at` (outside 0..count appends). 1, or 0 for a null table or string,
// a malformed table, a table that would pass 65535 bytes, or a handle that cannot grow.
int32_t AddKVStrTblStr(MPHandle strH, int32_t at, const char* str);
// Removes string `at` if there is one; 1, or 0 for a null or malformed table.
int32_t RemoveKVStrTblStr(MPHandle strH, int32_t at);
// Remove, then add at the same place.
int32_t ReplaceKVStrTblStr(MPHandle strH, int32_t at, const char* str);
