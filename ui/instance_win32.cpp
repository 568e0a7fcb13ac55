// The single-instance mark: a named section of shared memory holding the instance's window
// and process id.
#include <windows.h>

#include <cstdint>
#include <cwctype>
#include <string>

#include "instance.h"
#include "settings.h"

namespace ui {

namespace {

struct Mark {
  uint64_t hwnd;  // 0 until the window exists
  uint32_t pid;
};

HANDLE g_mark = nullptr;  // held open until the process ends

// "Local\ravek-core-" and a hash of the data folder: one name per folder and session.
std::wstring mark_name() {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (wchar_t c : Settings::dir().wstring()) {
    h ^= static_cast<uint64_t>(std::towlower(c == L'/' ? L'\\' : c));
    h *= 1099511628211ull;
  }
  wchar_t hex[17];
  swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(h));
  return L"Local\\ravek-core-" + std::wstring(hex);
}

Mark* view(HANDLE section, DWORD access) {
  return static_cast<Mark*>(MapViewOfFile(section, access, 0, 0, sizeof(Mark)));
}

}  // namespace

bool claim_instance() {
  HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Mark),
                                      mark_name().c_str());
  if (!section) return true;  // no mark to be had: run, as without one
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(section);
    return false;
  }
  g_mark = section;
  if (Mark* m = view(section, FILE_MAP_WRITE)) {
    m->pid = GetCurrentProcessId();
    UnmapViewOfFile(m);
  }
  return true;
}

void publish_instance_window(void* hwnd) {
  if (!g_mark) return;
  if (Mark* m = view(g_mark, FILE_MAP_WRITE)) {
    InterlockedExchange64(reinterpret_cast<volatile LONG64*>(&m->hwnd),
                          static_cast<LONG64>(reinterpret_cast<uintptr_t>(hwnd)));
    UnmapViewOfFile(m);
  }
}

void release_instance() {
  if (g_mark) CloseHandle(g_mark);
  g_mark = nullptr;
}

unsigned long show_running_instance(int wait_ms) {
  HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, mark_name().c_str());
  if (!section) return 0;
  unsigned long pid = 0;
  if (Mark* m = view(section, FILE_MAP_READ)) {
    pid = m->pid;
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(wait_ms > 0 ? wait_ms : 0);
    HWND w = nullptr;
    for (;;) {
      // A plain aligned load: the view is read-only (an interlocked read would write).
      w = reinterpret_cast<HWND>(static_cast<uintptr_t>(*static_cast<volatile uint64_t*>(&m->hwnd)));
      if ((w && IsWindow(w)) || GetTickCount64() >= until) break;
      Sleep(20);
    }
    if (w && IsWindow(w)) {
      // NOTE: the process the user just started may hand the foreground on; the running
      //       instance could not take it by itself.
      AllowSetForegroundWindow(pid ? pid : ASFW_ANY);
      PostMessageW(w, RegisterWindowMessageW(kShowRequestMessage), 0, 0);
    }
    UnmapViewOfFile(m);
  }
  CloseHandle(section);
  return pid;
}

}  // namespace ui
