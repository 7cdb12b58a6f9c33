// Treats the input as a head picture file: the first byte chooses the form (.HZB, .HRB, .BMP or
// .HDF), the rest is the file. Compressed forms are decoded, written back out and decoded again;
// pictures become 16-bit ports; differences are applied to a neutral picture, in memory and
// through the caches' files. Whatever the input, nothing is read or written outside its buffers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "presentation/headfilm/head_caches.h"
#include "presentation/headfilm/head_compression.h"
#include "fuzz_common.h"

namespace {

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  SetOffscreenAllocation(8);
  glPixDepth = 16;
  glRedMask = 0xF800;
  glGreenMask = 0x07E0;
  glBlueMask = 0x001F;
}

std::vector<uint8_t> NeutralPicture() {
  std::vector<uint8_t> p(kHeadPictureBytes, 0x5A);
  p[28] = 8;
  p[29] = 0;
  return p;
}

void ToPort(const std::vector<uint8_t>& picture) {
  Offport* port = BMP8ToOffport(picture.data(), picture.size());
  const bool fits = picture.size() >= kHeadPictureBytes && picture[28] == 8 && picture[29] == 0;
  Check((port != nullptr) == fits);
  if (port != nullptr) DisposeOffport2(port);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 17)) return 0;
  StartOnce();
  const uint8_t form = data[0] % 4;
  const uint8_t* file = data + 1;
  const size_t fileSize = size - 1;
  std::vector<uint8_t> out;
  switch (form) {
    case 0:
    case 1: {
      const bool ok = form == 0 ? DecodeHeadLZSS(file, fileSize, &out) : DecodeHeadRLE(file, fileSize, &out);
      if (!ok) {
        Check(out.empty());
        break;
      }
      Check(fileSize >= 4);
      uint32_t count;
      std::memcpy(&count, file, 4);
      Check(out.size() == count && count <= kHeadDecodedLimit);
      const std::vector<uint8_t> again = form == 0 ? EncodeHeadLZSS(out.data(), out.size())
                                                   : EncodeHeadRLE(out.data(), out.size());
      std::vector<uint8_t> back;
      Check(form == 0 ? DecodeHeadLZSS(again.data(), again.size(), &back)
                      : DecodeHeadRLE(again.data(), again.size(), &back));
      Check(back == out);
      ToPort(out);
      break;
    }
    case 2:
      ToPort(std::vector<uint8_t>(file, file + fileSize));
      break;
    case 3: {
      std::vector<uint8_t> picture = NeutralPicture();
      if (ApplyHeadDifference(picture.data(), picture.size(), file, fileSize)) ToPort(picture);
      // The same difference through the caches' files, twice (the second time from the cache).
      static const std::string folder = RunFilePath("fuzz_head_image", "_dir");
      static bool made = false;
      if (!made) {
        made = true;
        std::filesystem::create_directories(folder);
        WriteFileBytes(folder + "/H0N.BMP", NeutralPicture());
      }
      WriteFileBytes(folder + "/H0000A.HDF", std::vector<uint8_t>(file, file + fileSize));
      HeadBMPCache neutral;
      HeadDiffCache frames(&neutral);
      neutral.SetImagePath(folder.c_str());
      frames.SetImagePath(folder.c_str());
      for (int i = 0; i < 2; ++i) {
        if (Offport* port = frames.GetImage("H0000A")) DisposeOffport2(port);
      }
      break;
    }
  }
  return 0;
}
