// The game guard's and the mouse lock's Desktop on Windows: the foreground window, process
// image names, window titles and enumeration, the cursor clip and the tagged right button.
#include <windows.h>

#include <string>

#include "game_guard.h"
#include "quit_wait.h"
#include "keys.h"
#include "utf16_win32.h"

namespace rvapp {

namespace {

HWND as_hwnd(uintptr_t w) { return reinterpret_cast<HWND>(w); }

class WinDesktop final : public Desktop {
 public:
  uintptr_t foreground() override { return reinterpret_cast<uintptr_t>(GetForegroundWindow()); }

  uint32_t window_pid(uintptr_t window) override {
    DWORD pid = 0;
    if (!GetWindowThreadProcessId(as_hwnd(window), &pid)) return 0;
    return pid;
  }

  std::string exe_of(uint32_t pid) override {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return {};
    wchar_t path[MAX_PATH * 2];
    DWORD n = static_cast<DWORD>(std::size(path));
    const BOOL ok = QueryFullProcessImageNameW(process, 0, path, &n);
    CloseHandle(process);
    if (!ok) return {};
    return exe_file_name(ravek::utf8({path, n}));
  }

  std::string title_of(uintptr_t window) override {
    wchar_t title[65];
    const int n = GetWindowTextW(as_hwnd(window), title, static_cast<int>(std::size(title)));
    return n > 0 ? ravek::utf8({title, static_cast<size_t>(n)}) : std::string();
  }

  uint32_t own_pid() override { return GetCurrentProcessId(); }

  bool any_visible_window(const std::function<bool(uint32_t)>& match) override {
    struct Search {
      const std::function<bool(uint32_t)>* match;
      bool found;
    } search{&match, false};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          if (!IsWindowVisible(w)) return TRUE;
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          if (!(*s->match)(pid)) return TRUE;
          s->found = true;
          return FALSE;  // the first one is enough
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  LockRect foreground_monitor() override {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromWindow(GetForegroundWindow(), MONITOR_DEFAULTTOPRIMARY);
    if (!GetMonitorInfoW(monitor, &info))
      return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT& r = info.rcMonitor;
    return {r.left, r.top, r.right, r.bottom};
  }

  void set_cursor(int32_t x, int32_t y) override { SetCursorPos(x, y); }

  void clip(const LockRect* r) override {
    if (!r) {
      ClipCursor(nullptr);
      return;
    }
    const RECT rect{r->left, r->top, r->right, r->bottom};
    ClipCursor(&rect);
  }

  bool clip_rect(LockRect& r) override {
    RECT rect;
    if (!GetClipCursor(&rect)) return false;
    r = {rect.left, rect.top, rect.right, rect.bottom};
    return true;
  }

  void right_button(bool down) override {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    in.mi.dwExtraInfo = ravek::tag_lock;
    SendInput(1, &in, sizeof in);
  }

  // NOTE: Sleep is only as fine as the system tick (15.6 ms by default), which would
  //       stretch a pass to 31 ms; the nap is millisecond-accurate and ends at quit.
  void sleep_ms(int ms) override { nap_ms(ms); }
};

}  // namespace

std::unique_ptr<Desktop> make_platform_desktop() { return std::make_unique<WinDesktop>(); }

}  // namespace rvapp
