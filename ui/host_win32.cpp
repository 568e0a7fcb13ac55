// The window host's window: creation and placement, the window procedure, the tray icon and
// the frame loop. Graphics are in gfx_win32.cpp; decisions in placement.cpp.
//
// [SECTION] state and small API
// [SECTION] window procedure and tray
// [SECTION] init and shutdown
// [SECTION] frame loop
#include <windows.h>
#include <dwmapi.h>
#include <psapi.h>
#include <shellapi.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host_state_win32.h"
#include "instance.h"
#include "imgui.h"
#include "imgui_impl_dx11.h"
#include "imgui_impl_win32.h"
#include "imgui_internal.h"  // ClearActiveID
#include "layer.h"
#include "placement.h"
#include "theme.h"

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND, UINT, WPARAM, LPARAM);

namespace ui {

namespace host {
State g;
}  // namespace host

using host::g;

// [SECTION] state and small API

namespace {

constexpr wchar_t kClassName[] = L"ravek_window";
ImGuiStyle g_base_style;

void apply_scale(float s) {
  ImGuiStyle& style = ImGui::GetStyle();
  style = g_base_style;
  style.ScaleAllSizes(s);
  style.FontScaleDpi = s;
  g.scale = s;
}

RECT work_area_of(HMONITOR mon) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(mon, &mi);
  return mi.rcWork;
}

IRect to_irect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The primary display's refresh rate, 0 when the system does not say (0 or 1 "default").
int read_display_hz() {
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &dm) || dm.dmDisplayFrequency <= 1) return 0;
  return static_cast<int>(dm.dmDisplayFrequency);
}

}  // namespace

float scale() { return g.scale; }
int motion_frame() { return g.frame; }
bool shot_mode() { return !g.opt.shot.empty(); }

bool focused() {
  DWORD pid = 0;
  HWND fg = GetForegroundWindow();
  if (!fg) return false;
  GetWindowThreadProcessId(fg, &pid);
  return pid == GetCurrentProcessId();
}

void close() {
  if (g.hwnd) PostMessageW(g.hwnd, WM_CLOSE, 0, 0);
}

void minimize() {
  if (g.hwnd) ShowWindow(g.hwnd, SW_MINIMIZE);
}

void toggle_hidden() {
  if (g.hwnd) PostMessageW(g.hwnd, host::kMsgToggleHidden, 0, 0);
}

void preview_hide() {
  if (g.hwnd) PostMessageW(g.hwnd, host::kMsgPreviewHide, 0, 0);
}

namespace {
std::function<void()> g_on_closing;
UINT g_show_request = 0;  // another instance asks us to come to the front (instance.h)
}  // namespace

void set_on_closing(std::function<void()> fn) { g_on_closing = std::move(fn); }

void* window_handle() { return g.hwnd; }

void set_height(int h) {
  static int last = 0;  // only a change is posted
  if (h == last || !g.hwnd) return;
  last = h;
  PostMessageW(g.hwnd, host::kMsgSetHeight, static_cast<WPARAM>(h), 0);
}

// [SECTION] window procedure and tray

namespace {

using host::set_shown;

// One icon, present exactly while the window is hidden to the tray.
void tray(bool add) {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = g.hwnd;
  nid.uID = 1;
  if (!add) {
    if (g.tray) Shell_NotifyIconW(NIM_DELETE, &nid);
    g.tray = false;
    return;
  }
  if (g.tray) return;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = host::kMsgTray;
  // Shared: the system keeps one copy for the process, however often the window hides.
  nid.hIcon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                            GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  wcscpy_s(nid.szTip, L"ravek");
  g.tray = Shell_NotifyIconW(NIM_ADD, &nid) != FALSE;
}

void tray_menu() {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1, lang ? L"Показать ravek" : L"Show ravek");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, 2, lang ? L"Выход" : L"Exit");
  POINT pt;
  GetCursorPos(&pt);
  SetForegroundWindow(g.hwnd);
  const int cmd = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, g.hwnd, nullptr);
  DestroyMenu(menu);
  PostMessageW(g.hwnd, WM_NULL, 0, 0);
  if (cmd == 1 && !g.show) {
    set_shown(true);
    tray(false);
  } else if (cmd == 2) {
    tray(false);
    DestroyWindow(g.hwnd);
  }
}

