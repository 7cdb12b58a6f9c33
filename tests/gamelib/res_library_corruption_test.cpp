/*
 * Feeds damaged library files to the resource manager and checks how far the harm spreads. Each
 * test builds a valid image in memory, changes or cuts bytes at known offsets, writes it to a file
 * and opens it with AddKvLibDesciptor. Damage to the head, the directory or the blocks must refuse
 * the whole file, while a bad entry or missing resource bytes may fail only their own lookup. The
 * fixture keeps one good library open throughout, since all libraries share one global table, and
 * the tests check that it still answers. Memory counters bound what an open may cost.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gamelib/core/error_log.h"
#include "gamelib/core/memory_handles.h"
#include "gamelib/res/resource_library.h"
#include "support/named_pipe.h"
#include "tools/library_test_fixture.h"

namespace res_library_corruption_test {

const uint32_t kPALT = FourCharCode("PALT");
const uint32_t kSTRT = FourCharCode("STRT");
const uint32_t kBU01 = FourCharCode("BU01");
const uint32_t kBU02 = FourCharCode("BU02");

// Two types; in version 1.1 the directory is at 20, the PALT block at 36 (entries at 44 and
// 72), the STRT block at 100 and the resource bytes from 136.
LibraryContents Base() {
  // The offsets add up from the sizes: a 20-byte head, 2 directory entries of 8 bytes (36), a PALT
  // block of 8 + 2 * 28 (100) and a STRT block of 8 + 28 (136). The 3 + 2 + 4 resource bytes end
  // the file at 145. Changing these resources moves the offsets used by the tests below.
  return {{{kPALT, 0, {{kBU01, "first", {1, 2, 3}}, {kBU02, "second", {4, 5}}}},
           {kSTRT, 0, {{kBU01, "strings", {6, 7, 8, 9}}}}}};
}

Bytes Image(int32_t version) {
  Bytes b;
  EXPECT_TRUE(BuildResourceLibrary(Base(), version, &b));
  return b;
}

// Stores the value low byte first, as the file format does; 0xFFFF becomes FF FF 00 00. The vector
// does not check its index, so all four bytes must already exist.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The version 1.0 cases use this on the entry count at 36, which is 16 bits wide in that version.
void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The last error is kept with the top two bits set, so a comparison with GetLastGLError needs them
// as well.
constexpr uint32_t kEOF = GL_ERR_UNEXPECTED_EOF | 0xC0000000u;

class LibraryCorruption : public ResourceLibraryTest {
 protected:
  // The good library is opened first and so takes slot 0 of the table, where ExpectKeeperIntact
  // looks for it.
  void SetUp() override {
    ResourceLibraryTest::SetUp();
    keeper_ = Open("keeper.cam", {{{kPALT, 0, {{FourCharCode("KEEP"), "keep", {42}}}}}}, kLibraryVersion1_1);
    ASSERT_NE(keeper_, nullptr);
  }

  // The good library must be untouched by whatever the bad one did.
  void ExpectKeeperIntact() {
    // A count of 1 also shows that a refused library left no slot behind. Call this only once any
    // library the test opened itself has been removed.
    EXPECT_EQ(KVLibTable->count, 1);
    EXPECT_EQ(KVLibTable->desc[0].libHandle, keeper_);
    // The null library searches the whole table, so a broken entry left there could disturb this
    // lookup.
    EXPECT_EQ(HandleBytes(GetKvLibDataHandleEx(nullptr, kPALT, FourCharCode("KEEP"), 0, 0)), Bytes{42});
  }

  MPHandle keeper_ = nullptr;
};

TEST_F(LibraryCorruption, BadHeadsAndDirectoriesAreRefused) {
  // The fields hit are the version at 8, the type count at 12, the size of all blocks at 16, the
  // block offsets at 24 and 32, and the PALT entry count at 36. A type count of 0x20000000 times 8
  // bytes is 2^32, which wraps to 0 in 32-bit arithmetic. A block size of 64 covers the PALT block
  // alone and cuts off STRT. A STRT offset of 132 leaves 4 bytes before the blocks end at 136.
  struct Case {
    const char* what;
    int32_t version;
    std::function<void(Bytes&)> damage;
    bool unexpectedEof;  // the refusal leaves "Unexpected EOF" as the last error
  } cases[] = {
      {"wrong library id", kLibraryVersion1_1, [](Bytes& b) { b[3] = 'C'; }, false},
      {"wrong format id", kLibraryVersion1_1, [](Bytes& b) { b[5] = 'D'; }, false},
      {"version below 1.0", kLibraryVersion1_1, [](Bytes& b) { Put32(b, 8, 0xFFFF); }, false},
      {"huge type count", kLibraryVersion1_1, [](Bytes& b) { Put32(b, 12, 0x7FFFFFFF); }, true},
      {"negative type count", kLibraryVersion1_1, [](Bytes& b) { Put32(b, 12, 0xFFFFFFFF); }, true},
      {"type count whose directory overflows 32 bits", kLibraryVersion1_1, [](Bytes& b) { Put32(b, 12, 0x20000000); }, true},
      {"huge block size", kLibraryVersion1_1, [](Bytes& b) { Put32(b, 16, 0x7FFFFFF0); }, true},
      {"negative block size", kLibraryVersion1_1, [](Bytes& b) { Put32(b, 16, 0xFFFFFFF8); }, true},
      {"block size cutting the last block", kLibraryVersion1_1, [](Bytes& b) { Put32(b, 16, 64); }, true},
      {"block inside the head", kLibraryVersion1_1, [](Bytes& b) { Put32(b, 24, 0); }, true},
      {"block inside the directory", kLibraryVersion1_1, [](Bytes& b) { Put32(b, 24, 28); }, true},
      {"block far beyond the file", kLibraryVersion1_1, [](Bytes& b) { Put32(b, 24, 0xFFFFFFF0); }, true},
      {"block whose entries run out", kLibraryVersion1_1, [](Bytes& b) { Put32(b, 32, 132); }, true},
      {"negative entry count", kLibraryVersion1_1, [](Bytes& b) { Put32(b, 36, 0xFFFFFFFF); }, true},
      {"huge entry count", kLibraryVersion1_1, [](Bytes& b) { Put32(b, 36, 0x7FFFFFFF); }, true},
      {"negative 16-bit entry count", kLibraryVersion1_0, [](Bytes& b) { Put16(b, 36, 0x8000); }, true},
      {"16-bit entry count past the blocks", kLibraryVersion1_0, [](Bytes& b) { Put16(b, 36, 0x7FFF); }, true},
      {"wide form with entries past the blocks", 0x10002, [](Bytes& b) { Put32(b, 36, 4); }, true},
      {"two types sharing one block", kLibraryVersion1_1, [](Bytes& b) { Put32(b, 32, 36); }, true},
      {"two 1.0 types sharing one block", kLibraryVersion1_0, [](Bytes& b) { Put32(b, 32, 36); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh image for each case, so that damage does not add up.
    Bytes b = Image(c.version);
    c.damage(b);
    // Clears the error left by the previous case, which would otherwise satisfy the check below.
    SetGLError(0);
    EXPECT_EQ(AddKvLibDesciptor(WriteBytes("bad.cam", b).c_str()), nullptr);
    if (c.unexpectedEof) {
      EXPECT_EQ(GetLastGLError(), kEOF);
    }
    ExpectKeeperIntact();
  }
}

TEST_F(LibraryCorruption, EveryTruncationBeforeTheDataIsRefused) {
  for (int32_t version : {kLibraryVersion1_0, kLibraryVersion1_1}) {
    const Bytes full = Image(version);
    // Length 0 is an empty file and 135 lacks just the last byte before the resource data. Opening
    // needs the head, the directory and the blocks complete, though not the data behind them.
    for (size_t len = 0; len < 136; ++len) {
      SCOPED_TRACE(len);
      SetGLError(0);
      EXPECT_EQ(AddKvLibDesciptor(WriteBytes("short.cam", Bytes(full.begin(), full.begin() + len)).c_str()), nullptr);
      EXPECT_EQ(GetLastGLError(), kEOF);
      ExpectKeeperIntact();
    }
  }
}

TEST_F(LibraryCorruption, BadEntriesFailTheirOwnLookupOnly) {
  struct Case {
    const char* what;
    // The entry starts at 44 with a 4-byte id and a 16-byte name, which puts its offset at 64 and
    // its size at 68. Offset 145 is the end of the file, leaving nothing for a resource of 3
    // bytes.
    size_t field;  // in the first PALT entry (version 1.1)
    uint32_t value;
  } cases[] = {
      {"huge size", 68, 0x7FFFFFFF},
      {"negative size", 68, 0xFFFFFFF0},
      {"size past the end", 68, 1000},
      {"offset past the end", 64, 5000},
      {"offset at the very end", 64, 145},
      {"negative offset", 64, 0xFFFFFFFE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = Image(kLibraryVersion1_1);
    Put32(b, c.field, c.value);
    MPHandle lib = AddKvLibDesciptor(WriteBytes(std::string(c.what) + ".cam", b).c_str());
    // The open succeeds because an entry's offset and size are judged only when its data is asked
    // for.
    ASSERT_NE(lib, nullptr);
    SetGLError(0);
    EXPECT_EQ(GetKvLibDataHandleEx(lib, kPALT, kBU01, 0, KVLIB_ADD_REF), nullptr);
    EXPECT_EQ(GetLastGLError(), kEOF);
    KVLibDataEntry* e = GetKvLibDataEntryEx(lib, kPALT, kBU01, 0, nullptr);
    EXPECT_EQ(e->handle, nullptr);
    // The failed lookup asked for a reference, but without data there is nothing to count.
    EXPECT_EQ(e->refCount, 0);
    EXPECT_EQ(HandleBytes(GetKvLibDataHandleEx(lib, kPALT, kBU02, 0, 0)), (Bytes{4, 5}));
    // Must come before the keeper check, which expects a single library in the table.
    RemoveKvLibDesciptor(lib);
    ExpectKeeperIntact();
  }
}

TEST_F(LibraryCorruption, TruncatedDataFailsOnlyTheResourcesItCuts) {
  Bytes b = Image(kLibraryVersion1_1);
  // The STRT bytes occupy 141 to 144, so the file now ends in the middle of them, while the PALT
  // bytes before them stay whole.
  b.resize(b.size() - 2);  // cuts the STRT resource
  MPHandle lib = AddKvLibDesciptor(WriteBytes("cut.cam", b).c_str());
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(HandleBytes(GetKvLibDataHandleEx(lib, kPALT, kBU02, 0, 0)), (Bytes{4, 5}));
  SetGLError(0);
  EXPECT_EQ(GetKvLibDataHandleEx(lib, kSTRT, kBU01, 0, 0), nullptr);
  EXPECT_EQ(GetLastGLError(), kEOF);
}

TEST_F(LibraryCorruption, StoredPointersAndUnterminatedNamesAreNotTrusted) {
  // The wide form carries a handle and a count from the writer's memory: both are dropped.
  Bytes b = Image(0x10002);
  // Each entry of the wide form goes on after its first 28 bytes: a handle at 28 and a reference
  // count at 32. Using them as stored would treat 0xDEADBEEF as loaded data with 77 holders.
  Put32(b, 36 + 8 + 28, 0xDEADBEEF);
  Put32(b, 36 + 8 + 32, 77);
  for (int i = 0; i < 16; ++i) b[36 + 8 + 4 + i] = 'n';  // a name filling its whole field
  MPHandle lib = AddKvLibDesciptor(WriteBytes("wide.cam", b).c_str());
  ASSERT_NE(lib, nullptr);
  KVLibDataEntry* e = GetKvLibDataEntryEx(lib, kPALT, kBU01, 0, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->handle, nullptr);
  EXPECT_EQ(e->refCount, 0);
  // The 16-byte field has no terminator, so one character is given up to make room for it.
  EXPECT_EQ(e->name, std::string(15, 'n'));
  // Name lookup ignores letter case: the stored name is lower case and the key upper case.
  MPHandle h = KvLibMemHandle(GetKvLibDataHandleEx(lib, kPALT, NameKey("NNNNNNNNNNNNNNN"), KVLIB_ID_NAME, KVLIB_ADD_REF));
  EXPECT_EQ(HandleBytes(h), (Bytes{1, 2, 3}));
  DisposeKvLibDataHandleEx(h, 1);
  EXPECT_FALSE(HandleIsLive(h));
}

// A version 1.1 file whose `types` directory entries all name one block of `entries` empty
// entries: small on disk, but each directory entry would be converted on its own.
Bytes SharedBlockLibrary(uint32_t types, uint32_t entries) {
  // A block is 8 bytes plus 28 for each entry, and it follows the 20-byte head and 8 bytes per
  // directory entry. For 12000 types and 3700 entries that is 96020 + 103608 = 199628 bytes.
  const uint32_t block = 8 + 28 * entries;
  const uint32_t blockAt = 20 + 8 * types;
  // The zero fill leaves the name, offset and size of each entry at zero; only the ids are written
  // below.
  Bytes b(blockAt + block, 0);
  Put32(b, 0, KVLIB_LIB_ID);
  Put32(b, 4, KVLIB_FORMAT_ID);
  Put32(b, 8, KVLIB_VERSION_1_1);
  Put32(b, 12, types);
  Put32(b, 16, block);
  for (uint32_t t = 0; t < types; ++t) {
    // The type codes all differ, so the directory entries have nothing but their block in common.
    Put32(b, 20 + 8 * t, 0x54000000u + t);
    Put32(b, 24 + 8 * t, blockAt);
  }
  Put32(b, blockAt, entries);
  for (uint32_t e = 0; e < entries; ++e) Put32(b, blockAt + 8 + 28 * e, KVLibCode('E', 'N', 'T', 'R'));
  return b;
}

TEST_F(LibraryCorruption, ADirectoryRepeatingOneBlockIsRefusedWithoutItsMemory) {
  // 12000 directory entries over one block of 3700 entries: under 200 KB on disk, about 2 GB
  // once every directory entry's block is built.
  const Bytes b = SharedBlockLibrary(12000, 3700);
  ASSERT_LT(b.size(), 200u * 1024);
  const std::string path = WriteBytes("shared.cam", b);
  SetGLError(0);
  // The keeper already holds memory, so the usage is measured as a difference from this point.
  const int64_t heldBefore = GetMPBytesHeld();
  ResetMPPeakBytes();
  EXPECT_EQ(AddKvLibDesciptor(path.c_str()), nullptr);
  EXPECT_EQ(GetLastGLError(), kEOF);
  const int64_t used = GetMPPeakBytes() - heldBefore;
  // Building even a small part of the repeated blocks before refusing would break this limit of
  // twice the file size.
  EXPECT_LE(used, static_cast<int64_t>(2 * b.size())) << used << " bytes for a file of " << b.size();
  EXPECT_EQ(GetMPBytesHeld(), heldBefore);
  ExpectKeeperIntact();
}

// What a library that is accepted costs: the file's directory and the native form built from
// it, together at most three times the file.
TEST_F(LibraryCorruption, AnAcceptedLibraryTakesASmallMultipleOfItsSize) {
  LibraryContents many;
  for (uint32_t t = 0; t < 3; ++t) {
    LibraryType type{0x54000000u + t, 0, {}};
    // One-byte resources make the file nearly all directory: in version 1.1 the 4500 entries take
    // 126000 bytes against 4500 of data. That is the worst case for the cost of the native form.
    for (uint32_t e = 0; e < 1500; ++e) type.resources.push_back({e + 0x1000000u, "r", {1}});
    many.types.push_back(type);
  }
  for (int32_t version : {kLibraryVersion1_0, kLibraryVersion1_1, 0x10002}) {
    SCOPED_TRACE(version);
    Bytes b;
    ASSERT_TRUE(BuildResourceLibrary(many, version, &b));
    const std::string path = WriteBytes("many.cam", b);
    const int64_t heldBefore = GetMPBytesHeld();
    ResetMPPeakBytes();
    MPHandle lib = AddKvLibDesciptor(path.c_str());
    ASSERT_NE(lib, nullptr);
    EXPECT_LE(GetMPPeakBytes() - heldBefore, static_cast<int64_t>(3 * b.size()));
    // Looks up the last entry of the last type, to show that the whole directory was converted. It
    // comes after the peak is read, so the loaded byte is not part of the measured cost.
    EXPECT_EQ(HandleBytes(GetKvLibDataHandleEx(lib, 0x54000002u, 0x1000000u + 1499, 0, 0)), Bytes{1});
    RemoveKvLibDesciptor(lib);
    EXPECT_EQ(GetMPBytesHeld(), heldBefore);
  }
}

TEST_F(LibraryCorruption, APipeInPlaceOfALibraryIsRefusedAtOnce) {
  const std::string pipe = folder_ / "pipe.cam";
  ASSERT_TRUE(MakeNamedPipe(pipe));
  // Starts out as a valid handle, so a null afterwards can only have come from the call itself.
  MPHandle lib = keeper_;
  SetGLError(0);
  // Opening a named pipe for reading normally waits until someone opens the other end to write, so
  // a plain open could hang here for good.
  EXPECT_TRUE(ReturnsPromptly(pipe, [&] { lib = AddKvLibDesciptor(pipe.c_str()); }));
  EXPECT_EQ(lib, nullptr);
  EXPECT_EQ(GetLastGLError(), 0xC0000005u) << "refused as a folder is: access denied";
  ExpectKeeperIntact();
}

// Random damage anywhere: opening either refuses or gives a library whose every resource
// either loads in full or fails cleanly.
TEST_F(LibraryCorruption, RandomDamageNeverBreaksTheManager) {
  std::mt19937 gen(2024);
  for (int32_t version : {kLibraryVersion1_0, kLibraryVersion1_1, 0x10002}) {
    const Bytes base = Image(version);
    for (int round = 0; round < 300; ++round) {
      Bytes b = base;
      // Overwrites one to four bytes at random places; a new value may happen to equal the old
      // one.
      const int flips = 1 + static_cast<int>(gen() % 4);
      for (int i = 0; i < flips; ++i) b[gen() % b.size()] = static_cast<uint8_t>(gen());
      MPHandle lib = AddKvLibDesciptor(WriteBytes("random.cam", b).c_str());
      // A refusal is a valid outcome. Damage to a name or to the resource data can also leave a
      // library that opens.
      if (lib == nullptr) {
        ExpectKeeperIntact();
        continue;
      }
      uint32_t type = 0;
      // The enumeration itself decides when to stop, since the damage may have changed the number
      // of types or entries.
      for (int32_t t = 0; GetKvLibIndexedType(lib, t, &type); ++t) {
        KVExID id{};
        for (int32_t i = 0; GetKvLibIndexedDataID(lib, type, i, &id); ++i) {
          KVLibDataEntry* e = GetKvLibDataEntryEx(lib, type, ExKey(id), KVLIB_ID_EXID, nullptr);
          ASSERT_NE(e, nullptr);
          MPHandle h = KvLibMemHandle(GetKvLibDataHandleEx(lib, type, ExKey(id), KVLIB_ID_EXID, KVLIB_ADD_REF));
          // Null is accepted here, as the entry's offset or size may be damaged. A handle that is
          // returned must have the full size its entry states.
          if (h != nullptr) {
            EXPECT_EQ(GetMPHandleSize(h), GetKvLibDataEntryEx(lib, type, ExKey(id), KVLIB_ID_EXID, nullptr)->size);
            DisposeKvLibDataHandleEx(h, 1);
          }
        }
      }
      RemoveKvLibDesciptor(lib);
      ExpectKeeperIntact();
    }
  }
}

}  // namespace res_library_corruption_test
