// The service client: one GET of /v1/config under the service base address, answered with
// {"config": "<signed document>"} (service_config.h reads the document).
//
// The transport is an edge: service_http_win32.cpp (WinHTTP) in the programs,
// service_http_posix.cpp (plain HTTP over POSIX sockets, for loopback tests) in the native
// build. What an answer means is decided here, in reply(). Every call opens its own
// connection, so several threads may fetch at once. Nothing here blocks a UI thread except
// by being called on it: callers run it on a worker.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "service_build.h"
#include "service_config.h"

namespace ravek {

// The raw result of one request. `complete` is true only when the body was read to its end
// within the byte limit; a body cut by the limit or by a failed read is not an answer.
struct Http {
  int status = 0;  // 0: no response arrived
  std::string body;
  bool complete = false;
};

enum class ReplyStatus : int { ok = 0, refused = 1, no_connection = 2, not_configured = 3 };

struct Reply {
  ReplyStatus status = ReplyStatus::no_connection;
  std::string value;  // the member asked for (for fetch_config: the signed document)
  std::string error;  // the service's error code; only with `refused`
};

// Time limits of one request, in milliseconds.
struct HttpTimeouts {
  int resolve_ms, connect_ms, send_ms, receive_ms;
};
inline constexpr HttpTimeouts kServiceTimeouts{5000, 5000, 8000, 8000};
// The whole fetch of the document, however the server paces its bytes: above the sum of the
// single time-outs, so that those fire first when they can.
inline constexpr int kConfigDeadlineMs = 30000;
inline constexpr size_t kConfigLimit = 1048576;  // bytes of one answer
inline constexpr size_t kReadChunk = 4096;

// The transport edge: `verb` of `path` appended to `base_url` (see join_path), the header
// "Content-Type: application/json", `body` sent as is. Status 0 and no body on any failure
// before a response.
Http request_at(std::string_view base_url, std::string_view verb, std::string_view path,
                std::string_view body, size_t limit);
// The same under the built-in service base address.
Http request(std::string_view verb, std::string_view path, std::string_view body, size_t limit);

// What an answer means: 200 with a non-empty `member` is ok; 4xx with a non-empty "error"
// member is refused; everything else, and any incomplete body, is no_connection.
Reply reply(const Http& http, std::string_view member);

// GET /v1/config?v=<version>; `value` of an ok reply is the signed document (not yet
// verified). An empty base address gives not_configured without any request.
// The request runs under an overall deadline (kConfigDeadlineMs unless given): past it the
// answer is no_connection and the request is abandoned (deadline.h).
Reply fetch_config(std::string_view version);
Reply fetch_config_at(std::string_view base_url, std::string_view version, int deadline_ms = kConfigDeadlineMs);

// "/v1/config?v=" + version.
std::string config_path(std::string_view version);

// The base address's own path without trailing "/" characters, then `path`; so a base
// address may carry a path prefix.
std::string join_path(std::string_view base_path, std::string_view path);

// The body-reading loop both edges share. `read` fills up to `size` bytes and returns how
// many it wrote, 0 at the end of the body, or a negative number on failure. Chunks of
// `chunk` bytes are read until the end, a failure, or a body longer than `limit`; so the
// body never holds more than limit + chunk bytes, and `complete` tells whether it ended.
using ReadFn = std::function<long long(char* into, size_t size)>;
void read_body(Http& http, size_t limit, size_t chunk, const ReadFn& read);

}  // namespace ravek
