/*
 * Checks that errno values turn into the matching Windows error codes, and that each thread has a
 * last error of its own.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "platform/error_codes.h"

namespace {

TEST(PlatformErrorCodes, ErrnoMapsToTheWindowsCodes) {
  const struct {
    int err;
    uint32_t code;
  } cases[] = {
      {0, 0},         {ENOENT, 2},   {ENOTDIR, 3},  {EMFILE, 4},       {ENFILE, 4},
      {EACCES, 5},    {EPERM, 5},    {EISDIR, 5},   {EBADF, 6},        {ENOMEM, 8},
      {EROFS, 19},    {ESPIPE, 25},  {EIO, 31},     {EBUSY, 32},       {ETXTBSY, 32},
      {EAGAIN, 33},   {EEXIST, 80},  {EINVAL, 87},  {ENOSPC, 112},     {EDQUOT, 112},
      {EFBIG, 112},   {ENOTEMPTY, 145}, {ENAMETOOLONG, 206}, {EXDEV, 17}, {ENOSYS, 50},
      {EHOSTDOWN, 31},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::ErrorFromErrno(c.err), c.code) << c.err;
}

TEST(PlatformErrorCodes, LastErrorBelongsToEachThread) {
  plat::SetLastError(plat::ERROR_ACCESS_DENIED);
  // 99 is neither code used here nor the expected 0, so a thread that stored nothing would show.
  uint32_t seenByOther = 99;
  std::thread other([&] {
    seenByOther = plat::GetLastError();
    plat::SetLastError(plat::ERROR_DISK_FULL);
  });
  // Joining first makes seenByOther readable without a lock.
  other.join();
  EXPECT_EQ(seenByOther, 0u);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_ACCESS_DENIED);
}

}  // namespace
