// A stand-in for the game in the Windows tests: a plain window whose process is named as
// Roblox's executables are (the build copies it to robloxplayerbeta.exe and
// windows10universal.exe), so the game guard takes it for the game.
//
//   game_standin [--title TEXT]     the window's title, "Roblox" by default
//
// Tests change the title with SetWindowTextW, close it with WM_CLOSE, and post kActivate to
// have it bring itself to the front (under Wine a window becomes the foreground window only
// by a click in it or by its own activation).
#include <windows.h>

#include <string>

namespace {

constexpr UINT kActivate = WM_APP + 1;

LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kActivate:
      // On top too: the lock's right button at the centre of the screen must land here.
      SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      SetForegroundWindow(w);
      SetActiveWindow(w);
      SetFocus(w);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(w, msg, wp, lp);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  std::wstring title = L"Roblox";
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; i + 1 < argc; ++i)
    if (std::wstring(argv[i]) == L"--title") title = argv[i + 1];
  LocalFree(argv);

  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = L"ravek_game_standin";
  RegisterClassW(&wc);
  // Over the centre of the screen, as the full-screen game is: the mouse lock presses the
  // right button there, and a press landing in another window would activate that one.
  constexpr int kW = 480, kH = 360;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - kW) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - kH) / 2;
  HWND w = CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, kW, kH,
                           nullptr, nullptr, instance, nullptr);
  if (!w) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
