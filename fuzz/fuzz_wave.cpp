// Treats the input as the bytes of a 'WAVE' resource: reads it with the WAVE reader and the
// RIFF palette reader from memory, then loads it through the translator from a library file,
// whole and streamed, and plays both for a few ticks. Whatever the input, nothing is read
// outside it and every buffer made is given back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/sound/riff_palette.h"
#include "gamelib/sound/sound_manager.h"
#include "gamelib/sound/wave_reader.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "fuzz_common.h"

namespace {

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  StartNullSound();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  StartOnce();

  const BReadStreamDesc desc{BREAD_MEMORY, data, static_cast<int32_t>(size)};
  plat::WAVEFORMATEX* format = nullptr;
  int32_t dataPos = -1, dataLength = -1;
  if (BReadID bp = OpenWAVEFile(&desc, BREAD_DESCRIPTOR, &format, &dataPos, &dataLength)) {
    Check(format != nullptr && dataPos >= 12 && dataLength >= 0 && dataPos + static_cast<int64_t>(dataLength) <= static_cast<int64_t>(size));
    Check(BReadRemainingSize(bp) == dataLength);
    std::vector<uint8_t> samples(static_cast<size_t>(dataLength) + 1);
    Check(BRead(bp, samples.data(), dataLength + 1) == dataLength);
    DeallocMPPtr(format);
    BReadCloseEx(bp, 0);
  } else {
    Check(format == nullptr);
  }
  if (MPRefHandle pal = ReadRIFFPal(&desc, BREAD_DESCRIPTOR)) {
    Check(KVPaletteUsableCount(pal) * 4 <= static_cast<int32_t>(size));
    DeallocMPHandle(pal);
  }

  // The input twice, as 'WAVE' ids 1 and 2.
  static const std::string path = RunFilePath("fuzz_wave", ".cam");
  WriteFileBytes(path, OneTypeLibrary(KVLibCode('W', 'A', 'V', 'E'), data, size, 2));
  MPHandle h = AddKvLibDesciptor(path.c_str());
  Check(h != nullptr);
  GLSndBuffer* whole = GLSndGetKvLibWAVE(h, 1);
  GLSndBuffer* again = GLSndGetKvLibWAVE(h, 1);
  GLSndBuffer* stream = GLSndGetKvLibWAVEStreamed(h, 2);
  Check((whole == nullptr) == (again == nullptr));
  for (GLSndBuffer* p : {whole, again, stream}) GLSnd_DSPlay(p, 1);
  if (stream != nullptr) GLSnd_DSSetPosition(stream, size > 0 ? static_cast<int32_t>(data[0]) * 97 : 0);
  for (int tick = 0; tick < 6; ++tick) plat::AdvanceVirtualClock(50);
  GLSndDeallocBuffer(again);
  GLSndDeallocBuffer(whole);
  GLSndDeallocBuffer(stream);
  Check(gpSndList->pHead == nullptr);
  RemoveKvLibDesciptor(h);
  return 0;
}
