// orlix_probe: one machine of a network session, driven through the network library's exported
// functions only, as the game drives it. It reads commands from standard input, one a line, and
// answers each with one line on standard output, "ok ..." or "fail ...":
//
//   service tcp|ipx                 the root and the service of that kind
//   host SESSION PLAYER [MAX]       creates the session (MAX players, 7 by default) and a player
//   join PLAYER LIMIT_MS            searches until a session shows, joins it, creates a player
//                                   -> ok join SESSION MS
//   players N LIMIT_MS              enumerates until N players are listed
//                                   -> ok players MS NAME,NAME,...
//   send TARGET COUNT SIZE          COUNT guaranteed messages of SIZE bytes (at least 8) to the
//                                   player TARGET, or to every other player for "all", taking in
//                                   what arrives between them -> ok send COUNT MS
//                                   or fail send CODE INDEX
//   expect COUNT LIMIT_MS [NAME..]  takes in messages until COUNT data messages have come from
//                                   each NAME (from every other player when none is named)
//                                   -> ok expect MS
//   kind K LIMIT_MS [NAME]          takes in messages until one of kind K (about NAME) has come
//                                   -> ok kind K NAME MS BEFORE (data messages from NAME before it)
//   serve MS                        takes in messages for MS milliseconds: a peer's last
//                                   acknowledged send may still wait for an answer to a copy
//   echo LIMIT_MS                   sends every data message back to its sender, guaranteed,
//                                   until a message with the stop mark or the limit
//   stop TARGET                     sends TARGET the stop mark
//   stats                           -> ok stats NAME:COUNT ... (data messages taken per sender)
//   quit                            cleans up and ends the program
//
// Started with arguments, it runs each argument as one command instead, prints nothing and
// ends after the last (status 0), or at the first that fails (status 1, the answer on standard
// error): "orlix_probe 'service ipx' 'join echo 30000' 'echo 60000'" is an echo machine that
// needs no one to drive it.
//
// Every data message carries its order: bytes 0-3 a sequence number counted per sender, receiver
// and stream, byte 4 the stream (0 to one player, 1 to all, 2 the stop mark, 3 an echo), then a
// pattern derived from the sequence. A message that comes twice, too early or changed is a fault,
// reported by every later answer as "fail fault ...". Times are milliseconds from the command.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "orlix/orlix.h"

namespace {

constexpr uint8_t kApplication[16] = {'k', 'e', 's', 't', 'r', 'a', 'n', 'e',
                                      '-', 'p', 'r', 'o', 'b', 'e', 0x01, 0x07};
constexpr int32_t kNoMessage = -2;
constexpr uint32_t kHeaderBytes = 8;

enum Stream : uint8_t { kDirect = 0, kBroadcast = 1, kStop = 2, kEcho = 3 };

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

uint32_t ReadU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void WriteU32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint8_t PatternByte(uint32_t seq, size_t i) { return static_cast<uint8_t>(seq * 31u + i); }

std::vector<uint8_t> MakeMessage(uint32_t seq, Stream stream, uint32_t size) {
  std::vector<uint8_t> m(std::max(size, kHeaderBytes));
  WriteU32(m.data(), seq);
  m[4] = stream;
  for (size_t i = kHeaderBytes; i < m.size(); ++i) m[i] = PatternByte(seq, i);
  return m;
}

struct Event {
  int32_t kind;
  std::string player;
  Clock::time_point at;
  uint32_t dataBefore;  // data messages from that player taken before it
};

class Probe {
 public:
  ~Probe() { Orlix_Cleanup(root_); }

  std::string Run(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    const Clock::time_point start = Clock::now();
    std::string answer;
    if (verb == "service") {
      answer = Service(in);
    } else if (verb == "host") {
      answer = Host(in);
    } else if (verb == "join") {
      answer = Join(in, start);
    } else if (verb == "players") {
      answer = Players(in, start);
    } else if (verb == "send") {
      answer = Send(in, start);
    } else if (verb == "expect") {
      answer = Expect(in, start);
    } else if (verb == "kind") {
      answer = Kind(in, start);
    } else if (verb == "echo") {
      answer = Echo(in, start);
    } else if (verb == "serve") {
      answer = Serve(in, start);
    } else if (verb == "stop") {
      answer = Stop(in);
    } else if (verb == "stats") {
      answer = "ok stats";
      for (const auto& [name, n] : taken_) answer += " " + name + ":" + std::to_string(n);
    } else {
      answer = "fail unknown command " + verb;
    }
    if (!faults_.empty() && answer.starts_with("ok")) answer = "fail fault " + faults_.front();
    return answer;
  }

