#include "winhttp_win32.h"

#include <algorithm>

#include "utf16_win32.h"

namespace ravek::winhttp {

namespace {

HINTERNET open_session() {
  HINTERNET s = WinHttpOpen(L"ravek", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
  // NOTE: automatic proxy needs Windows 8.1; older systems refuse the access type.
  if (!s)
    s = WinHttpOpen(L"ravek", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  return s;
}

}  // namespace

std::optional<Target> crack(std::string_view url) {
  const std::wstring wide = utf16(url);
  if (wide.empty()) return std::nullopt;
  // NOTE: with no buffers and lengths of -1, WinHttpCrackUrl points into the address itself:
  //       no part is cut at a buffer's size.
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return std::nullopt;
  if (parts.nScheme != INTERNET_SCHEME_HTTPS && parts.nScheme != INTERNET_SCHEME_HTTP) return std::nullopt;
  Target t;
  t.https = parts.nScheme == INTERNET_SCHEME_HTTPS;
  t.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  t.port = parts.nPort;
  if (parts.lpszUrlPath) t.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (t.path.empty()) t.path = L"/";
  if (parts.lpszExtraInfo) t.extra.assign(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (t.host.empty()) return std::nullopt;
  return t;
}

Request::~Request() {
  for (HINTERNET h : {request_, connection_, session_})
    if (h) WinHttpCloseHandle(h);
}

bool Request::open(const Target& target, std::wstring_view verb, std::wstring_view object, const HttpTimeouts& t) {
  session_ = open_session();
  if (!session_) return false;
  connection_ = WinHttpConnect(session_, target.host.c_str(), target.port, 0);
  if (!connection_) return false;
  const std::wstring v(verb), o(object);
  request_ = WinHttpOpenRequest(connection_, v.c_str(), o.c_str(), nullptr, WINHTTP_NO_REFERER,
                                WINHTTP_DEFAULT_ACCEPT_TYPES, target.https ? WINHTTP_FLAG_SECURE : 0);
  if (!request_) return false;
  if (!WinHttpSetTimeouts(request_, t.resolve_ms, t.connect_ms, t.send_ms, t.receive_ms)) return false;
  // NOTE: Wine bounds the wait for the response headers with this option only, not with
  //       the receive time-out; Windows applies both.
  DWORD headers_ms = static_cast<DWORD>(t.receive_ms);
  WinHttpSetOption(request_, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headers_ms, sizeof headers_ms);
  return true;
}

bool Request::exchange(const wchar_t* headers, std::string_view body) {
  const auto size = static_cast<DWORD>(body.size());
  void* data = body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data());
  return WinHttpSendRequest(request_, headers ? headers : WINHTTP_NO_ADDITIONAL_HEADERS,
                            headers ? static_cast<DWORD>(-1L) : 0, data, size, size, 0) &&
         WinHttpReceiveResponse(request_, nullptr);
}

int Request::status() const {
  DWORD status = 0, size = sizeof status;
  if (!WinHttpQueryHeaders(request_, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return 0;
  return static_cast<int>(status);
}

uint64_t Request::content_length() const {
  wchar_t buf[32] = {};
  DWORD size = sizeof buf;
  if (!WinHttpQueryHeaders(request_, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, buf, &size,
                           WINHTTP_NO_HEADER_INDEX))
    return 0;
  uint64_t v = 0;
  for (const wchar_t* p = buf; *p; ++p) {
    if (*p < L'0' || *p > L'9' || v > (UINT64_MAX - 9) / 10) return 0;
    v = v * 10 + static_cast<uint64_t>(*p - L'0');
  }
  return v;
}

long long Request::read(char* into, size_t room) {
  // NOTE: Wine's WinHttpReadData waits until the whole buffer is filled or the body ends;
  //       asking what is there first returns each piece as it comes, so a slow body shows
  //       its pace to the caller.
  DWORD available = 0;
  if (!WinHttpQueryDataAvailable(request_, &available)) return -1;
  if (available == 0) return 0;
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<size_t>(room, available));
  if (!WinHttpReadData(request_, into, want, &got)) return -1;
  return got;
}

}  // namespace ravek::winhttp
