// Reads the input as a PCX picture: whatever it holds, the reader stays inside the input and
// the port it makes.
#include "picture_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  FuzzPicture(data, size, PICT_PCX);
  return 0;
}
