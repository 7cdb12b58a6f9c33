// A round trip of 90 bytes between two machines on loopback, through the network library's
// exported functions: this process hosts a session and sends a guaranteed message; a copy of it
// (forked before the library is first used) joins and sends every message back, guaranteed. On
// TCP/IP the transport guarantees delivery; on IPX, without faults, the library's own
// acknowledged protocol runs under both messages.
//
// The figure that counts is round_trip_ms, the mean time from the send to the echo's arrival,
// held against target_ms (1 ms); within_target is 1 when it stays within. A session that cannot
// be made or joined, or an echo that does not come back, ends the run in error (the program then
// exits with status 1).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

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

namespace {

constexpr double kTargetMs = 1.0;
constexpr uint32_t kMessageBytes = 90;
constexpr int kEchoLimitMs = 5000;     // a round trip that takes longer has failed
constexpr int kSessionLimitMs = 30000; // making, finding and joining a session
constexpr uint8_t kApplication[16] = {'o', 'r', 'l', 'i', 'x', '-', 'b', 'e',
                                      'n', 'c', 'h', 0x01, 0x02, 0x03, 0x04, 0x05};
constexpr uint8_t kStop = 0xFF;  // the one byte of the message that ends an echo

using Clock = std::chrono::steady_clock;

const char* const kProviders[] = {"tcp/ip", "ipx"};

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

std::string SessionName(const char* kind) { return std::string("bench ") + kind; }

// The forked copy: joins the session of `kind` and echoes until the stop mark. Exit status 0
// when it echoed and stopped.
[[noreturn]] void EchoMachine(const char* kind) {
  OrlixHandle root = 0;
  if (Orlix_Initialize(&root, kApplication) != 0) std::_Exit(2);
  const OrlixHandle service = ServiceOf(root, kind);
  if (service == 0) std::_Exit(3);
  const Clock::time_point start = Clock::now();
  OrlixHandle session = 0;
  const std::string wanted = SessionName(kind);
  while (session == 0) {
    const OrlixHandle* sessions = nullptr;
    const int32_t n = OrlixService_FindSessions(service, &sessions);
    for (int32_t i = 0; i < n; ++i) {
      char name[256];
      OrlixSession_GetName(sessions[i], name, sizeof name);
      if (wanted == name) session = sessions[i];
    }
    if (session != 0 && OrlixSession_Join(session) != 0) session = 0;
    if (session == 0) {
      if (MsSince(start) > kSessionLimitMs * 2) std::_Exit(4);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  OrlixHandle me = 0;
  if (OrlixSession_CreatePlayer(session, &me, "echo") != 0) std::_Exit(5);
  const OrlixHandle* players = nullptr;
  Clock::time_point heard = Clock::now();
  for (;;) {
    OrlixSession_FindPlayers(session, &players);
    OrlixHandle message = 0;
    while (OrlixPlayer_GetMessage(me, &message) == 0) {
      OrlixHandle from = 0;
      if (OrlixMessage_GetInfo(message, &from) != 1) continue;
      const void* data = nullptr;
      const int32_t size = OrlixMessage_GetBuffer(message, &data);
      if (size == 1 && static_cast<const uint8_t*>(data)[0] == kStop) {
        Orlix_Cleanup(root);
        std::_Exit(0);
      }
      if (OrlixPlayer_SendMessageGuaranteed(me, from, data, static_cast<uint32_t>(size)) != 0) {
        std::_Exit(6);
      }
      heard = Clock::now();
    }
    // The host is gone without a word: give up.
    if (MsSince(heard) > 120000) std::_Exit(7);
  }
}

// One echo machine per provider, forked before this process first uses the library (the
// library's transport runs a thread of its own, which a fork does not carry over).
struct Echoes {
  pid_t pids[2] = {-1, -1};
  bool ready = false;
};

Echoes& StartEchoes() {
  static Echoes echoes;
  if (echoes.ready) return echoes;
  echoes.ready = true;
  // A folder of this run with its own settings: a base port of its own.
  std::random_device random;
  const auto folder = std::filesystem::temp_directory_path() /
                      ("kestrane-orlix-bench-" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  std::ofstream("network.ini") << "[Network]\nPort=" << (30000 + random() % 30000) << "\n";
  std::fflush(nullptr);
  for (int i = 0; i < 2; ++i) {
    echoes.pids[i] = fork();
    if (echoes.pids[i] == 0) EchoMachine(kProviders[i]);
  }
  return echoes;
}

void BM_RoundTrip(benchmark::State& state) {
  const int provider = static_cast<int>(state.range(0));
  Echoes& echoes = StartEchoes();
  const char* kind = kProviders[provider];
  if (echoes.pids[provider] <= 0) {
    state.SkipWithError("the echo machine could not be started");
    return;
  }
  OrlixHandle root = 0;
  Orlix_Initialize(&root, kApplication);
  const OrlixHandle service = ServiceOf(root, kind);
  OrlixHandle session = 0;
  OrlixHandle me = 0;
  if (service == 0 ||
      OrlixService_CreateSession(service, &session, SessionName(kind).c_str(), 2) != 0 ||
      OrlixSession_CreatePlayer(session, &me, "host") != 0) {
    state.SkipWithError("the session could not be made");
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
    ++sequence;
    std::memset(bytes, static_cast<int>(sequence & 0x7F), sizeof bytes);
    std::memcpy(bytes, &sequence, sizeof sequence);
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
  const uint8_t stop[1] = {kStop};
  OrlixPlayer_SendMessageGuaranteed(me, echo, stop, sizeof stop);
  int status = -1;
  for (int waited = 0; waited < 5000; waited += 10) {
    // Keeps answering the echo's acknowledged protocol until it has taken the stop mark.
    OrlixHandle message = 0;
    while (OrlixPlayer_GetMessage(me, &message) == 0) {
    }
    if (waitpid(echoes.pids[provider], &status, WNOHANG) == echoes.pids[provider]) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Orlix_Cleanup(root);
  if (failed) {
    state.SkipWithError("a round trip failed");
    return;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    state.SkipWithError("the echo machine ended in error");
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
