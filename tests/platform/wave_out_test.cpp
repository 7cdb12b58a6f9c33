// The wave output on the null backend's virtual clock: blocks end exactly when the output has
// taken their last sample, notices come in order on the device's own thread, a reset hands every
// block back before it returns, and the stream opens the output itself while the mixer is shut.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/null/null_audio.h"
#include "platform/sound.h"
#include "platform/wave_out.h"
#include "support/null_backend_harness.h"

namespace wave_out_test {

struct Notice {
  uint32_t message;
  uintptr_t user;
  uint32_t tick;
  bool onCallerThread;
};

struct Recorder {
  std::mutex m;
  std::vector<Notice> notices;
  std::thread::id mainThread = std::this_thread::get_id();

  std::vector<Notice> Done() {
    std::lock_guard<std::mutex> lock(m);
    std::vector<Notice> out;
    for (const Notice& n : notices)
      if (n.message == plat::MM_WOM_DONE) out.push_back(n);
    return out;
  }
};

void Proc(plat::HWAVEOUT, uint32_t message, uintptr_t instance, uintptr_t p1, uintptr_t) {
  auto* r = reinterpret_cast<Recorder*>(instance);
  const auto* h = reinterpret_cast<const plat::WAVEHDR*>(p1);
  std::lock_guard<std::mutex> lock(r->m);
  r->notices.push_back(Notice{message, h != nullptr ? h->dwUser : ~uintptr_t{0}, plat::GetTickCount(),
                              std::this_thread::get_id() == r->mainThread});
}

const plat::WAVEFORMATEX kMono8{plat::WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};

class WaveOut : public NullBackendTest {
 protected:
  void TearDown() override {
    if (wo != nullptr) {
      plat::waveOutReset(wo);
      plat::waveOutClose(wo);
    }
    plat::null::StopSoundCapture();
    NullBackendTest::TearDown();
  }

  void Open(const plat::WAVEFORMATEX& format = kMono8) {
    ASSERT_EQ(plat::waveOutOpen(&wo, plat::WAVE_MAPPER, &format, reinterpret_cast<uintptr_t>(&Proc),
                                reinterpret_cast<uintptr_t>(&rec), plat::CALLBACK_FUNCTION),
              plat::MMSYSERR_NOERROR);
  }

  // Queues blocks of the given lengths over `samples`, user value = index.
  void Queue(const std::vector<uint32_t>& lengths) {
    headers.assign(lengths.size(), plat::WAVEHDR{});
    uint32_t offset = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
      plat::WAVEHDR& h = headers[i];
      h.lpData = reinterpret_cast<char*>(samples.data()) + offset;
      h.dwBufferLength = lengths[i];
      h.dwUser = i;
      offset += lengths[i];
      ASSERT_EQ(plat::waveOutPrepareHeader(wo, &h, sizeof(h)), plat::MMSYSERR_NOERROR);
      ASSERT_EQ(plat::waveOutWrite(wo, &h, sizeof(h)), plat::MMSYSERR_NOERROR);
    }
  }

  Recorder rec;
  plat::HWAVEOUT wo = nullptr;
  std::vector<uint8_t> samples = std::vector<uint8_t>(20000, 0x90);
  std::vector<plat::WAVEHDR> headers;
};