 private:
  static std::string Code(const char* step, int32_t code) {
    return std::string("fail ") + step + " " + std::to_string(code);
  }

  std::string NameOf(OrlixHandle player) {
    auto found = names_.find(player);
    if (found != names_.end()) return found->second;
    char buffer[300];
    if (OrlixPlayer_GetName(player, buffer, sizeof buffer) < 0) return "?";
    return names_[player] = buffer;
  }

  std::string Service(std::istringstream& in) {
    std::string kind;
    in >> kind;
    int32_t r = Orlix_Initialize(&root_, kApplication);
    if (r < 0) return Code("initialize", r);
    const OrlixHandle* services = nullptr;
    const int32_t n = Orlix_FindServices(root_, &services);
    if (n < 0) return Code("services", n);
    const std::string wanted = kind == "ipx" ? "ipx" : "tcp/ip";
    for (int32_t i = 0; i < n; ++i) {
      char name[256];
      OrlixService_GetName(services[i], name, sizeof name);
      std::string lower(name);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower.find(wanted) != std::string::npos) {
        service_ = services[i];
        return std::string("ok service ") + name;
      }
    }
    return "fail service none of " + std::to_string(n) + " is " + wanted;
  }

  std::string Host(std::istringstream& in) {
    std::string session, player;
    uint32_t max = 7;
    in >> session >> player >> max;
    int32_t r = OrlixService_CreateSession(service_, &session_, session.c_str(), max);
    if (r < 0) return Code("create", r);
    return MakePlayer(player, "ok host");
  }

  std::string MakePlayer(const std::string& name, const std::string& answer) {
    const OrlixHandle* players = nullptr;
    int32_t r = OrlixSession_FindPlayers(session_, &players);
    if (r < 0) return Code("players", r);
    r = OrlixSession_CreatePlayer(session_, &me_, name.c_str());
    if (r < 0) return Code("player", r);
    names_[me_] = name;
    r = OrlixSession_FindPlayers(session_, &players);
    if (r < 0) return Code("players", r);
    return answer;
  }

