// For the stand-ins of our programs in tests (a fake installer, a stub launcher): a program
// of ours started by another one hands the screen over, and the one that started it waits
// for a window before it goes (and stays when none comes). A stand-in started that way
// ("RAVEK_FROM" is set) therefore shows a small window, and keeps it until the program that
// started it has ended, for at most `limit_ms`.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

namespace ravek::testing {

inline DWORD parent_process_id() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  DWORD parent = 0;
  for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e))
    if (e.th32ProcessID == GetCurrentProcessId()) {
      parent = e.th32ParentProcessID;
      break;
    }
  CloseHandle(snap);
  return parent;
}

inline void stand_in_window_when_handed_over(DWORD limit_ms = 20000) {
  if (GetEnvironmentVariableW(L"RAVEK_FROM", nullptr, 0) == 0) return;
  HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, parent_process_id());
  HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"ravek stand-in", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  const ULONGLONG end = GetTickCount64() + limit_ms;
  while (GetTickCount64() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (!parent || WaitForSingleObject(parent, 50) != WAIT_TIMEOUT) break;
  }
  if (w) DestroyWindow(w);
  if (parent) CloseHandle(parent);
}

}  // namespace ravek::testing
