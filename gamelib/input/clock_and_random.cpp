/*
 * Measures time from a stored start tick and derives both the coarse ticks and the generator's
 * seed from it, so the seed RInit takes depends on how long ago InitGLClock ran.
 */
#include "gamelib/input/clock_and_random.h"

#include "gamelib/core/error_log.h"
#include "platform/clock.h"

uint32_t _time = 0;
uint32_t _rdm = 0;

void InitGLClock() {
  _time = plat::GetTickCount();
  if (GLErrLogLevel & GL_LOG_SERVICES) WriteErrLog("Clock started\r\n");
}

void ShutdownGLClock() {
  if (GLErrLogLevel & GL_LOG_SERVICES) WriteErrLog("Clock stopped\r\n");
}

uint32_t CFineTime() { return plat::GetTickCount() - _time; }
uint32_t CTicksPerMin() { return 60000; }
uint32_t CTime() { return CFineTime() / 14; }
uint32_t CTimeNEv() { return CTime(); }

uint32_t RSeed() {
  const uint32_t t = CTime();
  // Copies the low six bits of the tick into bits 21-26 as well: a tick of 5 gives 5 | 5 << 21, or
  // 10485765.
  return t | ((t & 63) << 21);
}

void RInit() { _rdm = RSeed(); }

int32_t RandomN(int32_t range) {
  if (range < 2) return 0;
  // In 64 bits: range + 0x3FFFFFFF overflows 32 bits for ranges from 0x40000001 on.
  const int64_t d = (static_cast<int64_t>(range) + 0x3FFFFFFF) / range;
  _rdm = _rdm * 27941u + 1u;
  // The divisor is 2^30 / range rounded up, which keeps the quotient below range: for 6 it is
  // 178956971, and the largest draw, 1073741823, gives 5.
  return static_cast<int32_t>((_rdm & 0x3FFFFFFFu) / d);
}
