/*
 * Caller-owned blocks are played as one voice of the mixer, and a separate thread reports their
 * progress. waveOutWrite queues a header, MixInto resamples from the front block and posts a
 * notice for each block it finishes, and Run hands the notices to the callback. The queue and
 * position are guarded by the mixer's lock, the notices by noticeMutex, and opening and closing by
 * gStreamMutex. Where these locks nest, the order is stream, mixer, notice. Closing detaches the
 * voice and joins the thread before the device is deleted.
 */
#include "platform/wave_out.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "platform/clock.h"
#include "platform/sound_output.h"
#include "platform/state_reset.h"

namespace plat {

namespace {

// How often the notice thread makes a lazy output catch up on the real clock.
constexpr auto kCatchUpPeriod = std::chrono::milliseconds(5);

struct Notice {
  uint32_t message;
  WAVEHDR* header;
};

}  // namespace

struct WaveOutDevice final : detail::MixSource {
  WAVEFORMATEX format{};
  WAVEOUTPROC callback = nullptr;
  uintptr_t instance = 0;

  // Under the mixer's lock.
  std::deque<WAVEHDR*> queue;  // the front block is the one playing
  uint64_t pos = 0;            // in the front block, source frames in 32.32
  bool paused = false;
  int32_t lastSample[2] = {0, 0};

  // Notices, under their own lock (taken inside the mixer's, never the other way round).
  std::mutex noticeMutex;
  std::condition_variable noticeCv;
  std::condition_variable deliveredCv;
  std::deque<Notice> notices;
  // Running totals: a notice counts as delivered only after its callback has returned, so a waiter
  // can compare against the total posted when it began.
  uint64_t posted = 0;
  uint64_t delivered = 0;
  bool stop = false;
  bool blocksQueued = false;  // a copy of !queue.empty() for the notice thread
  std::thread thread;
  std::thread::id threadId;

