// The network library over real sockets: orlix_probe processes on loopback, one per machine, in
// a folder of their own whose network.ini names a free base port. Each step has a time limit;
// the faults of the unguaranteed provider are seeded, so a run repeats.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace orlix_probe_test {

const std::string kProbe = std::string(KESTRANE_BINARY_DIR) + "/game/orlix_probe";

// One orlix_probe process: commands on its standard input, one answer line per command.
class Probe {
 public:
  Probe(const std::string& folder, const std::string& errFile) {
    // A probe that died must not take the test with it when it is written to.
    signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      const std::string err = errFile;
      FILE* e = std::fopen(err.c_str(), "w");
      if (e != nullptr) dup2(fileno(e), 2);
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      if (chdir(folder.c_str()) != 0) _exit(126);
      // A copy started by a sharded test run is no test itself.
      unsetenv("GTEST_TOTAL_SHARDS");
      unsetenv("GTEST_SHARD_INDEX");
      execl(kProbe.c_str(), kProbe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toProbe_ = in[1];
    fromProbe_ = out[0];
  }
  ~Probe() {
    CloseInput();
    if (pid_ > 0 && !reaped_) {
      if (!stopped_) {
        // Closing its input ends it; one that does not end is killed.
        for (int i = 0; i < 300 && !Reaped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    if (fromProbe_ >= 0) close(fromProbe_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  bool Started() const { return pid_ > 0; }

  // Closing its input ends the program (its transport may take a moment to close).
  void CloseInput() {
    if (toProbe_ >= 0) close(toProbe_);
    toProbe_ = -1;
  }

  void Post(const std::string& command) {
    const std::string line = command + "\n";
    ASSERT_EQ(write(toProbe_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }

  // The next answer line, or "timeout" when none comes within the limit.
  std::string Answer(int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
      const size_t end = buffered_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return "timeout";
      pollfd p{fromProbe_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(fromProbe_, chunk, sizeof chunk);
      if (n <= 0) return "ended";
      buffered_.append(chunk, static_cast<size_t>(n));
    }
  }

  std::string Ask(const std::string& command, int limitMs) {
    Post(command);
    return Answer(limitMs);
  }

  void Signal(int signal) {
    kill(pid_, signal);
    if (signal == SIGKILL) {
      waitpid(pid_, nullptr, 0);
      reaped_ = true;
    }
    if (signal == SIGSTOP) stopped_ = true;
  }

  // Ends the program by "quit" and waits for it.
  bool Quit(int limitMs) {
    Post("quit");
    for (int waited = 0; waited < limitMs; waited += 10) {
      if (Reaped()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  bool Reaped() {
    if (reaped_) return true;
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) reaped_ = true;
    return reaped_;
  }

  pid_t pid_ = -1;
  int toProbe_ = -1;
  int fromProbe_ = -1;
  std::string buffered_;
  bool reaped_ = false;
  bool stopped_ = false;
};

// Whether the port is free for both TCP and UDP on loopback.
bool PortFree(uint16_t port) {
  for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    if (!ok) return false;
  }
  return true;
}

// A base port whose host ports (the base and the seven after it) are all free.
uint16_t FreeBasePort() {
  std::mt19937 pick(static_cast<uint32_t>(getpid()) * 2654435761u +
                    static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 200; ++attempt) {
    const uint16_t base = static_cast<uint16_t>(20000 + pick() % 40000);
    bool free = true;
    for (uint16_t p = base; p < base + 8 && free; ++p) free = PortFree(p);
    if (free) return base;
  }
  return 0;
}

// What is left of a step's time, which several machines' answers share.
using Deadline = std::chrono::steady_clock::time_point;
Deadline After(int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); }
int MsLeft(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<int64_t>(left.count(), 1));
}

int NumberAt(const std::string& answer, size_t word) {
  std::istringstream in(answer);
  std::string w;
  for (size_t i = 0; i <= word && (in >> w); ++i) {
  }
  return std::atoi(w.c_str());
}

// A host and joiners on one provider, each its own process in one folder.
class Session {
 public:
  // kind: "tcp" or "ipx"; settings: more lines of [Network].
  Session(const std::string& kind, const std::string& settings = "") : kind_(kind) {
    base_ = FreeBasePort();
    WriteWholeFile(folder_ / "network.ini", "[Network]\nPort=" + std::to_string(base_) +
                                                "\nAddresses=127.0.0.1\n" + settings);
  }

  // Starts the host ("host") and `joiners` joiners ("j1", "j2", ...), joined in that order,
  // and has every one list all of them within the step's limit.
  void Start(int joiners) {
    ASSERT_NE(base_, 0) << "no free ports";
    Add("host");
    ASSERT_EQ(probes_[0]->Ask("host game host", 5000), "ok host");
    for (int i = 1; i <= joiners; ++i) {
      Probe& j = Add("j" + std::to_string(i));
      const std::string joined = j.Ask("join j" + std::to_string(i) + " 2000", 5000);
      ASSERT_TRUE(joined.starts_with("ok join game ")) << joined;
      EXPECT_LE(NumberAt(joined, 3), 2000) << "the session was found late";
    }
    std::vector<std::string> all = {"host"};
    for (int i = 1; i <= joiners; ++i) all.push_back("j" + std::to_string(i));
    std::sort(all.begin(), all.end());
    for (auto& p : probes_) p->Post("players " + std::to_string(joiners + 1) + " 2000");
    for (size_t i = 0; i < probes_.size(); ++i) {
      const std::string listed = probes_[i]->Answer(5000);
      ASSERT_TRUE(listed.starts_with("ok players ")) << names_[i] << ": " << listed;
      std::string list = listed.substr(listed.rfind(' ') + 1);
      std::vector<std::string> names;
      std::stringstream in(list);
      for (std::string n; std::getline(in, n, ',');) names.push_back(n);
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, all) << names_[i];
    }
  }

  // Every machine is told to end before any is waited for: they close side by side.
  ~Session() {
    for (auto& p : probes_) p->CloseInput();
  }

  Probe& operator[](size_t i) { return *probes_[i]; }
  size_t size() const { return probes_.size(); }
  const std::string& NameOf(size_t i) const { return names_[i]; }
  std::string ErrorOutput(size_t i) const { return ReadWholeFile(folder_ / ("probe-" + names_[i] + ".err")); }

 private:
  Probe& Add(const std::string& name) {
    probes_.push_back(
        std::make_unique<Probe>(folder_.path(), folder_ / ("probe-" + name + ".err")));
    names_.push_back(name);
    Probe& p = *probes_.back();
    EXPECT_TRUE(p.Started());
    const std::string service = p.Ask("service " + kind_, 5000);
    EXPECT_TRUE(service.starts_with("ok service ")) << service;
    return p;
  }

  TempFolder folder_;
  std::string kind_;
  uint16_t base_ = 0;
  std::vector<std::unique_ptr<Probe>> probes_;
  std::vector<std::string> names_;
};

TEST(OrlixProbe, FourMachinesFindTheSessionAndEachListsEveryPlayerByName) {
  for (const char* kind : {"tcp", "ipx"}) {
    SCOPED_TRACE(kind);
    Session s(kind);
    ASSERT_NO_FATAL_FAILURE(s.Start(3));
    for (size_t i = 0; i < s.size(); ++i) EXPECT_TRUE(s[i].Quit(3000)) << s.NameOf(i);
  }
}

TEST(OrlixProbe, TenThousandMessagesFromEachJoinerAndTheHostArriveOnceInOrder) {
  // Each joiner sends the host 10,000 guaranteed messages of 90 bytes while the host broadcasts
  // 10,000; on the unguaranteed provider a tenth of the datagrams are lost and a twentieth doubled.
  const struct {
    const char* kind;
    const char* settings;
  } cases[] = {
      {"tcp", ""},
      {"ipx", "ResendMs=1\nFaults=loss=0.1,dup=0.05,seed=7\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Session s(c.kind, c.settings);
    ASSERT_NO_FATAL_FAILURE(s.Start(3));
    s[0].Post("send all 10000 90");
    for (size_t i = 1; i < s.size(); ++i) s[i].Post("send host 10000 90");
    s[0].Post("expect 10000 120000 j1 j2 j3");
    for (size_t i = 1; i < s.size(); ++i) s[i].Post("expect 10000 120000 host");
    // A machine that has everything keeps answering a while: the acknowledgement of another's
    // last message may have been lost, and its copy still needs one.
    for (size_t i = 0; i < s.size(); ++i) s[i].Post("serve 3000");
    // The machines' answers share each step's time, so a run that goes wrong ends within
    // minutes (and the machines are killed) rather than waiting out every limit in turn.
    const Deadline sends = After(180000);
    for (size_t i = 0; i < s.size(); ++i) {
      const std::string sent = s[i].Answer(MsLeft(sends));
      ASSERT_TRUE(sent.starts_with("ok send 10000 ")) << s.NameOf(i) << ": " << sent;
    }
    const Deadline expects = After(150000);
    for (size_t i = 0; i < s.size(); ++i) {
      const std::string got = s[i].Answer(MsLeft(expects));
      ASSERT_TRUE(got.starts_with("ok expect ")) << s.NameOf(i) << ": " << got;
    }
    const Deadline serves = After(10000);
    for (size_t i = 0; i < s.size(); ++i) {
      EXPECT_EQ(s[i].Answer(MsLeft(serves)), "ok serve") << s.NameOf(i);
    }
    for (size_t i = 0; i < s.size(); ++i) EXPECT_TRUE(s[i].Quit(5000)) << s.NameOf(i);
    if (std::string(c.kind) == "ipx") {
      const std::regex counts("network faults: ([0-9]+) datagrams, ([0-9]+) lost, ([0-9]+) duplicated");
      for (size_t i = 0; i < s.size(); ++i) {
        const std::string err = s.ErrorOutput(i);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(err, m, counts)) << s.NameOf(i) << ": " << err;
        EXPECT_GT(std::stoull(m[2]), 0u) << s.NameOf(i);
        EXPECT_GT(std::stoull(m[3]), 0u) << s.NameOf(i);
      }
    }
  }
}

TEST(OrlixProbe, AKilledJoinerIsReportedDestroyedWithinASecondAndSendsToItFail) {
  for (const char* kind : {"tcp", "ipx"}) {
    SCOPED_TRACE(kind);
    Session s(kind);
    ASSERT_NO_FATAL_FAILURE(s.Start(3));
    s[3].Signal(SIGKILL);
    for (size_t i = 0; i < 3; ++i) s[i].Post("kind 3 1000 j3");
    for (size_t i = 0; i < 3; ++i) {
      const std::string seen = s[i].Answer(3000);
      EXPECT_TRUE(seen.starts_with("ok kind 3 j3 ")) << s.NameOf(i) << ": " << seen;
    }
    for (size_t i = 0; i < 3; ++i) {
      const std::string sent = s[i].Ask("send j3 1 90", 10000);
      EXPECT_TRUE(sent.starts_with("fail send -")) << s.NameOf(i) << ": " << sent;
    }
  }
}

TEST(OrlixProbe, AStoppedJoinerIsReportedDestroyedOnceTheKeepAliveGivesItUp) {
  Session s("tcp", "KeepAliveMs=200\nLostAfterMs=1500\n");
  ASSERT_NO_FATAL_FAILURE(s.Start(2));
  s[2].Signal(SIGSTOP);
  for (size_t i = 0; i < 2; ++i) s[i].Post("kind 3 2500 j2");
  for (size_t i = 0; i < 2; ++i) {
    const std::string seen = s[i].Answer(5000);
    EXPECT_TRUE(seen.starts_with("ok kind 3 j2 ")) << s.NameOf(i) << ": " << seen;
  }
  s[2].Signal(SIGKILL);
}

TEST(OrlixProbe, AfterTheHostIsKilledTheSurvivorsTakeItsLastMessagesAndGoOn) {
  Session s("tcp");
  ASSERT_NO_FATAL_FAILURE(s.Start(3));
  // The survivors do not read while the host sends and dies.
  ASSERT_TRUE(s[0].Ask("send all 100 90", 10000).starts_with("ok send 100 "));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  s[0].Signal(SIGKILL);
  for (size_t i = 1; i < 4; ++i) {
    const std::string got = s[i].Ask("expect 100 5000 host", 10000);
    EXPECT_TRUE(got.starts_with("ok expect ")) << s.NameOf(i) << ": " << got;
    // All 100, in order (a fault would fail the answer), before the news of its end.
    const std::string end = s[i].Ask("kind 3 5000 host", 10000);
    EXPECT_TRUE(end.starts_with("ok kind 3 host ")) << s.NameOf(i) << ": " << end;
    EXPECT_EQ(NumberAt(end, 5), 100) << s.NameOf(i) << ": " << end;
  }
  // The lowest identifier, the first joiner, takes over.
  const std::string host = s[1].Ask("kind 5 5000", 10000);
  EXPECT_TRUE(host.starts_with("ok kind 5 ")) << host;
  for (size_t i = 1; i < 4; ++i) s[i].Post("send all 50 90");
  for (size_t i = 1; i < 4; ++i) {
    const std::string sent = s[i].Answer(20000);
    EXPECT_TRUE(sent.starts_with("ok send 50 ")) << s.NameOf(i) << ": " << sent;
  }
  s[1].Post("expect 50 10000 j2 j3");
  s[2].Post("expect 50 10000 j1 j3");
  s[3].Post("expect 50 10000 j1 j2");
  for (size_t i = 1; i < 4; ++i) {
    const std::string got = s[i].Answer(20000);
    EXPECT_TRUE(got.starts_with("ok expect ")) << s.NameOf(i) << ": " << got;
  }
}

}  // namespace orlix_probe_test
