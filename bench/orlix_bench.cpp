// A round trip of 90 bytes between two machines on loopback, through the network library's
// exported functions: this process hosts a session and sends a guaranteed message; an
// orlix_probe started beside it as an echo machine joins and sends every message back,
// guaranteed. On TCP/IP the transport guarantees delivery; on IPX, without faults, the library's
// own acknowledged protocol runs under both messages.
//
// The figure that counts is round_trip_ms, the mean time from the send to the echo's arrival,
// held against target_ms (1 ms); within_target is 1 when it stays within. A session that cannot
// be made or joined, an echo that does not come back, or an echo machine that does not leave
// once told to stop ends the run in error (the program then exits with status 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "orlix/orlix.h"
#include "platform/processes.h"

namespace {

constexpr double kTargetMs = 1.0;
constexpr uint32_t kMessageBytes = 90;
constexpr int kEchoLimitMs = 5000;     // a round trip that takes longer has failed
constexpr int kSessionLimitMs = 30000; // making, finding and joining a session
constexpr int kEndLimitMs = 5000;      // the echo machine leaving once told to stop
// orlix_probe's application identifier: the echo machine looks for sessions of its own.
constexpr uint8_t kApplication[16] = {'k', 'e', 's', 't', 'r', 'a', 'n', 'e',
                                      '-', 'p', 'r', 'o', 'b', 'e', 0x01, 0x07};
// The probe's message layout: a sequence number counted from 1 at 0-3, the stream at 4 (0 to
// one player, 2 the stop mark), and from byte 8 a pattern derived from the sequence.
constexpr uint8_t kDirectStream = 0;
constexpr uint8_t kStopStream = 2;
constexpr uint32_t kHeaderBytes = 8;

using Clock = std::chrono::steady_clock;

const char* const kProviders[] = {"tcp/ip", "ipx"};
const char* const kProbeServices[] = {"service tcp", "service ipx"};

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The service whose lower-cased name holds `kind`, or 0.
OrlixHandle ServiceOf(OrlixHandle root, const char* kind) {
  const OrlixHandle* services = nullptr;
  const int32_t n = Orlix_FindServices(root, &services);
  for (int32_t i = 0; i < n; ++i) {
    char name[256];
    OrlixService_GetName(services[i], name, sizeof name);
    for (char* c = name; *c != '\0'; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    if (std::strstr(name, kind) != nullptr) return services[i];
  }
  return 0;
}

// One message of the probe's layout.
void FillMessage(uint8_t* bytes, uint32_t size, uint32_t sequence, uint8_t stream) {
  std::memset(bytes, 0, size);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(sequence >> (8 * i));
  bytes[4] = stream;
  for (uint32_t i = kHeaderBytes; i < size; ++i) bytes[i] = static_cast<uint8_t>(sequence * 31u + i);
}

// A folder of this run with its own settings (a base port of its own), made the current folder
// once, before the first session: the echo machines start in it too.
void EnterRunFolder() {
  static bool entered = false;
  if (entered) return;
  entered = true;
  std::random_device random;
  const auto folder = std::filesystem::temp_directory_path() /
                      ("kestrane-orlix-bench-" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  std::ofstream("network.ini") << "[Network]\nPort=" << (30000 + random() % 30000) << "\n";
}

// Takes in and drops every waiting message; true when one of them says `player` has left.
bool DrainUntilGone(OrlixHandle me, OrlixHandle player) {
  bool gone = false;
  OrlixHandle message = 0;
  while (OrlixPlayer_GetMessage(me, &message) == 0) {
    OrlixHandle about = 0;
    if (OrlixMessage_GetInfo(message, &about) == 3 && about == player) gone = true;
  }
  return gone;
}

void BM_RoundTrip(benchmark::State& state) {
  const int provider = static_cast<int>(state.range(0));
  const char* kind = kProviders[provider];
  EnterRunFolder();
  OrlixHandle root = 0;
  Orlix_Initialize(&root, kApplication);
  const OrlixHandle service = ServiceOf(root, kind);
  OrlixHandle session = 0;
  OrlixHandle me = 0;
  if (service == 0 ||
      OrlixService_CreateSession(service, &session, (std::string("bench ") + kind).c_str(), 2) != 0 ||
      OrlixSession_CreatePlayer(session, &me, "host") != 0) {
    state.SkipWithError("the session could not be made");
    Orlix_Cleanup(root);
    return;
  }
  // The echo machine ends by itself: after the stop mark, or a minute after it joined, or when
  // it finds no session to join.
  const std::string join = "join echo " + std::to_string(kSessionLimitMs);
  if (plat::StartProgram(ORLIX_PROBE, {kProbeServices[provider], join, "echo 60000"}) <= 31) {
    state.SkipWithError("the echo machine could not be started");
    Orlix_Cleanup(root);
    return;
  }
  // Waits for the echo machine's player.
  OrlixHandle echo = 0;
  const Clock::time_point start = Clock::now();
  while (echo == 0 && MsSince(start) < kSessionLimitMs) {
    const OrlixHandle* players = nullptr;
    const int32_t n = OrlixSession_FindPlayers(session, &players);
    for (int32_t i = 0; i < n; ++i) {
      if (players[i] != me) echo = players[i];
    }
    OrlixHandle message = 0;
    while (OrlixPlayer_GetMessage(me, &message) == 0) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (echo == 0) {
    state.SkipWithError("the echo machine did not join");
    Orlix_Cleanup(root);
    return;
  }

  uint8_t bytes[kMessageBytes];
  uint32_t sequence = 0;
  double totalMs = 0;
  bool failed = false;
  for (auto _ : state) {
    FillMessage(bytes, kMessageBytes, ++sequence, kDirectStream);
    const Clock::time_point sent = Clock::now();
    if (const int32_t r = OrlixPlayer_SendMessageGuaranteed(me, echo, bytes, sizeof bytes); r != 0) {
      std::fprintf(stderr, "orlix_bench: send %u failed: %d\n", sequence, r);
      failed = true;
      break;
    }
    bool back = false;
    while (!back && MsSince(sent) < kEchoLimitMs) {
      OrlixHandle message = 0;
      if (OrlixPlayer_GetMessage(me, &message) != 0) continue;
      OrlixHandle from = 0;
      const void* data = nullptr;
      back = OrlixMessage_GetInfo(message, &from) == 1 &&
             OrlixMessage_GetBuffer(message, &data) == static_cast<int32_t>(kMessageBytes) &&
             std::memcmp(data, bytes, kMessageBytes) == 0;
    }
    totalMs += std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    if (!back) {
      std::fprintf(stderr, "orlix_bench: echo %u did not come back\n", sequence);
      failed = true;
      break;
    }
  }
  uint8_t stop[kHeaderBytes];
  FillMessage(stop, kHeaderBytes, 0, kStopStream);
  const bool stopTaken = OrlixPlayer_SendMessageGuaranteed(me, echo, stop, sizeof stop) == 0;
  // Keeps answering the echo's acknowledged protocol until its player has left the session.
  bool ended = false;
  for (const Clock::time_point told = Clock::now(); !ended && MsSince(told) < kEndLimitMs;) {
    ended = DrainUntilGone(me, echo);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Orlix_Cleanup(root);
  if (failed) {
    state.SkipWithError("a round trip failed");
    return;
  }
  if (!stopTaken || !ended) {
    state.SkipWithError("the echo machine did not end when told");
    return;
  }
  const double mean = totalMs / static_cast<double>(state.iterations());
  state.counters["round_trip_ms"] = mean;
  state.counters["target_ms"] = kTargetMs;
  state.counters["within_target"] = mean <= kTargetMs ? 1 : 0;
}
// provider 0: TCP/IP, 1: IPX.
BENCHMARK(BM_RoundTrip)->ArgName("provider")->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace
