// ravek-core: the macro application. Builds the state record, loads the settings, starts
// the input monitor and the window, runs the frame loop, and shuts down in the reverse
// order: threads first, then the settings are saved and the window library goes.
#include <windows.h>

#include <string>
#include <vector>

#include "app.h"
#include "app_settings.h"
#include "background.h"
#include "calibration_link.h"
#include "command_line.h"
#include "host.h"
#include "hotkeys.h"
#include "host_options.h"
#include "imgui.h"
#include "main_frame.h"
#include "motion_script.h"
#include "page_lab.h"
#include "profiles.h"
#include "service_link.h"
#include "service_update.h"

namespace rvapp {
namespace {

constexpr wchar_t kCaption[] = L"ravek";

// Shared with the detached service thread, which the process end takes down: static.
ravek::ConfigPoll g_config_poll;

int fail(const wchar_t* message) {
  MessageBoxW(nullptr, message, kCaption, MB_OK | MB_ICONERROR);
  return 1;
}

void bind_hooks() {
  g_hooks.toggle_hidden = [] { ui::toggle_hidden(); };
  g_hooks.focused = [] { return ui::focused(); };
  g_hooks.react_key = [](uint16_t key) { ui::react_key(key); };
  g_hooks.limit_watch = limit_watch;
}

int run(int argc, char** argv) {
  App app;
  g = &app;
  const CommandLine cl = parse_command_line(std::vector<std::string>(argv, argv + argc));
  apply_modes(cl, app);

  // A switch-off the service had in force stays in force, also without a network.
  ui::Settings config_cache(config_cache_path());
  apply_cached_config(config_cache);
  load_settings();
  apply_lang_option(cl);
  load_profiles();
  apply_overrides(cl, app);

  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  app.engine.set_key(app.spam_key.load());
  app.engine.accepted_count = [&app] { return app.monitor.own_seen.load(); };
  apply_kps();
  apply_curve();
  apply_delivery();
  apply_isolation();
  bind_hooks();

  if (!app.monitor.start(on_input)) return fail(L"Raw input registration failed.");

  const ui::WindowDesc desc{L"ravek", 1080, 700, 46, 92};
  if (!ui::init(desc, argc, argv)) return fail(L"DirectX 11 is not available.");

  // A PC never calibrated gets its limit measured now, not the cautious default.
  calibrate_first_start(app.shot_mode || ui::shot_mode());
  // A script plays in scripted time: the Input Lab samples and notices follow it.
  if (app.shot_mode && !cl.motion_script.empty()) g_hooks.ui_time = [] { return ImGui::GetTime(); };
  prepare_motion(cl, app);
  if (!app.shot_mode && !ui::shot_mode())
    start_config_poll(g_config_poll, [] { return ravek::fetch_config(ravek::kBuildVersion); });

  ui::run([&config_cache] {
    take_config(g_config_poll, config_cache);
    main_frame();
  });

  if (const std::string stats = ui::parse_host_options(std::vector<std::string>(argv, argv + argc)).frame_stats;
      !stats.empty())
    append_lab_report(stats);
  finish_motion();
  app.quit = true;
  g_config_poll.stop = true;
  if (app.guard_thread.joinable()) app.guard_thread.join();
  if (app.typing_thread.joinable()) app.typing_thread.join();
  join_dialog();  // a dialog still open holds App's dialog fields
  app.engine.stop();
  join_calibration();
  save_settings();
  ui::shutdown();
  // Leaving run() destroys App: the input monitor stops, then the engine.
  g_hooks = Hooks{};
  return 0;
}

}  // namespace
}  // namespace rvapp

int main(int argc, char** argv) { return rvapp::run(argc, argv); }
