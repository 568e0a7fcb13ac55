#include "process_win32.h"

namespace ravek::testing {

std::filesystem::path exe_dir() {
  wchar_t buf[MAX_PATH];
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return std::filesystem::path(buf).parent_path();
}

std::wstring quoted(const std::filesystem::path& path) { return L"\"" + path.wstring() + L"\""; }

Process::Process(const std::wstring& command_line) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  std::wstring cmd = command_line;  // CreateProcessW may write into it
  ok_ = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_) != FALSE;
}

Process::~Process() {
  if (!ok_) return;
  if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 99);
  CloseHandle(pi_.hThread);
  CloseHandle(pi_.hProcess);
}

int Process::wait(DWORD ms) {
  if (WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(pi_.hProcess, &code);
  return static_cast<int>(code);
}

void Process::kill() { TerminateProcess(pi_.hProcess, 99); }

HWND find_main_window(DWORD pid, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    HWND w = nullptr;
    while ((w = FindWindowExW(nullptr, w, L"ravek_window", nullptr))) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == pid && IsWindowVisible(w)) return w;
    }
    Sleep(50);
  }
  return nullptr;
}

bool wait_frames(HWND w, int frames, int timeout_ms) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  for (int i = 0; i <= frames; ++i) {
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return false;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(end - now), &result)) return false;
  }
  return true;
}

}  // namespace ravek::testing