// 1455 samples at 22050 Hz are 65.99 ms: the block is done when the clock reaches 66 ms, not at
// 65; an empty block is done with the one before it; notices come in order, off the caller's
// thread, each header marked done.
TEST_F(WaveOut, BlocksEndWhenTheirLastSampleIsTaken) {
  Open();
  const uint32_t start = plat::GetTickCount();
  Queue({1455, 1477, 0, 1455});
  Step(65);
  EXPECT_TRUE(rec.Done().empty());
  EXPECT_TRUE(headers[0].dwFlags & plat::WHDR_INQUEUE);
  Step(1);
  auto done = rec.Done();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].user, 0u);
  EXPECT_EQ(done[0].tick - start, 66u);
  EXPECT_FALSE(done[0].onCallerThread);
  EXPECT_EQ(headers[0].dwFlags & (plat::WHDR_DONE | plat::WHDR_INQUEUE), plat::WHDR_DONE);
  // 1455 + 1477 = 2932 samples: 132.97 ms.
  Step(66);
  EXPECT_EQ(rec.Done().size(), 1u);
  Step(1);
  done = rec.Done();
  ASSERT_EQ(done.size(), 3u);
  EXPECT_EQ(done[1].user, 1u);
  EXPECT_EQ(done[2].user, 2u);
  EXPECT_EQ(done[2].tick - start, 133u);
  Step(100);
  done = rec.Done();
  ASSERT_EQ(done.size(), 4u);
  EXPECT_EQ(done[3].user, 3u);
  for (const auto& h : headers) EXPECT_TRUE(h.dwFlags & plat::WHDR_DONE);
}

// The samples reach the output as the mixer plays them: 8-bit 0x90 is (0x90 - 128) * 256 on
// both channels, and a paused stream adds silence and keeps its place.
TEST_F(WaveOut, PlaysItsSamplesAndPausesInPlace) {
  Open();
  plat::null::StartSoundCapture();
  ASSERT_EQ(plat::waveOutPause(wo), plat::MMSYSERR_NOERROR);
  Queue({1000});
  Step(40);
  auto out = plat::null::TakeSoundCapture();
  ASSERT_FALSE(out.empty());
  for (int16_t s : out) ASSERT_EQ(s, 0);
  EXPECT_TRUE(rec.Done().empty());
  ASSERT_EQ(plat::waveOutRestart(wo), plat::MMSYSERR_NOERROR);
  Step(40);  // 882 samples
  out = plat::null::TakeSoundCapture();
  ASSERT_EQ(out.size(), 2u * 882);
  for (int16_t s : out) ASSERT_EQ(s, (0x90 - 128) * 256);
  EXPECT_TRUE(rec.Done().empty());
  Step(6);  // 132 more: the block's last 118 and silence
  out = plat::null::TakeSoundCapture();
  ASSERT_EQ(out.size(), 2u * 132);
  EXPECT_EQ(out[2 * 117], (0x90 - 128) * 256);
  EXPECT_EQ(out[2 * 118], 0);
  EXPECT_EQ(rec.Done().size(), 1u);
}

// Reset hands back every queued block, in order, before it returns; a closed stream is
// refused while blocks are queued, and no notice follows the close.
TEST_F(WaveOut, ResetDeliversThePendingNoticesAndCloseWaitsForIt) {
  Open();
  plat::waveOutPause(wo);
  Queue({500, 500, 500});
  EXPECT_EQ(plat::waveOutClose(wo), plat::WAVERR_STILLPLAYING);
  EXPECT_EQ(plat::waveOutUnprepareHeader(wo, &headers[1], sizeof(plat::WAVEHDR)), plat::WAVERR_STILLPLAYING);
  ASSERT_EQ(plat::waveOutReset(wo), plat::MMSYSERR_NOERROR);
  const auto done = rec.Done();
  ASSERT_EQ(done.size(), 3u);
  for (uintptr_t i = 0; i < 3; ++i) EXPECT_EQ(done[i].user, i);
  for (auto& h : headers) EXPECT_EQ(plat::waveOutUnprepareHeader(wo, &h, sizeof(h)), plat::MMSYSERR_NOERROR);
  EXPECT_FALSE(headers[0].dwFlags & plat::WHDR_PREPARED);
  ASSERT_EQ(plat::waveOutClose(wo), plat::MMSYSERR_NOERROR);
  wo = nullptr;
  std::lock_guard<std::mutex> lock(rec.m);
  ASSERT_GE(rec.notices.size(), 2u);
  EXPECT_EQ(rec.notices.front().message, plat::MM_WOM_OPEN);
  EXPECT_EQ(rec.notices.back().message, plat::MM_WOM_CLOSE);
}

