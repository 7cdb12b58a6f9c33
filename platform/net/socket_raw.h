// Plain IPv4 sockets on loopback for tests and tools that speak the socket transport's wire by
// hand (a peer that sends what a real machine never would). Every call is bounded in time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace plat::dp::sock {

// A TCP connection to 127.0.0.1:port.
class RawConnection {
 public:
  RawConnection() = default;
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connect(uint16_t port, uint32_t timeoutMs);
  bool Send(std::span<const uint8_t> bytes);
  // Appends what arrives within timeoutMs (at least one read when anything waits); false once
  // the other side has closed the connection (what came before is still appended).
  bool Receive(std::vector<uint8_t>& into, uint32_t timeoutMs);
  // Whether the other side closes the connection within timeoutMs (what arrives is dropped).
  bool ClosedWithin(uint32_t timeoutMs);
  void Close();

 private:
  int fd_ = -1;
};

// A UDP socket bound to a free port on 127.0.0.1.
class RawDatagramSocket {
 public:
  RawDatagramSocket();
  ~RawDatagramSocket();
  RawDatagramSocket(const RawDatagramSocket&) = delete;
  RawDatagramSocket& operator=(const RawDatagramSocket&) = delete;

  bool ok() const { return fd_ >= 0; }
  uint16_t port() const { return port_; }
  bool SendTo(uint16_t port, std::span<const uint8_t> bytes);
  // One datagram within timeoutMs; false when none came.
  bool Receive(std::vector<uint8_t>& into, uint32_t timeoutMs);

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A TCP port on 127.0.0.1 that takes connections and never says a word: they complete in the
// system's backlog and are never accepted.
class RawSilentListener {
 public:
  RawSilentListener();
  ~RawSilentListener();
  RawSilentListener(const RawSilentListener&) = delete;
  RawSilentListener& operator=(const RawSilentListener&) = delete;
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A base port whose eight ports (TCP and UDP) were free a moment ago, picked at random from
// a range below the system's ephemeral ports, so that concurrent test programs rarely meet.
uint16_t FreeBasePort();

}  // namespace plat::dp::sock
