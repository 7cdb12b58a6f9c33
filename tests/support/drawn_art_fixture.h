// The asset tool run on a picture drawn in text: it writes the same library from the same source
// twice, fails naming a source that is missing, and refuses an image given without a source.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tools/asset_command.h"

// Writes text to `file` in folder (its path in *source) and runs the tool with `option` and
// "CODE/Name=source". Call under ASSERT_NO_FATAL_FAILURE.
inline void ExpectDrawnArtWritesAlikeTwice(const TempFolder& folder, const std::string& file, const char* text,
                                           const std::string& option, const std::string& code, const std::string& name,
                                           std::string* source) {
  *source = folder / file;
  {
    std::FILE* f = std::fopen(source->c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  }
  std::vector<std::vector<uint8_t>> written;
  for (const char* library : {"a.cam", "b.cam"}) {
    std::string message;
    const std::string out = folder / library;
    ASSERT_EQ(RunAssetCommand({"library", out, option, code + "/" + name + "=" + *source}, &message), 0) << message;
    std::vector<uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(ReadInputFile(out, &bytes, &why)) << why;
    written.push_back(bytes);
  }
  EXPECT_EQ(written[0], written[1]);
  std::string message;
  EXPECT_EQ(RunAssetCommand({"library", folder / "c.cam", option, code + "/" + name + "=" + folder / "none.txt"},
                            &message),
            1);
  EXPECT_NE(message.find("none.txt"), std::string::npos) << message;
  EXPECT_EQ(RunAssetCommand({"library", folder / "c.cam", option, code}, &message), 2);
}
