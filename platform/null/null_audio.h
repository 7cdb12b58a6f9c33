// The null backend's sound output: a consumer that takes the mix as the clock moves (on the
// virtual clock exactly as far as it moved, at the output rate) and, while asked to, keeps
// what it took for tests to read.
#pragma once
#include <cstdint>
#include <vector>

namespace plat::null {

// Drops anything kept so far and keeps the output from now on.
void StartSoundCapture();
// What was taken since the capture started (interleaved 16-bit stereo at the output rate),
// after taking everything due now; the capture goes on, empty.
std::vector<int16_t> TakeSoundCapture();
void StopSoundCapture();

}  // namespace plat::null
