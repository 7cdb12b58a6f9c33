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

// A stream the mixer plays beside its buffers (the wave output). MixInto adds `frames` output
// frames at `rate` into acc (interleaved stereo) and runs with the mixer's lock held, so it must
// call nothing that takes that lock.
class MixSource {
 public:
  virtual void MixInto(int32_t* acc, uint32_t frames, uint32_t rate) = 0;

 protected:
  ~MixSource() = default;
};

// Adds a source. When the mixer's device is not open (the game's sound is shut down) this opens
// the output the mixer would open, at the mixer's default rate; false when there is none. The
// device stays open while the mixer or a source uses it.
bool AttachMixSource(MixSource* source);
void DetachMixSource(MixSource* source);
// True when the open device is one that is asked to catch up rather than pulling the mix itself.
bool MixDeviceIsLazy();

}  // namespace plat::detail
