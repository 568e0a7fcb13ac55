#include "xdo_win32.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gate.h"

namespace ravek::testing {

namespace {

// The relay's folder as a Windows path: Wine maps the Unix root to drive Z:.
std::string relay_dir() {
  const char* unix_dir = std::getenv("RAVEK_XDO_DIR");
  if (!unix_dir || !*unix_dir) return {};
  std::string dir = std::string("Z:") + unix_dir;
  for (char& c : dir)
    if (c == '/') c = '\\';
  return dir;
}

}  // namespace

bool xdo_available() { return !relay_dir().empty(); }

bool xdo(const std::string& args, DWORD timeout_ms) {
  static std::atomic<int> counter{0};
  const std::string dir = relay_dir();
  if (dir.empty()) return false;
  const std::string base = dir + "\\t" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(counter++);
  {
    std::ofstream tmp(base + ".part", std::ios::binary);  // no CR LF for the relay
    tmp << args << "\n";
  }
  // Renamed into place whole, so the relay never reads half a request.
  if (!MoveFileA((base + ".part").c_str(), (base + ".req").c_str())) return false;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < timeout_ms) {
    std::ifstream done(base + ".done");
    if (done) {
      int code = -1;
      done >> code;
      done.close();
      DeleteFileA((base + ".done").c_str());
      return code == 0;
    }
    Sleep(10);
  }
  return false;
}

FocusWindow::FocusWindow() {
  bool ready = false;
  Gate gate;
  thread_ = std::thread([this, &ready, &gate] {
    thread_id_ = GetCurrentThreadId();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ravek_test_focus";
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, wc.lpszClassName, kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                            300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    gate.update([&] { ready = true; });
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) ++keys_;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    DestroyWindow(hwnd_);
  });
  gate.wait([&] { return ready; });
}

FocusWindow::~FocusWindow() {
  PostThreadMessageA(thread_id_, WM_QUIT, 0, 0);
  thread_.join();
}

bool FocusWindow::focus() {
  return xdo(std::string("search --sync --onlyvisible --name ") + kTitle + " windowfocus --sync");
}

}  // namespace ravek::testing
