#include "platform/null/null_audio.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/sound_output.h"

namespace plat {
namespace {

// Touched only under the mixer's lock (open and close run when no catch-up can).
struct NullAudio {
  uint32_t lastTick = 0;
  uint64_t fraction = 0;  // frames × 1000 not yet taken
  bool capturing = false;
  std::vector<int16_t> capture;
  std::vector<int16_t> scratch;
};

NullAudio& A() {
  static NullAudio* a = new NullAudio;
  return *a;
}

// A jump of the clock beyond this is taken as this much sound.
constexpr int32_t kLongestCatchUpMs = 60000;

bool Open(uint32_t) {
  NullAudio& a = A();
  a.lastTick = GetTickCount();
  a.fraction = 0;
  a.capture.clear();
  return true;
}

void Close() {}

void CatchUp() {
  NullAudio& a = A();
  const uint32_t now = GetTickCount();
  int32_t elapsed = static_cast<int32_t>(now - a.lastTick);
  a.lastTick = now;
  if (elapsed <= 0) return;  // a clock set back starts counting again from there
  elapsed = std::min(elapsed, kLongestCatchUpMs);
  const uint64_t total = a.fraction + static_cast<uint64_t>(elapsed) * detail::MixRateLocked();
  uint64_t frames = total / 1000;
  a.fraction = total % 1000;
  while (frames > 0) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(frames, 4096));
    a.scratch.resize(2 * static_cast<size_t>(n));
    detail::MixLocked(a.scratch.data(), n);
    if (a.capturing) a.capture.insert(a.capture.end(), a.scratch.begin(), a.scratch.end());
    frames -= n;
  }
}

}  // namespace

namespace detail {
const SoundDevice kNullSoundDevice = {"null", Open, Close, CatchUp};
}

namespace null {

void StartSoundCapture() {
  auto lock = detail::LockSoundMixer();
  A().capture.clear();
  A().capturing = true;
}

std::vector<int16_t> TakeSoundCapture() {
  auto lock = detail::LockSoundMixer();
  std::vector<int16_t> out;
  out.swap(A().capture);
  return out;
}

void StopSoundCapture() {
  auto lock = detail::LockSoundMixer();
  A().capturing = false;
  A().capture.clear();
}

}  // namespace null
}  // namespace plat
