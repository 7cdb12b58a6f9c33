// The subtitle dictionary: lookups by the first 8 characters of a key, stores written by Add and
// Close or built in memory, and damaged files that must not be trusted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "presentation/headfilm/head_dictionary.h"
#include "support/temp_folder.h"

namespace head_dictionary_test {

using Bytes = std::vector<uint8_t>;
using Records = std::vector<std::pair<std::string, Bytes>>;

Bytes Text(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

void WriteStore(const std::string& name, const HeadDictionaryImages& images) {
  WriteWholeFile(name + ".HDX", std::string(images.index.begin(), images.index.end()));
  WriteWholeFile(name + ".HDD", std::string(images.data.begin(), images.data.end()));
}

// The record of key as a string (its length checked against the terminator), or "<none>".
std::string Lookup(HeadDictionary& dict, const char* key) {
  unsigned long size = 12345;
  char* record = dict.Find(key, &size);
  if (record == nullptr) return "<none>";
  EXPECT_EQ(record[size], '\0') << key;
  std::string text(record, size);
  std::free(record);
  return text;
}

TEST(HeadDictionary, FindsByTheFirstEightCharacters) {
  WriteStore("chat", BuildHeadDictionary({{"HCSTARA", Text("Greetings.")},
                                          {"CCSTARAB", Text("Eight.")},
                                          {"XXTHRTZ ", Text("With its blank.")},
                                          {"EMPTY", {}},
                                          {"ABC", Text("Short key.")}}));
  HeadDictionary dict;
  ASSERT_EQ(dict.Open("chat", kHeadDictionaryRead), 1);
  EXPECT_EQ(dict.GetNumEntries(), 5);
  EXPECT_EQ(Lookup(dict, "HCSTARA"), std::string("Greetings.", 11));
  // A 12-character key finds the record of its first 8; two keys differing after 8 agree.
  EXPECT_EQ(Lookup(dict, "CCSTARABXYZW"), std::string("Eight.", 7));
  EXPECT_EQ(Lookup(dict, "CCSTARAB1234"), std::string("Eight.", 7));
  EXPECT_EQ(Lookup(dict, "XXTHRTZ "), std::string("With its blank.", 16));
  EXPECT_EQ(Lookup(dict, "XXTHRTZ"), "<none>");
  EXPECT_EQ(Lookup(dict, "AB"), "<none>");
  EXPECT_EQ(Lookup(dict, "ABCD"), "<none>");
  EXPECT_EQ(Lookup(dict, "ZZZ"), "<none>");
  // A record of length 0: an empty buffer, terminated.
  unsigned long size = 99;
  char* empty = dict.Find("EMPTY", &size);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(empty[0], '\0');
  std::free(empty);
  EXPECT_EQ(dict.Close(), 1);
}

TEST(HeadDictionary, ZeroEntriesOpenAndFindNothing) {
  WriteStore("none", BuildHeadDictionary({}));
  HeadDictionary dict;
  ASSERT_EQ(dict.Open("none", kHeadDictionaryRead), 1);
  EXPECT_EQ(dict.GetNumEntries(), 0);
  EXPECT_EQ(Lookup(dict, "ANY"), "<none>");
}

TEST(HeadDictionary, WrittenStoreMatchesTheBuiltImages) {
  const Records records = {{"ZED", Text("last")}, {"ALPHA", Text("first")}, {"MIDDLE12345", Text("m")}};
  HeadDictionary writer;
  ASSERT_EQ(writer.Open("made", kHeadDictionaryWrite), 1);
  for (const auto& [key, bytes] : records) {
    EXPECT_EQ(writer.Add(key.c_str(), bytes.data(), bytes.size()), 1);
  }
  EXPECT_EQ(writer.Find("ZED", nullptr), nullptr);  // not while writing
  ASSERT_EQ(writer.Close(), 1);

  const HeadDictionaryImages built = BuildHeadDictionary(records);
  EXPECT_EQ(ReadWholeFile("made.HDX"), std::string(built.index.begin(), built.index.end()));
  EXPECT_EQ(ReadWholeFile("made.HDD"), std::string(built.data.begin(), built.data.end()));

  HeadDictionary reader;
  ASSERT_EQ(reader.Open("made", kHeadDictionaryRead), 1);
  EXPECT_EQ(Lookup(reader, "MIDDLE12"), std::string("m", 2));
  EXPECT_EQ(reader.Add("NEW", "x", 1), 0);  // not while reading
}

TEST(HeadDictionary, DamagedStoresAreNotTrusted) {
  const HeadDictionaryImages good = BuildHeadDictionary({{"AAA", Text("alpha")}, {"BBB", Text("beta")}});
  HeadDictionary dict;
  EXPECT_EQ(dict.Open("missing", kHeadDictionaryRead), 0);

  struct Case {
    const char* what;
    std::string index;  // empty: the good one
    std::string data;
    bool opens;
    const char* aaa;  // what AAA finds once open
  };
  const std::string index(good.index.begin(), good.index.end());
  const std::string data(good.data.begin(), good.data.end());
  std::string tooMany = index;
  tooMany[0] = 3;  // three entries announced, two present
  std::string farOffset = index;
  farOffset[4 + 8] = 0x70;  // AAA's record far past the data
  std::string longRecord = data;
  longRecord[0] = 0x40;  // AAA's length reaches past the file
  const std::vector<Case> cases = {
      {"count past the index", tooMany, data, false, ""},
      {"index without a count", std::string("\x01\x00", 2), data, false, ""},
      {"offset past the data", farOffset, data, true, "<none>"},
      {"length past the data", index, longRecord, true, "<none>"},
      {"data cut inside a length", index, data.substr(0, 2), true, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile("bad.HDX", c.index);
    WriteWholeFile("bad.HDD", c.data);
    HeadDictionary d;
    ASSERT_EQ(d.Open("bad", kHeadDictionaryRead), c.opens ? 1 : 0);
    if (!c.opens) continue;
    EXPECT_EQ(Lookup(d, "AAA"), c.aaa);
  }
}

}  // namespace head_dictionary_test
