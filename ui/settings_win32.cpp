// The settings store's Windows edge: the roaming AppData folder, wide-path CRT files (so
// any user name or profile path works) and a replace that reaches the disk.
#include <windows.h>
#include <shlobj.h>
#include <io.h>

#include <iterator>
#include <system_error>

#include "settings_file.h"

namespace ui::settings_file {

namespace {

// The folder RAVEK_DATA_DIR names, when it names an absolute one; else empty.
std::filesystem::path data_dir_override() {
  wchar_t buf[MAX_PATH * 2];
  const DWORD n = GetEnvironmentVariableW(kDataDirVariable, buf, static_cast<DWORD>(std::size(buf)));
  if (n == 0 || n >= std::size(buf)) return {};
  std::filesystem::path dir(std::wstring(buf, n));
  if (!dir.is_absolute()) return {};
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace

std::filesystem::path data_dir() {
  if (std::filesystem::path dir = data_dir_override(); !dir.empty()) return dir;
  PWSTR base = nullptr;
  HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &base);
  if (FAILED(hr) || !base) {
    CoTaskMemFree(base);
    return {};
  }
  std::wstring dir = std::wstring(base) + L"\\ravek";
  CoTaskMemFree(base);
  // An existing folder is no error; any other failure shows later as a file that cannot
  // be opened.
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

std::FILE* open(const std::filesystem::path& path, bool write) {
  // NOTE: plain fopen takes the ANSI code page; only _wfopen opens every path.
  return _wfopen(path.c_str(), write ? L"wt" : L"rt");
}

bool sync(std::FILE* f) { return std::fflush(f) == 0 && _commit(_fileno(f)) == 0; }

bool replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  // NOTE: MOVEFILE_WRITE_THROUGH returns only once the rename itself is on the disk.
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void remove(const std::filesystem::path& path) { DeleteFileW(path.c_str()); }

unsigned long process_id() { return GetCurrentProcessId(); }

}  // namespace ui::settings_file
