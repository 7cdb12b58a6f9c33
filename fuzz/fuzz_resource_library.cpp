// Opens the input as a resource library file and walks everything in it: every type, every
// entry by index, id, name and key, counted loads and gives, and continued reads. Opening must
// cost memory in proportion to the input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "gamelib/core/memory_handles.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/res/string_tables.h"
#include "fuzz_common.h"

namespace {

const std::string& LibraryPath() {
  static const std::string path = "/tmp/fuzz_resource_library_" + std::to_string(::getpid()) + ".cam";
  return path;
}

bool WriteInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(LibraryPath().c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

void WalkEntry(MPHandle lib, uint32_t type, const KVExID& id) {
  const intptr_t key = reinterpret_cast<intptr_t>(&id);
  MPHandle a = KvLibMemHandle(GetKvLibDataHandleEx(lib, type, key, KVLIB_ID_EXID, KVLIB_ADD_REF));
  if (a != nullptr) {
    // The default translator's handle holds exactly the resource's bytes.
    const int32_t size = gLastDEPtr->size;
    Check(GetMPHandleSize(a) == (type == KVLibCode('F', 'O', 'N', 'T') ? size + 2 : size));
    if (type == KVSTR_TYPE) GetKVStrPtr(a, 0, 0);
  }
  MPHandle b = KvLibMemHandle(GetKvLibDataHandleEx(nullptr, type, static_cast<intptr_t>(id.id), KVLIB_ID_VALUE, KVLIB_ADD_REF));
  MPHandle c = KvLibMemHandle(GetKvLibDataHandleEx(lib, type, reinterpret_cast<intptr_t>(id.name), KVLIB_ID_NAME, 0));
  DisposeKvLibDataHandleEx(a, 1);
  DisposeKvLibDataHandleEx(b, 1);
  DisposeKvLibDataHandleEx(c, 0);
  // Small ids in an indexed type are indices, so the stored id need not find its own entry.
  const KVLibDataEntry* e = GetKvLibDataEntryEx(lib, type, key, KVLIB_ID_EXID, nullptr);
  uint8_t buf[16];
  if (e != nullptr && e->size >= 0 && e->size <= 16 && KvLibDataInFile(lib, e->offset, e->size))
    Check(LoadKvLibDataToPtr(lib, e->offset, e->size, buf) == 0);
  if (KvLibDataInFile(lib, KVLIB_OFFSET_CONTINUE, 4)) Check(LoadKvLibDataToPtr(lib, KVLIB_OFFSET_CONTINUE, 4, buf) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    InitKvLibProcessing(4, 1);
    KVLibRegisterTranslator(KVLibCode('F', 'O', 'N', 'T'), KVLibDefRefTranslator);
    return true;
  }();
  (void)started;
  if (!WriteInput(data, size)) return 0;
  const int64_t held = GetMPBytesHeld();
  ResetMPPeakBytes();
  MPHandle lib = AddKvLibDesciptor(LibraryPath().c_str());
  // Opening holds the file's directory and its converted form, at most twice as large, and
  // nothing more, whatever the file says.
  Check(GetMPPeakBytes() - held <= 3 * static_cast<int64_t>(size));
  if (lib == nullptr) return 0;
  uint32_t type = 0;
  for (int32_t t = 0; GetKvLibIndexedType(lib, t, &type); ++t) {
    KVExID id{};
    for (int32_t i = 0; i < 64 && GetKvLibIndexedDataID(lib, type, i, &id); ++i) {
      Check(std::memchr(id.name, 0, sizeof id.name) != nullptr);
      WalkEntry(lib, type, id);
    }
    GetKvLibDataHandleEx(lib, type, 3, KVLIB_ID_VALUE, 0);
    DisposeKvLibDataID(lib, type, 3, KVLIB_ID_VALUE);
  }
  RemoveKvLibDesciptor(lib);
  Check(KVLibTable->count == 0);
  return 0;
}
