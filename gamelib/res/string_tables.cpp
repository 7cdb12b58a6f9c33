#include "gamelib/res/string_tables.h"

#include <cstring>

#include "gamelib/core/byte_utils.h"
#include "gamelib/res/little_endian_fields.h"

namespace {

// A locked view of a table handle.
struct TableView {
  MPHandle h = nullptr;
  uint8_t* p = nullptr;
  int32_t handleSize = 0;

  explicit TableView(MPHandle handle) : h(handle) {
    if (h == nullptr) return;
    p = static_cast<uint8_t*>(LockMPHandle(h, 1));
    handleSize = p ? GetMPHandleSize(h) : 0;
  }
  ~TableView() {
    if (p != nullptr) LockMPHandle(h, 0);
  }
  TableView(const TableView&) = delete;
  TableView& operator=(const TableView&) = delete;

  bool HasHead() const { return p != nullptr && handleSize >= KVSTR_HEAD_SIZE; }
  int32_t Count() const { return ReadLE16(p); }
  int32_t StringsStart() const { return KVSTR_HEAD_SIZE + 2 * Count(); }

  // Length of the terminated string at `at`, or -1 when it runs past the handle.
  int32_t StringLength(int32_t at) const {
    if (at < 0 || at >= handleSize) return -1;
    const void* end = std::memchr(p + at, 0, static_cast<size_t>(handleSize - at));
    return end ? static_cast<int32_t>(static_cast<const uint8_t*>(end) - (p + at)) : -1;
  }

  // The size of the packed layout, or 0 when the head or a string runs past the handle, or the
  // strings run past what 16-bit offsets can address.
  int32_t PackedSize() const {
    if (!HasHead() || StringsStart() > handleSize) return 0;
    int32_t at = StringsStart();
    for (int32_t i = 0; i < Count(); ++i) {
      const int32_t len = StringLength(at);
      if (len < 0) return 0;
      at += len + 1;
    }
    return at <= KVSTR_MAX_SIZE ? at : 0;
  }

  // Where packed string `index` begins (the layout must have been checked).
  int32_t PackedStart(int32_t index, int32_t stringsStart) const {
    int32_t at = stringsStart;
    for (int32_t i = 0; i < index; ++i) at += StringLength(at) + 1;
    return at;
  }

  void Reoffset() {
    int32_t at = StringsStart();
    for (int32_t i = 0; i < Count(); ++i) {
      WriteLE16(p + KVSTR_HEAD_SIZE + 2 * i, static_cast<uint32_t>(at));
      at += StringLength(at) + 1;
    }
  }

  // The stored offset of string `index`, if it names a terminated string after the offsets.
  char* StoredString(int32_t index) const {
    if (!HasHead() || index < 0 || index >= Count() || StringsStart() > handleSize) return nullptr;
    const int32_t at = ReadLE16(p + KVSTR_HEAD_SIZE + 2 * index);
    if (at < StringsStart() || StringLength(at) < 0) return nullptr;
    return reinterpret_cast<char*>(p + at);
  }
};

}  // namespace

MPHandle LoadKVStrTblEx(MPHandle lib, intptr_t dataID, int32_t idType) {
  MPHandle h = KvLibMemHandle(GetKvLibDataHandleEx(lib, KVSTR_TYPE, dataID, idType, KVLIB_ADD_REF));
  if (h == nullptr) return nullptr;
  bool ok;
  {
    TableView t(h);
    ok = t.HasHead() && t.StringsStart() <= t.handleSize;
    for (int32_t i = 0; ok && i < t.Count(); ++i) ok = t.StoredString(i) != nullptr;
  }
  if (!ok) {
    DisposeKvLibDataHandleEx(h, 1);
    return nullptr;
  }
  LockMPHandle(h, 1);  // stays locked until UnloadKVStrTbl
  return h;
}

MPHandle LoadKVStrTbl(MPHandle lib, uint32_t id) { return LoadKVStrTblEx(lib, static_cast<intptr_t>(id), KVLIB_ID_VALUE); }

void UnloadKVStrTbl(MPHandle strH) {
  if (strH == nullptr) return;
  LockMPHandle(strH, 0);
  DisposeKvLibDataHandleEx(strH, 1);
}

