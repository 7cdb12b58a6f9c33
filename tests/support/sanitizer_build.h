// KESTRANE_TEST_UNDER_ASAN is defined when the tests are built with the address sanitizer, where
// long sweeps walk a shorter way.
#pragma once

#if defined(__has_feature)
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