  void MixInto(int32_t* acc, uint32_t frames, uint32_t rate) override;
  void Post(uint32_t message, WAVEHDR* header);
  // Waits until every notice posted so far has been delivered (not on the notice thread).
  void WaitDelivered();
  void Run();
  int32_t Sample(const uint8_t* d, uint64_t frame, int channel) const;
};

namespace {

// The one stream, and a lock that keeps it from closing under the clock listener.
std::mutex gStreamMutex;
std::atomic<WaveOutDevice*> gStream{nullptr};

// Compares the pointer without reading through it, so the handle of a deleted device can be passed
// in.
bool Valid(HWAVEOUT wo) { return wo != nullptr && wo == gStream; }

// On the virtual clock: the output takes what the clock's move made due, and the notices of
// the blocks it finished are delivered before the clock call returns.
void OnClockMoved() {
  // On the real clock the notice thread does the catching up itself.
  if (!UsingVirtualClock()) return;
  std::lock_guard<std::mutex> lock(gStreamMutex);
  WaveOutDevice* d = gStream.load();
  if (d == nullptr) return;
  { auto mix = detail::LockSoundMixer(); }
  d->WaitDelivered();
}

// Call with the mixer's lock held and a non-empty queue. The flags change before the notice is
// posted, so the callback finds the header already done and out of the queue.
void FinishFront(WaveOutDevice& d) {
  WAVEHDR* h = d.queue.front();
  d.queue.pop_front();
  h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  d.Post(MM_WOM_DONE, h);
}

// Whole frames only: 10 bytes at 4 bytes a frame count as 2.
uint64_t FramesOf(const WaveOutDevice& d, const WAVEHDR* h) {
  return h->dwBufferLength / d.format.nBlockAlign;
}

}  // namespace

// Brings both formats to the signed 16-bit range. Eight-bit samples are unsigned around 128, so 0
// becomes -32768 and 255 becomes 32512. Sixteen-bit ones are joined from bytes, low byte first, so
// the caller's data needs no alignment.
int32_t WaveOutDevice::Sample(const uint8_t* d, uint64_t frame, int channel) const {
  const uint64_t i = frame * format.nChannels + static_cast<uint64_t>(channel);
  if (format.wBitsPerSample == 8) return (static_cast<int32_t>(d[i]) - 128) * 256;
  return static_cast<int16_t>(static_cast<uint16_t>(d[2 * i] | (d[2 * i + 1] << 8)));
}

void WaveOutDevice::MixInto(int32_t* acc, uint32_t frames, uint32_t rate) {
  if (paused || rate == 0) return;
  // Source frames per output frame in 32.32: 22050 Hz into 44100 Hz gives 0x80000000, half a
  // frame.
  const uint64_t step = (static_cast<uint64_t>(format.nSamplesPerSec) << 32) / rate;
  const bool stereo = format.nChannels == 2;
  for (uint32_t i = 0; i < frames; ++i) {
    // Blocks already played through (or empty) are done before the next sample is taken.
    while (!queue.empty() && (pos >> 32) >= FramesOf(*this, queue.front())) {
      // Only the block's length is taken off, so the overshoot carries on: 100.5 in a block of 100
      // frames becomes 0.5 in the next, and the pitch stays even across the seam.
      pos -= FramesOf(*this, queue.front()) << 32;
      FinishFront(*this);
    }
    if (queue.empty()) {
      // The stream ran dry; a block written later starts at its first frame.
      pos = 0;
      break;
    }
    const WAVEHDR* h = queue.front();
    const auto* d = reinterpret_cast<const uint8_t*>(h->lpData);
    const uint64_t n = FramesOf(*this, h);
    const uint64_t idx = pos >> 32;
    int32_t l = Sample(d, idx, 0);
    int32_t r = stereo ? Sample(d, idx, 1) : l;
    // Linear interpolation with the top 16 bits of the fraction: 0x8000 between 100 and 200 gives
    // 150. The product needs 64 bits, as a difference can reach 65535. A block's last frame has no
    // successor in the block and is used as it is.
    const uint32_t frac = static_cast<uint32_t>(pos >> 16) & 0xFFFF;
    if (frac != 0 && idx + 1 < n) {
      const int32_t l1 = Sample(d, idx + 1, 0);
      const int32_t r1 = stereo ? Sample(d, idx + 1, 1) : l1;
      l += static_cast<int32_t>((static_cast<int64_t>(l1 - l) * frac) >> 16);
      r += static_cast<int32_t>((static_cast<int64_t>(r1 - r) * frac) >> 16);
    }
    // Added, not stored, because the accumulator is shared with other voices; mono goes to both
    // sides.
    acc[2 * i] += l;
    acc[2 * i + 1] += r;
    pos += step;
  }
  // The block whose last frame was just taken is done now, not at the next mix.
  while (!queue.empty() && (pos >> 32) >= FramesOf(*this, queue.front())) {
    pos -= FramesOf(*this, queue.front()) << 32;
    FinishFront(*this);
  }
  if (queue.empty()) pos = 0;
  std::lock_guard<std::mutex> lock(noticeMutex);
  blocksQueued = !queue.empty();
}

void WaveOutDevice::Post(uint32_t message, WAVEHDR* header) {
  std::lock_guard<std::mutex> lock(noticeMutex);
  notices.push_back(Notice{message, header});
  ++posted;
  noticeCv.notify_all();
}

void WaveOutDevice::WaitDelivered() {
  // The notice thread would wait for itself here, since its current notice is counted only after
  // the callback returns.
  if (std::this_thread::get_id() == threadId) return;
  std::unique_lock<std::mutex> lock(noticeMutex);
  // Fixing the target now keeps notices posted later from prolonging the wait.
  const uint64_t target = posted;
  deliveredCv.wait(lock, [&] { return delivered >= target || !thread.joinable(); });
}

// Pending notices are drained before stop is looked at, so a notice posted ahead of stop still
// reaches the callback.
void WaveOutDevice::Run() {
  std::unique_lock<std::mutex> lock(noticeMutex);
  for (;;) {
    if (notices.empty()) {
      if (stop) break;
      if (blocksQueued && !UsingVirtualClock()) {
        // A lazy output takes samples only when asked: ask it as time passes.
        noticeCv.wait_for(lock, kCatchUpPeriod);
        if (notices.empty() && !stop) {
          // MixInto takes noticeMutex while the mixer's lock is held, so holding it here while
          // asking for the mixer's lock could deadlock.
          lock.unlock();
          { auto mix = detail::LockSoundMixer(); }
          lock.lock();
        }
      } else {
        noticeCv.wait(lock);
      }
      continue;
    }
    // Copied and removed before unlocking, so the mixer can post more notices while the callback
    // runs.
    const Notice n = notices.front();
    notices.pop_front();
    lock.unlock();
    if (callback != nullptr) callback(this, n.message, instance, reinterpret_cast<uintptr_t>(n.header), 0);
    lock.lock();
    ++delivered;
    deliveredCv.notify_all();
  }
}

MMRESULT waveOutOpen(HWAVEOUT* out, uint32_t device, const WAVEFORMATEX* format, uintptr_t callback,
                     uintptr_t instance, uint32_t flags) {
  if (format == nullptr) return MMSYSERR_INVALPARAM;
  if (device != WAVE_MAPPER && device != 0) return MMSYSERR_BADDEVICEID;
  const uint32_t kind = flags & 0x70000;
  if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
  if ((flags & ~(0x70000u | WAVE_FORMAT_QUERY)) != 0) return MMSYSERR_INVALFLAG;
  if (!SoundFormatSupported(*format)) return WAVERR_BADFORMAT;
  // A query ends here: it needs no out pointer and succeeds even while a stream is open.
  if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if (out == nullptr) return MMSYSERR_INVALPARAM;
  *out = nullptr;
  // The static makes the registration happen once, however often streams are opened.
  static const bool listening = (AddClockListener(OnClockMoved), true);
  (void)listening;
  std::lock_guard<std::mutex> lock(gStreamMutex);
  if (gStream != nullptr) return MMSYSERR_ALLOCATED;
  auto* d = new (std::nothrow) WaveOutDevice;
  if (d == nullptr) return MMSYSERR_NOMEM;
  d->format = *format;
  d->format.cbSize = 0;
  d->callback = kind == CALLBACK_FUNCTION ? reinterpret_cast<WAVEOUTPROC>(callback) : nullptr;
  d->instance = instance;
  // Attached before the thread starts, so a failure leaves nothing to join.
  if (!detail::AttachMixSource(d)) {
    delete d;
    return MMSYSERR_NODRIVER;
  }
  d->thread = std::thread([d] { d->Run(); });
  d->threadId = d->thread.get_id();
  gStream = d;
  d->Post(MM_WOM_OPEN, nullptr);
  d->WaitDelivered();
  *out = d;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT wo) {
  auto mix = detail::LockSoundMixer();
  if (!Valid(wo)) return MMSYSERR_INVALHANDLE;
  wo->paused = true;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT wo) {
  auto mix = detail::LockSoundMixer();
  if (!Valid(wo)) return MMSYSERR_INVALHANDLE;
  wo->paused = false;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT wo, WAVEHDR* hdr, uint32_t size) {
  auto mix = detail::LockSoundMixer();
  if (!Valid(wo)) return MMSYSERR_INVALHANDLE;
  if (hdr == nullptr || size < sizeof(WAVEHDR) || (hdr->lpData == nullptr && hdr->dwBufferLength != 0))
    return MMSYSERR_INVALPARAM;
  hdr->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT wo, WAVEHDR* hdr, uint32_t size) {
  auto mix = detail::LockSoundMixer();
  if (!Valid(wo)) return MMSYSERR_INVALHANDLE;
  if (hdr == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  // The mixer still reads a queued header and its samples.
  if (hdr->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  hdr->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT wo, WAVEHDR* hdr, uint32_t size) {
  auto mix = detail::LockSoundMixer();
  if (!Valid(wo)) return MMSYSERR_INVALHANDLE;
  if (hdr == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (!(hdr->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (hdr->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  try {
    // Queued before the flags change, so a failed allocation leaves the header as it was.
    wo->queue.push_back(hdr);
  } catch (const std::bad_alloc&) {
    return MMSYSERR_NOMEM;
  }
  // Clearing WHDR_DONE lets a finished header be written again without preparing it anew.
  hdr->dwFlags = (hdr->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  std::lock_guard<std::mutex> lock(wo->noticeMutex);
  wo->blocksQueued = true;
  // Wakes Run from its untimed wait so that it starts the periodic catching up.
  wo->noticeCv.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT wo) {
  {
    auto mix = detail::LockSoundMixer();
    if (!Valid(wo)) return MMSYSERR_INVALHANDLE;
    while (!wo->queue.empty()) FinishFront(*wo);
    wo->pos = 0;
    std::lock_guard<std::mutex> lock(wo->noticeMutex);
    wo->blocksQueued = false;
  }
  // Outside the mixer's lock, because Run may need that lock before it can deliver.
  wo->WaitDelivered();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT wo) {
  std::lock_guard<std::mutex> lock(gStreamMutex);
  {
    auto mix = detail::LockSoundMixer();
    if (!Valid(wo)) return MMSYSERR_INVALHANDLE;
    // The join below would have the notice thread wait for itself.
    if (std::this_thread::get_id() == wo->threadId) return MMSYSERR_ERROR;
    if (!wo->queue.empty()) return WAVERR_STILLPLAYING;
  }
  // No mix touches the stream once it is detached.
  detail::DetachMixSource(wo);
  // Posted before stop is set, so Run delivers it as the last notice and then ends.
  wo->Post(MM_WOM_CLOSE, nullptr);
  {
    std::lock_guard<std::mutex> notices(wo->noticeMutex);
    wo->stop = true;
    wo->noticeCv.notify_all();
  }
  wo->thread.join();
  gStream = nullptr;
  delete wo;
  return MMSYSERR_NOERROR;
}

uint32_t waveOutGetNumDevs() { return 1; }

}  // namespace plat

// A stream a test left open is ended and closed.
KESTRANE_STATE_RESET(kResetDevices, [] {
  plat::HWAVEOUT open;
  {
    std::lock_guard<std::mutex> lock(plat::gStreamMutex);
    open = plat::gStream.load();
  }
  if (open == nullptr) return;
  // The reset empties the queue, without which the close would refuse. Both run after gStreamMutex
  // is released, since waveOutClose locks it itself.
  plat::waveOutReset(open);
  plat::waveOutClose(open);
});
