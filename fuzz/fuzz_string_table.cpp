// Treats the input as a string table: reads every string, then edits it. Whatever the input,
// reads stay inside the table, and an edit that succeeds leaves a well-formed table.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "gamelib/res/string_tables.h"
#include "fuzz_common.h"

namespace {

int32_t Count(MPHandle t) {
  const auto* p = static_cast<const uint8_t*>(LockMPHandle(t, 1));
  const int32_t n = p[0] | (p[1] << 8);
  LockMPHandle(t, 0);
  return n;
}

// A table the editors produced: every string is where its offset says, packed in order.
void CheckWellFormed(MPHandle t) {
  const int32_t size = GetKVStrTblSize(t);
  Check(size >= 4 && size <= GetMPHandleSize(t) && size <= KVSTR_MAX_SIZE);
  const int32_t n = Count(t);
  int32_t at = 4 + 2 * n;
  const auto* base = static_cast<const uint8_t*>(LockMPHandle(t, 1));
  for (int32_t i = 0; i < n; ++i) {
    const char* s = GetKVStrPtr(t, 0, i);
    Check(s == reinterpret_cast<const char*>(base + at));
    at += static_cast<int32_t>(std::strlen(s)) + 1;
  }
  LockMPHandle(t, 0);
  Check(at == size);
  Check(GetKVStrPtr(t, 0, n) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 70000) return 0;
  MPHandle t = CopyToMPHandle(data, static_cast<int32_t>(size));
  if (t == nullptr) return 0;
  const int32_t handleSize = GetMPHandleSize(t);
  const auto* base = static_cast<const uint8_t*>(LockMPHandle(t, 1));
  for (int32_t i = -1; i < 70; ++i) {
    const char* s = GetKVStrPtr(t, 0, i);
    if (s == nullptr) continue;
    const auto* p = reinterpret_cast<const uint8_t*>(s);
    Check(p >= base && p < base + handleSize);
    Check(std::memchr(p, 0, static_cast<size_t>(base + handleSize - p)) != nullptr);
  }
  LockMPHandle(t, 0);

  // Edits driven by the input's last bytes.
  const int32_t at = size >= 2 ? data[size - 2] % 8 - 1 : 0;
  const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, data[size - 1] % 24));
  const std::string str = text.substr(0, text.find('\0'));
  const bool valid = GetKVStrTblSize(t) != 0;
  if (ReoffsetKVStrTbl(t)) CheckWellFormed(t);
  if (AddKVStrTblStr(t, at, str.c_str())) {
    Check(valid);
    CheckWellFormed(t);
    Check(std::strcmp(GetKVStrPtr(t, 0, at < 0 || at >= Count(t) - 1 ? Count(t) - 1 : at), str.c_str()) == 0);
  }
  if (RemoveKVStrTblStr(t, at)) CheckWellFormed(t);
  if (ReplaceKVStrTblStr(t, at + 1, "x")) CheckWellFormed(t);
  DeallocMPHandle(t);
  return 0;
}