  std::string Join(std::istringstream& in, Clock::time_point start) {
    std::string player;
    int64_t limit = 2000;
    in >> player >> limit;
    for (;;) {
      const OrlixHandle* sessions = nullptr;
      const int32_t n = OrlixService_FindSessions(service_, &sessions);
      if (n > 0) {
        session_ = sessions[0];
        break;
      }
      if (MsSince(start) > limit) return n < 0 ? Code("sessions", n) : "fail sessions none";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int64_t found = MsSince(start);
    const int32_t r = OrlixSession_Join(session_);
    if (r < 0) return Code("join", r);
    char name[300];
    OrlixSession_GetName(session_, name, sizeof name);
    return MakePlayer(player, "ok join " + std::string(name) + " " + std::to_string(found));
  }

  std::string Players(std::istringstream& in, Clock::time_point start) {
    int32_t wanted = 0;
    int64_t limit = 2000;
    in >> wanted >> limit;
    for (;;) {
      const OrlixHandle* players = nullptr;
      const int32_t n = OrlixSession_FindPlayers(session_, &players);
      if (n >= wanted) {
        std::string list;
        for (int32_t i = 0; i < n; ++i) {
          if (i > 0) list += ',';
          list += NameOf(players[i]);
        }
        return "ok players " + std::to_string(MsSince(start)) + " " + list;
      }
      if (MsSince(start) > limit) return Code("players", n);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // The player of the session named so; a player no longer listed keeps the handle it had,
  // as the game keeps it (a send to it then fails); 0 for a name never seen.
  OrlixHandle PlayerNamed(const std::string& name) {
    const OrlixHandle* players = nullptr;
    const int32_t n = OrlixSession_FindPlayers(session_, &players);
    for (int32_t i = 0; i < n; ++i) {
      if (NameOf(players[i]) == name) return players[i];
    }
    for (const auto& [handle, known] : names_) {
      if (known == name) return handle;
    }
    return 0;
  }

  // Checks and counts one data message, and echoes it when asked.
  void TakeData(OrlixHandle message, OrlixHandle sender, bool echo) {
    const void* data = nullptr;
    const int32_t size = OrlixMessage_GetBuffer(message, &data);
    const std::string name = NameOf(sender);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size < static_cast<int32_t>(kHeaderBytes)) {
      faults_.push_back("short message from " + name);
      return;
    }
    const uint32_t seq = ReadU32(bytes);
    const uint8_t stream = bytes[4];
    if (stream == kStop) {
      stopped_ = true;
      return;
    }
    for (int32_t i = kHeaderBytes; i < size; ++i) {
      if (bytes[i] != PatternByte(seq, static_cast<size_t>(i))) {
        faults_.push_back("changed message from " + name + " seq " + std::to_string(seq));
        return;
      }
    }
    uint32_t& last = lastSeq_[name + "/" + std::to_string(stream)];
    if (seq != last + 1) {
      faults_.push_back("order from " + name + " stream " + std::to_string(stream) + " got " +
                        std::to_string(seq) + " after " + std::to_string(last));
    }
    last = seq;
    ++taken_[name];
    if (echo) {
      const int32_t r = OrlixPlayer_SendMessageGuaranteed(me_, sender, data,
                                                          static_cast<uint32_t>(size));
      if (r < 0) failure_ = r;
    }
  }

  // Enumerates the players, then takes every waiting message. Returns the failure of
  // OrlixPlayer_GetMessage other than "nothing waiting", or 0.
  int32_t Drain(bool echo = false) {
    const OrlixHandle* players = nullptr;
    OrlixSession_FindPlayers(session_, &players);
    for (;;) {
      OrlixHandle message = 0;
      const int32_t r = OrlixPlayer_GetMessage(me_, &message);
      if (r == kNoMessage) return 0;
      if (r < 0) return r;
      OrlixHandle player = 0;
      const int32_t kind = OrlixMessage_GetInfo(message, &player);
      if (kind == 1) {
        TakeData(message, player, echo);
        continue;
      }
      std::string name = "-";
      if (kind == 2 || kind == 3 || kind == 6) name = NameOf(player);
      if (kind < 0) name = "?";
      events_.push_back({kind < 0 ? 2 : kind, name, Clock::now(), taken_[name]});
    }
  }

  std::string Send(std::istringstream& in, Clock::time_point start) {
    std::string target;
    uint32_t count = 0, size = kHeaderBytes;
    in >> target >> count >> size;
    OrlixHandle to = 0;
    if (target != "all") {
      to = PlayerNamed(target);
      if (to == 0) return "fail send no player " + target;
    }
    uint32_t& seq = sent_[target];
    for (uint32_t i = 0; i < count; ++i) {
      const std::vector<uint8_t> m =
          MakeMessage(seq + 1, target == "all" ? kBroadcast : kDirect, size);
      const uint32_t n = static_cast<uint32_t>(m.size());
      const int32_t r = to == 0 ? OrlixPlayer_BroadcastMessageGuaranteed(me_, m.data(), n)
                                : OrlixPlayer_SendMessageGuaranteed(me_, to, m.data(), n);
      if (r < 0) return Code("send", r) + " " + std::to_string(i) + " " +
                        std::to_string(MsSince(start));
      ++seq;
      Drain();
    }
    return "ok send " + std::to_string(count) + " " + std::to_string(MsSince(start));
  }

  std::string Expect(std::istringstream& in, Clock::time_point start) {
    uint32_t count = 0;
    int64_t limit = 0;
    in >> count >> limit;
    std::vector<std::string> from;
    for (std::string name; in >> name;) from.push_back(name);
    for (;;) {
      const int32_t r = Drain();
      if (r < 0) return Code("receive", r);
      if (from.empty()) {
        const OrlixHandle* players = nullptr;
        const int32_t n = OrlixSession_FindPlayers(session_, &players);
        bool complete = n > 1;
        for (int32_t i = 0; i < n; ++i) {
          if (players[i] != me_ && taken_[NameOf(players[i])] < count) complete = false;
        }
        if (complete) break;
      } else if (std::all_of(from.begin(), from.end(),
                             [&](const std::string& f) { return taken_[f] >= count; })) {
        break;
      }
      if (MsSince(start) > limit) {
        std::string got;
        for (const auto& [name, n] : taken_) got += " " + name + ":" + std::to_string(n);
        return "fail expect" + got;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return "ok expect " + std::to_string(MsSince(start));
  }

  std::string Kind(std::istringstream& in, Clock::time_point start) {
    int32_t kind = 0;
    int64_t limit = 0;
    std::string about;
    in >> kind >> limit >> about;
    for (;;) {
      for (size_t i = 0; i < events_.size(); ++i) {
        const Event& e = events_[i];
        if (e.kind != kind || (!about.empty() && e.player != about)) continue;
        // An event taken before this command counts as at its start.
        const int64_t at =
            std::chrono::duration_cast<std::chrono::milliseconds>(e.at - start).count();
        const std::string answer = "ok kind " + std::to_string(kind) + " " + e.player + " " +
                                   std::to_string(std::max<int64_t>(at, 0)) + " " +
                                   std::to_string(e.dataBefore);
        events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(i));
        return answer;
      }
      const int32_t r = Drain();
      if (r < 0) return Code("receive", r);
      bool seen = false;
      for (const Event& e : events_) seen |= e.kind == kind && (about.empty() || e.player == about);
      if (seen) continue;
      if (MsSince(start) > limit) return "fail kind " + std::to_string(kind) + " not seen";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::string Serve(std::istringstream& in, Clock::time_point start) {
    int64_t ms = 0;
    in >> ms;
    while (MsSince(start) < ms) {
      const int32_t r = Drain();
      if (r < 0) return Code("receive", r);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return "ok serve";
  }

  std::string Stop(std::istringstream& in) {
    std::string target;
    in >> target;
    const OrlixHandle to = PlayerNamed(target);
    if (to == 0) return "fail stop no player " + target;
    const std::vector<uint8_t> m = MakeMessage(0, kStop, kHeaderBytes);
    const int32_t r = OrlixPlayer_SendMessageGuaranteed(me_, to, m.data(), kHeaderBytes);
    return r < 0 ? Code("stop", r) : "ok stop";
  }

  std::string Echo(std::istringstream& in, Clock::time_point start) {
    int64_t limit = 0;
    in >> limit;
    stopped_ = false;
    failure_ = 0;
    while (!stopped_ && MsSince(start) <= limit) {
      const int32_t r = Drain(true);
      if (r < 0) return Code("receive", r);
      if (failure_ < 0) return Code("echo", failure_);
    }
    return stopped_ ? "ok echo" : "fail echo not stopped";
  }

  OrlixHandle root_ = 0;
  OrlixHandle service_ = 0;
  OrlixHandle session_ = 0;
  OrlixHandle me_ = 0;
  std::map<OrlixHandle, std::string> names_;
  std::map<std::string, uint32_t> sent_;     // last sequence sent, per target
  std::map<std::string, uint32_t> lastSeq_;  // last sequence taken, per sender and stream
  std::map<std::string, uint32_t> taken_;    // data messages taken, per sender
  std::vector<Event> events_;                // system messages not yet asked for
  std::vector<std::string> faults_;
  bool stopped_ = false;
  int32_t failure_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Probe probe;
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) {
      const std::string answer = probe.Run(argv[i]);
      if (!answer.starts_with("ok")) {
        std::cerr << "orlix_probe: " << argv[i] << ": " << answer << std::endl;
        return 1;
      }
    }
    return 0;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "quit") break;
    if (line.empty()) continue;
    std::cout << probe.Run(line) << std::endl;
  }
  return 0;
}
