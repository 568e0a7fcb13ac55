// The one WinHTTP path of the programs: an address cracked, a session with the system's
// proxy, one request with its time-outs, sent and answered; then the status, the announced
// length and the body in pieces. The service request (service_http_win32.cpp) and the
// launcher's installer download both go through it. Every request owns its handles, so
// requests on several threads never meet.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "service.h"

namespace ravek::winhttp {

// An absolute http:// or https:// address, split as WinHTTP reads it.
struct Target {
  bool https = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;   // the address's path, "/" at least
  std::wstring extra;  // what follows the path: the query ("?...") and the fragment
};
// nullopt for anything that is not an absolute http(s) address. No length limits of its own.
std::optional<Target> crack(std::string_view url);

// The session, connection and request of one exchange, closed in reverse order.
class Request {
 public:
  Request() = default;
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  ~Request();

  // Opens `verb` of `object` (path and query) at the target's host with these time-outs.
  bool open(const Target& target, std::wstring_view verb, std::wstring_view object, const HttpTimeouts& t);
  // Sends the headers (nullptr: none) and the body, and waits for the answer's headers.
  bool exchange(const wchar_t* headers, std::string_view body);
  // The answer's status code; 0 when it has none.
  int status() const;
  // The announced Content-Length; 0 when absent or not a plain decimal number.
  uint64_t content_length() const;
  // Up to `room` bytes of the body as soon as some are there: the count, 0 at its end, -1
  // on failure.
  long long read(char* into, size_t room);

 private:
  HINTERNET session_ = nullptr, connection_ = nullptr, request_ = nullptr;
};

}  // namespace ravek::winhttp
