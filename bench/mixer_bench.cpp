// The mixer: one second of output (22050 stereo frames) from 32 voices at mixed rates, sample
// sizes, channel counts, volumes and pans, all looping. Target: within 10 ms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/sound.h"

namespace {

void BM_MixOneSecondOf32Voices(benchmark::State& state) {
  // The null output on a clock that does not move takes nothing itself: only the benchmark mixes.
  plat::UseVirtualClock(true);
  plat::SetSoundOutput("null");
  plat::IDirectSound* ds = nullptr;
  if (plat::DirectSoundCreate(&ds) != plat::DS_OK || ds->Initialize(nullptr) != plat::DS_OK) {
    state.SkipWithError("no mixer");
    return;
  }
  ds->SetCooperativeLevel(0, plat::DSSCL_EXCLUSIVE);
  const uint32_t rates[] = {8000, 11025, 22050, 44100, 16000, 32000, 22050, 48000};
  std::vector<plat::IDirectSoundBuffer*> voices;
  for (int v = 0; v < 32; ++v) {
    const uint16_t bits = v % 3 == 0 ? 8 : 16;
    const uint16_t channels = v % 2 ? 2 : 1;
    const auto align = static_cast<uint16_t>(bits * channels / 8);
    const uint32_t rate = rates[v % 8];
    const plat::WAVEFORMATEX f{plat::WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
    const uint32_t size = rate * align / 2 + 4 * align * static_cast<uint32_t>(v);  // about half a second
    plat::DSBUFFERDESC desc{sizeof(desc), 0xE0, size, 0, &f};
    plat::IDirectSoundBuffer* b = nullptr;
    ds->CreateSoundBuffer(&desc, &b, nullptr);
    void *p1, *p2;
    uint32_t n1, n2;
    b->Lock(0, size, &p1, &n1, &p2, &n2, 0);
    for (uint32_t i = 0; i < n1; ++i) static_cast<uint8_t*>(p1)[i] = static_cast<uint8_t>(i * (v + 3));
    b->Unlock(p1, n1, p2, 0);
    b->SetVolume(-150 * (v % 8));
    b->SetPan(700 * (v % 7) - 2100);
    if (v % 4 == 1) b->SetFrequency(rate * 3 / 4 + 100);
    b->Play(0, 0, plat::DSBPLAY_LOOPING);
    voices.push_back(b);
  }
  std::vector<int16_t> out(2 * 22050);
  for (auto _ : state) {
    plat::MixSoundForTest(out.data(), 22050);
    benchmark::DoNotOptimize(out.data());
  }
  for (plat::IDirectSoundBuffer* b : voices) b->Release();
  ds->Release();
  plat::SetSoundOutput("");
}
BENCHMARK(BM_MixOneSecondOf32Voices)->Unit(benchmark::kMillisecond);

}  // namespace
