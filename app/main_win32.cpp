// ravek-core: the macro application. Builds the state record, loads the settings, starts
// the input monitor and the window, runs the frame loop, and shuts down in the reverse
// order: threads first, then the settings are saved and the window library goes. With
// "--diagnostics FILE" it only writes the diagnostics report and ends.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app.h"
#include "app_settings.h"
#include "background.h"
#include "ball_fire.h"
#include "calibration_link.h"
#include "crash_release.h"
#include "command_line.h"
#include "diagnostics.h"
#include "game_guard.h"
#include "host.h"
#include "hotkeys.h"
#include "host_options.h"
#include "imgui.h"
#include "instance.h"
#include "keys.h"
#include "lifecycle.h"
#include "macro_sounds.h"
#include "main_frame.h"
#include "motion_script.h"
#include "mouse_lock.h"
#include "overlay.h"
#include "page_lab.h"
#include "presence.h"
#include "profiles.h"
#include "service_link.h"
#include "service_update.h"
#include "utf16_win32.h"

namespace rvapp {
namespace {

constexpr wchar_t kCaption[] = L"ravek";

constexpr ui::WindowDesc kWindow{.title = L"ravek",
                                 .width = 1080,
                                 .height = 700,
                                 .drag_height = 46,
                                 .drag_right = 92,
                                 .own_input_tag = ravek::tag_spam};

int fail(const wchar_t* message) {
  MessageBoxW(nullptr, message, kCaption, MB_OK | MB_ICONERROR);
  return 1;
}

// The clipboard as Unicode text with CR LF line ends, owned by the main window (a clipboard
// opened without a window may refuse the data).
bool copy_to_clipboard(const std::string& text) {
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::wstring wide = ravek::utf16(crlf);
  const HWND owner = static_cast<HWND>(ImGui::GetMainViewport()->PlatformHandleRaw);
  if (wide.empty() || !OpenClipboard(owner)) return false;
  bool ok = false;
  if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t))) {
    if (void* to = GlobalLock(mem)) {
      std::memcpy(to, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
      GlobalUnlock(mem);
      ok = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, mem);
    }
    if (!ok) GlobalFree(mem);  // the clipboard owns it only once taken
  }
  CloseClipboard();
  return ok;
}

// "--diagnostics FILE": the window is made but never shown (as for a shot), so that the
// report names the graphics path this PC really takes; the paths a normal start would try
// later are tried once; then the report is written and the program ends.
int write_diagnostics_and_end(const CommandLine& cl, int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  args.insert(args.end(), {"--shot", cl.diagnostics});
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  const bool window = ui::init(kWindow, static_cast<int>(argp.size()), argp.data());
  if (!window) diag::note_error("window", "DirectX 11 is not available");
  probe_platform_paths();
  const bool written = write_diagnostics(std::filesystem::u8path(cl.diagnostics));
  if (window) ui::shutdown();
  return written ? 0 : 1;
}

void bind_hooks() {
  g_hooks.toggle_hidden = [] { ui::toggle_hidden(); };
  g_hooks.focused = [] { return ui::focused(); };
  g_hooks.react_key = [](uint16_t key) { ui::react_key(key); };
  g_hooks.limit_watch = limit_watch;
  set_desktop(make_platform_desktop());
  bind_mouse_lock_hooks();
  g_hooks.ball_fire = ball_fire;
  g_hooks.key_sound = key_sound;
  g_hooks.copy_text = copy_to_clipboard;
}

#ifdef RAVEK_CRASH_TEST
// Test builds only: with "RAVEK_CRASH_WHEN_LOCKED" set, a worker thread faults 300 ms after
// the mouse lock first holds the right button, as a fault in the program would.
void crash_when_asked() {
  if (GetEnvironmentVariableA("RAVEK_CRASH_WHEN_LOCKED", nullptr, 0) == 0) return;
  std::thread([] {
    while (!g->mouse_locked) Sleep(10);
    Sleep(300);
    RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
  }).detach();
}
#endif

