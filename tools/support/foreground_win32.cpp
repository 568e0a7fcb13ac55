#include <windows.h>

#include <thread>

#include "foreground.h"

namespace ravek {

void hold_foreground() {
  if (GetForegroundWindow()) return;
  HANDLE shown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread([shown] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ravek_probe_front";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"ravek-probe", WS_POPUP | WS_VISIBLE, 0,
                             0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(w);
    SetEvent(shown);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }).detach();
  WaitForSingleObject(shown, 2000);
  CloseHandle(shown);
}

}  // namespace ravek
