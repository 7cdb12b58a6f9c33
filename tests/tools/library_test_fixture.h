// Shared by the resource tests: a started library manager, a temporary folder, and libraries
// written there by the asset tool's writer.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gamelib/res/resource_library.h"
#include "tools/little_endian_writer.h"
#include "tools/resource_library_writer.h"
#include "support/temp_folder.h"

using Bytes = std::vector<uint8_t>;

// The bytes are copied while the handle is locked and the lock is given back before returning, so
// the result stays valid after the handle is freed. A handle that cannot be locked gives an empty
// vector, the same as one of size zero.
inline Bytes HandleBytes(MPHandle h) {
  const auto* p = static_cast<const uint8_t*>(LockMPHandle(h, 1));
  if (p == nullptr) return {};
  Bytes out(p, p + GetMPHandleSize(h));
  LockMPHandle(h, 0);
  return out;
}
inline Bytes HandleBytes(KVLibData d) { return HandleBytes(KvLibMemHandle(d)); }

// A freed handle can no longer be locked.
inline bool HandleIsLive(MPHandle h) {
  // The lock serves only as the probe; the second call undoes it.
  if (LockMPHandle(h, 1) == nullptr) return false;
  LockMPHandle(h, 0);
  return true;
}

inline intptr_t NameKey(const char* name) { return reinterpret_cast<intptr_t>(name); }
// The key is the address of the caller's KVExID, so that object must outlive the lookup that uses
// it.
inline intptr_t ExKey(const KVExID& key) { return reinterpret_cast<intptr_t>(&key); }

inline KVExID MakeExID(uint32_t id, const char* name) {
  KVExID key{};
  key.id = id;
  // One byte less than the field is copied into a zeroed struct, so a name that is too long is cut
  // but still terminated.
  std::strncpy(key.name, name, sizeof(key.name) - 1);
  return key;
}

class ResourceLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitKvLibProcessing(10, 1), 1); }
  void TearDown() override { ShutdownKvLibProcessing(); }

  std::string Write(const std::string& fileName, const LibraryContents& contents, int32_t version) {
    const std::string path = folder_ / fileName;
    EXPECT_TRUE(WriteResourceLibrary(path, contents, version));
    return path;
  }

  std::string WriteBytes(const std::string& fileName, const Bytes& bytes) {
    const std::string path = folder_ / fileName;
    EXPECT_TRUE(WriteBytesToFile(path, bytes));
    return path;
  }

  MPHandle Open(const std::string& fileName, const LibraryContents& contents, int32_t version) {
    return AddKvLibDesciptor(Write(fileName, contents, version).c_str());
  }

  // Destroyed with the fixture, after TearDown has shut the library manager down.
  TempFolder folder_;
};
