// The installer download over WinHTTP and the version resource of the downloaded file.
#include <windows.h>
#include <winhttp.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>
#include <string>

#include "system_win32.h"
#include "utf16_win32.h"

namespace rvlaunch::sys {

namespace {

// The session, connection and request of one download; closed in reverse order when the
// last reader lets go.
struct Handles {
  HINTERNET session = nullptr, connection = nullptr, request = nullptr;
  Handles() = default;
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;
  ~Handles() {
    for (HINTERNET h : {request, connection, session})
      if (h) WinHttpCloseHandle(h);
  }
};

std::string narrow_ascii(std::wstring_view text) {
  std::string out;
  for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The announced length; 0 when absent or not a plain decimal number.
uint64_t content_length(HINTERNET request) {
  wchar_t buf[32] = {};
  DWORD size = sizeof buf;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, buf, &size,
                           WINHTTP_NO_HEADER_INDEX))
    return 0;
  uint64_t v = 0;
  for (const wchar_t* p = buf; *p; ++p) {
    if (*p < L'0' || *p > L'9' || v > (UINT64_MAX - 9) / 10) return 0;
    v = v * 10 + static_cast<uint64_t>(*p - L'0');
  }
  return v;
}

std::optional<Stream> open(std::string_view url) {
  const std::wstring wide = ravek::utf16(url);
  if (wide.empty()) return std::nullopt;
  wchar_t host[256] = {}, path[2048] = {}, extra[1024] = {};
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 2048;
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = 1024;
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return std::nullopt;
  const bool https = parts.nScheme == INTERNET_SCHEME_HTTPS;
  if (!https && parts.nScheme != INTERNET_SCHEME_HTTP) return std::nullopt;
  // The address was judged before; the cracked host is judged again, as WinHTTP reads it.
  if (!ravek::download_allowed(https, narrow_ascii(host))) return std::nullopt;

  auto h = std::make_shared<Handles>();
  h->session = WinHttpOpen(L"ravek", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                           WINHTTP_NO_PROXY_BYPASS, 0);
  // NOTE: automatic proxy needs Windows 8.1; older systems refuse the access type.
  if (!h->session)
    h->session = WinHttpOpen(L"ravek", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0);
  if (!h->session) return std::nullopt;
  h->connection = WinHttpConnect(h->session, host, parts.nPort, 0);
  if (!h->connection) return std::nullopt;
  const std::wstring object = std::wstring(path) + extra;
  h->request = WinHttpOpenRequest(h->connection, L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                  WINHTTP_DEFAULT_ACCEPT_TYPES, https ? WINHTTP_FLAG_SECURE : 0);
  if (!h->request) return std::nullopt;
  const ravek::HttpTimeouts& t = ravek::kDownloadTimeouts;
  if (!WinHttpSetTimeouts(h->request, t.resolve_ms, t.connect_ms, t.send_ms, t.receive_ms))
    return std::nullopt;
  // NOTE: Wine bounds the wait for the response headers with this option only.
  DWORD headers_ms = static_cast<DWORD>(t.receive_ms);
  WinHttpSetOption(h->request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headers_ms, sizeof headers_ms);
  if (!WinHttpSendRequest(h->request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(h->request, nullptr))
    return std::nullopt;

  DWORD status = 0, size = sizeof status;
  if (!WinHttpQueryHeaders(h->request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  Stream s;
  s.status = static_cast<int>(status);
  s.content_length = content_length(h->request);
  s.read = [h](char* into, size_t room) -> long long {
    DWORD got = 0;
    if (!WinHttpReadData(h->request, into, static_cast<DWORD>(room), &got)) return -1;
    return got;
  };
  return s;
}

std::pair<uint32_t, uint32_t> file_version(const std::filesystem::path& file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return {0, 0};
  std::string block(size, '\0');
  if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return {0, 0};
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info ||
      len < sizeof(VS_FIXEDFILEINFO) || info->dwSignature != 0xFEEF04BD)
    return {0, 0};
  return {info->dwFileVersionMS, info->dwFileVersionLS};
}

// NOTE: the C runtime opens files without FILE_SHARE_DELETE, and such a file cannot be
//       deleted while the job thread still writes it. Opened deletable, it can: a delete
//       then takes effect once the handle is closed, at the latest when the process ends.
std::FILE* create(const std::filesystem::path& file) {
  // CREATE_NEW: a file somebody prepared under the name is never written into.
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, "wb");
  if (!f) _close(fd);  // closes the handle too
  return f;
}

// NOTE: sharing reading alone refuses every open for writing or deleting (a rename is a
//       delete) while this handle lives, and fails while such a handle is open elsewhere.
//       CreateProcessW and the version functions only read, so they still open it.
std::optional<Sealed> seal(const std::filesystem::path& file) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::shared_ptr<void> hold(h, [](void* handle) { CloseHandle(handle); });
  Sealed s;
  s.read = [h, hold](char* into, size_t room) -> long long {
    DWORD got = 0;
    if (!ReadFile(h, into, static_cast<DWORD>(room), &got, nullptr)) return -1;
    return got;
  };
  s.hold = std::move(hold);
  return s;
}

}  // namespace

DownloadEdges download_edges() { return {open, file_version, create, seal}; }

}  // namespace rvlaunch::sys
