// The loader of shared libraries opened while the program runs: a library and its functions are
// found and work, the same library opened twice is the one library, and whatever is missing comes
// back as null with the reason. SDL2's table, loaded through it, is whole or empty.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/sdl2/sdl2_library.h"
#include "platform/shared_libraries.h"

namespace shared_libraries_test {

// The C library's mathematics, present wherever the program runs.
constexpr char kMaths[] = "libm.so.6";

TEST(SharedLibraries, AFunctionOfAnOpenedLibraryIsFoundAndCalled) {
  void* maths = plat::OpenSharedLibrary(kMaths);
  ASSERT_NE(maths, nullptr) << plat::SharedLibraryError();
  EXPECT_STREQ(plat::SharedLibraryError(), "");
  EXPECT_EQ(plat::OpenSharedLibrary(kMaths), maths);

  void* found = plat::SharedLibrarySymbol(maths, "hypot");
  ASSERT_NE(found, nullptr) << plat::SharedLibraryError();
  const auto hypotenuse = reinterpret_cast<double (*)(double, double)>(found);
  EXPECT_DOUBLE_EQ(hypotenuse(3.0, 4.0), 5.0);
}

TEST(SharedLibraries, WhatIsMissingIsNullWithTheReason) {
  EXPECT_EQ(plat::OpenSharedLibrary("libkestrane-no-such-library.so.1"), nullptr);
  EXPECT_NE(std::string(plat::SharedLibraryError()).find("libkestrane-no-such-library.so.1"), std::string::npos)
      << plat::SharedLibraryError();
  for (const char* none : {"", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(plat::OpenSharedLibrary(none), nullptr);
    EXPECT_STRNE(plat::SharedLibraryError(), "");
  }

  void* maths = plat::OpenSharedLibrary(kMaths);
  ASSERT_NE(maths, nullptr) << plat::SharedLibraryError();
  EXPECT_EQ(plat::SharedLibrarySymbol(maths, "kestrane_no_such_function"), nullptr);
  EXPECT_NE(std::string(plat::SharedLibraryError()).find("kestrane_no_such_function"), std::string::npos)
      << plat::SharedLibraryError();
  EXPECT_EQ(plat::SharedLibrarySymbol(nullptr, "hypot"), nullptr);
  EXPECT_EQ(plat::SharedLibrarySymbol(maths, nullptr), nullptr);
  // A later success clears the reason.
  EXPECT_NE(plat::SharedLibrarySymbol(maths, "hypot"), nullptr);
  EXPECT_STREQ(plat::SharedLibraryError(), "");
}

// Every function of SDL2's table: its name and whether it is filled.
std::vector<std::pair<std::string, bool>> Filled(const plat::Sdl2Functions& t) {
  std::vector<std::pair<std::string, bool>> all;
#define SHARED_LIBRARIES_TEST_ENTRY(name) all.emplace_back(#name, t.name != nullptr);
  KESTRANE_SDL2_FUNCTIONS(SHARED_LIBRARIES_TEST_ENTRY)
#undef SHARED_LIBRARIES_TEST_ENTRY
  return all;
}

TEST(SharedLibraries, SdlsTableIsWholeOrEmpty) {
  plat::Sdl2Functions table;
  std::string why;
  ASSERT_TRUE(plat::LoadSdl2Functions(plat::kSdl2LibraryName, &table, &why)) << why;
  const auto all = Filled(table);
  EXPECT_GT(all.size(), 30u);
  for (const auto& [name, filled] : all) EXPECT_TRUE(filled) << name;
  ASSERT_NE(plat::Sdl2Library(), nullptr);
  EXPECT_EQ(plat::Sdl2Library(), plat::Sdl2Library());
  EXPECT_EQ(plat::Sdl2Library()->SDL_CreateWindow, table.SDL_CreateWindow);

  EXPECT_FALSE(plat::LoadSdl2Functions("libkestrane-no-such-library.so.1", &table, &why));
  EXPECT_NE(why.find("libkestrane-no-such-library.so.1"), std::string::npos) << why;
  for (const auto& [name, filled] : Filled(table)) EXPECT_FALSE(filled) << name;
  // A library without SDL's functions leaves the table empty too.
  EXPECT_FALSE(plat::LoadSdl2Functions(kMaths, &table, &why));
  EXPECT_NE(why.find("has no SDL_GetError"), std::string::npos) << why;
  for (const auto& [name, filled] : Filled(table)) EXPECT_FALSE(filled) << name;
}

}  // namespace shared_libraries_test