char* GetKVStrPtr(MPHandle lib, uint32_t id, int32_t index) {
  MPHandle table = IsHandleKVLib(lib) ? KvLibMemHandle(GetKvLibDataHandleEx(lib, KVSTR_TYPE, static_cast<intptr_t>(id), KVLIB_ID_VALUE, 0))
                                      : lib;
  if (table == nullptr) return nullptr;
  // Handles move only when resized, so the address outlives the lock while the table is unchanged.
  TableView t(table);
  return t.StoredString(index);
}

MPHandle CreateKVStrTbl() {
  MPHandle h = AllocMPHandle(KVSTR_HEAD_SIZE);
  if (h == nullptr) return nullptr;
  void* p = LockMPHandle(h, 1);
  if (p == nullptr) {
    DeallocMPHandle(h);
    return nullptr;
  }
  ExFill(p, KVSTR_HEAD_SIZE, 0);
  LockMPHandle(h, 0);
  return h;
}

int32_t GetKVStrTblSize(MPHandle strH) {
  TableView t(strH);
  return t.PackedSize();
}

int32_t ReoffsetKVStrTbl(MPHandle strH) {
  TableView t(strH);
  if (t.PackedSize() == 0) return 0;
  t.Reoffset();
  return 1;
}

int32_t AddKVStrTblStr(MPHandle strH, int32_t at, const char* str) {
  if (strH == nullptr || str == nullptr) return 0;
  const int32_t size = GetKVStrTblSize(strH);
  if (size == 0) return 0;
  const size_t len = std::strlen(str);
  int32_t count;
  {
    TableView t(strH);
    count = t.Count();
  }
  // Offsets are 16 bits wide: a longer table could not address its strings.
  if (count >= 0xFFFF || static_cast<size_t>(size) + len + 3 > KVSTR_MAX_SIZE) return 0;
  const int32_t grow = static_cast<int32_t>(len) + 3;
  if (ResizeMPHandle(strH, size + grow) != 0) return 0;

  TableView t(strH);
  if (t.p == nullptr) return 0;
  if (at < 0 || at > count) at = count;
  // Open the new offset slot: everything from slot `at` on moves up 2 bytes.
  const int32_t slot = KVSTR_HEAD_SIZE + 2 * at;
  ExMove(t.p + slot, t.p + slot + 2, static_cast<uint32_t>(size - slot));
  // Open the gap for the string where string `at` now begins.
  const int32_t stringsStart = KVSTR_HEAD_SIZE + 2 * (count + 1);
  const int32_t gap = t.PackedStart(at, stringsStart);
  if (at < count) ExMove(t.p + gap, t.p + gap + len + 1, static_cast<uint32_t>(size + 2 - gap));
  ExMove(str, t.p + gap, static_cast<uint32_t>(len + 1));
  WriteLE16(t.p, static_cast<uint32_t>(count + 1));
  t.Reoffset();
  return 1;
}

int32_t RemoveKVStrTblStr(MPHandle strH, int32_t at) {
  if (strH == nullptr) return 0;
  const int32_t size = GetKVStrTblSize(strH);
  if (size == 0) return 0;
  int32_t removed;
  {
    TableView t(strH);
    const int32_t count = t.Count();
    if (at < 0 || at >= count) return 1;
    // Drop the last offset slot: the string area moves down 2 bytes.
    const int32_t stringsStart = t.StringsStart();
    ExMove(t.p + stringsStart, t.p + stringsStart - 2, static_cast<uint32_t>(size - stringsStart));
    const int32_t pos = t.PackedStart(at, stringsStart - 2);
    removed = t.StringLength(pos) + 1;
    WriteLE16(t.p, static_cast<uint32_t>(count - 1));
    const int32_t after = pos + removed;
    if (after < size - 2) ExMove(t.p + after, t.p + pos, static_cast<uint32_t>(size - 2 - after));
  }
  // Shrinking keeps the contents; should it fail, the table is still whole, only its handle longer.
  ResizeMPHandle(strH, size - 2 - removed);
  TableView t(strH);
  if (t.p != nullptr) t.Reoffset();
  return 1;
}

int32_t ReplaceKVStrTblStr(MPHandle strH, int32_t at, const char* str) {
  if (RemoveKVStrTblStr(strH, at) == 0) return 0;
  return AddKVStrTblStr(strH, at, str);
}
