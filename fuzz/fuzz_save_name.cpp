// Any name typed into the save screen, in any of the screens' folders: a name that is taken
// becomes a path that names a file directly inside its folder (never the folder itself, one
// above it, or one below it) and fits the screen's path buffer; a refused name leaves the path
// empty.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_common.h"
#include "platform/path_translation.h"
#include "screens/save_load.h"

namespace {

// The folders and extensions the screens use.
constexpr const char* kPlaces[][2] = {{"saves\\", ".SAV"}, {"msaves\\", ".MSV"}, {"custom\\", ".SCE"},
                                      {"maps\\", ".MAP"},  {"campaign\\", ".SCE"}};

std::filesystem::path Normal(const std::string& host) { return std::filesystem::path(host).lexically_normal(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto& place = kPlaces[data[0] % (sizeof kPlaces / sizeof kPlaces[0])];
  const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool accepted = SaveNameAccepted(name.c_str());
  char path[kSavePathSize];
  std::memset(path, 'z', sizeof path);
  const bool made = MakeSavePath(place[0], name.c_str(), place[1], path, sizeof path);
  Check(std::memchr(path, '\0', sizeof path) != nullptr);
  if (!made) {
    Check(path[0] == '\0');
    return 0;
  }
  Check(accepted);
  // A name with a NUL inside is read up to it.
  const std::string typed(name.c_str());
  Check(std::strlen(path) == std::strlen(place[0]) + typed.size() + std::strlen(place[1]));
  const std::filesystem::path file = Normal(plat::TranslatePath(path));
  std::string folder = place[0];
  folder.pop_back();
  const std::filesystem::path home = Normal(plat::TranslatePath(folder));
  Check(!file.empty() && !home.empty());
  Check(file.parent_path() == home);
  const std::string leaf = file.filename().string();
  Check(!leaf.empty() && leaf != "." && leaf != "..");
  return 0;
}
