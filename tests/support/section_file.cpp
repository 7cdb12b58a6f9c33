/*
 * Runs section writers and readers on a real file through platform handles; the writer's handle is
 * closed before its bytes are read back.
 */
#include "support/section_file.h"

#include <gtest/gtest.h>

std::string WriteSectionFile(const std::string& path,
                             const std::function<int(plat::HANDLE)>& write) {
  plat::HANDLE h = plat::CreateFileA(path.c_str(), plat::GENERIC_WRITE, 0, nullptr,
                                     plat::CREATE_ALWAYS, 0, 0);
  EXPECT_NE(h, plat::INVALID_HANDLE_VALUE);
  EXPECT_EQ(write(h), 1);
  plat::CloseHandle(h);
  return ReadWholeFile(path);
}

int ReadSectionFile(const std::string& path, const std::string& bytes,
                    const std::function<int(plat::HANDLE)>& read, std::string* rest) {
  WriteWholeFile(path, bytes);
  plat::HANDLE h =
      plat::CreateFileA(path.c_str(), plat::GENERIC_READ, 0, nullptr, plat::OPEN_EXISTING, 0, 0);
  EXPECT_NE(h, plat::INVALID_HANDLE_VALUE);
  const int result = read(h);
  // Reading goes on from where the reader stopped until a read gives no bytes: if it took 10 of 14
  // bytes, the last 4 land in rest.
  if (rest != nullptr) {
    rest->clear();
    char chunk[4096];
    uint32_t got = 0;
    while (plat::ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) rest->append(chunk, got);
  }
  plat::CloseHandle(h);
  return result;
}
