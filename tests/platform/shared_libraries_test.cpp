// The loader of shared libraries opened while the program runs: a library and its functions are
// found and work, the same library opened twice is the one library, and whatever is missing comes
// back as null with the reason.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace shared_libraries_test
