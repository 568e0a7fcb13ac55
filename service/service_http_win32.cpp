// The service transport on Windows: one WinHTTP request per call, every handle its own, so
// calls from several threads do not meet. Reading the body and judging the answer are
// portable (service.cpp).
#include <windows.h>
#include <winhttp.h>

#include <string>

#include "service.h"
#include "utf16_win32.h"

namespace ravek {

namespace {

// Closes a WinHTTP handle at scope end; handles close in reverse order of opening.
struct Handle {
  HINTERNET h = nullptr;
  explicit Handle(HINTERNET handle) : h(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (h) WinHttpCloseHandle(h);
  }
  explicit operator bool() const { return h != nullptr; }
};

// Request paths and verbs are ASCII: each byte becomes one wide character.
std::wstring widen_bytes(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (char c : text) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

std::string narrow_bytes(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) out.push_back(static_cast<char>(c));
  return out;
}

HINTERNET open_session() {
  HINTERNET s = WinHttpOpen(L"ravek", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
  // NOTE: automatic proxy needs Windows 8.1; older systems refuse the access type.
  if (!s)
    s = WinHttpOpen(L"ravek", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                    WINHTTP_NO_PROXY_BYPASS, 0);
  return s;
}

}  // namespace

Http request_at(std::string_view base_url, std::string_view verb, std::string_view path,
                std::string_view body, size_t limit) {
  Http out;
  std::wstring base = utf16(base_url);
  if (base.empty()) return out;

  wchar_t host[256] = {};
  wchar_t url_path[512] = {};
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = url_path;
  parts.dwUrlPathLength = 512;
  if (!WinHttpCrackUrl(base.c_str(), static_cast<DWORD>(base.size()), 0, &parts)) return out;
  const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  std::wstring full_path = widen_bytes(join_path(narrow_bytes(url_path), path));
  std::wstring wverb = widen_bytes(verb);

  Handle session(open_session());
  if (!session) return out;
  Handle connection(WinHttpConnect(session.h, host, parts.nPort, 0));
  if (!connection) return out;
  Handle req(WinHttpOpenRequest(connection.h, wverb.c_str(), full_path.c_str(), nullptr,
                                WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                secure ? WINHTTP_FLAG_SECURE : 0));
  if (!req) return out;
  const HttpTimeouts& t = kServiceTimeouts;
  if (!WinHttpSetTimeouts(req.h, t.resolve_ms, t.connect_ms, t.send_ms, t.receive_ms)) return out;
  // NOTE: Wine bounds the wait for the response headers with this option only, not with
  // the receive time-out; Windows applies both.
  DWORD headers_ms = static_cast<DWORD>(t.receive_ms);
  WinHttpSetOption(req.h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headers_ms, sizeof headers_ms);

  const auto body_size = static_cast<DWORD>(body.size());
  void* body_data = body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data());
  if (!WinHttpSendRequest(req.h, L"Content-Type: application/json", static_cast<DWORD>(-1L),
                          body_data, body_size, body_size, 0))
    return out;
  if (!WinHttpReceiveResponse(req.h, nullptr)) return out;

  DWORD status = 0, size = sizeof status;
  if (!WinHttpQueryHeaders(req.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return out;
  out.status = static_cast<int>(status);
  read_body(out, limit, kReadChunk, [&req](char* into, size_t room) -> long long {
    DWORD got = 0;
    if (!WinHttpReadData(req.h, into, static_cast<DWORD>(room), &got)) return -1;
    return got;
  });
  return out;
}

}  // namespace ravek
