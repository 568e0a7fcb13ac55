#include "raw_log_win32.h"

#include "gate.h"

namespace ravek::testing {

RawLog::RawLog(std::optional<uint32_t> tag) : tag_(tag) {
  int status = 0;
  Gate gate;
  thread_ = std::thread([this, &status, &gate] {
    thread_id_ = GetCurrentThreadId();
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ravek_test_raw_log";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    RAWINPUTDEVICE devices[2] = {{1, 6, RIDEV_INPUTSINK, w}, {1, 2, RIDEV_INPUTSINK, w}};
    const bool ok = w && RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE));
    gate.update([&] { status = ok ? 1 : -1; });
    if (!ok) return;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (msg.message != WM_INPUT) {
        DispatchMessageW(&msg);
        continue;
      }
      alignas(8) unsigned char buf[256];
      UINT size = sizeof buf;
      if (GetRawInputData(reinterpret_cast<HRAWINPUT>(msg.lParam), RID_INPUT, buf, &size, sizeof(RAWINPUTHEADER)) ==
          static_cast<UINT>(-1))
        continue;
      const RAWINPUT& in = *reinterpret_cast<const RAWINPUT*>(buf);
      RawEntry e;
      // When the input was sent, not when this thread came round to it: on a loaded machine
      // the two can be tens of milliseconds apart.
      e.at = std::chrono::steady_clock::now() - std::chrono::milliseconds(GetTickCount() - msg.time);
      if (in.header.dwType == RIM_TYPEMOUSE) {
        if (tag_ && static_cast<uint32_t>(in.data.mouse.ulExtraInformation) != *tag_) continue;
        e.mouse = true;
        e.dx = in.data.mouse.lLastX;
        e.dy = in.data.mouse.lLastY;
        e.buttons = in.data.mouse.usButtonFlags;
      } else if (in.header.dwType == RIM_TYPEKEYBOARD) {
        if (tag_ && static_cast<uint32_t>(in.data.keyboard.ExtraInformation) != *tag_) continue;
        e.make = in.data.keyboard.MakeCode;
        e.down = (in.data.keyboard.Flags & RI_KEY_BREAK) == 0;
      } else {
        continue;
      }
      std::lock_guard lock(mutex_);
      entries_.push_back(e);
    }
    RAWINPUTDEVICE off[2] = {{1, 6, RIDEV_REMOVE, nullptr}, {1, 2, RIDEV_REMOVE, nullptr}};
    RegisterRawInputDevices(off, 2, sizeof(RAWINPUTDEVICE));
    DestroyWindow(w);
  });
  gate.wait([&] { return status != 0; });
  ok_ = status == 1;
}

RawLog::~RawLog() {
  PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
  thread_.join();
}

std::vector<RawEntry> RawLog::take() {
  std::lock_guard lock(mutex_);
  std::vector<RawEntry> out;
  out.swap(entries_);
  return out;
}

size_t RawLog::size() {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace ravek::testing
