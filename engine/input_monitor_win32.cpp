// The monitor's thread: a hidden window registered for raw keyboard and mouse input with
// RIDEV_INPUTSINK (input arrives while other programs have the focus), read in blocks with
// GetRawInputBuffer so that thousands of our own keystrokes a second cost little.
#include <windows.h>

#include <climits>
#include <cstddef>

#include "input_monitor.h"

namespace ravek {

namespace {

constexpr wchar_t kClassName[] = L"ravek_input_monitor";
constexpr UINT kBufferBytes = 65536;

RawKeyboard to_keyboard(const RAWINPUT& in) {
  RawKeyboard r;
  r.has_device = in.header.hDevice != nullptr;
  r.extra = static_cast<uint32_t>(in.data.keyboard.ExtraInformation);
  r.vkey = in.data.keyboard.VKey;
  r.make_code = in.data.keyboard.MakeCode;
  r.flags = in.data.keyboard.Flags;
  return r;
}

RawMouse to_mouse(const RAWINPUT& in) {
  RawMouse r;
  r.has_device = in.header.hDevice != nullptr;
  r.extra = static_cast<uint32_t>(in.data.mouse.ulExtraInformation);
  r.button_flags = in.data.mouse.usButtonFlags;
  return r;
}

bool register_devices(HWND target, DWORD flags) {
  RAWINPUTDEVICE devices[2] = {
      {1, 6, flags, target},  // keyboard
      {1, 2, flags, target},  // mouse
  };
  return RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE)) != FALSE;
}

}  // namespace

bool InputMonitor::start(Callback cb) {
  callback = std::move(cb);
  status_ = 0;
  thread = std::thread([this] { loop(); });
  status_gate_.wait([this] { return status_.load() != 0; });
  if (status_ == 1) return true;
  thread.join();
  return false;
}

void InputMonitor::stop() {
  if (!thread.joinable()) return;
  PostThreadMessageW(thread_id, WM_QUIT, 0, 0);
  thread.join();
}

void InputMonitor::loop() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  thread_id = GetCurrentThreadId();
  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // create the message queue

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  RegisterClassW(&wc);  // fails harmlessly when a previous monitor registered it
  HWND hwnd = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  const bool ok = hwnd && register_devices(hwnd, RIDEV_INPUTSINK);
  if (!ok && hwnd) DestroyWindow(hwnd);
  status_gate_.update([this, ok] { status_ = ok ? 1 : -1; });
  if (!ok) return;

  alignas(8) static thread_local unsigned char buf[kBufferBytes];
  for (;;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_RAWINPUT | QS_SENDMESSAGE | QS_POSTMESSAGE);
    // NOTE: MsgWaitForMultipleObjects only wakes for input that arrived since the queue was
    // last looked at; reading the status resets that mark so the next wait is not skipped.
    GetQueueStatus(QS_RAWINPUT);

    for (;;) {
      UINT size = kBufferBytes;
      UINT count = GetRawInputBuffer(reinterpret_cast<RAWINPUT*>(buf), &size, sizeof(RAWINPUTHEADER));
      if (count == 0 || count == UINT_MAX) break;
      size_t offset = 0;
      for (UINT i = 0; i < count && offset + sizeof(RAWINPUTHEADER) <= kBufferBytes; ++i) {
        const RAWINPUT& in = *reinterpret_cast<const RAWINPUT*>(buf + offset);
        if (in.header.dwType == RIM_TYPEKEYBOARD)
          on_keyboard(to_keyboard(in));
        else if (in.header.dwType == RIM_TYPEMOUSE)
          on_mouse(to_mouse(in));
        offset = (offset + in.header.dwSize + 7) & ~size_t{7};
      }
    }

    // WM_INPUT (0xFF) is left in the queue for GetRawInputBuffer.
    // NOTE: only posted and sent messages are taken. Under Wine a peek over the key and
    // mouse message range also takes the hardware messages, and their raw input is lost.
    constexpr UINT kPosted = PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
    while (PeekMessageW(&msg, nullptr, 0, WM_INPUT_DEVICE_CHANGE, kPosted) ||
           PeekMessageW(&msg, nullptr, WM_KEYDOWN, UINT_MAX, kPosted)) {
      if (msg.message == WM_QUIT) {
        register_devices(nullptr, RIDEV_REMOVE);
        DestroyWindow(hwnd);
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

}  // namespace ravek
