// A stand-in for ravek-setup.exe in the self-update tests: writes the command line it was
// started with (UTF-8) to the file named by RAVEK_FAKE_SETUP_LOG, shows a window while the
// launcher hands over to it, and exits. Built twice,
// with a version resource newer than this build and with this build's own version.
#include <windows.h>

#include <cstdio>
#include <string>

#include "stand_in_window_win32.h"
#include "utf16_win32.h"

int main() {
  wchar_t log[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"RAVEK_FAKE_SETUP_LOG", log, MAX_PATH) == 0) return 2;
  const std::string utf8 = ravek::utf8(GetCommandLineW());
  FILE* f = _wfopen(log, L"wb");
  if (!f) return 3;
  std::fwrite(utf8.data(), 1, utf8.size(), f);
  std::fclose(f);
  ravek::testing::stand_in_window_when_handed_over();
  return 0;
}
