// The sound driver on the mixer's null output: playing, the 50 ms service (fades, streams and
// stopped callbacks), fills, duplicates, and calls on buffers that have been freed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/input/com_library.h"
#include "sound_fixture.h"

namespace {

// Returns a stopped buffer the caller must free, or null if the allocation is refused. The length
// -1 lets the reader set how much is written, so bytes shorter than size fill only the front.
GLSndBuffer* Filled(uint32_t size, int32_t flags, const Bytes& bytes, const plat::WAVEFORMATEX& f) {
  GLSndBuffer* p = GLSnd_DSAllocBuffer(size, flags, &f);
  if (p == nullptr) return nullptr;
  BReadID bp = BReadOpenMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
  GLSnd_DSFillBuffer(p, 0, -1, bp, nullptr);
  BReadCloseEx(bp, 0);
  return p;
}

class DriverTest : public SoundTest {
 protected:
  // The timer skips ticks it missed, so the clock moves one period at a time.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Step(GLSND_TIMER_PERIOD_MS);
  }
};

// The buffer holds one second: 22050 frames of 4 bytes.
TEST_F(DriverTest, PlayingAPlayingBufferRewindsIt) {
  const plat::WAVEFORMATEX f = PcmFormat(22050, 16, 2);
  GLSndBuffer* p = Filled(88200, 0, Pattern(88200), f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->isPaused, 1u);
  ASSERT_EQ(GLSnd_DSPlay(p, 0), 1);
  EXPECT_EQ(p->isPaused, 0u);
  Step(200);
  uint32_t at = 0;
  GLSnd_DSGetPosition(p, &at);
  // 200 ms is a fifth of a second, so 4410 frames or 17640 bytes.
  EXPECT_EQ(at, 22050u / 5 * 4);
  // Asks for looping this time, but on a buffer already playing the call only rewinds and restarts
  // the play time.
  ASSERT_EQ(GLSnd_DSPlay(p, 1), 1);
  GLSnd_DSGetPosition(p, &at);
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(GLSnd_DSGetStatus(p), plat::DSBSTATUS_PLAYING) << "still playing, the loop flag unchanged";
  EXPECT_EQ(p->lastPlay, kStartTick + 200);
  GLSndDeallocBuffer(p);
}

// The callback gets nothing but the buffer, so its count and its answer live out here. An answer
// of 0 keeps the calls coming.
int32_t callsSeen = 0;
int32_t answer = 0;
int32_t Count(GLSndBuffer*) {
  ++callsSeen;
  return answer;
}

TEST_F(DriverTest, StoppedCallbacksRunEveryTickAndFreeingWaitsForTheMainThread) {
  const plat::WAVEFORMATEX f = PcmFormat(22050, 8, 1);
  GLSndBuffer* untimed = Filled(2205, 0, Pattern(2205), f);
  EXPECT_EQ(GLSnd_DSSetStoppedCallback(untimed, Count), 0) << "no timer, no callback";

  GLSndBuffer* p = Filled(2205, GLSND_ALLOC_TIMER, Pattern(2205), f);  // 100 ms
  ASSERT_NE(p->timerCallbackID, 0u);
  ASSERT_EQ(GLSnd_DSSetStoppedCallback(p, Count), 1);
  callsSeen = 0;
  answer = 0;
  Ticks(4);
  EXPECT_EQ(callsSeen, 0) << "a buffer never started is left alone";
  GLSnd_DSPlay(p, 0);
  Ticks(1);
  EXPECT_EQ(callsSeen, 0) << "still playing";
  // These ticks fall 100 and 150 ms after the start, and just one of them may call: the buffer
  // lasts exactly 100 ms.
  Ticks(2);
  EXPECT_EQ(callsSeen, 1) << "the first tick after its end";
  Ticks(4);
  EXPECT_EQ(callsSeen, 5) << "once per 50 ms while it stays stopped";

  answer = 1;
  // This tick makes the sixth call, and its answer of 1 marks the buffer for freeing.
  Ticks(1);
  // Marked on the timer thread, freed only by the main thread's walk.
  ASSERT_TRUE(GLSndBufferIsLive(p));
  EXPECT_TRUE(p->info & GLSND_INFO_FREE_WHEN_STOPPED);
  const int32_t calls = callsSeen;
  Ticks(2);
  EXPECT_EQ(callsSeen, calls) << "an answer of 1 ends the calls";
  // The walk takes marked buffers only, so the untimed one survives although it is not playing
  // either.
  GLSndDeallocFreeStopped();
  EXPECT_FALSE(GLSndBufferIsLive(p));
  EXPECT_TRUE(GLSndBufferIsLive(untimed));
  GLSndDeallocBuffer(untimed);
}