LRESULT on_tray(LPARAM lp) {
  switch (LOWORD(lp)) {
    case WM_LBUTTONUP:
      if (!g.show) {
        set_shown(true);
        tray(false);
      }
      break;
    case WM_RBUTTONUP: tray_menu(); break;
    default: break;
  }
  return 0;
}

LRESULT on_hit_test(HWND hwnd, LPARAM lp) {
  POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  ScreenToClient(hwnd, &pt);
  RECT rc;
  GetClientRect(hwnd, &rc);
  const float y = static_cast<float>(pt.y), x = static_cast<float>(pt.x);
  if (y >= 0 && y < g.desc.drag_height * g.scale && x < static_cast<float>(rc.right) - g.desc.drag_right * g.scale)
    return HTCAPTION;
  return HTCLIENT;
}

void on_set_height(WPARAM wp) {
  RECT wr;
  GetWindowRect(g.hwnd, &wr);
  const long h = std::lround(static_cast<float>(wp) * g.scale);
  const RECT work = work_area_of(MonitorFromWindow(g.hwnd, MONITOR_DEFAULTTONEAREST));
  const HeightChange c = change_height(wr.top, h, to_irect(work));
  if (c.height == wr.bottom - wr.top) return;
  SetWindowPos(g.hwnd, nullptr, wr.left, c.top, wr.right - wr.left, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK wndproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const bool input = (msg >= WM_MOUSEFIRST && msg <= 0x20E) || (msg >= WM_KEYFIRST && msg <= 0x109);
  // The interface never reacts to the program's own synthetic keystrokes.
  if (input && g.desc.own_input_tag && static_cast<uint32_t>(GetMessageExtraInfo()) == g.desc.own_input_tag) return 0;
  if (input && host::leaving()) return DefWindowProcW(hwnd, msg, wp, lp);  // the other program has the user now
  if (ImGui_ImplWin32_WndProcHandler(hwnd, msg, wp, lp)) return 1;
  if (msg == g.taskbar_created && g.taskbar_created && g.tray) {
    g.tray = false;  // Explorer restarted: the icon is gone
    tray(true);
  }
  if (msg == g_show_request && g_show_request) {
    if (!g.show) {
      set_shown(true);
      tray(false);
    } else if (IsIconic(hwnd)) {
      ShowWindow(hwnd, SW_RESTORE);
    }
    host::bring_to_front();
    return 0;
  }
  switch (msg) {
    case WM_ENDSESSION:
      // The session ends and the process with it, with no WM_DESTROY: let go now.
      if (wp && g_on_closing) g_on_closing();
      return 0;
    case WM_DESTROY:
      if (g_on_closing) g_on_closing();
      tray(false);
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      g.minimized = wp == SIZE_MINIMIZED;
      if (!g.minimized) host::resize_graphics(LOWORD(lp), HIWORD(lp));
      return 0;
    case WM_NCHITTEST: return on_hit_test(hwnd, lp);
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_KEYMENU) return 0;  // Alt alone opens no system menu
      break;
    case WM_TIMER:
      if (wp == host::kPreviewTimer) {
        KillTimer(hwnd, host::kPreviewTimer);
        if (host::animating()) {
          // Frames came slower than the clock (a first frame, a busy PC): the hide is still
          // under way, and the user is meant to see it end before the window comes back.
          SetTimer(hwnd, host::kPreviewTimer, g.preview_emerge ? 650 : 350, nullptr);
          return 0;
        }
        set_shown(true);
        g.previewing = false;
        g.preview_emerge = false;
        return 0;
      }
      break;
    case WM_DISPLAYCHANGE: g.display_hz = read_display_hz(); break;
    case WM_DPICHANGED: {
      apply_scale(static_cast<float>(HIWORD(wp)) / 96.0f);
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case host::kMsgToggleHidden:
      if (!g.previewing) {
        set_shown(!g.show);
        tray(!g.show);
      }
      return 0;
    case host::kMsgPreviewHide:
      if (g.show && !g.previewing && !host::animating()) {
        g.previewing = true;
        set_shown(false);
        // The user sees the hide once (the bar a moment longer), then the window comes back.
        g.preview_emerge = host::emerging();
        SetTimer(hwnd, host::kPreviewTimer, static_cast<UINT>(host::anim_sec() * 1000) + (g.preview_emerge ? 650 : 350),
                 nullptr);
      }
      return 0;
    case host::kMsgSetHeight: on_set_height(wp); return 0;
    case host::kMsgTray: return on_tray(lp);
    default: break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// [SECTION] init and shutdown

std::vector<std::string> args_of(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return args;
}

// "RAVEK_FROM": the rectangle of the program that started this one. Read once, then removed
// so that programs this one starts do not inherit it.
std::optional<IRect> take_start_rect() {
  char buf[64];
  const DWORD n = GetEnvironmentVariableA("RAVEK_FROM", buf, sizeof buf);
  if (n == 0) return std::nullopt;
  SetEnvironmentVariableA("RAVEK_FROM", nullptr);
  return n < sizeof buf ? parse_start_rect(buf) : std::nullopt;
}

bool create_window(const std::optional<IRect>& from) {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = wndproc;
  wc.hInstance = inst;
  wc.hIcon = LoadIconW(inst, MAKEINTRESOURCEW(1));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);

  HMONITOR mon;
  if (from) {
    RECT r{from->left, from->top, from->right, from->bottom};
    mon = MonitorFromRect(&r, MONITOR_DEFAULTTOPRIMARY);
  } else {
    POINT pt;
    GetCursorPos(&pt);
    mon = MonitorFromPoint(pt, MONITOR_DEFAULTTOPRIMARY);
  }
  g.scale = g.opt.motion_scale > 0 ? g.opt.motion_scale : ImGui_ImplWin32_GetDpiScaleForMonitor(mon);
  const long w = static_cast<long>(static_cast<float>(g.desc.width) * g.scale);
  const long h = static_cast<long>(static_cast<float>(g.desc.height) * g.scale);
  const Placement p = place_window(w, h, to_irect(work_area_of(mon)), from);
  g.has_from = p.has_from;
  g.from_a[0] = p.from_a[0];
  g.from_a[1] = p.from_a[1];
  g.from_b[0] = p.from_b[0];
  g.from_b[1] = p.from_b[1];

  g.hwnd = CreateWindowExW(WS_EX_NOREDIRECTIONBITMAP | WS_EX_APPWINDOW, kClassName, g.title.c_str(),
                           WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, static_cast<int>(p.x), static_cast<int>(p.y),
                           static_cast<int>(w), static_cast<int>(h), nullptr, nullptr, inst, nullptr);
  if (!g.hwnd) return false;
  // Rounded corners and a quiet border on Windows 11; older systems and Wine refuse both,
  // which is fine.
  const DWORD corner = 2;  // DWMWCP_ROUND
  const COLORREF border = 0x2A2A2A;
  DwmSetWindowAttribute(g.hwnd, 33 /* DWMWA_WINDOW_CORNER_PREFERENCE */, &corner, sizeof corner);
  DwmSetWindowAttribute(g.hwnd, 34 /* DWMWA_BORDER_COLOR */, &border, sizeof border);
  return true;
}

}  // namespace

bool init(const WindowDesc& desc, int argc, char** argv) {
  g.desc = desc;
  g.title = desc.title ? desc.title : L"";
  g.desc.title = g.title.c_str();
  g.opt = parse_host_options(args_of(argc, argv));

  ImGui_ImplWin32_EnableDpiAwareness();
  g.display_hz = read_display_hz();
  g.taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
  g_show_request = RegisterWindowMessageW(kShowRequestMessage);
  if (!create_window(take_start_rect())) return false;

  RECT rc;
  GetClientRect(g.hwnd, &rc);
  if (!host::create_graphics(g.hwnd, static_cast<UINT>(rc.right), static_cast<UINT>(rc.bottom))) {
    host::destroy_graphics();
    DestroyWindow(g.hwnd);
    g.hwnd = nullptr;
    return false;
  }

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  setup_theme();
  g_base_style = ImGui::GetStyle();
  apply_scale(g.scale);
  ImGui_ImplWin32_Init(g.hwnd);
  ImGui_ImplDX11_Init(host::device(), host::context());

  if (shot_mode()) return true;  // never shown
  host::start_launch();
  return true;
}

void shutdown() {
  tray(false);
  host::release_layers();
  host::release_transitions();
  if (ImGui::GetCurrentContext()) {
    ImGui_ImplDX11_Shutdown();
    ImGui_ImplWin32_Shutdown();
    ImGui::DestroyContext();
  }
  host::destroy_graphics();
  if (g.hwnd && IsWindow(g.hwnd)) DestroyWindow(g.hwnd);
  g.hwnd = nullptr;
}

// [SECTION] frame loop

namespace {

int64_t qpc() {
  LARGE_INTEGER v;
  QueryPerformanceCounter(&v);
  return v.QuadPart;
}

// Handles what is queued, for at most `budget_ms`: a calibration pressing thousands of keys
// a second into this window (it is in front) would otherwise keep the queue full and no
// frame would be drawn until it ended. What is left waits for the next pass. While keys
// flood in like that, the mouse's messages are taken out of turn, so that a click is not
// queued behind seconds of keystrokes.
bool pump_messages(int64_t freq, int budget_ms = 12) {
  MSG msg;
  bool quit = false;
  const auto pump = [&](UINT first, UINT last) {
    const int64_t until = qpc() + freq * budget_ms / 1000;
    while (PeekMessageW(&msg, nullptr, first, last, PM_REMOVE)) {
      if (msg.message == WM_QUIT) quit = true;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (qpc() >= until) return false;
    }
    return true;
  };
  if (!pump(0, 0)) {
    pump(WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK);
    pump(WM_MOUSEFIRST, WM_MOUSELAST);
  }
  return !quit;
}

void feed_simulated_mouse(int frame) {
  const SimMouse m = simulated_mouse(g.opt, frame, g.scale);
  ImGuiIO& io = ImGui::GetIO();
  if (m.move) io.AddMousePosEvent(m.x, m.y);
  if (m.button >= 0) io.AddMouseButtonEvent(0, m.button == 1);
}

// Returns false when the loop should end (shot or motion output is complete).
bool after_frame() {
  const bool motion = !g.opt.motion.empty();
  if (motion) {
    char name[32];
    std::snprintf(name, sizeof name, "/%05d.png", g.shot_counter);
    host::save_back_buffer_png(g.opt.motion + name);
    if (g.opt.motion_ovl >= 0 && g.shot_counter >= g.opt.motion_ovl && overlay_state().bar) {
      std::snprintf(name, sizeof name, "/o%05d.png", g.shot_counter);
      host::save_overlay_png(g.opt.motion + name);
    }
  }
  ++g.shot_counter;
  g.frame = motion ? g.shot_counter : -1;
  if (g.shot_counter < g.opt.shot_frames) return true;
  // A picture shows what a user sees once the screen has settled: cards that slide in and
  // values that ease have ended within a second. A transition's shot is timed by frames.
  constexpr double kShotSettleSec = 1.0;
  if (!motion && g.opt.transition.empty() && ImGui::GetTime() < kShotSettleSec) return true;
  if (!motion && g.opt.shot_overlay && overlay_state().bar)
    host::save_overlay_png(g.opt.shot);
  else if (!motion)
    host::save_back_buffer_png(g.opt.shot);
  return false;
}

// "--frame-stats": what the shot's frames cost and the process's peak memory, as
// "name value" lines for the benchmark script.
void write_frame_stats(const std::string& path) {
  const FrameTimes t = summarize_frames(g.frame_us);
  PROCESS_MEMORY_COUNTERS mem{};
  mem.cb = sizeof mem;
  GetProcessMemoryInfo(GetCurrentProcess(), &mem, sizeof mem);
  if (FILE* f = _wfopen(std::filesystem::u8path(path).c_str(), L"w")) {
    std::fprintf(f, "frames %zu\nmedian_us %.0f\np90_us %.0f\nmax_us %.0f\npeak_mib %.1f\n", g.frame_us.size(),
                 t.median, t.p90, t.max, static_cast<double>(mem.PeakWorkingSetSize) / (1024.0 * 1024.0));
    std::fclose(f);
  }
}

}  // namespace

void run(const std::function<void()>& frame) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 0x2 /* high resolution */, TIMER_ALL_ACCESS);
  if (!timer) timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  int64_t mark = qpc();
  const bool motion = !g.opt.motion.empty(), shot = shot_mode();
  if (motion) g.frame = 0;

  for (;;) {
    if (!pump_messages(f.QuadPart)) break;
    host::tick_hand_over();
    if (!g.hwnd || !IsWindow(g.hwnd)) break;
    const bool visible = IsWindowVisible(g.hwnd) != FALSE;
    if (!shot && !host::emerging() && (g.minimized || !visible)) {
      // Hidden (a minimised window still counts as visible): the overlay's layers take over.
      const OverlayState& ovl = overlay_state();
      if (!visible && ovl.bar && ovl.panel && (!g.previewing || g.preview_emerge)) {
        // A message (the pointer moving over the card, a timer) wakes the loop early: it is
        // handled, and the layers wait for their own time.
        if (host::overlay_wait() == 0) host::overlay_tick();
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(host::overlay_wait()), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
        continue;
      }
      host::hide_layers();
      // Also wakes for messages the last pass left queued.
      MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      continue;
    }
    if (host::layers_shown() && !host::emerging()) host::hide_layers();  // the morph hides them itself

    if (shot && !g.opt.transition.empty() && g.shot_counter == g.opt.transition_frame) host::start_shot_transition();
    const int64_t frame_start = qpc();
    ImGui_ImplDX11_NewFrame();
    ImGui_ImplWin32_NewFrame();
    if (motion) ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    if (shot) feed_simulated_mouse(g.shot_counter);
    ImGui::NewFrame();
    // A text field of a window that is not in front has no keyboard focus. Losing the
    // foreground ends the edit, as a click elsewhere would (the field keeps a valid typed
    // value), and so stops blocking the hotkeys the user now presses in the game.
    if (!shot && ImGui::GetIO().WantTextInput && !focused()) ImGui::ClearActiveID();
    frame();
    ImGui::Render();
    const bool drawn = host::draw_frame(ImGui::GetDrawData());

    if (shot) {
      g.frame_us.push_back(static_cast<double>(qpc() - frame_start) * 1e6 / static_cast<double>(f.QuadPart));
      if (!after_frame()) break;
    } else if (drawn) {
      host::present();
    }
    host::end_of_frame();

    const int rate = frame_rate({.motion = motion,
                                 .shot = shot,
                                 .animating = host::animating(),
                                 .focused = focused(),
                                 .fps_cap = fps_cap,
                                 .morphing = host::emerging(),
                                 .display_hz = g.display_hz});
    if (rate > 0) {
      const int64_t deadline = mark + f.QuadPart / rate;
      const int64_t now = qpc();
      if (deadline <= now) {
        mark = now;
      } else {
        LARGE_INTEGER due;
        due.QuadPart = -((deadline - now) * 10'000'000 / f.QuadPart);
        SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
        WaitForSingleObject(timer, INFINITE);
        mark = deadline;  // the cadence does not drift
      }
    }
  }
  if (timer) CloseHandle(timer);
  if (shot && !g.opt.frame_stats.empty()) write_frame_stats(g.opt.frame_stats);
}

}  // namespace ui
