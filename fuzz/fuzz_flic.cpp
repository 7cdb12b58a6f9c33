// Reads the input as a FLIC, decodes every frame, then positions the decoder back and forth:
// chunks, sub chunks and packets stay inside the input and the port.
#include "gamelib/gfx/picture_files/picture_files.h"
#include "picture_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  SetOffscreenAllocation(8);
  InitGLPict(0);
  const BReadStreamDesc desc{BREAD_MEMORY, data, static_cast<int32_t>(size)};
  Offport* port = LoadPicture(&desc, BREAD_DESCRIPTOR, PICT_FLIC);
  if (port != nullptr) {
    auto* pict = reinterpret_cast<KVPict*>(port);
    int32_t frames = 0;
    GetKVPictFrame(port, &frames);
    for (int32_t i = 0; i < frames && i < 64; ++i) ExpandFLICFrame(pict);
    SetFLICFramePos(pict, frames / 2);
    DrawKVPictFrame(port, 1);
    SetFLICFramePos(pict, 0);
  }
  DisposeOffport2(port);
  return 0;
}
