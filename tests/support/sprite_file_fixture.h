// Shared by the sprite loading tests: a test sprite file written into a folder of its own, which
// Install makes the current one. No row has frames when a test starts; afterwards every sprite is
// unloaded and the folder that was current before is current again.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gamelib/core/file_layer.h"
#include "presentation/presentation_services.h"
#include "presentation/sprite_tables.h"
#include "support/loader_budget.h"
#include "support/temp_folder.h"

class SpriteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the rows a test gives frames of its own have any.
    for (int row = 0; row < kNumCritters; ++row) SetCritterFrames(row, nullptr);
    char here[1024];
    ASSERT_GE(PGetDefDir(here), 0);
    oldDir_ = here;
  }
  void TearDown() override {
    UnloadAllSprites();
    PSetDefDir(oldDir_.c_str());
  }

  // Writes the file and makes its folder the current one.
  void Install() {
    ASSERT_TRUE(file.WriteInto(folder.path()));
    ASSERT_EQ(PSetDefDir(folder.path().c_str()), 0);
  }

  TempFolder folder;
  TestSpriteFile file;
  std::string oldDir_;
};