TEST_F(DriverTest, FadesRunOnTheTimerAndEndExactly) {
  const plat::WAVEFORMATEX f = PcmFormat(22050, 16, 1);
  struct Case {
    int32_t from, to;
  };
  for (const Case c : {Case{-10000, 0}, Case{0, -10000}}) {
    GLSndBuffer* p = Filled(44100, GLSND_ALLOC_TIMER, Pattern(44100), f);
    GLSnd_DSSetVolume(p, c.from);
    // Looped, because the sound lasts one second. Unlooped it would run out by itself before the
    // last check, and the stop could not be put down to the fade.
    GLSnd_DSPlay(p, 1);
    ASSERT_EQ(GLSnd_DSFade(p, c.to, 1000, 1), 1);
    // One big step gives the timer a single tick, yet the volume must be half way. It therefore
    // has to come from the time elapsed, not from a fixed change per tick.
    Step(500);
    // No volume in these fades is 1, so a getter that writes nothing is caught.
    int32_t v = 1;
    GLSnd_DSGetVolume(p, &v);
    EXPECT_EQ(v, -5000) << c.from << " to " << c.to;
    // Ends 1050 ms after the fade began, past its 1000, so the volume must stop at the target and
    // not overshoot.
    Step(550);
    GLSnd_DSGetVolume(p, &v);
    EXPECT_EQ(v, c.to);
    EXPECT_EQ(p->timeFade, 0u);
    EXPECT_EQ(GLSnd_DSGetStatus(p), 0u) << "stopped when done fading";
    GLSndDeallocBuffer(p);
  }
}

TEST_F(DriverTest, AFillWithoutAReaderZeroesTheWholeBuffer) {
  const plat::WAVEFORMATEX f = PcmFormat(11025, 8, 2);
  GLSndBuffer* p = Filled(5000, 0, Pattern(5000), f);
  ASSERT_EQ(BufferBytes(p), Pattern(5000));
  // Without a reader and with -1 the fill covers all 5000 bytes whatever the offset, so the part
  // before 1234 is cleared as well.
  EXPECT_EQ(GLSnd_DSFillBuffer(p, 1234, -1, nullptr, nullptr), 5000);
  EXPECT_EQ(BufferBytes(p), Bytes(5000, 0));
  // A reader limits the fill to what it has; ssize to what is asked.
  const Bytes some = Pattern(300, 3);
  BReadID bp = BReadOpenMemory(some.data(), 300);
  // 100 bytes fit from 4900 to the end and the other 200 go to the start of the ring.
  EXPECT_EQ(GLSnd_DSFillBuffer(p, 4900, -1, bp, nullptr), 300);
  BReadCloseEx(bp, 0);
  // Clears the first 17 wrapped bytes. What remains from ring position 17 on is the reader's data
  // from index 117.
  EXPECT_EQ(GLSnd_DSFillBuffer(p, 0, 17, nullptr, nullptr), 17);
  const Bytes now = BufferBytes(p);
  EXPECT_TRUE(std::equal(some.begin(), some.begin() + 100, now.begin() + 4900));
  EXPECT_TRUE(std::equal(some.begin() + 117, some.end(), now.begin() + 17)) << "the fill wraps round the ring";
  EXPECT_EQ(Bytes(now.begin(), now.begin() + 17), Bytes(17, 0));
  GLSndDeallocBuffer(p);
}

TEST_F(DriverTest, FreeingADuplicateLeavesItsSourcePlayable) {
  const plat::WAVEFORMATEX f = PcmFormat(22050, 16, 2);
  GLSndBuffer* master = Filled(8820, 0, Pattern(8820), f);
  GLSndBuffer* dup = GLSnd_DSDuplicate(master);
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(dup->pMaster, master);
  // A duplicate has no timer and its own mutex, but plays its source's samples, so freeing it must
  // not release them.
  EXPECT_EQ(dup->timerCallbackID, 0u);
  EXPECT_NE(dup->hMutex, master->hMutex);
  EXPECT_EQ(GLSnd_DSDeallocBuffer(dup), 1);
  plat::null::StartSoundCapture();
  ASSERT_EQ(GLSnd_DSPlay(master, 0), 1);
  // The sound lasts 100 ms, and the extra 20 ms make sure all 8820 bytes have reached the output.
  const std::vector<int16_t> out = Run(120);
  Bytes heard(out.size() * 2);
  ASSERT_GE(heard.size(), 8820u);
  std::memcpy(heard.data(), out.data(), heard.size());
  // The bytes can match exactly because the buffer has the same format as the output, so nothing
  // is resampled or converted.
  EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + 8820, Pattern(8820).begin()));
  GLSndDeallocBuffer(master);
}

