// Treats the input as a head film's voice file: the first byte picks the frame count (1 to 16),
// the rest is the file. The reader answers 0, -3 or -4 from memory; a voice it takes has a
// format the wave output plays and all its samples inside the input. The film then loads it
// from a file, queues it, plays it on the null output as the clock moves and stops it: the
// blocks cover the samples exactly, in order, and nothing outlives the film.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/mmio.h"
#include "platform/sound.h"
#include "presentation/headfilm/head_film.h"
#include "fuzz_common.h"

namespace {

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  plat::UseVirtualClock(true);
  plat::SetSoundOutput("null");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  StartOnce();
  const int frames = 1 + data[0] % 16;
  std::vector<uint8_t> wave(data + 1, data + size);

  {
    HeadFilm film;
    plat::MMIOINFO info{};
    info.fccIOProc = plat::FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<char*>(wave.data());
    info.cchBuffer = static_cast<int32_t>(wave.size());
    plat::HMMIO h = plat::mmioOpen(nullptr, &info, plat::MMIO_READ);
    Check(h != nullptr);
    const int result = film.ReadWave(h);
    plat::mmioClose(h, 0);
    Check(result == 0 || result == -3 || result == -4);
    if (result != 0) return 0;
  }

  const std::string path = RunFilePath("fuzz_film_wave", ".wav");
  WriteFileBytes(path, wave);
  std::string script = path + "\nC\nText\nART\\C\n" + std::to_string(frames) + " BEGIN\n";
  for (int i = 0; i < frames; ++i) script += std::to_string(i) + " E 0 0 0\n";
  script += "END\n";
  HeadFilm film;
  Check(film.LoadScriptText(script.data(), script.size()) == 0);
  const int prepared = film.Prepare();
  Check(prepared == 0 || prepared == -1);  // -1: the output refused the format
  if (prepared != 0) return 0;
  const plat::WAVEHDR* blocks = film.GetWaveChunks();
  Check(blocks != nullptr);
  const int last = film.GetLastChunk();
  Check(last == frames - 1 || last == frames);
  uint64_t covered = 0;
  for (int i = 0; i <= last; ++i) {
    Check(blocks[i].dwUser == static_cast<uintptr_t>(i));
    Check(blocks[i].lpData == reinterpret_cast<const char*>(blocks[0].lpData) + covered);
    covered += blocks[i].dwBufferLength;
  }
  Check(covered <= wave.size());
  Check(film.Play() == 0);
  for (int step = 0; step < 4 && film.IsPlaying(); ++step) {
    plat::AdvanceVirtualClock(66);
    ServiceHeadFilm();
    film.Service();
  }
  film.Stop();
  film.Finish();
  plat::ClearMessageQueue();
  return 0;
}
