/*
 * Talks to loopback ports over raw TCP and UDP sockets, with waits measured against a steady
 * clock. One helper binds to a port the kernel picks and reads its number back; the datagram
 * socket and the silent listener are built on it, while the stream connection dials a given port
 * without blocking. Both receive paths wait through the same readiness check and then read without
 * blocking. Each object closes its own descriptor, with -1 standing for none.
 */
#include "platform/net/socket_raw.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>

namespace plat::dp::sock {
namespace {

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(port);
  return sa;
}

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The remaining wait is worked out anew on each pass, so a signal that interrupts poll neither
// ends the wait early nor restarts it in full. Once the deadline has gone by, poll still runs with
// a wait of 0, so data already queued is reported.
bool Readable(int fd, uint64_t deadline) {
  for (;;) {
    const uint64_t now = NowMs();
    const int wait = now >= deadline ? 0 : static_cast<int>(deadline - now);
    pollfd pfd{fd, POLLIN, 0};
    const int n = ::poll(&pfd, 1, wait);
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

// A socket of `type` bound to a free loopback port, listening for streams when listen is set;
// -1 when it cannot be had. *port is the port it took.
int BoundLoopback(int type, bool listen, uint16_t* port) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in sa = Loopback(0);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
      (listen && ::listen(fd, 16) != 0)) {
    ::close(fd);
    return -1;
  }
  sockaddr_in got{};
  socklen_t len = sizeof got;
  getsockname(fd, reinterpret_cast<sockaddr*>(&got), &len);
  *port = ntohs(got.sin_port);
  return fd;
}

// Tests by binding on all interfaces and closes the socket again at once: true means the port was
// free at that moment, not that it is held.
bool PortFree(int type, uint16_t port) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const sockaddr_in sa = [port] {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(port);
    return a;
  }();
  const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

RawConnection::~RawConnection() { Close(); }

void RawConnection::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool RawConnection::Connect(uint16_t port, uint32_t timeoutMs) {
  Close();
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return false;
  const sockaddr_in sa = Loopback(port);
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
    if (errno != EINPROGRESS) return false;
    pollfd pfd{fd_, POLLOUT, 0};
    if (::poll(&pfd, 1, static_cast<int>(timeoutMs)) <= 0) return false;
    // poll also reports a failed connect as writable, so SO_ERROR has to tell whether the
    // connection was made.
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0) return false;
  }
  return true;
}

// One send may take only part of the bytes, so done marks where the next begins. The 2000 ms
// deadline is consulted only when the socket has no room; each such pass waits up to 50 ms for
// some.
bool RawConnection::Send(std::span<const uint8_t> bytes) {
  size_t done = 0;
  const uint64_t deadline = NowMs() + 2000;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && NowMs() < deadline) {
      pollfd pfd{fd_, POLLOUT, 0};
      ::poll(&pfd, 1, 50);
      continue;
    }
    return false;
  }
  return true;
}

bool RawConnection::Receive(std::vector<uint8_t>& into, uint32_t timeoutMs) {
  const uint64_t deadline = NowMs() + timeoutMs;
  uint8_t buf[65536];
  // Keeps collecting until the deadline even after data has arrived, so a call on a connection
  // that stays open lasts the whole timeoutMs.
  while (Readable(fd_, deadline)) {
    const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return false;
    }
    into.insert(into.end(), buf, buf + n);
  }
  return true;
}

bool RawConnection::ClosedWithin(uint32_t timeoutMs) {
  std::vector<uint8_t> sink;
  const uint64_t deadline = NowMs() + timeoutMs;
  while (NowMs() < deadline) {
    if (!Receive(sink, 20)) return true;
    sink.clear();
  }
  return false;
}

RawDatagramSocket::RawDatagramSocket() { fd_ = BoundLoopback(SOCK_DGRAM, false, &port_); }

RawDatagramSocket::~RawDatagramSocket() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawDatagramSocket::SendTo(uint16_t port, std::span<const uint8_t> bytes) {
  const sockaddr_in sa = Loopback(port);
  return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&sa),
                  sizeof sa) == static_cast<ssize_t>(bytes.size());
}

bool RawDatagramSocket::Receive(std::vector<uint8_t>& into, uint32_t timeoutMs) {
  // Larger than any UDP payload over IPv4, so no datagram is cut short.
  into.assign(65536, 0);
  if (!Readable(fd_, NowMs() + timeoutMs)) {
    into.clear();
    return false;
  }
  const ssize_t n = ::recv(fd_, into.data(), into.size(), MSG_DONTWAIT);
  // An empty datagram counts as received: n is 0, into ends up empty and the result is true.
  into.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return n >= 0;
}

RawSilentListener::RawSilentListener() { fd_ = BoundLoopback(SOCK_STREAM, true, &port_); }

RawSilentListener::~RawSilentListener() {
  if (fd_ >= 0) ::close(fd_);
}

uint16_t FreeBasePort() {
  std::random_device rd;
  std::mt19937 gen(rd());
  std::uniform_int_distribution<int> pick(1500, 3199);  // bases 15000 to 31990, 10 apart
  for (int attempt = 0; attempt < 200; ++attempt) {
    const uint16_t base = static_cast<uint16_t>(pick(gen) * 10);
    bool free = true;
    // Stops at the first port taken in either protocol. The highest base, 31990, ends at port
    // 31997; after 200 failed bases the function returns 0.
    for (uint16_t i = 0; i < 8 && free; ++i) {
      free = PortFree(SOCK_STREAM, base + i) && PortFree(SOCK_DGRAM, base + i);
    }
    if (free) return base;
  }
  return 0;
}

}  // namespace plat::dp::sock
