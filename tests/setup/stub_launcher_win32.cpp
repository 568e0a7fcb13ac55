// A stand-in for the launcher and the application in the test installers: started, it
// notes its start (and the hand-over rectangle it got) in "started.txt" beside itself,
// shows a window while the installer that started it hands over, and ends. Its bytes are
// also the payload the tests find installed.
#include <windows.h>

#include <string>

#include "stand_in_window_win32.h"

int main() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  path = path.substr(0, path.find_last_of(L'\\')) + L"\\started.txt";
  char from[64] = "";
  GetEnvironmentVariableA("RAVEK_FROM", from, sizeof from);
  const std::string line = std::string("started from=") + from + "\r\n";
  HANDLE f = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    DWORD w = 0;
    WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &w, nullptr);
    CloseHandle(f);
  }
  ravek::testing::stand_in_window_when_handed_over();
  return 0;
}
