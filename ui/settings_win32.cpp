// The settings store's Windows edge: the roaming AppData folder, wide-path CRT files (so
// any user name or profile path works) and a replace that reaches the disk.
#include <windows.h>
#include <shlobj.h>
#include <io.h>

#include "settings_file.h"

namespace ui::settings_file {

std::filesystem::path data_dir() {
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
