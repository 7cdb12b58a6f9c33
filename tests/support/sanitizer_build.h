// KESTRANE_TEST_UNDER_ASAN is defined when the tests are built with the address sanitizer, where
// long sweeps walk a shorter way. The sanitizer builds compile the tests' own code without the
// checks (the game's code keeps them), so the build's definition tells them apart.
#pragma once

#if defined(KESTRANE_SANITIZED)
#define KESTRANE_TEST_UNDER_ASAN 1
#endif
#if defined(__has_feature) && !defined(KESTRANE_TEST_UNDER_ASAN)
#if __has_feature(address_sanitizer)
#define KESTRANE_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(KESTRANE_TEST_UNDER_ASAN)
#define KESTRANE_TEST_UNDER_ASAN 1
#endif

// For test sizes: the shorter walk under the sanitizers, else the full one.
constexpr int SanitizerOr(int underSanitizers, int otherwise) {
#ifdef KESTRANE_TEST_UNDER_ASAN
  return underSanitizers;
#else
  return otherwise;
#endif
}
