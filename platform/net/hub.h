// The in-process hub: a transport backend (dp.h) for tests, with several machines ("roots") in
// one process, a virtual clock and no threads, so every run repeats exactly.
//
//   plat::dp::Hub hub;                 // TCP/IP (guaranteed) and IPX (not) providers
//   hub.Install();                     // the active backend until the hub is destroyed
//   int a = hub.AddRoot(), b = hub.AddRoot();
//   hub.Spawn(a, [&] { ...host with the transport... });
//   hub.Spawn(b, [&] { ...join and send... });
//   ASSERT_TRUE(hub.Run(60000));       // every task finished within 60 s of virtual time
//
// Objects made by DirectPlayCreate belong to the current root: the root of the running task, or
// outside tasks the one set by SetCurrentRoot (the first root by default).
//
// Tasks are cooperative: a task runs until it finishes or waits (DirectPlay::WaitForMessage,
// Hub::Wait); the hub then runs the next task that may go on, in the order they were spawned.
// The clock moves only when every unfinished task waits: to the next moment anything can happen
// (a wait ending, a delayed message arriving, a silent root being declared lost), and by at
// least 1 ms, so a wait of 0 ms with nothing to receive lasts 1 ms. Outside tasks,
// WaitForMessage moves the clock itself (to the earlier of its end and the next arrival).
//
// Messages between machines travel through one first-in first-out channel per pair of objects.
// On a provider without guaranteed delivery, a message sent without DPSEND_GUARANTEED meets the
// faults: lost, duplicated (the copy right behind it) or delayed by 1 to maxDelayMs ms, drawn
// from the hub's own generator seeded by HubFaults::seed. A delay holds back the later messages
// of its channel too, so nothing overtakes. System messages travel the same channels, so a
// player's destruction arrives after everything it sent before.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/dp.h"

namespace plat::dp {

struct HubProvider {
  GUID id;
  std::string name;
  uint32_t major = 1;
  uint32_t minor = 0;
  bool guaranteed = false;         // DPCAPS_GUARANTEEDSUPPORTED; no faults on it
  uint32_t timeoutMs = 100;        // the caps' time-out
  bool synchronousSearchOnly = false;  // DPENUMSESSIONS_ASYNC answers DPERR_UNSUPPORTED
};

struct HubFaults {
  double loss = 0.0;       // chance that an unguaranteed message is lost
  double duplicate = 0.0;  // chance that it arrives twice
  double delay = 0.0;      // chance that it is held back
  uint32_t maxDelayMs = 0; // how long at most (at least 1 when delay is above 0)
  uint64_t seed = 1;
};

// Switches for what a real transport may answer.
struct HubSwitches {
  bool levelTwoOnly = false;        // asking for level 3: DPERR_NOINTERFACE
  bool searchOnlyTimesOut = false;  // EnumSessions finds nothing, only calls back the time-out
  HRESULT createResult = DP_OK;     // a failure here: DirectPlayCreate answers it
  HRESULT hostResult = DP_OK;       // a failure here: Open with DPOPEN_CREATE answers it
  HRESULT joinResult = DP_OK;       // a failure here: Open with DPOPEN_JOIN answers it
};

// What happens to one chosen message (Hub::ScheduleFate).
enum class HubFate { kLose, kDuplicate, kDelay };

struct HubCounters {
  uint64_t sent = 0;        // messages given to a channel (one per receiving object)
  uint64_t delivered = 0;   // copies that arrived in a receiver's queue
  uint64_t lost = 0;
  uint64_t duplicated = 0;
  uint64_t delayed = 0;
};

// One transport call, recorded for the tests (EnumSessions, Open, GetCaps, EnumPlayers,
// InitializeConnection; sends and receives are counted, not recorded).
struct HubCall {
  int root;
  std::string call;  // "EnumSessions", "Open", ...
  uint32_t flags;
  int level;         // the object's interface level
};

class Hub final : public Backend {
 public:
  // The providers offered by default: "TCP/IP Internet Connection" (guaranteed) and
  // "IPX LAN Connection (UDP)" (not guaranteed, time-out 100 ms).
  static std::vector<HubProvider> DefaultProviders();
  // A provider under the modem identifier, searching synchronously only, not guaranteed.
  static HubProvider ModemProvider();

  explicit Hub(std::vector<HubProvider> providers = DefaultProviders());
  ~Hub() override;
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  // Makes this hub the active backend; the destructor puts the default back if it still is.
  void Install();

  // Machines. A hub starts with one, root 0. `address` is what InitializeConnection names to
  // search this root only ("root1", "root2", ... by default). Returns the new root's number.
  // Calls naming a root that does not exist throw std::out_of_range.
  int AddRoot(const char* address = nullptr);
  int RootCount() const;
  void SetCurrentRoot(int root);
  int CurrentRoot() const;

  // The root's machine dies: its players are lost for the other machines at once (after what
  // they had sent), a host hands over, its own objects answer DPERR_SESSIONLOST from now on.
  void Crash(int root);
  // The root falls silent: nothing reaches it or leaves it, and after LostAfterMs the others
  // lose its players as in Crash; it then receives DPSYS_SESSIONLOST itself.
  void Silence(int root);
  void SetLostAfterMs(uint32_t ms);

  HubSwitches& Switches();
  void SetFaults(const HubFaults& faults);
  // The next unguaranteed message from a machine to another (on a provider without guaranteed
  // delivery) meets `fate` instead of the random faults; the fates of a pair are used in the
  // order they were scheduled. kDelay holds it back `delayMs` (and what follows it).
  void ScheduleFate(int fromRoot, int toRoot, HubFate fate, uint32_t delayMs = 0);
  // Queues `bytes` as a system message (any type, any length up to kMaxMessageSize) at every
  // object of the root that is in a session, behind what is already there.
  void InjectSystemMessage(int root, const void* bytes, uint32_t size);
  // The host renames its session: later searches report the new name. False when no live
  // session has the name `from`.
  bool RenameSession(const std::string& from, const std::string& to);
  const HubCounters& Counters() const;
  const std::vector<HubCall>& Calls() const;
  void ClearCalls();

  // The virtual clock.
  uint32_t Now() const;
  void SetClock(uint32_t now);  // before anything is sent (e.g. close to the wrap)
  // Moves the clock on, delivering what falls due.
  void Advance(uint32_t ms);

  // Tasks. Spawn only queues; Run runs them all until each has finished (true) or the clock
  // would move past `limitMs` from the start (false: something waits for ever; a later Run
  // goes on with the tasks left). An exception escaping a task is thrown again from Run. A
  // hub destroyed with tasks still waiting unwinds them from their waits.
  void Spawn(int root, std::function<void()> body);
  bool Run(uint32_t limitMs);
  // Waits as WaitForMessage does, for a message to any object of the current root.
  void Wait(uint32_t ms);

  // Backend.
  const char* Name() const override { return "hub"; }
  HRESULT EnumerateProviders(EnumProvidersCallback callback, void* context) override;
  HRESULT CheckCreate(const GUID* provider) override;
  HRESULT CreateDirectPlay(const GUID* provider, int level, DirectPlay** out) override;
  uint32_t TickCount() override;

  // The machines, sessions, channels and tasks (hub.cpp); shared with the objects, which may
  // outlive the hub (they then answer DPERR_SESSIONLOST).
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace plat::dp
