/*
 * Adds up the whole table's size before writing anything, so refused input leaves out empty, then
 * fills in head, offsets and text in order.
 */
#include "tools/string_table_writer.h"

#include "tools/little_endian_writer.h"

bool BuildStringTable(const std::vector<std::string>& strings, uint8_t lang, uint8_t info,
                      std::vector<uint8_t>* out) {
  out->clear();
  size_t size = 4 + 2 * strings.size();
  for (const std::string& s : strings) {
    if (s.find('\0') != std::string::npos) return false;
    size += s.size() + 1;
  }
  if (size > 0xFFFF) return false;

  std::vector<uint8_t>& t = *out;
  t.reserve(size);
  PutU16(t, static_cast<uint32_t>(strings.size()));
  PutU8(t, lang);
  PutU8(t, info);
  // Offsets count from the table's start: "ab" and "c" give 8 and 11.
  size_t at = 4 + 2 * strings.size();
  for (const std::string& s : strings) {
    PutU16(t, static_cast<uint32_t>(at));
    at += s.size() + 1;
  }
  for (const std::string& s : strings) {
    t.insert(t.end(), s.begin(), s.end());
    t.push_back(0);
  }
  return true;
}
