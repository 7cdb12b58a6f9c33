// Between the mixer and its output devices (platform-internal).
#pragma once
#include <cstdint>
#include <mutex>

namespace plat::detail {

// A device that takes the mix. A pulling device (SDL2) calls PullSoundMix from its own thread;
// a lazy one (null) is asked to catch up, under the mixer's lock, before every mixer call.
struct SoundDevice {
  const char* name;
  bool (*open)(uint32_t rate);  // called without the mixer's lock
  void (*close)();              // called without the mixer's lock; no pull runs after it
  void (*catchUp)();            // null for pulling devices; called with the lock held
};

extern const SoundDevice kNullSoundDevice;
extern const SoundDevice kSdl2SoundDevice;

// Takes the mixer's lock and mixes into out (interleaved stereo).
void PullSoundMix(int16_t* out, uint32_t frames);
// With the mixer's lock held: mixes the next frames.
void MixLocked(int16_t* out, uint32_t frames);
// The mixer's lock, with the lazy device caught up to now.
std::unique_lock<std::mutex> LockSoundMixer();
uint32_t MixRateLocked();

}  // namespace plat::detail
