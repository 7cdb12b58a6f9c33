// Reads any bytes as a received capsule. Only a 90-byte message is taken; its image, written
// again, gives back the same bytes (the header's two padding bytes as zero), and every payload
// view read from it and written back changes nothing but that view's padding and the text's
// terminator.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "commands/capsule.h"
#include "fuzz_common.h"

namespace {

// Reads a view from the capsule, writes it back into a copy, and gives the copy's image.
template <typename View>
CapsuleImage Rewritten(const _capsule& cap, View (*read)(const _capsule&),
                       void (*write)(_capsule&, const View&)) {
  _capsule copy = cap;
  write(copy, read(cap));
  return EncodeCapsule(copy);
}

// The image with the given payload bytes cleared.
CapsuleImage Cleared(CapsuleImage image, std::initializer_list<std::size_t> payloadBytes) {
  for (const std::size_t at : payloadBytes) image[offsetof(_capsule, capData) + at] = 0;
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> message(data, size);
  _capsule cap{};
  cap.capType = 0xEE;
  const bool taken = DecodeCapsule(message, &cap);
  Check(taken == (size == kCapsuleSize));
  if (!taken) {
    Check(cap.capType == 0xEE);  // a refused message leaves the capsule alone
    return 0;
  }

  CapsuleImage expected{};
  std::memcpy(expected.data(), data, kCapsuleSize);
  expected[offsetof(_capsule, capPad3)] = 0;
  expected[offsetof(_capsule, capPad9)] = 0;
  const CapsuleImage image = EncodeCapsule(cap);
  Check(image == expected);

  Check(Rewritten(cap, &ReadGeneric, &WriteGeneric) == image);
  Check(Rewritten(cap, &ReadAllData, &WriteAllData) == image);
  Check(Rewritten(cap, &ReadStateCheck, &WriteStateCheck) == image);
  Check(Rewritten(cap, &ReadTextData, &WriteTextData) ==
        Cleared(image, {offsetof(C_TEXTDATA, text) + 59}));
  Check(Rewritten(cap, &ReadGameStart, &WriteGameStart) ==
        Cleared(image, {offsetof(C_GAMESTART, reserved33), offsetof(C_GAMESTART, pad39),
                        offsetof(C_GAMESTART, pad67)}));

  const C_TEXTDATA text = ReadTextData(cap);
  Check(std::memchr(text.text, 0, sizeof(text.text)) != nullptr);
  return 0;
}
