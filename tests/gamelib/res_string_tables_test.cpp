/*
 * Exercises string tables, packed blocks holding a count, 16-bit offsets and zero-terminated
 * strings, and the lookup of picture and palette types by file extension. Edits run on bare
 * handles and are compared byte for byte with images built by a separate writer, so a wrong offset
 * shows up even when the strings still read well. Damaged and oversized tables follow, where a
 * refused edit must change nothing. The library tests then load the same layout through a resource
 * library, where each load has to be paired with an unload before the table goes away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelib/res/file_type_tables.h"
#include "gamelib/res/string_tables.h"
#include "tools/library_test_fixture.h"
#include "tools/string_table_writer.h"

namespace res_string_tables_test {

// The caller owns the handle and must pass it to DeallocMPHandle.
MPHandle MakeTable(const std::vector<std::string>& strings) {
  Bytes b;
  EXPECT_TRUE(BuildStringTable(strings, 0, 0, &b));
  return CopyToMPHandle(b.data(), static_cast<int32_t>(b.size()));
}

Bytes TableBytes(const std::vector<std::string>& strings) {
  Bytes b;
  EXPECT_TRUE(BuildStringTable(strings, 0, 0, &b));
  return b;
}

// Reads the layout straight from the bytes instead of asking the code under test: a little-endian
// count in bytes 0 and 1, then one little-endian offset per string from byte 4 on. Offsets count
// from the start of the table.
std::vector<uint16_t> Offsets(MPHandle h) {
  const Bytes b = HandleBytes(h);
  std::vector<uint16_t> out;
  for (size_t i = 0; i < static_cast<size_t>(b[0] | (b[1] << 8)); ++i)
    out.push_back(static_cast<uint16_t>(b[4 + 2 * i] | (b[5 + 2 * i] << 8)));
  return out;
}

std::vector<std::string> Strings(MPHandle h) {
  std::vector<std::string> out;
  // A null pointer ends the walk, so a string that cannot be read also hides those after it. The
  // id 0 has no effect on a table handle.
  for (int32_t i = 0; const char* s = GetKVStrPtr(h, 0, i); ++i) out.push_back(s);
  return out;
}

TEST(StringTables, BuildingInsertingAndRemoving) {
  MPHandle t = CreateKVStrTbl();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(HandleBytes(t), (Bytes{0, 0, 0, 0}));
  ASSERT_EQ(AddKVStrTblStr(t, 0, "A"), 1);
  ASSERT_EQ(AddKVStrTblStr(t, -1, "BC"), 1);  // outside the table: appended
  ASSERT_EQ(AddKVStrTblStr(t, 2, ""), 1);
  EXPECT_EQ(HandleBytes(t), TableBytes({"A", "BC", ""}));
  // Three offsets after the 4-byte head put the first string at 4 + 3 * 2 = 10. "A" takes 2 bytes
  // with its terminator and "BC" takes 3, giving 12 and 15, and the empty string's lone terminator
  // makes the size 16.
  EXPECT_EQ(Offsets(t), (std::vector<uint16_t>{10, 12, 15}));
  EXPECT_EQ(GetKVStrTblSize(t), 16);

  MPHandle added = MPDuplicateHandle(t);
  ASSERT_EQ(AddKVStrTblStr(added, 1, "X"), 1);
  EXPECT_EQ(Strings(added), (std::vector<std::string>{"A", "X", "BC", ""}));
  // An insert moves every string, even those before it: the extra offset shifts "A" from 10 to 12,
  // and "BC" moves by 4, two for the offset and two for "X".
  EXPECT_EQ(Offsets(added), (std::vector<uint16_t>{12, 14, 16, 19}));
  EXPECT_EQ(GetKVStrTblSize(added), 20);
  ASSERT_EQ(AddKVStrTblStr(added, 7, "end"), 1);
  EXPECT_EQ(HandleBytes(added), TableBytes({"A", "X", "BC", "", "end"}));

  MPHandle removed = MPDuplicateHandle(t);
  ASSERT_EQ(RemoveKVStrTblStr(removed, 0), 1);
  EXPECT_EQ(HandleBytes(removed), TableBytes({"BC", ""}));
  EXPECT_EQ(Offsets(removed), (std::vector<uint16_t>{8, 11}));
  EXPECT_EQ(GetKVStrTblSize(removed), 12);
  // The handle itself shrinks, not just the size worked out from the contents.
  EXPECT_EQ(GetMPHandleSize(removed), 12);
  const Bytes before = HandleBytes(removed);
  // Removing an index outside the table counts as success and changes nothing, unlike adding,
  // where such an index appends.
  EXPECT_EQ(RemoveKVStrTblStr(removed, 3), 1);
  EXPECT_EQ(RemoveKVStrTblStr(removed, -1), 1);
  EXPECT_EQ(HandleBytes(removed), before);

  ASSERT_EQ(ReplaceKVStrTblStr(t, 1, "longer"), 1);
  EXPECT_EQ(HandleBytes(t), TableBytes({"A", "longer", ""}));
  // Indexes close up after each removal, so the two removals at 0 take "A" and then "longer".
  ASSERT_EQ(RemoveKVStrTblStr(t, 2), 1);
  ASSERT_EQ(RemoveKVStrTblStr(t, 0), 1);
  ASSERT_EQ(RemoveKVStrTblStr(t, 0), 1);
  EXPECT_EQ(HandleBytes(t), (Bytes{0, 0, 0, 0}));

  EXPECT_EQ(AddKVStrTblStr(nullptr, 0, "x"), 0);
  EXPECT_EQ(AddKVStrTblStr(t, 0, nullptr), 0);
  EXPECT_EQ(RemoveKVStrTblStr(nullptr, 0), 0);
  EXPECT_EQ(ReplaceKVStrTblStr(nullptr, 0, "x"), 0);
  for (MPHandle h : {t, added, removed}) DeallocMPHandle(h);
}

TEST(StringTables, ReoffsetRepairsOffsetsFromThePackedStrings) {
  MPHandle t = MakeTable({"one", "two", "three"});
  uint8_t* p = static_cast<uint8_t*>(LockMPHandle(t, 1));
  // The strings start at 10 and the table is 24 bytes long, so 0x77 (119) points past its end.
  // Only index 0 is lost, as each lookup depends on its own offset.
  p[4] = 0x77;  // a stray first offset
  LockMPHandle(t, 0);
  EXPECT_EQ(GetKVStrPtr(t, 0, 0), nullptr);
  EXPECT_STREQ(GetKVStrPtr(t, 0, 1), "two");
  ASSERT_EQ(ReoffsetKVStrTbl(t), 1);
  EXPECT_EQ(Strings(t), (std::vector<std::string>{"one", "two", "three"}));
  DeallocMPHandle(t);
}

TEST(StringTables, TablesStopAt65535Bytes) {
  MPHandle t = MakeTable({std::string(65520, 'x')});  // 6 + 65521 = 65527 bytes
  EXPECT_EQ(AddKVStrTblStr(t, 0, "abcd"), 1);         // + 7 = 65534
  EXPECT_EQ(AddKVStrTblStr(t, 0, "a"), 0);            // + 4 would pass the limit
  EXPECT_EQ(GetKVStrTblSize(t), 65534);
  EXPECT_STREQ(GetKVStrPtr(t, 0, 0), "abcd");
  DeallocMPHandle(t);

  // A handle holding more than 16-bit offsets can address is no table to edit.
  Bytes big = {1, 0, 0, 0, 6, 0};
  // The offset 6 is right and the string is terminated, so the total of 65607 bytes is the one
  // reason to refuse this table.
  big.insert(big.end(), 65600, 'x');
  big.push_back(0);
  MPHandle tooBig = CopyToMPHandle(big.data(), static_cast<int32_t>(big.size()));
  EXPECT_EQ(GetKVStrTblSize(tooBig), 0);
  EXPECT_EQ(AddKVStrTblStr(tooBig, 0, "a"), 0);
  EXPECT_EQ(ReoffsetKVStrTbl(tooBig), 0);
  EXPECT_EQ(HandleBytes(tooBig), big);
  DeallocMPHandle(tooBig);
}

// Each damaged table: what GetKVStrPtr still finds, and whether edits are refused. A refused
// edit leaves the bytes as they were.
TEST(StringTables, DamagedTablesAreReadOnlyAsFarAsTheyHold) {
  struct Case {
    const char* what;
    Bytes bytes;
    // Indexes past the end of this list must give null too.
    std::vector<const char*> strings;  // null where the index must give null
    // Turns on the strings, not the offsets: a bad offset can be rebuilt from the packed strings,
    // but a missing terminator leaves no end to find. Only rows with false go through the edits
    // below.
    bool editable;
  } cases[] = {
      {"shorter than a head", {1, 0, 0}, {}, false},
      {"count beyond the offsets", {5, 0, 0, 0, 6, 0}, {nullptr, nullptr}, false},
      {"offset past the end", {1, 0, 0, 0, 40, 0, 'a', 0}, {nullptr}, true},
      {"offset into the offsets", {2, 0, 0, 0, 8, 0, 5, 0, 'a', 0, 'b', 0}, {"a", nullptr}, true},
      {"unterminated string", {2, 0, 0, 0, 8, 0, 10, 0, 'a', 0, 'b', 'c'}, {"a", nullptr}, false},
      {"offset at the last byte, no terminator", {1, 0, 0, 0, 6, 0, 'z'}, {nullptr}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MPHandle t = CopyToMPHandle(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    // Asks one index more than listed, so the row with no strings still gets a lookup.
    for (size_t i = 0; i < c.strings.size() + 1; ++i) {
      const char* got = GetKVStrPtr(t, 0, static_cast<int32_t>(i));
      if (i < c.strings.size() && c.strings[i] != nullptr) {
        EXPECT_STREQ(got, c.strings[i]) << i;
      } else {
        EXPECT_EQ(got, nullptr) << i;
      }
    }
    if (!c.editable) {
      EXPECT_EQ(GetKVStrTblSize(t), 0);
      EXPECT_EQ(AddKVStrTblStr(t, 0, "new"), 0);
      EXPECT_EQ(RemoveKVStrTblStr(t, 0), 0);
      EXPECT_EQ(ReplaceKVStrTblStr(t, 0, "new"), 0);
      EXPECT_EQ(ReoffsetKVStrTbl(t), 0);
      EXPECT_EQ(HandleBytes(t), c.bytes);
    }
    DeallocMPHandle(t);
  }
  EXPECT_EQ(GetKVStrPtr(nullptr, 0, 0), nullptr) << "no libraries open";
}

class StringTablesInLibraries : public ResourceLibraryTest {};

TEST_F(StringTablesInLibraries, LoadingCountsAndLocksTheTable) {
  // Resource 8 claims 9 strings, which needs 22 bytes before any text, but has 6. Resource 9 is
  // too short for the head.
  const LibraryContents c{{{KVSTR_TYPE, 0,
                            {{7, "menu", TableBytes({"File", "Edit", "Quit"})},
                             {8, "bad", {9, 0, 0, 0, 4, 0}},
                             {9, "short", {1, 0}}}}}};
  MPHandle lib = Open("strings.cam", c, kLibraryVersion1_1);
  ASSERT_NE(lib, nullptr);

  MPHandle t = LoadKVStrTbl(lib, 7);
  ASSERT_NE(t, nullptr);
  // The upper-case key finds "menu", and a null library searches the open ones. The second load
  // returns the same handle and adds one lock and one reference.
  EXPECT_EQ(LoadKVStrTblEx(nullptr, NameKey("MENU"), KVLIB_ID_NAME), t);
  EXPECT_EQ(GetMPHandleLockState(t), 2);
  EXPECT_EQ(GetKvLibDataEntryEx(lib, KVSTR_TYPE, 7, 0, nullptr)->refCount, 2);

  EXPECT_STREQ(GetKVStrPtr(lib, 7, 2), "Quit");
  EXPECT_STREQ(GetKVStrPtr(nullptr, 7, 0), "File");
  EXPECT_EQ(GetKVStrPtr(lib, 7, 3), nullptr);
  EXPECT_EQ(GetKVStrPtr(lib, 99, 0), nullptr);
  EXPECT_STREQ(GetKVStrPtr(t, 12345, 1), "Edit") << "a table handle ignores the id";
  // Such an address is good only while the table stays loaded. These lookups take no reference of
  // their own, since two unloads are enough to free it below.
  EXPECT_EQ(GetKVStrPtr(lib, 7, 1), GetKVStrPtr(t, 0, 1)) << "the address points into the loaded table";

  UnloadKVStrTbl(t);
  EXPECT_TRUE(HandleIsLive(t));
  UnloadKVStrTbl(t);
  EXPECT_FALSE(HandleIsLive(t));
  EXPECT_EQ(GetKvLibDataEntryEx(lib, KVSTR_TYPE, 7, 0, nullptr)->handle, nullptr);

  // Malformed tables are refused and their reference given back.
  for (uint32_t id : {8u, 9u}) {
    EXPECT_EQ(LoadKVStrTbl(lib, id), nullptr);
    KVLibDataEntry* e = GetKvLibDataEntryEx(lib, KVSTR_TYPE, id, 0, nullptr);
    EXPECT_EQ(e->handle, nullptr);
    EXPECT_EQ(e->refCount, 0);
  }
  EXPECT_EQ(LoadKVStrTbl(lib, 99), nullptr);
  UnloadKVStrTbl(nullptr);
}

// Case does not matter, and one extension can have both types, as .pcx and .lbm do. A dot in a
// folder name does not count, and a name with two dots gets 0 for both.
TEST(FileTypeTables, ExtensionsMapToTypes) {
  struct Case {
    const char* name;
    int32_t picture, palette;
  } cases[] = {
      {"intro.smk", 6, 0}, {"art\\Title.Tga", 1, 0}, {"c:\\pics\\scene.lbm", 2, 4}, {"x.IFF", 3, 0},
      {"x.flc", 4, 0},     {"x.pcx", 5, 5},          {"colours.act", 0, 2},         {"a.pal", 0, 1},
      {"a.raw", 0, 3},     {"noext", 0, 0},          {"pic.bmp", 0, 0},             {"dir.tga/file", 0, 0},
      {"two.dots.tga", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetPictureTypeFromExt(c.name), c.picture) << c.name;
    EXPECT_EQ(GetPaletteTypeFromExt(c.name), c.palette) << c.name;
  }
  EXPECT_EQ(GetPictureTypeFromExt(nullptr), 0);
  // An overlong name gives 0 even though it ends in a known extension.
  EXPECT_EQ(GetPictureTypeFromExt(std::string(400, 'a').append(".tga").c_str()), 0);
}

}  // namespace res_string_tables_test
