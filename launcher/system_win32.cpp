#include "system_win32.h"

#include <windows.h>
#include <shellapi.h>

#include <random>
#include <vector>

#include "service_update.h"
#include "utf16_win32.h"

namespace rvlaunch::sys {

namespace {

std::wstring trim_separators(std::wstring s) {
  while (s.size() > 3 && (s.back() == L'\\' || s.back() == L'/')) s.pop_back();
  return s;
}

unsigned long create(const std::wstring& app, std::wstring* command_line) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(app.c_str(), command_line ? command_line->data() : nullptr, nullptr, nullptr,
                      FALSE, 0, nullptr, nullptr, &si, &pi))
    return 0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return pi.dwProcessId;
}

}  // namespace

std::wstring self_path() {
  // NOTE: a path longer than MAX_PATH is cut without an error but for the last-error code.
  std::vector<wchar_t> buf(32768);
  DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  return std::wstring(buf.data(), n);
}

std::wstring self_dir() {
  std::wstring path = self_path();
  const size_t cut = path.find_last_of(L'\\');
  std::wstring dir = cut == std::wstring::npos ? path : path.substr(0, cut);
  std::vector<wchar_t> buf(32768);
  DWORD n = GetLongPathNameW(dir.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
  if (n > 0 && n < buf.size()) dir.assign(buf.data(), n);
  return dir;
}

bool installed_copy() {
  wchar_t value[520] = {};
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ravek",
                   L"InstallLocation", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return false;
  const std::wstring registered = trim_separators(value), here = trim_separators(self_dir());
  return CompareStringOrdinal(registered.c_str(), -1, here.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool core_running() {
  const std::wstring path = self_dir() + L"\\ravek-core.exe";
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

unsigned long start_core() {
  SetEnvironmentVariableW(L"RAVEK_LAUNCHER", self_path().c_str());
  return create(self_dir() + L"\\ravek-core.exe", nullptr);
}

unsigned long start_installer(const std::filesystem::path& setup) {
  std::wstring line = ravek::installer_command_line(setup.wstring(), self_dir());
  return create(setup.wstring(), &line);
}

void open_page(std::string_view url) {
  if (!download_url_allowed(url)) return;
  ShellExecuteW(nullptr, L"open", ravek::utf16(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::filesystem::path download_target() {
  wchar_t buf[MAX_PATH + 1] = {};
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH) return {};
  const std::filesystem::path dir = std::filesystem::path(std::wstring(buf, n)) / kDownloadFolder;
  CreateDirectoryW(dir.c_str(), nullptr);  // an existing one is fine
  std::random_device random;
  const uint64_t token = (uint64_t{random()} << 32) ^ random();
  return dir / ravek::installer_file_name(token);
}

}  // namespace rvlaunch::sys
