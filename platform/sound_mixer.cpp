/*
 * Mixes sound in software behind DirectSound-style interfaces. Buffer and mixer calls mostly
 * change voice state under one lock; samples are made when MixLocked is asked for frames, adds the
 * playing voices and then the attached sources into a stereo accumulator, and clamps the sums to
 * 16 bits. One shared Mixer holds that lock, the open device, the output rate and both lists. An
 * object must be created, initialised and given a cooperative level before it makes buffers.
 * Devices are opened and closed with the lock released, because a pulling device's thread takes
 * the same lock to fetch the mix.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sound.h"
#include "platform/sound_output.h"

namespace plat {

// Samples shared by a buffer and its duplicates.
struct SoundData {
  // Sized once when the buffer is created and not resized afterwards. Every voice that shares it
  // carries the same size and frame count, which is all that keeps the mix inside the array.
  std::vector<uint8_t> bytes;
};

// The state behind one buffer interface. It is owned by that interface and deleted in its Release,
// while Mixer::voices only borrows it. A primary voice has no data, size or frames and is not put
// in that list.
struct SoundVoice {
  IDirectSoundBuffer* iface = nullptr;
  bool primary = false;
  bool detached = false;  // the mixer object was released
  std::shared_ptr<SoundData> data;
  WAVEFORMATEX format{};
  uint32_t caps = 0;
  uint32_t size = 0;
  uint32_t frames = 0;
  uint64_t pos = 0;            // play position in frames, 32.32 fixed point
  uint64_t step = 1ull << 32;  // frames per output frame, 32.32
  bool playing = false;
  bool looping = false;
  int32_t volume = 0;
  int32_t pan = 0;
  uint32_t frequency = 0;
  int32_t gainLeft = 1 << 16;  // 16.16
  int32_t gainRight = 1 << 16;
  bool locked = false;
  uint32_t lockOffset = 0;
  uint32_t lockBytes = 0;
  // Holds the locked range as one contiguous run, even where it wraps in the buffer. The pointers
  // Lock hands out lead here, so the vector must not be resized while locked is set.
  std::vector<uint8_t> staging;
};

// IDirectSound and the free functions go through this to build and delete interface objects and to
// reach the voice_ of a buffer.
struct SoundAccess {
  static IDirectSoundBuffer* NewBuffer(SoundVoice* v) { return new IDirectSoundBuffer(v); }
  static void DeleteBuffer(IDirectSoundBuffer* b) { delete b; }
  static IDirectSound* NewObject() { return new IDirectSound(); }
  static void DeleteObject(IDirectSound* o) { delete o; }
  static SoundVoice* VoiceOf(IDirectSoundBuffer* b) { return b->voice_; }
};

namespace {

constexpr uint64_t kUnitStep = 1ull << 32;
// Output frames mixed per pass; it also sizes Mixer::acc, so no pass may ask for more.
constexpr uint32_t kMixChunk = 1024;
constexpr uint32_t kWriteLeadMs = 10;

// The lock m guards all the other fields. While initialised is true, device is not null. A device
// without initialised means that only streams are holding it open.
struct Mixer {
  std::mutex m;
  IDirectSound* object = nullptr;
  bool initialised = false;
  uint32_t level = 0;
  const detail::SoundDevice* device = nullptr;
  WAVEFORMATEX primaryFormat{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
  uint32_t rate = 22050;
  std::vector<SoundVoice*> voices;  // live secondary buffers, in creation order
  std::vector<detail::MixSource*> sources;  // streams played beside the buffers
  int32_t acc[2 * kMixChunk];
  std::string outputName;
};

Mixer& M() {
  // Allocated and never destroyed, so a device thread or a late Release can still use it while
  // static objects are being torn down.
  static Mixer* m = new Mixer;
  return *m;
}

// 16.16 gain of a level in hundredths of a decibel: 10^(level / 2000); -10000 is silence.
int32_t GainOf(int32_t hundredths) {
  if (hundredths <= DSBVOLUME_MIN) return 0;
  if (hundredths >= 0) return 1 << 16;
  // For example, -600 gives 65536 * 10^-0.3, which rounds to 32846, about half amplitude.
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredths / 2000.0)));
}

void UpdateGains(SoundVoice& v) {
  // Held in 64 bits because the product of two full gains is 2^32. For example, volume -2000 gives
  // 6554 and pan 600 gives the left side 32846, so gainLeft is (6554 * 32846) >> 16 = 3284 while
  // gainRight stays 6554.
  const int64_t g = GainOf(v.volume);
  // A positive pan attenuates the left, a negative one the right.
  const int64_t left = GainOf(v.pan > 0 ? -v.pan : 0);
  const int64_t right = GainOf(v.pan < 0 ? v.pan : 0);
  v.gainLeft = static_cast<int32_t>((g * left) >> 16);
  v.gainRight = static_cast<int32_t>((g * right) >> 16);
}

// Must run again whenever the voice's frequency or the output rate changes. A voice at 11025 on a
// 22050 output gets 1 << 31, half a source frame per output frame. The step is kept above zero
// because MixVoice divides by it.
void UpdateStep(SoundVoice& v, uint32_t rate) {
  v.step = rate == 0 ? kUnitStep : (static_cast<uint64_t>(v.frequency) << 32) / rate;
  if (v.step == 0) v.step = 1;
}

// Brings both sample widths to the signed 16-bit range. Eight-bit samples are unsigned around 128,
// so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512. Sixteen-bit samples are put together
// from two bytes, low byte first.
template <int Bits, int Channels>
inline int32_t SampleAt(const uint8_t* d, uint64_t frame, int channel) {
  if constexpr (Bits == 8) {
    return (static_cast<int32_t>(d[frame * Channels + channel]) - 128) * 256;
  } else {
    const uint8_t* p = d + (frame * Channels + channel) * 2;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  }
}

// Interpolates linearly between frames idx and next, with frac as a 16-bit fraction, and adds the
// result to one output frame. With frac 0 the next frame is not read, so callers may pass any
// index for it. A mono sample goes to both sides.
template <int Bits, int Channels>
inline void Accumulate(const uint8_t* d, uint64_t idx, uint64_t next, uint32_t frac, int32_t gl, int32_t gr,
                       int32_t* out) {
  int32_t l = SampleAt<Bits, Channels>(d, idx, 0);
  int32_t r = Channels == 2 ? SampleAt<Bits, Channels>(d, idx, 1) : l;
  if (frac != 0) {
    const int32_t l1 = SampleAt<Bits, Channels>(d, next, 0);
    const int32_t r1 = Channels == 2 ? SampleAt<Bits, Channels>(d, next, 1) : l1;
    // The difference of two samples can reach 65535, and times a 16-bit fraction that would
    // overflow 32 bits.
    l += static_cast<int32_t>((static_cast<int64_t>(l1 - l) * frac) >> 16);
    r += static_cast<int32_t>((static_cast<int64_t>(r1 - r) * frac) >> 16);
  }
  // Gains do not exceed 1 << 16, so the product still fits: -32768 at full gain is exactly -2^31.
  // A larger gain would need 64-bit arithmetic here.
  out[0] += (l * gl) >> 16;
  out[1] += (r * gr) >> 16;
}

// Adds n output frames of one voice into acc (interleaved stereo). A voice that is not looped
// stops at its end and goes back to the start.
template <int Bits, int Channels>
void MixVoice(SoundVoice& v, int32_t* acc, uint32_t n) {
  const uint8_t* d = v.data->bytes.data();
  const uint64_t frames = v.frames;
  const uint64_t end = frames << 32;
  const uint64_t step = v.step;
  // At equal rates the frames are copied without interpolation, and a fraction left in pos by an
  // earlier frequency is ignored.
  const bool exact = step == kUnitStep;
  // Below this position the frame after the current one is inside the buffer.
  const uint64_t limit = exact ? end : (frames - 1) << 32;
  const int32_t gl = v.gainLeft, gr = v.gainRight;
  uint64_t pos = v.pos;
  uint32_t i = 0;
  while (i < n) {
    // The end is noticed only when another output frame is wanted. A voice that finishes exactly
    // with the chunk therefore keeps playing set and pos at or past end until the next mix.
    if (pos >= end) {
      if (!v.looping) {
        v.playing = false;
        pos = 0;
        break;
      }
      pos %= end;
    }
    if (pos < limit) {
      // Counts the output frames that start below limit, rounded up, so the inner loops need no
      // bounds check. With 4 frames, pos 0 and a step of one half, limit is frame 3 and k is 6:
      // positions 0 to 2.5, whose next frame is at most 3.
      uint64_t k = (limit - pos + step - 1) / step;
      if (k > n - i) k = n - i;
      int32_t* out = acc + 2 * i;
      if (exact) {
        for (uint64_t j = 0; j < k; ++j, pos += step, out += 2)
          Accumulate<Bits, Channels>(d, pos >> 32, 0, 0, gl, gr, out);
      } else {
        for (uint64_t j = 0; j < k; ++j, pos += step, out += 2) {
          const uint64_t idx = pos >> 32;
          Accumulate<Bits, Channels>(d, idx, idx + 1, static_cast<uint32_t>(pos >> 16) & 0xFFFF, gl, gr, out);
        }
      }
      i += static_cast<uint32_t>(k);
    } else {
      // The last frame leads into the first when the voice loops.
      const uint64_t idx = pos >> 32;
      Accumulate<Bits, Channels>(d, idx, v.looping ? 0 : idx, static_cast<uint32_t>(pos >> 16) & 0xFFFF, gl, gr,
                                 acc + 2 * i);
      pos += step;
      ++i;
    }
  }
  v.pos = pos;
}

// Chooses the sample format once per voice and chunk, which keeps that test out of the sample
// loops. An empty voice is stopped here, since MixVoice computes frames - 1 and takes a remainder
// by the length.
void MixOne(SoundVoice& v, int32_t* acc, uint32_t n) {
  if (v.frames == 0) {
    v.playing = false;
    return;
  }
  const bool eight = v.format.wBitsPerSample == 8;
  if (v.format.nChannels == 2) {
    eight ? MixVoice<8, 2>(v, acc, n) : MixVoice<16, 2>(v, acc, n);
  } else {
    eight ? MixVoice<8, 1>(v, acc, n) : MixVoice<16, 1>(v, acc, n);
  }
}

// The lazy device catches up before anything reads or changes the mix.
std::unique_lock<std::mutex> MixerLock() {
  Mixer& m = M();
  std::unique_lock<std::mutex> lock(m.m);
  // The catch-up runs with the old state, before the caller's change, so sound already due is
  // mixed as it was. It holds this lock, which is not recursive, so it has to mix through
  // MixLocked and not PullSoundMix.
  if (m.device != nullptr && m.device->catchUp != nullptr) m.device->catchUp();
  return lock;
}

// Returns null for an unknown name or a device that is not built in; callers treat that like a
// failed open.
const detail::SoundDevice* DeviceNamed(const std::string& name) {
  if (name == "null") return &detail::kNullSoundDevice;
#if KESTRANE_HAVE_SDL2
  if (name == "sdl2") return &detail::kSdl2SoundDevice;
#endif
  return nullptr;
}

// Needs the mixer's lock. Buffers can outlive the mixer object, so each buffer call except Release
// tests this before using its voice.
bool UsableVoice(const SoundVoice* v) { return v != nullptr && !v->detached && M().initialised; }

// Distance in bytes from the play to the write position, rounded up to whole frames. At 22050 Hz,
// 10 ms is 220.5 frames, so 221, or 884 bytes in 16-bit stereo. It stays below the buffer's
// length, as a full lap would put the write position back on the play position.
uint32_t WriteLead(const SoundVoice& v) {
  const uint32_t rate = v.frequency == 0 ? v.format.nSamplesPerSec : v.frequency;
  uint64_t lead = (static_cast<uint64_t>(rate) * kWriteLeadMs + 999) / 1000;
  if (v.frames > 0 && lead >= v.frames) lead = v.frames - 1;
  return static_cast<uint32_t>(lead) * v.format.nBlockAlign;
}

}  // namespace

namespace detail {

void MixLocked(int16_t* out, uint32_t frames) {
  Mixer& m = M();
  while (frames > 0) {
    // A request for 2500 frames is mixed as 1024, 1024 and 452.
    const uint32_t n = std::min(frames, kMixChunk);
    std::fill(m.acc, m.acc + 2 * n, 0);
    for (SoundVoice* v : m.voices)
      if (v->playing) MixOne(*v, m.acc, n);
    for (MixSource* source : m.sources) source->MixInto(m.acc, n, m.rate);
    // Clamping waits until everything is added, so loud voices of opposite sign can still cancel
    // out.
    for (uint32_t i = 0; i < 2 * n; ++i) out[i] = static_cast<int16_t>(std::clamp(m.acc[i], -32768, 32767));
    out += 2 * n;
    frames -= n;
  }
}

void PullSoundMix(int16_t* out, uint32_t frames) {
  // Takes the plain lock without a catch-up, as the device that calls this drives the mix itself.
  std::lock_guard<std::mutex> lock(M().m);
  MixLocked(out, frames);
}

std::unique_lock<std::mutex> LockSoundMixer() { return MixerLock(); }

uint32_t MixRateLocked() { return M().rate; }

// Sources are borrowed and not checked for duplicates: one attached twice is mixed twice and needs
// two detaches. If the output cannot be opened, the source is not added.
bool AttachMixSource(MixSource* source) {
  Mixer& m = M();
  std::string name;
  uint32_t rate;
  {
    std::lock_guard<std::mutex> lock(m.m);
    if (m.device != nullptr) {
      m.sources.push_back(source);
      return true;
    }
    name = m.outputName.empty() ? std::string(BackendName()) : m.outputName;
    m.primaryFormat = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    m.rate = rate = m.primaryFormat.nSamplesPerSec;
  }
  // The lock is free here because a pulling device may ask for frames as soon as it is open.
  const SoundDevice* device = DeviceNamed(name);
  if (device == nullptr || !device->open(rate)) return false;
  std::lock_guard<std::mutex> lock(m.m);
  m.device = device;
  m.sources.push_back(source);
  return true;
}

void DetachMixSource(MixSource* source) {
  Mixer& m = M();
  const SoundDevice* close = nullptr;
  {
    std::lock_guard<std::mutex> lock(m.m);
    auto& s = m.sources;
    const auto it = std::find(s.begin(), s.end(), source);
    // An unknown source changes nothing and does not close the device.
    if (it == s.end()) return;
    s.erase(it);
    // The last stream closes the device only when no initialised mixer object is using it. The
    // pointer is cleared under the lock, and the close itself follows once the lock is released.
    if (s.empty() && !m.initialised) {
      close = m.device;
      m.device = nullptr;
    }
  }
  if (close != nullptr) close->close();
}

bool MixDeviceIsLazy() {
  std::lock_guard<std::mutex> lock(M().m);
  return M().device != nullptr && M().device->catchUp != nullptr;
}

}  // namespace detail

// The block size must agree with channels and sample width, for instance 4 for 16-bit stereo.
// Positions are converted with nBlockAlign while SampleAt computes its own offsets, and the two
// must match. It also keeps zero out of the divisions.
bool SoundFormatSupported(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
         f.nSamplesPerSec <= DSBFREQUENCY_MAX && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// Takes effect the next time a device is opened; one that is already open stays.
void SetSoundOutput(std::string_view name) {
  std::lock_guard<std::mutex> lock(M().m);
  M().outputName = std::string(name);
}

// Returns 0 when only streams hold the device open, since no mixer object is initialised then.
uint32_t SoundOutputRate() {
  std::lock_guard<std::mutex> lock(M().m);
  return M().initialised ? M().rate : 0;
}

void MixSoundForTest(int16_t* out, uint32_t frames) {
  auto lock = MixerLock();
  detail::MixLocked(out, frames);
}

// Only one mixer object may exist at a time; IDirectSound::Release makes room for the next. The
// new object has no device or level until Initialize and SetCooperativeLevel are called.
HRESULT DirectSoundCreate(IDirectSound** object) {
  if (object == nullptr) return DSERR_INVALIDPARAM;
  *object = nullptr;
  std::lock_guard<std::mutex> lock(M().m);
  if (M().object != nullptr) return DSERR_ALLOCATED;
  M().object = SoundAccess::NewObject();
  M().initialised = false;
  M().level = 0;
  *object = M().object;
  return DS_OK;
}

// --- the mixer object ----------------------------------------------------------------------------

HRESULT IDirectSound::Initialize(const void*) {
  Mixer& m = M();
  std::string name;
  uint32_t rate;
  {
    std::lock_guard<std::mutex> lock(m.m);
    if (m.object != this) return DSERR_INVALIDCALL;
    if (m.initialised) return DSERR_ALREADYINITIALIZED;
    m.primaryFormat = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    if (m.device != nullptr) {
      // A stream opened the device: the mixer shares it at its rate.
      m.primaryFormat.nSamplesPerSec = m.rate;
      m.primaryFormat.nAvgBytesPerSec = m.rate * 4;
      m.initialised = true;
      return DS_OK;
    }
    name = m.outputName.empty() ? std::string(BackendName()) : m.outputName;
    m.rate = rate = m.primaryFormat.nSamplesPerSec;
  }
  // Until the open succeeds initialised stays false, so a failed call can be repeated.
  const detail::SoundDevice* device = DeviceNamed(name);
  if (device == nullptr || !device->open(rate)) return DSERR_NODRIVER;
  std::lock_guard<std::mutex> lock(m.m);
  m.device = device;
  m.initialised = true;
  return DS_OK;
}

HRESULT IDirectSound::SetCooperativeLevel(intptr_t, uint32_t level) {
  auto lock = MixerLock();
  if (!M().initialised) return DSERR_UNINITIALIZED;
  if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  // Zero stands for no level chosen, which makes CreateSoundBuffer refuse.
  M().level = level;
  return DS_OK;
}

HRESULT IDirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) {
  if (buffer == nullptr || desc == nullptr || outer != nullptr) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  auto lock = MixerLock();
  Mixer& m = M();
  if (!m.initialised) return DSERR_UNINITIALIZED;
  if (m.level == 0) return DSERR_PRIOLEVELNEEDED;
  // Owned here until the end, so every early error return frees the voice.
  auto voice = std::make_unique<SoundVoice>();
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    // The primary buffer has no samples of its own: its format is the output's.
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
    voice->primary = true;
    voice->format = m.primaryFormat;
    voice->caps = desc->dwFlags;
  } else {
    if (desc->lpwfxFormat == nullptr) return DSERR_INVALIDPARAM;
    if (!SoundFormatSupported(*desc->lpwfxFormat)) return DSERR_BADFORMAT;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    voice->format = *desc->lpwfxFormat;
    voice->format.cbSize = 0;
    voice->caps = desc->dwFlags;
    voice->size = desc->dwBufferBytes;
    // Rounds down, so trailing bytes that do not fill a frame are never played.
    voice->frames = voice->size / voice->format.nBlockAlign;
    voice->frequency = voice->format.nSamplesPerSec;
    try {
      voice->data = std::make_shared<SoundData>();
      voice->data->bytes.assign(voice->size, 0);
    } catch (const std::bad_alloc&) {
      return DSERR_OUTOFMEMORY;
    }
    UpdateStep(*voice, m.rate);
    UpdateGains(*voice);
  }
  SoundVoice* v = voice.release();
  v->iface = SoundAccess::NewBuffer(v);
  // A primary voice stays out of the list, so it is neither mixed nor given a step.
  if (!v->primary) m.voices.push_back(v);
  *buffer = v->iface;
  return DS_OK;
}

// The copy takes over the original's settings but starts stopped, at frame 0 and unlocked.
HRESULT IDirectSound::DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) {
  if (original == nullptr || duplicate == nullptr) return DSERR_INVALIDPARAM;
  *duplicate = nullptr;
  auto lock = MixerLock();
  const SoundVoice* src = SoundAccess::VoiceOf(original);
  if (!UsableVoice(src)) return DSERR_UNINITIALIZED;
  if (src->primary) return DSERR_INVALIDCALL;
  auto* v = new SoundVoice;
  // The samples are shared, not copied: a write through either buffer is heard in both, and the
  // last voice to go frees them.
  v->data = src->data;
  v->format = src->format;
  v->caps = src->caps;
  v->size = src->size;
  v->frames = src->frames;
  v->volume = src->volume;
  v->pan = src->pan;
  v->frequency = src->frequency;
  v->gainLeft = src->gainLeft;
  v->gainRight = src->gainRight;
  v->step = src->step;
  v->iface = SoundAccess::NewBuffer(v);
  M().voices.push_back(v);
  *duplicate = v->iface;
  return DS_OK;
}

uint32_t IDirectSound::Release() {
  Mixer& m = M();
  const detail::SoundDevice* device;
  {
    std::lock_guard<std::mutex> lock(m.m);
    if (m.object != this) return 0;
    // The voices are only cut off here, because their buffers still point to them. Later calls on
    // those buffers return DSERR_UNINITIALIZED, and each buffer's own Release deletes its voice.
    for (SoundVoice* v : m.voices) {
      v->detached = true;
      v->playing = false;
    }
    m.voices.clear();
    // Streams still playing keep the device.
    device = m.sources.empty() ? m.device : nullptr;
    // With sources attached the device stays set, and a later Initialize shares it instead of
    // opening another.
    if (m.sources.empty()) m.device = nullptr;
    m.initialised = false;
    m.object = nullptr;
  }
  // The device stops pulling before the object goes.
  if (device != nullptr) device->close();
  SoundAccess::DeleteObject(this);
  return 0;
}

// --- buffers ---------------------------------------------------------------------------------------

HRESULT IDirectSoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
  auto lock = MixerLock();
  SoundVoice* v = voice_;
  if (!UsableVoice(v)) return DSERR_UNINITIALIZED;
  // A primary buffer reports 0 for both positions.
  uint32_t p = 0, w = 0;
  if (!v->primary && v->size > 0) {
    p = static_cast<uint32_t>(v->pos >> 32) * v->format.nBlockAlign;
    // MixVoice can leave pos at or past the end until its next run; that is reported as the start.
    if (p >= v->size) p = 0;
    // At frame 441 in 16-bit stereo at 22050 Hz, play is 1764 and write 1764 + 884 = 2648, wrapped
    // at the buffer's size. A stopped buffer reports the same value for both.
    w = v->playing ? (p + WriteLead(*v)) % v->size : p;
  }
  if (play != nullptr) *play = p;
  if (write != nullptr) *write = w;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFormat(WAVEFORMATEX* format) {
  auto lock = MixerLock();
  if (!UsableVoice(voice_)) return DSERR_UNINITIALIZED;
  if (format == nullptr) return DSERR_INVALIDPARAM;
  *format = voice_->primary ? M().primaryFormat : voice_->format;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetVolume(int32_t* volume) {
  auto lock = MixerLock();
  if (!UsableVoice(voice_)) return DSERR_UNINITIALIZED;
  if (volume == nullptr) return DSERR_INVALIDPARAM;
  if (!(voice_->caps & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  *volume = voice_->volume;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetPan(int32_t* pan) {
  auto lock = MixerLock();
  if (!UsableVoice(voice_)) return DSERR_UNINITIALIZED;
  if (pan == nullptr) return DSERR_INVALIDPARAM;
  if (!(voice_->caps & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  *pan = voice_->pan;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFrequency(uint32_t* frequency) {
  auto lock = MixerLock();
  if (!UsableVoice(voice_)) return DSERR_UNINITIALIZED;
  if (frequency == nullptr) return DSERR_INVALIDPARAM;
  if (!(voice_->caps & DSBCAPS_CTRLFREQUENCY) || voice_->primary) return DSERR_CONTROLUNAVAIL;
  *frequency = voice_->frequency;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetStatus(uint32_t* status) {
  auto lock = MixerLock();
  if (!UsableVoice(voice_)) return DSERR_UNINITIALIZED;
  if (status == nullptr) return DSERR_INVALIDPARAM;
  *status = voice_->playing ? (DSBSTATUS_PLAYING | (voice_->looping ? DSBSTATUS_LOOPING : 0)) : 0;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                                 uint32_t* bytes2, uint32_t flags) {
  auto lock = MixerLock();
  SoundVoice* v = voice_;
  if (!UsableVoice(v)) return DSERR_UNINITIALIZED;
  if (part1 == nullptr || bytes1 == nullptr || v->primary) return DSERR_INVALIDPARAM;
  // One lock at a time, since a second would reuse the staging memory the first caller is still
  // writing to.
  if (v->locked) return DSERR_INVALIDCALL;
  if (flags & DSBLOCK_FROMWRITECURSOR) {
    // The caller's offset is replaced by the write position that GetCurrentPosition would report.
    const uint32_t p = static_cast<uint32_t>(v->pos >> 32) * v->format.nBlockAlign;
    offset = v->playing ? (p + WriteLead(*v)) % v->size : p % v->size;
  }
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = v->size;
  if (offset >= v->size || bytes == 0 || bytes > v->size) return DSERR_INVALIDPARAM;
  // A range past the end continues at the start. In a buffer of 8000 bytes, offset 6000 with 4000
  // bytes gives 2000 in each part.
  const uint32_t first = std::min(bytes, v->size - offset);
  const uint32_t second = bytes - first;
  if (second > 0 && (part2 == nullptr || bytes2 == nullptr)) return DSERR_INVALIDPARAM;
  // Writers fill a copy; Unlock moves it in under the mixer's lock, so the mix never reads
  // half-written samples.
  try {
    v->staging.resize(bytes);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  // The copy starts with the present samples, so bytes the caller leaves alone go back unchanged.
  std::memcpy(v->staging.data(), v->data->bytes.data() + offset, first);
  if (second > 0) std::memcpy(v->staging.data() + first, v->data->bytes.data(), second);
  v->locked = true;
  v->lockOffset = offset;
  v->lockBytes = bytes;
  *part1 = v->staging.data();
  *bytes1 = first;
  if (part2 != nullptr) *part2 = second > 0 ? v->staging.data() + first : nullptr;
  if (bytes2 != nullptr) *bytes2 = second;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
  auto lock = MixerLock();
  SoundVoice* v = voice_;
  if (!UsableVoice(v)) return DSERR_UNINITIALIZED;
  // The first pointer must be the one Lock returned. A rejected call leaves the buffer locked, so
  // the caller can try again.
  if (!v->locked || part1 != v->staging.data()) return DSERR_INVALIDPARAM;
  // Splits the range as Lock did, from the stored offset and length. The caller may return fewer
  // bytes than it locked, but not more.
  const uint32_t first = std::min(v->lockBytes, v->size - v->lockOffset);
  const uint32_t second = v->lockBytes - first;
  if (bytes1 > first || bytes2 > second || (bytes2 > 0 && part2 != v->staging.data() + first))
    return DSERR_INVALIDPARAM;
  // Only the reported bytes are copied. After locking 2000 and 2000 bytes at offset 6000 of 8000,
  // returning 2000 and 500 changes bytes 6000 to 7999 and 0 to 499.
  std::memcpy(v->data->bytes.data() + v->lockOffset, v->staging.data(), bytes1);
  if (bytes2 > 0) std::memcpy(v->data->bytes.data(), v->staging.data() + first, bytes2);
  v->locked = false;
  return DS_OK;
}

// Playback goes on from the current position, so restarting a sound needs SetCurrentPosition(0)
// first. Each call sets looping anew from its flags. A primary buffer accepts the call without
// effect.
HRESULT IDirectSoundBuffer::Play(uint32_t, uint32_t, uint32_t flags) {
  auto lock = MixerLock();
  SoundVoice* v = voice_;
  if (!UsableVoice(v)) return DSERR_UNINITIALIZED;
  if (!v->primary) {
    v->playing = true;
    v->looping = (flags & DSBPLAY_LOOPING) != 0;
  }
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(uint32_t position) {
  auto lock = MixerLock();
  SoundVoice* v = voice_;
  if (!UsableVoice(v)) return DSERR_UNINITIALIZED;
  if (v->primary) return DSERR_INVALIDCALL;
  if (position >= v->size) return DSERR_INVALIDPARAM;
  // Rounds down to a whole frame and drops the fraction: byte 1001 in 16-bit stereo becomes frame
  // 250, byte 1000.
  v->pos = static_cast<uint64_t>(position / v->format.nBlockAlign) << 32;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFormat(const WAVEFORMATEX* format) {
  Mixer& m = M();
  const detail::SoundDevice* reopen = nullptr;
  uint32_t rate;
  {
    auto lock = MixerLock();
    SoundVoice* v = voice_;
    if (!UsableVoice(v)) return DSERR_UNINITIALIZED;
    if (!v->primary) return DSERR_INVALIDCALL;
    if (format == nullptr) return DSERR_INVALIDPARAM;
    if (m.level < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (!SoundFormatSupported(*format)) return DSERR_BADFORMAT;
    // Only the sample rate affects the mix, which is always 16-bit stereo; the other fields are
    // kept for GetFormat.
    m.primaryFormat = *format;
    m.primaryFormat.cbSize = 0;
    v->format = m.primaryFormat;
    rate = format->nSamplesPerSec;
    if (rate == m.rate) return DS_OK;
    m.rate = rate;
    // Steps are relative to the output rate. Without this, going from 22050 to 44100 would play
    // every voice at twice its speed.
    for (SoundVoice* s : m.voices) UpdateStep(*s, rate);
    // A lazy device is not reopened.
    if (m.device->catchUp == nullptr) reopen = m.device;
  }
  // A pulling device is opened again at the new rate.
  if (reopen != nullptr) {
    // Done without the lock, which the device's thread may be waiting for.
    reopen->close();
    if (!reopen->open(rate)) return DSERR_NODRIVER;
  }
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetVolume(int32_t volume) {
  auto lock = MixerLock();
  SoundVoice* v = voice_;
  if (!UsableVoice(v)) return DSERR_UNINITIALIZED;
  if (!(v->caps & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  v->volume = volume;
  UpdateGains(*v);
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetPan(int32_t pan) {
  auto lock = MixerLock();
  SoundVoice* v = voice_;
  if (!UsableVoice(v)) return DSERR_UNINITIALIZED;
  if (!(v->caps & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  v->pan = pan;
  UpdateGains(*v);
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFrequency(uint32_t frequency) {
  auto lock = MixerLock();
  SoundVoice* v = voice_;
  if (!UsableVoice(v)) return DSERR_UNINITIALIZED;
  if (!(v->caps & DSBCAPS_CTRLFREQUENCY) || v->primary) return DSERR_CONTROLUNAVAIL;
  // Must come before the range check, because the value that asks for the original rate is not
  // itself a valid frequency.
  if (frequency == DSBFREQUENCY_ORIGINAL) frequency = v->format.nSamplesPerSec;
  if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  v->frequency = frequency;
  UpdateStep(*v, M().rate);
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop() {
  auto lock = MixerLock();
  if (!UsableVoice(voice_)) return DSERR_UNINITIALIZED;
  // The position is kept, so Play resumes from here.
  voice_->playing = false;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Restore() {
  auto lock = MixerLock();
  return UsableVoice(voice_) ? DS_OK : DSERR_UNINITIALIZED;
}

// There is no reference count: one call destroys the buffer and its voice. It also works after the
// mixer object is gone, when the voice is no longer in the list.
uint32_t IDirectSoundBuffer::Release() {
  SoundVoice* v = voice_;
  {
    // The voice leaves the list under the lock, so no mix can still be reading it when it is
    // deleted below.
    auto lock = MixerLock();
    auto& voices = M().voices;
    voices.erase(std::remove(voices.begin(), voices.end(), v), voices.end());
  }
  SoundAccess::DeleteBuffer(this);
  delete v;
  return 0;
}

}  // namespace plat
