// Builds string tables: a 4-byte head (count, language, info), one 16-bit offset per string,
// then the zero-terminated strings packed in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False, leaving out empty, when a string holds a zero byte or the table would pass 65535 bytes.
bool BuildStringTable(const std::vector<std::string>& strings, uint8_t lang, uint8_t info,
                      std::vector<uint8_t>* out);
