/*
 * Turns the text of an ini-style settings file into network settings, falling back to defaults
 * wherever the text can't be used. Each value is fetched as a string from one section, then parsed
 * strictly: a number with trailing characters or outside its range is refused, not clamped. The
 * parsers write their output only on success, so a caller can pass in a default and keep it when
 * parsing fails. Address lists drop bad entries one by one, while a fault list is taken whole or
 * not at all.
 */
#include "platform/net/network_settings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/profile_strings.h"

namespace plat::dp {

namespace {

constexpr const char* kSection = "Network";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The whole trimmed text must be decimal digits: "12x", "-1" and "+5" fail, as does a number too
// large for 64 bits.
bool ReadUnsigned(std::string_view text, uint64_t most, uint64_t* out) {
  text = Trim(text);
  if (text.empty()) return false;
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > most) return false;
  *out = value;
  return true;
}

bool ReadRate(std::string_view text, double* out) {
  text = Trim(text);
  if (text.empty() || text.size() > 32) return false;
  // strtod needs a terminating null, which a view into a longer string doesn't have.
  std::string copy(text);
  char* end = nullptr;
  double value = std::strtod(copy.c_str(), &end);
  // NaN would pass both range comparisons, so the finite test is what refuses it.
  if (end != copy.c_str() + copy.size() || !std::isfinite(value) || value < 0.0 || value > 1.0) {
    return false;
  }
  *out = value;
  return true;
}

bool HostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '.' || c == '-' || c == '_' || c == ':' || c == '%';
}

// Splits one entry into host and port: "[::1]:2300" gives "::1" and 2300, while a bare "::1" is
// all host. Port 0 in the result means none was given, so a written 0 is refused, as is a colon
// with nothing after it.
bool ReadAddress(std::string_view entry, NetworkAddress* out) {
  std::string_view host = entry;
  std::string_view port;
  if (!entry.empty() && entry.front() == '[') {
    size_t close = entry.find(']');
    if (close == std::string_view::npos) return false;
    host = entry.substr(1, close - 1);
    std::string_view rest = entry.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
      if (port.empty()) return false;
    }
  } else {
    size_t colon = entry.find(':');
    // One colon separates the port; more than one is a bare IPv6 address without a port.
    if (colon != std::string_view::npos && entry.find(':', colon + 1) == std::string_view::npos) {
      host = entry.substr(0, colon);
      port = entry.substr(colon + 1);
      if (port.empty()) return false;
    }
  }
  // Also catches "[]" and ":80", whose host part is empty.
  if (host.empty() || host.size() > kMaxHostLength) return false;
  for (char c : host) {
    if (!HostCharacter(c)) return false;
  }
  uint64_t number = 0;
  if (!port.empty() && (!ReadUnsigned(port, 65535, &number) || number == 0)) return false;
  out->host = std::string(host);
  out->port = static_cast<uint16_t>(number);
  return true;
}

std::string ReadValue(const char* key, const char* fileName, bool* present) {
  std::string buffer(kMaxSettingsText, '\0');
  // This default, returned when the key is absent, tells a missing key from one present but empty.
  constexpr const char* kMissing = "\x01";
  uint32_t length = GetPrivateProfileStringA(kSection, key, kMissing, buffer.data(),
                                             kMaxSettingsText, fileName);
  buffer.resize(length);
  *present = buffer != kMissing;
  return *present ? buffer : std::string();
}

// Leaves *out alone when the key is missing, malformed or out of range. `most` must fit in 32
// bits, or the cast would cut the value.
void ReadNumber(const char* key, const char* fileName, uint64_t least, uint64_t most,
                uint32_t* out) {
  bool present = false;
  std::string text = ReadValue(key, fileName, &present);
  uint64_t value = 0;
  if (present && ReadUnsigned(text, most, &value) && value >= least) {
    *out = static_cast<uint32_t>(value);
  }
}

}  // namespace

// Commas and blanks both separate entries. Only accepted addresses count towards the limit, so
// "a:0, b:80" yields just b with port 80.
std::vector<NetworkAddress> ParseAddressList(std::string_view text) {
  std::vector<NetworkAddress> addresses;
  size_t at = 0;
  while (at < text.size() && addresses.size() < kMaxSearchAddresses) {
    while (at < text.size() && (text[at] == ',' || IsBlank(text[at]))) ++at;
    size_t end = at;
    while (end < text.size() && text[end] != ',' && !IsBlank(text[end])) ++end;
    if (end > at) {
      NetworkAddress address;
      if (ReadAddress(text.substr(at, end - at), &address)) addresses.push_back(address);
    }
    at = end;
  }
  return addresses;
}

// Works on a local copy, so "loss=0.1,dup=2" fails at dup and leaves *out untouched. A repeated
// key takes its last value, and empty text succeeds with the default faults.
bool ParseFaults(std::string_view text, NetworkFaults* out) {
  NetworkFaults faults;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = Trim(text.substr(at, end - at));
    // Moves past the comma before the `continue` below, which would otherwise loop for ever on an
    // empty item. After the last item this gives size + 1, ending the loop.
    at = end + 1;
    if (item.empty()) continue;
    size_t equals = item.find('=');
    if (equals == std::string_view::npos) return false;
    std::string_view key = Trim(item.substr(0, equals));
    std::string_view value = item.substr(equals + 1);
    if (key == "loss") {
      if (!ReadRate(value, &faults.loss)) return false;
    } else if (key == "dup") {
      if (!ReadRate(value, &faults.duplicate)) return false;
    } else if (key == "seed") {
      if (!ReadUnsigned(value, UINT64_MAX, &faults.seed)) return false;
    } else {
      return false;
    }
  }
  *out = faults;
  return true;
}

NetworkSettings ReadNetworkSettings(const char* fileName) {
  NetworkSettings settings;
  uint32_t port = settings.basePort;
  // The upper bound keeps basePort + kHostPorts - 1 within 65535, so a run of kHostPorts ports
  // from the base still fits.
  ReadNumber("Port", fileName, 1, 65535 - (kHostPorts - 1), &port);
  settings.basePort = static_cast<uint16_t>(port);
  ReadNumber("ResendMs", fileName, 0, 60000, &settings.resendMs);
  ReadNumber("KeepAliveMs", fileName, 10, 60000, &settings.keepAliveMs);
  ReadNumber("LostAfterMs", fileName, 100, 600000, &settings.lostAfterMs);
  bool present = false;
  std::string addresses = ReadValue("Addresses", fileName, &present);
  if (present) {
    std::vector<NetworkAddress> parsed = ParseAddressList(addresses);
    // A list without a single usable entry keeps the default addresses.
    if (!parsed.empty()) settings.addresses = std::move(parsed);
  }
  std::string faults = ReadValue("Faults", fileName, &present);
  // The result can be ignored because a refused list leaves the default faults in place.
  if (present) ParseFaults(faults, &settings.faults);
  return settings;
}

}  // namespace plat::dp
