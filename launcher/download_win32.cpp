// The installer download over the shared WinHTTP path, and the version resource of the
// downloaded file.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>
#include <string>

#include "system_win32.h"
#include "utf16_win32.h"
#include "winhttp_win32.h"

namespace rvlaunch::sys {

namespace {

std::string narrow_ascii(std::wstring_view text) {
  std::string out;
  for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

std::optional<Stream> open(std::string_view url) {
  const std::optional<ravek::winhttp::Target> target = ravek::winhttp::crack(url);
  if (!target) return std::nullopt;
  // The address was judged before; the cracked host is judged again, as WinHTTP reads it.
  if (!ravek::download_allowed(target->https, narrow_ascii(target->host))) return std::nullopt;
  auto req = std::make_shared<ravek::winhttp::Request>();
  if (!req->open(*target, L"GET", target->path + target->extra, ravek::kDownloadTimeouts) ||
      !req->exchange(nullptr, {}))
    return std::nullopt;
  Stream s;
  s.status = req->status();
  if (s.status == 0) return std::nullopt;
  s.content_length = req->content_length();
  s.read = [req](char* into, size_t room) { return req->read(into, room); };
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

DownloadEdges download_edges() { return {open, file_version, create, seal, nullptr}; }

}  // namespace rvlaunch::sys
