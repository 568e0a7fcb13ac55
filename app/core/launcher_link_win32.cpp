#include <windows.h>

#include <string>

#include "launcher_link.h"

namespace rvapp {

unsigned long open_launcher() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD n = GetEnvironmentVariableW(L"RAVEK_LAUNCHER", path, MAX_PATH);
  std::wstring exe;
  if (n > 0 && n < MAX_PATH) {
    exe.assign(path, n);
  } else {
    const DWORD m = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (m == 0 || m >= MAX_PATH) return 0;
    exe.assign(path, m);
    exe.erase(exe.find_last_of(L"\\/") + 1);
    exe += L"ravek.exe";
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return pi.dwProcessId;
}

}  // namespace rvapp
