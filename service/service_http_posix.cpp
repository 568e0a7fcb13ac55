// The service transport of the native build: plain HTTP/1.0 over a POSIX socket, enough to
// run the client against the loopback test service under the sanitizers. It has no TLS:
// an https:// address gives status 0, as an unreachable service does. The shipped programs
// use service_http_win32.cpp.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "service.h"

namespace ravek {

namespace {

struct Address {
  std::string host, port = "80", path;
};

// "http://host[:port][/path]"; false for anything else (https included).
bool split_http_url(std::string_view url, Address& out) {
  constexpr std::string_view kScheme = "http://";
  if (url.substr(0, kScheme.size()) != kScheme) return false;
  url.remove_prefix(kScheme.size());
  size_t slash = url.find('/');
  std::string_view authority = url.substr(0, slash);
  out.path = slash == std::string_view::npos ? "" : std::string(url.substr(slash));
  size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos) {
    out.port = std::string(authority.substr(colon + 1));
    authority = authority.substr(0, colon);
  }
  out.host = std::string(authority);
  return !out.host.empty() && !out.port.empty();
}

class Socket {
 public:
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  // NOTE: getaddrinfo has no time limit; this transport only meets loopback addresses.
  bool connect_to(const Address& a, int timeout_ms) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(a.host.c_str(), a.port.c_str(), &hints, &found) != 0) return false;
    bool ok = false;
    for (addrinfo* ai = found; ai && !ok; ai = ai->ai_next) ok = try_connect(ai, timeout_ms);
    freeaddrinfo(found);
    return ok;
  }
  void set_timeouts(int send_ms, int receive_ms) {
    set_timeout(SO_SNDTIMEO, send_ms);
    set_timeout(SO_RCVTIMEO, receive_ms);
  }
  bool send_all(std::string_view data) {
    while (!data.empty()) {
      ssize_t n = send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  long long receive(char* into, size_t size) {
    ssize_t n = recv(fd_, into, size, 0);
    return n < 0 ? -1 : n;
  }

 private:
  bool try_connect(const addrinfo* ai, int timeout_ms) {
    if (fd_ >= 0) close(fd_);
    fd_ = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd_ < 0) return false;
    if (connect(fd_, ai->ai_addr, ai->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) return false;
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, timeout_ms) != 1) return false;
      int err = 0;
      socklen_t len = sizeof err;
      if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return false;
    }
    // Back to blocking, bounded by the socket time limits from here on.
    int flags = fcntl(fd_, F_GETFL);
    return flags >= 0 && fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == 0;
  }
  void set_timeout(int option, int ms) {
    timeval tv{ms / 1000, static_cast<suseconds_t>((ms % 1000) * 1000)};
    setsockopt(fd_, SOL_SOCKET, option, &tv, sizeof tv);
  }
  int fd_ = -1;
};

// Reads up to the blank line after the headers; the bytes already read past it are the
// beginning of the body. Returns the status, or 0 when no status line arrived.
int read_head(Socket& s, std::string& rest) {
  std::string head;
  char buf[1024];
  size_t end;
  while ((end = head.find("\r\n\r\n")) == std::string::npos) {
    if (head.size() > 65536) return 0;
    long long n = s.receive(buf, sizeof buf);
    if (n <= 0) return 0;
    head.append(buf, static_cast<size_t>(n));
  }
  rest = head.substr(end + 4);
  if (head.compare(0, 5, "HTTP/") != 0) return 0;
  size_t space = head.find(' ');
  if (space == std::string::npos) return 0;
  int status = std::atoi(head.c_str() + space + 1);
  return status >= 100 && status <= 999 ? status : 0;
}

}  // namespace

Http request_at(std::string_view base_url, std::string_view verb, std::string_view path,
                std::string_view body, size_t limit) {
  Http out;
  Address a;
  if (!split_http_url(base_url, a)) return out;
  Socket s;
  const HttpTimeouts& t = kServiceTimeouts;
  if (!s.connect_to(a, t.connect_ms)) return out;
  s.set_timeouts(t.send_ms, t.receive_ms);
  std::string head = std::string(verb) + " " + join_path(a.path, path) + " HTTP/1.0\r\nHost: " +
                     a.host + "\r\nUser-Agent: ravek\r\nContent-Type: application/json\r\n" +
                     "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  if (!s.send_all(head) || !s.send_all(body)) return out;
  std::string early;
  int status = read_head(s, early);
  if (status == 0) return out;
  out.status = status;
  // HTTP/1.0: the body ends where the server closes the connection.
  read_body(out, limit, kReadChunk, [&](char* into, size_t room) -> long long {
    if (!early.empty()) {
      size_t n = std::min(room, early.size());
      early.copy(into, n);
      early.erase(0, n);
      return static_cast<long long>(n);
    }
    return s.receive(into, room);
  });
  return out;
}

}  // namespace ravek
