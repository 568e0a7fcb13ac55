// ravek: the launcher. Reads the shared settings and the cached service document, asks the
// service on a worker while the window opens, offers or carries out the update, and starts
// the application. It takes no options of its own; the window host reads its diagnostic
// ones ("--shot" and the like).
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "host.h"
#include "instance.h"
#include "launcher_app.h"
#include "launcher_build.h"
#include "service.h"
#include "service_update.h"
#include "system_win32.h"

namespace {

rvlaunch::Env system_env() {
  rvlaunch::Env e;
  e.fetch = [] { return ravek::fetch_config(ravek::kBuildVersion); };
  e.installed_copy = rvlaunch::sys::installed_copy;
  e.core_running = rvlaunch::sys::core_running;
  // A shot or a recording starts no program and opens no page; the rest runs as it would,
  // the download included, so that every state of the window can be rendered.
  // The program started next opens out of this window ("RAVEK_FROM", read by its host).
  e.start_core = []() -> unsigned long {
    if (ui::shot_mode()) return 0;
    // Already running: it comes to the front, and this window hands over to it as to a
    // program it started.
    if (const unsigned long running = ui::show_running_instance(2000)) return running;
    ui::pass_rect();
    const unsigned long pid = rvlaunch::sys::start_core();
    SetEnvironmentVariableW(L"RAVEK_FROM", nullptr);  // not for a page opened later
    return pid;
  };
  e.start_installer = [](const std::filesystem::path& setup) -> unsigned long {
    if (ui::shot_mode()) return 0;
    ui::pass_rect();
    const unsigned long pid = rvlaunch::sys::start_installer(setup);
    SetEnvironmentVariableW(L"RAVEK_FROM", nullptr);
    return pid;
  };
  e.open_page = [](std::string_view url) {
    if (!ui::shot_mode()) rvlaunch::sys::open_page(url);
  };
  e.download_target = rvlaunch::sys::download_target;
  e.download = rvlaunch::sys::download_edges();
  e.default_url = rvlaunch::kDefaultDownloadUrl;
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  rvlaunch::Launcher launcher(system_env(), ui::Settings(), rvlaunch::open_cache(ui::Settings::dir()));
  launcher.start();
  launcher.start_poll();

  const ui::WindowDesc desc{.title = L"ravek launcher",
                            .width = rvlaunch::kWindowW,
                            .height = rvlaunch::kWindowH,
                            .drag_height = 44,
                            .drag_right = 92};
  if (!ui::init(desc, argc, argv)) {
    MessageBoxW(nullptr, L"DirectX 11 is not available.", L"ravek", MB_OK | MB_ICONERROR);
    return 1;
  }
  ui::set_topmost(launcher.topmost());

  int height = rvlaunch::kWindowH;
  ui::run([&] {
    unsigned long handed_to = launcher.take_results();
    const rvlaunch::ViewResult r = rvlaunch::draw_launcher(launcher.model(), launcher.view_input());
    const bool leaving = ui::handing_over();
    if (!leaving) handed_to = handed_to ? handed_to : launcher.act(r);
    if (r.height != height) ui::set_height(height = r.height);
    // The window goes with its leave animation once the started program shows its own; a
    // program that ends without one leaves this window in place, to try again.
    if (handed_to && !leaving) ui::transition_out(handed_to);
  });

  ui::shutdown();
  // A download or fetch still under way may wait for the network for seconds: do not.
  if (launcher.stop()) std::_Exit(0);
  launcher.job().join();
  return 0;
}
