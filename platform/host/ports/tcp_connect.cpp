// TCP connections to network printers and print servers within a time
// limit, with the reason in words when there is none.
#include "platform/host/ports/tcp_connect.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/host/ports/port_sink.h"
#include "platform/host/ports/printable_text.h"

namespace qb {

namespace {

// The system's text for err, starting in lower case ("connection refused").
std::string LowerError(int err) {
  std::string text = std::strerror(err);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// Resolves a host name within ms; the lookup thread is left to finish alone
// when it takes longer, and frees its own result.
addrinfo* Resolve(const std::string& host, uint16_t port, int64_t ms) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  std::string service = std::to_string(port);
  addrinfo* res = nullptr;
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) == 0) return res;
  struct Lookup {
    std::mutex m;
    std::condition_variable cv;
    bool done = false, abandoned = false;
    addrinfo* res = nullptr;
  };
  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, host, service] {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* r = nullptr;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &r) != 0) r = nullptr;
    std::lock_guard<std::mutex> lock(lookup->m);
    if (lookup->abandoned) {
      if (r) freeaddrinfo(r);
    } else {
      lookup->res = r;
    }
    lookup->done = true;
    lookup->cv.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(lookup->m);
  if (!lookup->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return lookup->done; })) {
    lookup->abandoned = true;
    return nullptr;
  }
  return lookup->res;
}

// Connects to one address before the deadline; the socket, or -1 with *err set.
int ConnectOne(const addrinfo* a, int64_t deadline, int* err) {
  int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) return fd;
  *err = errno;
  if (errno == EINPROGRESS) {
    *err = ETIMEDOUT;
    short revents = 0;
    if (PollFor(fd, POLLOUT, deadline - NowMs(), &revents) > 0) {
      int soErr = 0;
      socklen_t len = sizeof soErr;
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len) == 0 && soErr == 0) return fd;
      *err = soErr;
    }
  }
  close(fd);
  return -1;
}

}  // namespace

int ConnectTcp(const std::string& host, uint16_t port, int connectMs, std::string* why) {
  int64_t deadline = NowMs() + connectMs;
  addrinfo* res = Resolve(host, port, connectMs);
  if (!res) {
    if (why) *why = "cannot find the host " + host;
    return -1;
  }
  int fd = -1, err = ETIMEDOUT;
  for (addrinfo* a = res; a && fd < 0 && NowMs() < deadline; a = a->ai_next)
    fd = ConnectOne(a, deadline, &err);
  freeaddrinfo(res);
  if (fd < 0 && why)
    *why = err == ETIMEDOUT ? "no answer within " + DurationText(connectMs) : LowerError(err);
  return fd;
}

}  // namespace qb
