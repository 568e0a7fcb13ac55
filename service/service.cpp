#include "service.h"

#include <algorithm>
#include <string>

#include "deadline.h"

namespace ravek {

Http request(std::string_view verb, std::string_view path, std::string_view body, size_t limit) {
  return request_at(service_url(), verb, path, body, limit);
}

Reply reply(const Http& http, std::string_view member) {
  Reply r;
  if (!http.complete) return r;
  if (http.status == 200) {
    r.value = jstr(http.body, member);
    if (!r.value.empty()) r.status = ReplyStatus::ok;
  } else if (http.status >= 400 && http.status <= 499) {
    r.error = jstr(http.body, "error");
    if (!r.error.empty()) r.status = ReplyStatus::refused;
  }
  return r;
}

std::string config_path(std::string_view version) {
  return std::string("/v1/config?v=").append(version);
}

Reply fetch_config_at(std::string_view base_url, std::string_view version, int deadline_ms) {
  if (base_url.empty()) return Reply{ReplyStatus::not_configured, {}, {}};
  // The worker keeps copies: it may outlive this call (and the caller's strings).
  const std::optional<Http> http = run_within<Http>(
      deadline_ms, [base = std::string(base_url), path = config_path(version)](const std::atomic<bool>&) {
        return request_at(base, "GET", path, {}, kConfigLimit);
      });
  return reply(http ? *http : Http{}, "config");
}

Reply fetch_config(std::string_view version) { return fetch_config_at(service_url(), version); }

std::string join_path(std::string_view base_path, std::string_view path) {
  while (!base_path.empty() && base_path.back() == '/') base_path.remove_suffix(1);
  return std::string(base_path).append(path);
}

void read_body(Http& http, size_t limit, size_t chunk, const ReadFn& read) {
  http.complete = false;
  while (http.body.size() <= limit) {
    size_t had = http.body.size();
    http.body.resize(had + chunk);
    long long n = read(http.body.data() + had, chunk);
    http.body.resize(had + (n > 0 ? std::min(static_cast<size_t>(n), chunk) : 0));
    if (n == 0) http.complete = true;
    if (n <= 0) return;
  }
}

}  // namespace ravek
