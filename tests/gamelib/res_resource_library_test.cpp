/*
 * Tests the resource manager on valid libraries: looking resources up, loading and counting their
 * data, translating it by type and releasing it. Libraries are written to a test folder, opened
 * into one global table and searched either singly or, with a null library, all together. Data is
 * loaded on the first lookup, shared by later ones and freed when its count allows it or its
 * library closes. The table, the translator registry and the last-used pointers are global, so
 * several tests restart the manager or empty the registry before they measure anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "gamelib/core/error_log.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/res/resource_library.h"
#include "tools/library_test_fixture.h"

namespace res_resource_library_test {

const uint32_t kSTRT = FourCharCode("STRT");
const uint32_t kPALT = FourCharCode("PALT");
const uint32_t kPICT = FourCharCode("PICT");
const uint32_t kFONT = FourCharCode("FONT");
const uint32_t kBU01 = FourCharCode("BU01");
const uint32_t kBU02 = FourCharCode("BU02");
const uint32_t kBU03 = FourCharCode("BU03");
const uint32_t kTX01 = FourCharCode("TX01");

// Gives each version or locking mode its own file, such as "locks1.cam" for the stem "locks" and
// 1.
std::string NumberedName(const char* stem, int32_t n) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%d.cam", stem, n);
  return name;
}

// For up to 8 bytes each resource gets values that no other in Sample() has: type 2, entry 1
// starts at 2 * 64 + 8 = 136 and entry 2 at 144. A lookup that lands on the wrong entry therefore
// shows in its bytes.
Bytes Payload(int type, int entry, int length) {
  Bytes b;
  for (int i = 0; i < length; ++i) b.push_back(static_cast<uint8_t>(type * 64 + entry * 8 + i));
  return b;
}

// An indexed type whose ids differ from their positions, and a plain type with a small id,
// a repeated id, a repeated name and an empty resource.
LibraryContents Sample() {
  LibraryType strings{kSTRT, KVLIB_INFO_INDEXED, {}};
  // Position and id differ on purpose: position 5 holds id 105, so reading the index as an id, or
  // the reverse, gives a wrong answer.
  const std::pair<uint32_t, const char*> s[] = {{100, "zero"}, {101, "one"},  {kTX01, "coded"},
                                                {103, "three"}, {104, "four"}, {105, "five"}};
  // Lengths run from 3 to 8, so a wrong size shows up too.
  for (int i = 0; i < 6; ++i) strings.resources.push_back({s[i].first, s[i].second, Payload(1, i, 3 + i)});
  LibraryType palettes{kPALT, 0, {}};
  // kBU01 stands at positions 0 and 2, and "Alpha" and "alpha" at 0 and 3, names that are equal
  // once letter case is ignored.
  const std::pair<uint32_t, const char*> p[] = {{kBU01, "Alpha"}, {5, "small"}, {kBU01, "dupid"}, {kBU03, "alpha"}};
  for (int i = 0; i < 4; ++i) palettes.resources.push_back({p[i].first, p[i].second, Payload(2, i, 5)});
  // Id 0 with no bytes: a valid resource that must not be mistaken for a failed lookup.
  palettes.resources.push_back({0, "empty", {}});
  return {{strings, palettes}};
}

// One lookup and its expected answer. The answer is given as a position in Sample(), so the wanted
// bytes come from there and not from a second copy.
struct Query {
  uint32_t type;
  int32_t idType;
  uint32_t id;       // for ids and KVExIDs
  const char* name;  // for names and KVExIDs
  int typeIndex;     // where the answer lies in Sample(), or -1 for none
  int entry;
};

// In an indexed type a small number is a position and a code such as TX01 is an id; without the
// index bit both are ids. A KVExID wants id and name to match together, which lets {kBU01,
// "dupid"} reach entry 2 although a lookup by kBU01 alone stops at entry 0. With KVLIB_BY_NAME as
// the id, only the name counts.
const Query kQueries[] = {
    {kSTRT, KVLIB_ID_VALUE, 5, nullptr, 0, 5},   // index: the sixth entry
    {kSTRT, KVLIB_ID_VALUE, 0, nullptr, 0, 0},
    {kSTRT, KVLIB_ID_VALUE, 6, nullptr, -1, 0},  // index beyond the count
    {kSTRT, KVLIB_ID_VALUE, 105, nullptr, -1, 0},  // an index, not the stored id
    {kSTRT, KVLIB_ID_VALUE, kTX01, nullptr, 0, 2},  // a code is looked up by value
    {kSTRT, KVLIB_ID_NAME, 0, "FIVE", 0, 5},
    {kSTRT, KVLIB_ID_NAME, 0, "nope", -1, 0},
    {kSTRT, KVLIB_ID_EXID, 5, "five", 0, 5},
    {kSTRT, KVLIB_ID_EXID, 5, "four", -1, 0},  // the index's name must match too
    {kSTRT, KVLIB_ID_EXID, kTX01, "Coded", 0, 2},
    {kSTRT, KVLIB_ID_EXID, KVLIB_BY_NAME, "Three", 0, 3},
    {kPALT, KVLIB_ID_VALUE, kBU01, nullptr, 1, 0},  // the first of two equal ids
    {kPALT, KVLIB_ID_VALUE, 5, nullptr, 1, 1},      // no index bit: small ids by value
    {kPALT, KVLIB_ID_VALUE, 1, nullptr, -1, 0},
    {kPALT, KVLIB_ID_VALUE, 0, nullptr, 1, 4},      // an empty resource still loads
    {kPALT, KVLIB_ID_NAME, 0, "ALPHA", 1, 0},       // the first of two equal names
    {kPALT, KVLIB_ID_EXID, kBU01, "dupid", 1, 2},
    {kPALT, KVLIB_ID_EXID, kBU03, "alpha", 1, 3},
    {kPALT, KVLIB_ID_EXID, KVLIB_BY_NAME, "alpha", 1, 0},
    {kPALT, KVLIB_ID_EXID, kBU02, "alpha", -1, 0},
    {kPALT, 7, kBU01, nullptr, -1, 0},  // unknown id kind
    {FourCharCode("NONE"), KVLIB_ID_VALUE, kBU01, nullptr, -1, 0},
};

// What a lookup found: nothing, or the resource's bytes.
struct Found {
  // Kept apart from the bytes, so that an empty resource and a missing one compare as different.
  bool found;
  Bytes bytes;
  bool operator==(const Found&) const = default;
};

Found Lookup(MPHandle lib, const Query& q) {
  const KVExID key = MakeExID(q.id, q.name ? q.name : "");
  // One integer argument carries a name key, a KVExID key or a plain number, and idType tells
  // which. The unknown kind 7 is passed as a plain number and must find nothing.
  const intptr_t dataID = q.idType == KVLIB_ID_NAME ? NameKey(q.name)
                          : q.idType == KVLIB_ID_EXID ? ExKey(key)
                                                      : static_cast<intptr_t>(q.id);
  // Takes no reference, so repeated lookups leave no counts behind.
  MPHandle h = KvLibMemHandle(GetKvLibDataHandleEx(lib, q.type, dataID, q.idType, 0));
  return h ? Found{true, HandleBytes(h)} : Found{false, {}};
}

// Adds nothing to the base fixture; it only gives these tests their own suite name.
class ResourceLibrary : public ResourceLibraryTest {};

TEST_F(ResourceLibrary, AllFileVersionsGiveTheSameLookups) {
  const LibraryContents contents = Sample();
  std::vector<std::vector<Found>> perVersion;
  for (int32_t version : {kLibraryVersion1_0, kLibraryVersion1_1, 0x10002}) {
    SCOPED_TRACE(version);
    // Restarting the manager empties the table, so the null-library lookups below see only the
    // file of the current version.
    ShutdownKvLibProcessing();
    ASSERT_EQ(InitKvLibProcessing(10, 1), 1);
    MPHandle lib = Open(NumberedName("v", version), contents, version);
    ASSERT_NE(lib, nullptr);
    std::vector<Found> results;
    for (const Query& q : kQueries) {
      SCOPED_TRACE(q.name ? q.name : std::to_string(q.id));
      const Found want = q.typeIndex < 0 ? Found{false, {}}
                                         : Found{true, contents.types[q.typeIndex].resources[q.entry].bytes};
      const Found got = Lookup(lib, q);
      EXPECT_EQ(got, want);
      EXPECT_EQ(Lookup(nullptr, q), want) << "through all libraries";
      results.push_back(got);
    }
    // Enumeration yields the stored ids and names in stored order.
    for (size_t t = 0; t < contents.types.size(); ++t) {
      const LibraryType& type = contents.types[t];
      // Goes one step past the last entry on purpose, to check that the enumeration reports its
      // end with 0.
      for (size_t e = 0; e <= type.resources.size(); ++e) {
        KVExID id{};
        const int32_t ok = GetKvLibIndexedDataID(lib, type.type, static_cast<int32_t>(e), &id);
        ASSERT_EQ(ok, e < type.resources.size() ? 1 : 0);
        if (ok) {
          EXPECT_EQ(id.id, type.resources[e].id);
          EXPECT_STREQ(id.name, type.resources[e].name.c_str());
        }
      }
    }
    perVersion.push_back(results);
  }
  // The same queries ran in the same order for each version, so the result lists can be compared
  // directly.
  EXPECT_EQ(perVersion[0], perVersion[1]);
  EXPECT_EQ(perVersion[0], perVersion[2]);
}

TEST_F(ResourceLibrary, TheLibraryOpenedLastWins) {
  const LibraryContents older{{{kPALT, 0, {{kBU01, "shared", {1, 1}}, {kBU02, "own", {2}}}}}};
  const LibraryContents newer{{{kPALT, 0, {{kBU01, "shared", {9, 9, 9}}}}}};
  // The two libraries also use different file versions, so the search has to cross from one format
  // to the other.
  const std::string olderPath = Write("older.cam", older, kLibraryVersion1_0);
  MPHandle a = AddKvLibDesciptor(olderPath.c_str());
  MPHandle b = Open("newer.cam", newer, kLibraryVersion1_1);
  ASSERT_TRUE(a && b);
  // Both libraries hold kBU01, and the search starts with the one opened last.
  EXPECT_EQ(HandleBytes(GetKvLibDataHandleEx(nullptr, kPALT, kBU01, 0, 0)), (Bytes{9, 9, 9}));
  EXPECT_EQ(HandleBytes(GetKvLibDataHandleEx(nullptr, kPALT, NameKey("SHARED"), KVLIB_ID_NAME, 0)), (Bytes{9, 9, 9}));
  // Records which library answered the latest lookup, here the newer one.
  EXPECT_EQ(gLastKVLibHandle, b);
  // The newer library has the type but not this id, so the search must go on to the older one and
  // not stop at the type.
  EXPECT_EQ(HandleBytes(GetKvLibDataHandleEx(nullptr, kPALT, kBU02, 0, 0)), (Bytes{2}));
  EXPECT_EQ(gLastKVLibHandle, a);
  // Naming a library limits the search to it, whatever was opened later.
  EXPECT_EQ(HandleBytes(GetKvLibDataHandleEx(a, kPALT, kBU01, 0, 0)), (Bytes{1, 1}));
  MPHandle holder = nullptr;
  ASSERT_NE(GetKvLibDataEntryEx(nullptr, kPALT, kBU02, 0, &holder), nullptr);
  EXPECT_EQ(holder, a);

  // The same file under another letter case is the same library, opened once.
  std::string shouted = olderPath;
  std::transform(shouted.begin(), shouted.end(), shouted.begin(), [](unsigned char c) { return std::toupper(c); });
  EXPECT_EQ(AddKvLibDesciptor(shouted.c_str()), a);
  EXPECT_EQ(KVLibTable->count, 2);

  EXPECT_EQ(RemoveKvLibDesciptor(b), 0);
  EXPECT_EQ(IsHandleKVLib(b), 0);
  // Closing the newer library uncovers the older one's resource of the same id.
  EXPECT_EQ(HandleBytes(GetKvLibDataHandleEx(nullptr, kPALT, kBU01, 0, 0)), (Bytes{1, 1}));
  EXPECT_EQ(RemoveKvLibDesciptor(a), 0);
  EXPECT_EQ(KVLibTable->count, 0);
  EXPECT_EQ(GetKvLibDataHandleEx(nullptr, kPALT, kBU02, 0, 0), nullptr);
  // Null stands for all open libraries in a lookup, so it passes as a library handle even when the
  // table is empty.
  EXPECT_EQ(IsHandleKVLib(nullptr), 1);
}

TEST_F(ResourceLibrary, OpeningFailsCleanlyWhenTheTableIsFullOrTheFileMissing) {
  ShutdownKvLibProcessing();
  // Room for two libraries only, so the third open below must fail.
  ASSERT_EQ(InitKvLibProcessing(2, 0), 1);
  const LibraryContents c{{{kPALT, 0, {{kBU01, "x", {1}}}}}};
  // A failed open must not use up a slot: both libraries opened next still fit into the table of
  // two.
  EXPECT_EQ(AddKvLibDesciptor((folder_ / "missing.cam").c_str()), nullptr);
  ASSERT_NE(Open("one.cam", c, kLibraryVersion1_1), nullptr);
  ASSERT_NE(Open("two.cam", c, kLibraryVersion1_1), nullptr);
  EXPECT_EQ(Open("three.cam", c, kLibraryVersion1_1), nullptr);
  EXPECT_EQ(KVLibTable->count, 2);
  EXPECT_EQ(AddKvLibDesciptor(std::string(300, 'a').c_str()), nullptr);
}

TEST_F(ResourceLibrary, CountedLookupsFreeTheDataWhenTheLastIsGivenBack) {
  const LibraryContents c{{{kPALT, 0, {{kBU01, "pal", {1, 2, 3}}}}}};
  const std::string path = Write("counts.cam", c, kLibraryVersion1_1);
  MPHandle lib = AddKvLibDesciptor(path.c_str());
  ASSERT_NE(lib, nullptr);
  // Looks the entry up anew on each call, so the checks see its present count and handle.
  auto entry = [&] { return GetKvLibDataEntryEx(lib, kPALT, kBU01, 0, nullptr); };

  MPHandle h = KvLibMemHandle(GetKvLibDataHandleEx(lib, kPALT, kBU01, 0, KVLIB_ADD_REF));
  ASSERT_NE(h, nullptr);
  // The data is already loaded, so the second counted lookup returns the same handle and raises
  // the count from 1 to 2.
  EXPECT_EQ(GetKvLibDataHandleEx(lib, kPALT, kBU01, 0, KVLIB_ADD_REF), h);
  EXPECT_EQ(GetKvLibDataHandleEx(nullptr, kPALT, kBU01, 0, 0), h) << "uncounted lookups share the data";
  EXPECT_EQ(entry()->refCount, 2);
  EXPECT_EQ(gLastDEPtr, entry());

  DisposeKvLibDataHandleEx(h, 0);  // not counted: nothing happens while others hold it
  // The count goes from 2 to 1 here and the data stays; the next counted disposal takes it to 0
  // and frees it.
  DisposeKvLibDataHandleEx(h, 1);
  EXPECT_TRUE(HandleIsLive(h));
  EXPECT_EQ(entry()->refCount, 1);
  DisposeKvLibDataHandleEx(h, 1);
  EXPECT_FALSE(HandleIsLive(h));
  EXPECT_EQ(entry()->handle, nullptr);

  // Unloaded data is read from the file again.
  {
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    // The only resource ends the file, so 3 bytes before the end is its first byte, which changes
    // from 1 to 7. Getting 7 back proves a fresh read and not a kept copy.
    std::fseek(f, -3, SEEK_END);
    std::fputc(7, f);
    std::fclose(f);
  }
  MPHandle again = KvLibMemHandle(GetKvLibDataHandleEx(lib, kPALT, kBU01, 0, 0));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(HandleBytes(again), (Bytes{7, 2, 3}));
  EXPECT_EQ(entry()->refCount, 0);
  DisposeKvLibDataHandleEx(again, 0);  // count 0: unloaded at once
  EXPECT_FALSE(HandleIsLive(again));
  EXPECT_EQ(entry()->handle, nullptr);

  // A handle no library holds is freed as plain memory.
  const uint8_t bytes[2] = {1, 2};
  MPHandle own = CopyToMPHandle(bytes, 2);
  DisposeKvLibDataHandleEx(own, 1);
  EXPECT_FALSE(HandleIsLive(own));
  // Disposing of null is allowed and does nothing.
  DisposeKvLibDataHandleEx(nullptr, 1);

  // Closing a library unloads what it still holds, counted or not.
  MPHandle held = KvLibMemHandle(GetKvLibDataHandleEx(lib, kPALT, kBU01, 0, KVLIB_ADD_REF));
  RemoveKvLibDesciptor(lib);
  EXPECT_FALSE(HandleIsLive(held));
  // The pointer to the last entry used must be cleared with the library, or it would point at an
  // entry that is gone.
  EXPECT_EQ(gLastDEPtr, nullptr);
}

TEST_F(ResourceLibrary, HeadLocksBalanceInBothLockingModes) {
  const LibraryContents c{{{kPALT, 0, {{kBU01, "pal", {1}}}}}};
  // The second argument of InitKvLibProcessing chooses the mode: with 1 a library's head stays
  // locked while it is open, with 0 it is locked only during a call.
  for (int32_t locked : {0, 1}) {
    SCOPED_TRACE(locked);
    ShutdownKvLibProcessing();
    ASSERT_EQ(InitKvLibProcessing(4, locked), 1);
    MPHandle lib = Open(NumberedName("locks", locked), c, kLibraryVersion1_1);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(GetMPHandleLockState(lib), locked);
    MPHandle h = KvLibMemHandle(GetKvLibDataHandleEx(nullptr, kPALT, kBU01, 0, KVLIB_ADD_REF));
    // This id does not exist. The path for a failed search has to undo its lock just like the
    // successful one.
    GetKvLibDataHandleEx(lib, kPALT, kBU02, 0, 0);
    GetKvLibDataEntryEx(nullptr, kPALT, kBU01, 0, nullptr);
    GetKvLibIndexedDataID(nullptr, kPALT, 0, nullptr);
    GetKvLibIndexedType(lib, 0, nullptr);
    // Raises the count from 1 to 2 and the next call brings it back to 1, so DisposeKvLibDataID
    // then meets data that is still held.
    AddKvLibDataHandleRef(h, 1);
    DisposeKvLibDataHandleEx(h, 1);
    DisposeKvLibDataID(lib, kPALT, kBU01, 0);
    // A call that locks without unlocking, or the reverse, leaves a number other than the starting
    // one.
    EXPECT_EQ(GetMPHandleLockState(lib), locked);
  }
}

// Shared by all runs of RecordingTranslator, so a test must clear it before relying on its
// contents.
std::vector<int32_t> gMessages;

// Notes the message and passes the work to the default translator. That one refuses to stream, so
// a streamed load is handed on as an ordinary load.
intptr_t RecordingTranslator(MPHandle lib, uint32_t type, intptr_t id, KVLibDataEntry* e, int32_t msg) {
  gMessages.push_back(msg);
  return KVLibDefTranslator(lib, type, id, e, msg == KVLIB_MSG_LOAD_STREAM ? KVLIB_MSG_LOAD : msg);
}

// Claims success but loads nothing.
intptr_t EmptyTranslator(MPHandle, uint32_t, intptr_t, KVLibDataEntry* e, int32_t msg) {
  // The entry's address looks like success to the caller, while e->handle stays null.
  return msg == KVLIB_MSG_LOAD ? reinterpret_cast<intptr_t>(e) : 0;
}

TEST_F(ResourceLibrary, TranslatorsLoadAndDisposeTheirTypes) {
  const LibraryContents c{{{kPICT, 0, {{kBU01, "pic", {4, 5}}}}, {kPALT, 0, {{kBU01, "pal", {6}}}}}};
  MPHandle lib = Open("trans.cam", c, kLibraryVersion1_1);
  ASSERT_NE(lib, nullptr);
  gMessages.clear();
  ASSERT_EQ(KVLibRegisterTranslator(kPICT, RecordingTranslator), 1);
  EXPECT_EQ(KVLibGetTransProc(kPICT), &RecordingTranslator);
  EXPECT_EQ(KVLibGetTransProc(kPALT), &KVLibDefTranslator);

  // The stream flag makes the manager send KVLIB_MSG_LOAD_STREAM in place of the plain load
  // message.
  MPHandle h = KvLibMemHandle(GetKvLibDataHandleEx(lib, kPICT, kBU01, 0, KVLIB_ADD_REF | KVLIB_STREAM));
  EXPECT_EQ(HandleBytes(h), (Bytes{4, 5}));
  DisposeKvLibDataHandleEx(h, 1);
  // One load and one disposal: giving back the only reference goes through the type's own
  // translator as well.
  EXPECT_EQ(gMessages, (std::vector<int32_t>{KVLIB_MSG_LOAD_STREAM, KVLIB_MSG_DISPOSE}));

  // The default translator does not stream.
  EXPECT_EQ(GetKvLibDataHandleEx(lib, kPALT, kBU01, 0, KVLIB_STREAM), nullptr);

  // A translator that leaves the entry empty fails the lookup, and a later one tries again.
  ASSERT_EQ(KVLibRegisterTranslator(kPICT, EmptyTranslator), 1);
  EXPECT_EQ(GetKvLibDataHandleEx(lib, kPICT, kBU01, 0, KVLIB_ADD_REF), nullptr);
  // The lookup asked for a reference, but a failed load must not leave one behind.
  EXPECT_EQ(GetKvLibDataEntryEx(lib, kPICT, kBU01, 0, nullptr)->refCount, 0);
  // Registering null removes the type's own translator and so brings back the default one.
  ASSERT_EQ(KVLibRegisterTranslator(kPICT, nullptr), 1);
  EXPECT_EQ(KVLibGetTransProc(kPICT), &KVLibDefTranslator);
  EXPECT_EQ(HandleBytes(GetKvLibDataHandleEx(lib, kPICT, kBU01, 0, 0)), (Bytes{4, 5}));
}

TEST_F(ResourceLibrary, ReferenceCountedTranslatorSharesItsBlock) {
  const LibraryContents c{{{kFONT, 0, {{kBU01, "font", {8, 9}}}}}};
  MPHandle lib = Open("font.cam", c, kLibraryVersion1_1);
  ASSERT_EQ(KVLibRegisterTranslator(kFONT, KVLibDefRefTranslator), 1);
  MPHandle h = KvLibMemHandle(GetKvLibDataHandleEx(lib, kFONT, kBU01, 0, 0));
  ASSERT_NE(h, nullptr);
  // This translator puts two bytes in front of the resource's 8 and 9, still zero because nobody
  // has taken a reference.
  EXPECT_EQ(HandleBytes(h), (Bytes{0, 0, 8, 9}));
  KVLibDataEntry* e = GetKvLibDataEntryEx(lib, kFONT, kBU01, 0, nullptr);
  EXPECT_EQ(KVLibTransDispatch(lib, kFONT, kBU01, e, KVLIB_MSG_ADD_REF), 1);
  EXPECT_EQ(KVLibTransDispatch(lib, kFONT, kBU01, e, KVLIB_MSG_ADD_REF), 1);
  // The count is read from the block's own handle, through GetMPRefHandleCount, and not from the
  // entry.
  EXPECT_EQ(GetMPRefHandleCount(h), 2);
  // With two references taken, the first disposal only lowers the count and the second frees the
  // block and clears the entry, even though both pass 0 as the second argument.
  DisposeKvLibDataHandleEx(h, 0);
  EXPECT_TRUE(HandleIsLive(h));
  EXPECT_EQ(e->handle, h);
  DisposeKvLibDataHandleEx(h, 0);
  EXPECT_FALSE(HandleIsLive(h));
  EXPECT_EQ(e->handle, nullptr);
}

// The registry test compares only the addresses of these two; no resource is loaded through them.
intptr_t AnyTranslator(MPHandle, uint32_t, intptr_t, KVLibDataEntry*, int32_t) { return 0; }
intptr_t OtherTranslator(MPHandle, uint32_t, intptr_t, KVLibDataEntry*, int32_t) { return 1; }

TEST_F(ResourceLibrary, TheRegistryHoldsTenTranslators) {
  // The manager registers the art translators itself; start from an empty registry.
  EXPECT_EQ(KVLibTranslators[0].id, FourCharCode("TILG"));
  // The slots keep the order of registration, which the removal checks further down rely on as
  // well.
  EXPECT_EQ(KVLibTranslators[1].id, FourCharCode("IMAG"));
  EXPECT_EQ(KVLibTranslators[2].id, FourCharCode("TILE"));
  while (KVLibTranslators[0].id != 0) KVLibRegisterTranslator(KVLibTranslators[0].id, nullptr);
  const char* types[] = {"TY00", "TY01", "TY02", "TY03", "TY04", "TY05", "TY06", "TY07", "TY08", "TY09"};
  for (const char* t : types) ASSERT_EQ(KVLibRegisterTranslator(FourCharCode(t), AnyTranslator), 1);
  // The registry is full, yet this works: a type already present has its translator replaced in
  // its slot and needs no new one.
  ASSERT_EQ(KVLibRegisterTranslator(FourCharCode("TY04"), OtherTranslator), 1);
  EXPECT_EQ(KVLibGetTransProc(FourCharCode("TY04")), &OtherTranslator);
  // The array has one more element than the limit, and its zero id marks the end of the list.
  EXPECT_EQ(KVLibTranslators[KVLIB_MAX_TRANSLATORS].id, 0u);
  // Runs in a child process, so the fatal exit of the eleventh registration leaves this process
  // and its full registry as they were.
  EXPECT_EXIT(KVLibRegisterTranslator(FourCharCode("ABCD"), AnyTranslator), ::testing::ExitedWithCode(1),
              "Too many translators:ABCD");
  // Removing a type that was never registered is no registration: not fatal, and the type
  // keeps the default translator.
  ASSERT_EQ(KVLibRegisterTranslator(FourCharCode("ABCD"), nullptr), 1);
  EXPECT_EQ(KVLibGetTransProc(FourCharCode("ABCD")), &KVLibDefTranslator);
  // The last slot is unchanged, so the removal of an unknown type moved nothing.
  EXPECT_EQ(KVLibTranslators[9].id, FourCharCode("TY09"));
  // Removing one closes the gap and makes room again.
  ASSERT_EQ(KVLibRegisterTranslator(FourCharCode("TY00"), nullptr), 1);
  // Later entries move down by one: TY01 goes from slot 1 to slot 0, TY09 from 9 to 8, and slot 9
  // becomes free for ABCD.
  EXPECT_EQ(KVLibTranslators[0].id, FourCharCode("TY01"));
  EXPECT_EQ(KVLibTranslators[9].id, 0u);
  ASSERT_EQ(KVLibRegisterTranslator(FourCharCode("ABCD"), AnyTranslator), 1);
  EXPECT_EQ(KVLibTranslators[9].id, FourCharCode("ABCD"));
}

TEST_F(ResourceLibrary, EntryQueriesDetachAndExplicitDisposal) {
  // STRT has no resources, but it is still listed as a type.
  const LibraryContents c{{{kPALT, 0, {{kBU01, "first", {1}}, {kBU02, "second", {2}}}}, {kSTRT, 0, {}}}};
  MPHandle lib = Open("entries.cam", c, kLibraryVersion1_0);
  ASSERT_NE(lib, nullptr);

  uint32_t type = 0;
  EXPECT_EQ(GetKvLibIndexedType(lib, 1, &type), 1);
  EXPECT_EQ(type, kSTRT);
  EXPECT_EQ(GetKvLibIndexedType(lib, 2, &type), 0);
  EXPECT_EQ(GetKvLibIndexedType(lib, -1, &type), 0);

  // A key with an id matches by the id alone here.
  const KVExID wrongName = MakeExID(kBU02, "other");
  KVLibDataEntry* e = GetKvLibDataEntryEx(lib, kPALT, ExKey(wrongName), KVLIB_ID_EXID, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->name, "second");
  // The same key fails here: unlike the entry query, the handle lookup also compares the name, and
  // "other" is not "second".
  EXPECT_EQ(GetKvLibDataHandleEx(lib, kPALT, ExKey(wrongName), KVLIB_ID_EXID, 0), nullptr);

  MPHandle h = KvLibMemHandle(GetKvLibDataHandleEx(lib, kPALT, kBU02, 0, 0));
  // The result is the new count, 0 + 3.
  EXPECT_EQ(AddKvLibDataHandleRef(h, 3), 3);
  MPHandle copy = KvLibMemHandle(DetachKvLibDataHandle(h));  // still counted: the caller gets a copy
  ASSERT_NE(copy, h);
  EXPECT_EQ(HandleBytes(copy), (Bytes{2}));
  EXPECT_EQ(e->handle, h);
  // No library holds the copy, so it is freed as plain memory and the original stays loaded.
  DisposeKvLibDataHandleEx(copy, 1);
  EXPECT_FALSE(HandleIsLive(copy));

  DisposeKvLibDataID(lib, kPALT, kBU02, 0);  // counted: stays
  EXPECT_EQ(e->handle, h);
  // A negative amount gives references back, here all three, which is what lets the next call hand
  // over the original handle.
  EXPECT_EQ(AddKvLibDataHandleRef(h, -3), 0);
  EXPECT_EQ(DetachKvLibDataHandle(h), h);  // uncounted: the caller takes it over
  EXPECT_EQ(e->handle, nullptr);
  EXPECT_TRUE(HandleIsLive(h));
  // After the takeover the library no longer knows this handle, so the caller has to free it.
  DeallocMPHandle(h);

  MPHandle first = KvLibMemHandle(GetKvLibDataHandleEx(lib, kPALT, NameKey("FIRST"), KVLIB_ID_NAME, 0));
  DisposeKvLibDataID(lib, kPALT, NameKey("first"), KVLIB_ID_NAME);
  EXPECT_FALSE(HandleIsLive(first));
  // The handle was freed just above and belongs to no entry, so no reference is added and the
  // result is 0.
  EXPECT_EQ(AddKvLibDataHandleRef(first, 1), 0);

  // Disposal by id needs one particular library, so null stops the program. The check runs in a
  // child process, and the test itself goes on.
  EXPECT_DEATH(DisposeKvLibDataID(nullptr, kPALT, kBU01, 0), "debug_chk");
}

TEST_F(ResourceLibrary, SharedReadsContinueAndReopen) {
  const LibraryContents c{{{kPALT, 0, {{kBU01, "a", {1, 2, 3}}, {kBU02, "b", {4, 5}}}}}};
  MPHandle lib = Open("reads.cam", c, kLibraryVersion1_1);
  KVLibDataEntry* a = GetKvLibDataEntryEx(lib, kPALT, kBU01, 0, nullptr);
  ASSERT_NE(a, nullptr);
  uint8_t buf[5] = {};
  ASSERT_EQ(LoadKvLibDataToPtr(lib, a->offset, 3, buf), 0);
  // Reads on from where the previous read of the shared file stopped. The second resource lies
  // directly behind the first, so 4 and 5 follow 1, 2 and 3.
  ASSERT_EQ(LoadKvLibDataToPtr(lib, KVLIB_OFFSET_CONTINUE, 2, buf + 3), 0);
  EXPECT_EQ(Bytes(buf, buf + 5), (Bytes{1, 2, 3, 4, 5}));
  // Both resources are read and the file ends here. The function returns the bare code, while the
  // last error holds it with the top two bits set.
  EXPECT_EQ(LoadKvLibDataToPtr(lib, KVLIB_OFFSET_CONTINUE, 1, buf), static_cast<int32_t>(GL_ERR_UNEXPECTED_EOF));
  EXPECT_EQ(GetLastGLError(), GL_ERR_UNEXPECTED_EOF | 0xC0000000u);

  // A closed shared handle is opened again by the next read.
  EXPECT_EQ(CloseKvLibFile(lib), 0);
  // The table marks a closed file with -1, and the next load replaces that with a newly opened
  // one.
  EXPECT_EQ(FindKvLibDescEntry(lib)->fd, -1);
  EXPECT_EQ(HandleBytes(GetKvLibDataHandleEx(lib, kPALT, kBU02, 0, 0)), (Bytes{4, 5}));
  EXPECT_NE(FindKvLibDescEntry(lib)->fd, -1);

  const int32_t own = CreateKvLibFilePointer(lib, 1);
  EXPECT_GE(own, 0);
  // This descriptor is separate from the shared one in the table, so its owner has to close it
  // with PClose.
  EXPECT_NE(own, FindKvLibDescEntry(lib)->fd);
  PClose(own);
  // Without a particular library there is no file to open, and the result is -1.
  EXPECT_EQ(CreateKvLibFilePointer(nullptr, 0), -1);
}

}  // namespace res_resource_library_test
