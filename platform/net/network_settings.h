// The transport's settings: the [Network] section of "network.ini" in the current folder.
//
//   [Network]
//   Port=28150                  ; base port: a host takes the first free one of kHostPorts
//   Addresses=127.0.0.1, example.host:28152, [::1]   ; where sessions are searched
//   ResendMs=100                ; the caps' time-out of the unguaranteed provider
//   KeepAliveMs=500             ; how often a quiet connection is probed
//   LostAfterMs=5000            ; a peer heard of for this long is lost
//   Faults=loss=0.1,dup=0.05,seed=7   ; a test aid: unguaranteed datagrams lost or doubled
//
// A missing file, key or a value that does not read (not a number, out of its range, an address
// too long) gives the default; an address list without a usable entry is loopback.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::dp {

constexpr uint16_t kDefaultBasePort = 28150;
constexpr uint32_t kHostPorts = 8;              // ports a host tries, from the base port up
constexpr size_t kMaxSearchAddresses = 16;      // entries of Addresses taken, the rest ignored
constexpr size_t kMaxHostLength = 253;          // a host name or address text
constexpr uint32_t kMaxSettingsText = 4096;     // a value read from the file

struct NetworkAddress {
  std::string host;   // name or numeric address, without brackets
  uint16_t port = 0;  // 0: every port a host may take (base port and the next kHostPorts - 1)
  friend bool operator==(const NetworkAddress&, const NetworkAddress&) = default;
};

struct NetworkFaults {
  double loss = 0.0;       // 0 to 1
  double duplicate = 0.0;  // 0 to 1
  uint64_t seed = 1;
  bool Any() const { return loss > 0.0 || duplicate > 0.0; }
};

struct NetworkSettings {
  uint16_t basePort = kDefaultBasePort;
  std::vector<NetworkAddress> addresses{{"127.0.0.1", 0}};
  uint32_t resendMs = 100;
  uint32_t keepAliveMs = 500;
  uint32_t lostAfterMs = 5000;
  NetworkFaults faults;
};

// Reads the file (by default "network.ini" of the current folder).
NetworkSettings ReadNetworkSettings(const char* fileName = "network.ini");

// "host", "host:port", "[v6]" or "[v6]:port", separated by commas or blanks. Entries that do
// not read are skipped; at most kMaxSearchAddresses are kept. Empty when none reads.
std::vector<NetworkAddress> ParseAddressList(std::string_view text);

// "loss=0.1,dup=0.05,seed=7" (any order, any subset, blanks allowed). False, with `out`
// unchanged, when an item does not read: an unknown key, a rate outside 0 to 1, a bad number.
bool ParseFaults(std::string_view text, NetworkFaults* out);

}  // namespace plat::dp