// What the calls refuse.
TEST_F(WaveOut, Refusals) {
  plat::WAVEFORMATEX bad = kMono8;
  bad.nChannels = 3;
  plat::HWAVEOUT other = nullptr;
  EXPECT_EQ(plat::waveOutOpen(&other, plat::WAVE_MAPPER, &bad, 0, 0, plat::CALLBACK_NULL), plat::WAVERR_BADFORMAT);
  bad = kMono8;
  bad.nSamplesPerSec = 99;
  EXPECT_EQ(plat::waveOutOpen(&other, plat::WAVE_MAPPER, &bad, 0, 0, plat::CALLBACK_NULL), plat::WAVERR_BADFORMAT);
  EXPECT_EQ(plat::waveOutOpen(&other, 5, &kMono8, 0, 0, plat::CALLBACK_NULL), plat::MMSYSERR_BADDEVICEID);
  EXPECT_EQ(plat::waveOutOpen(nullptr, plat::WAVE_MAPPER, &kMono8, 0, 0, plat::WAVE_FORMAT_QUERY),
            plat::MMSYSERR_NOERROR);
  Open();
  EXPECT_EQ(plat::waveOutOpen(&other, plat::WAVE_MAPPER, &kMono8, 0, 0, plat::CALLBACK_NULL),
            plat::MMSYSERR_ALLOCATED);
  // The header outlives the test body: the fixture resets the stream that still holds it.
  headers.assign(1, plat::WAVEHDR{});
  plat::WAVEHDR& h = headers[0];
  h.lpData = reinterpret_cast<char*>(samples.data());
  h.dwBufferLength = 10;
  EXPECT_EQ(plat::waveOutWrite(wo, &h, sizeof(h)), plat::WAVERR_UNPREPARED);
  EXPECT_EQ(plat::waveOutPrepareHeader(wo, &h, sizeof(h) - 1), plat::MMSYSERR_INVALPARAM);
  EXPECT_EQ(plat::waveOutPause(nullptr), plat::MMSYSERR_INVALHANDLE);
  EXPECT_EQ(plat::waveOutPrepareHeader(wo, &h, sizeof(h)), plat::MMSYSERR_NOERROR);
  EXPECT_EQ(plat::waveOutWrite(wo, &h, sizeof(h)), plat::MMSYSERR_NOERROR);
  EXPECT_EQ(plat::waveOutWrite(wo, &h, sizeof(h)), plat::WAVERR_STILLPLAYING);
}

// The stream opens the output while the game's mixer is shut, plays beside the mixer once it
// starts, and keeps the device when the mixer is released first.
TEST_F(WaveOut, SharesTheOutputWithTheMixer) {
  Open();
  Queue({2205, 2205});
  plat::IDirectSound* ds = nullptr;
  ASSERT_EQ(plat::DirectSoundCreate(&ds), plat::DS_OK);
  ASSERT_EQ(ds->Initialize(nullptr), plat::DS_OK);
  Step(100);
  EXPECT_EQ(rec.Done().size(), 1u);
  ds->Release();
  Step(100);
  EXPECT_EQ(rec.Done().size(), 2u);
  // Once the stream closes too, nothing is left open: a new mixer opens its own device.
  plat::waveOutReset(wo);
  ASSERT_EQ(plat::waveOutClose(wo), plat::MMSYSERR_NOERROR);
  wo = nullptr;
  EXPECT_EQ(plat::SoundOutputRate(), 0u);
  ASSERT_EQ(plat::DirectSoundCreate(&ds), plat::DS_OK);
  EXPECT_EQ(ds->Initialize(nullptr), plat::DS_OK);
  ds->Release();
}

// Stereo 16-bit blocks count whole sample frames of 4 bytes.
TEST_F(WaveOut, StereoBlocksCountSampleFrames) {
  const plat::WAVEFORMATEX stereo16{plat::WAVE_FORMAT_PCM, 2, 11025, 44100, 4, 16, 0};
  Open(stereo16);
  Queue({4 * 1103});  // 100.04 ms at 11025 Hz
  Step(100);
  EXPECT_TRUE(rec.Done().empty());
  Step(1);
  EXPECT_EQ(rec.Done().size(), 1u);
}

}  // namespace wave_out_test
