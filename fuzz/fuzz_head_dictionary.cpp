// Treats the input as a subtitle dictionary: a 16-bit length, that many bytes of index file,
// the rest the data file. Opens the pair and looks up every key the index names, and a few
// others. Whatever the input, every record found lies within the data file and ends in a zero
// byte, and nothing is read outside the files.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "presentation/headfilm/head_dictionary.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 17)) return 0;
  const size_t indexSize = std::min<size_t>(size - 2, static_cast<size_t>(data[0] | data[1] << 8));
  const std::vector<uint8_t> index(data + 2, data + 2 + indexSize);
  const std::vector<uint8_t> records(data + 2 + indexSize, data + size);
  static const std::string name = RunFilePath("fuzz_head_dictionary", "");
  WriteFileBytes(name + ".HDX", index);
  WriteFileBytes(name + ".HDD", records);

  HeadDictionary dict;
  if (!dict.Open(name.c_str(), kHeadDictionaryRead)) return 0;
  Check(dict.GetNumEntries() >= 0 && static_cast<size_t>(dict.GetNumEntries()) * 12 + 4 <= index.size());
  std::vector<std::string> keys = {"", "A", "HCSTARA", "XXTHRTZ ", "ZZZZZZZZZZZZ"};
  for (int i = 0; i < dict.GetNumEntries(); ++i) {
    keys.emplace_back(reinterpret_cast<const char*>(index.data() + 4 + 12 * i),
                      strnlen(reinterpret_cast<const char*>(index.data() + 4 + 12 * i), 8));
  }
  for (const std::string& key : keys) {
    unsigned long length = 0;
    char* record = dict.Find(key.c_str(), &length);
    if (record == nullptr) continue;
    Check(length + 4 <= records.size());
    Check(record[length] == '\0');
    std::free(record);
  }
  Check(dict.Close() == 1);
  return 0;
}