// The registry answers for freed buffers: nothing of the record is read.
TEST_F(DriverTest, EveryCallOnAFreedBufferAnswersZero) {
  const plat::WAVEFORMATEX f = PcmFormat(22050, 16, 2);
  // Made with a timer, so that the step at the end would reach the freed buffer if its timer were
  // still running.
  GLSndBuffer* p = Filled(4000, GLSND_ALLOC_TIMER, Pattern(4000), f);
  ASSERT_EQ(GLSnd_DSDeallocBuffer(p), 1);
  int32_t v = 0;
  uint32_t u = 0;
  EXPECT_EQ(GLSnd_DSPlay(p, 1), 0);
  EXPECT_EQ(GLSnd_DSStop(p), 0);
  EXPECT_EQ(GLSnd_DSGetStatus(p), 0u);
  EXPECT_EQ(GLSnd_DSSetVolume(p, -100), 0);
  EXPECT_EQ(GLSnd_DSGetVolume(p, &v), 0);
  EXPECT_EQ(GLSnd_DSSetPan(p, 100), 0);
  EXPECT_EQ(GLSnd_DSGetPan(p, &v), 0);
  EXPECT_EQ(GLSnd_DSSetFrequency(p, 11025), 0);
  EXPECT_EQ(GLSnd_DSGetFrequency(p, &u), 0);
  EXPECT_EQ(GLSnd_DSGetPosition(p, &u), 0);
  EXPECT_EQ(GLSnd_DSSetPosition(p, 0), 0);
  EXPECT_EQ(GLSnd_DSFillBuffer(p, 0, -1, nullptr, nullptr), 0);
  EXPECT_EQ(GLSnd_DSDuplicate(p), nullptr);
  EXPECT_EQ(GLSnd_DSFade(p, 0, 100, 0), 0);
  EXPECT_EQ(GLSnd_DSSetStoppedCallback(p, Count), 0);
  EXPECT_EQ(GLSnd_DSDeallocBuffer(p), 0);
  GLSndDeallocBuffer(p);
  Step(200);  // its timer is gone too
}

// A buffer made after one is freed never takes its address, so a stale pointer keeps answering
// 0 instead of reaching the new buffer.
TEST_F(DriverTest, AFreedBuffersAddressIsNotHandedOutAgainAtOnce) {
  const plat::WAVEFORMATEX f = PcmFormat(22050, 16, 2);
  GLSndBuffer* stale = Filled(4000, 0, Pattern(4000), f);
  ASSERT_EQ(GLSnd_DSDeallocBuffer(stale), 1);
  std::vector<GLSndBuffer*> made;
  // The same size is asked for each time, which is when an allocator is most likely to hand a
  // freed block back.
  for (int i = 0; i < 100; ++i) {
    GLSndBuffer* p = Filled(4000, 0, Pattern(4000), f);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, stale);
    made.push_back(p);
    if (i % 2 == 0) {  // freeing others in between moves nothing onto the stale address either
      ASSERT_EQ(GLSnd_DSDeallocBuffer(p), 1);
      // Half of the buffers are freed at once, and the 50 left in the list are checked and freed
      // at the end.
      made.pop_back();
    }
  }
  EXPECT_EQ(GLSnd_DSPlay(stale, 0), 0);
  EXPECT_EQ(GLSnd_DSGetStatus(stale), 0u);
  for (GLSndBuffer* p : made) {
    EXPECT_EQ(GLSnd_DSGetStatus(p), 0u) << "a live buffer is untouched by calls on the stale one";
    EXPECT_EQ(GLSnd_DSDeallocBuffer(p), 1);
  }
}

TEST_F(DriverTest, StartUpLogsItsStepsAndABufferRefusedIsLoggedWithItsNumbers) {
  plat::SetProgramFolder(dir.path());
  GLErrLogLevel = GL_LOG_ON | GL_LOG_SERVICES | GL_LOG_SOUND_BUFFERS;
  // The fixture has already started the manager with other log settings, so it must be stopped and
  // started again for its steps to be logged. The folder and the log level have to be set before
  // that.
  ShutdownGLSnd();
  const plat::WAVEFORMATEX preferred = PcmFormat(22050, 16, 2);
  ASSERT_EQ(InitGLSnd(1, &preferred), 1);
  EXPECT_EQ(plat::SoundOutputRate(), 22050u);
  const plat::WAVEFORMATEX odd = PcmFormat(12345, 8, 1);
  EXPECT_EQ(GLSnd_DSAllocBuffer(2, 0, &odd), nullptr);
  const std::string log = ReadWholeFile(dir / "err.log");
  EXPECT_NE(log.find("Initializing Direct Sound:\r\n(DirectSound) Primary buffer successfully set to preferred "
                     "format.\r\nSUCCESSFUL\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Unable to allocate sound buffer:size = 2, format = 1, sample rate = 12345\r\n"), std::string::npos)
      << log;

  // Without an output device the start fails at its second step, gives the COM start back and
  // leaves the manager without sound.
  ShutdownGLSnd();
  // The count is taken after the shutdown, so it must come out the same once the failed start has
  // undone its own COM start.
  const int32_t comBefore = gComInited;
  plat::SetSoundOutput("no such device");
  EXPECT_EQ(InitGLSnd(1, &preferred), 0);
  plat::SetSoundOutput("");
  EXPECT_EQ(glSndState, 0);
  EXPECT_EQ(gpds, nullptr);
  EXPECT_EQ(gComInited, comBefore);
  // The log is read again, as the copy above was taken before this failure.
  EXPECT_NE(ReadWholeFile(dir / "err.log").find("Direct Sound: SetCooperativeLevel failed"), std::string::npos);
  EXPECT_EQ(GLSnd_DSAllocBuffer(4000, 0, &preferred), nullptr);
}

}  // namespace
