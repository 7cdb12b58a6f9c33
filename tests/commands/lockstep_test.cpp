#include <gtest/gtest.h>

#include "engine/state/globals.h"
#include "support/net_world_fixture.h"
#include "support/temp_folder.h"

namespace {

TEST(NetWorld, SavesAndReloadsToTheSameBytes) {
  TempFolder folder;
  BuildNetWorld();
  ASSERT_EQ(PoolFault(), nullptr);
  const std::vector<uint8_t> saved = SavedGameBytes(folder.path());
  ASSERT_FALSE(saved.empty());
  ASSERT_TRUE(SaveAndReload(folder.path()));
  EXPECT_EQ(PoolFault(), nullptr);
  const std::vector<uint8_t> again = SavedGameBytes(folder.path());
  ASSERT_EQ(again.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    if (saved[i] != again[i]) ADD_FAILURE() << "byte " << i << " " << int(saved[i]) << " vs " << int(again[i]);
  }
}

}  // namespace