// Runs the frames' housekeeping while none are drawn (lifecycle.h); a thread timer, so it
// is dispatched by every message pump of this thread, the hidden loop's too.
void CALLBACK idle_timer(HWND, UINT, UINT_PTR, DWORD) { idle_tick(); }

int run(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  const CommandLine cl = parse_command_line(args);
  const bool shots = cl.shot || !ui::parse_host_options(args).shot.empty();
  // A second start shows the running instance and ends (pictures are taken alongside).
  if (!shots && !ui::claim_instance()) {
    ui::show_running_instance(10000);
    return 0;
  }
  App app;
  g = &app;
  install_crash_release();
  apply_modes(cl, app);

  // A switch-off the service had in force stays in force, also without a network.
  ui::Settings config_cache(config_cache_path());
  // Shared with the detached service thread, which keeps it alive as long as it runs.
  const auto config_poll = std::make_shared<ravek::ConfigPoll>();
  apply_cached_config(config_cache);
  load_settings();
  apply_lang_option(cl);
  load_profiles();
  apply_overrides(cl, app);
  if (!cl.diagnostics.empty()) return write_diagnostics_and_end(cl, argc, argv);

  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  apply_key();
  app.engine.accepted_count = [&app] { return app.monitor.own_seen.load(); };
  apply_kps();
  apply_curve();
  apply_delivery();
  apply_isolation();
  bind_hooks();

  if (!app.monitor.start(on_input)) return fail(L"Raw input registration failed.");

  if (!ui::init(kWindow, argc, argv)) return fail(L"DirectX 11 is not available.");
  bind_overlay();
  if (cl.fake_player) {
    const std::filesystem::path log = ui::Settings::dir() / "fake-player.log";
    app.now_playing.use_source([log] { return make_fake_player(log); });
  }
  apply_overlay();

  app.ball.run(true);
  // A PC never calibrated gets its limit measured now, not the cautious default.
  calibrate_first_start(app.shot_mode || ui::shot_mode());
  // A script plays in scripted time: the Input Lab samples and notices follow it.
  if (app.shot_mode && !cl.motion_script.empty()) g_hooks.ui_time = [] { return ImGui::GetTime(); };
  prepare_motion(cl, app);
  if (!app.shot_mode && !ui::shot_mode()) {
    start_guard();
    start_config_poll(config_poll, [] { return ravek::fetch_config(ravek::kBuildVersion); });
    start_sounds();
    bind_presence();
    app.discord.start(RAVEK_DISCORD_CLIENT_ID);
    ui::set_stream_proof(app.stream_proof);
    ui::set_topmost(app.topmost);
  }

  ui::publish_instance_window(ui::window_handle());
  // The run stops, and hotkeys with it, while the window is still there.
  ui::set_on_closing([&config_poll] {
    config_poll->stop = true;
    begin_quit();
    release_lock();  // also when the session ends, and the process with it
    ui::release_instance();
  });
  const UINT_PTR idle = shots ? 0 : SetTimer(nullptr, 0, kIdleTickMs, idle_timer);
#ifdef RAVEK_CRASH_TEST
  crash_when_asked();
#endif

  ui::run([&config_cache, &config_poll] {
    take_config(*config_poll, config_cache);
    update_presence();
    main_frame();
  });

  if (idle) KillTimer(nullptr, idle);
  if (const std::string stats = ui::parse_host_options(args).frame_stats; !stats.empty()) append_lab_report(stats);
  finish_motion();
  config_poll->stop = true;
  shut_down([] {
    release_overlay();
    ui::set_on_closing(nullptr);
    ui::shutdown();
  });
  // Leaving run() destroys App: nothing is left running there but the engine's thread.
  return 0;
}

}  // namespace
}  // namespace rvapp

int main(int argc, char** argv) { return rvapp::run(argc, argv); }
