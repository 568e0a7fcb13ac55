// ravek-core: the macro application. Builds the state record, loads the settings, starts
// the input monitor and the window, runs the frame loop, and shuts down in the reverse
// order: threads first, then the settings are saved and the window library goes.
#include <windows.h>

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
#include "game_guard.h"
#include "host.h"
#include "hotkeys.h"
#include "host_options.h"
#include "imgui.h"
#include "instance.h"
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

namespace rvapp {
namespace {

constexpr wchar_t kCaption[] = L"ravek";

int fail(const wchar_t* message) {
  MessageBoxW(nullptr, message, kCaption, MB_OK | MB_ICONERROR);
  return 1;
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

  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  apply_key();
  app.engine.accepted_count = [&app] { return app.monitor.own_seen.load(); };
  apply_kps();
  apply_curve();
  apply_delivery();
  apply_isolation();
  bind_hooks();

  if (!app.monitor.start(on_input)) return fail(L"Raw input registration failed.");

  const ui::WindowDesc desc{L"ravek", 1080, 700, 46, 92};
  if (!ui::init(desc, argc, argv)) return fail(L"DirectX 11 is not available.");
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
