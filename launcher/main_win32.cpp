// ravek: the launcher. Reads the shared settings and the cached service document, asks the
// service on a worker while the window opens, offers or carries out the update, and starts
// the application. It takes no options of its own; the window host reads its diagnostic
// ones ("--shot" and the like).
#include <windows.h>

#include <cstdlib>

#include "host.h"
#include "launcher_app.h"
#include "launcher_build.h"
#include "service.h"
#include "service_update.h"
#include "system_win32.h"

namespace {

rvlaunch::Env system_env() {
  rvlaunch::Env e;
  e.fetch = [] { return ravek::fetch_config(ravek::kBuildVersion); };
  // A shot or a recording never starts the update by itself.
  e.installed_copy = [] { return !ui::shot_mode() && rvlaunch::sys::installed_copy(); };
  e.core_running = rvlaunch::sys::core_running;
  e.start_core = rvlaunch::sys::start_core;
  e.start_installer = rvlaunch::sys::start_installer;
  e.open_page = rvlaunch::sys::open_page;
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

  const ui::WindowDesc desc{L"ravek launcher", rvlaunch::kWindowW, rvlaunch::kWindowH, 44, 92};
  if (!ui::init(desc, argc, argv)) {
    MessageBoxW(nullptr, L"DirectX 11 is not available.", L"ravek", MB_OK | MB_ICONERROR);
    return 1;
  }

  int height = rvlaunch::kWindowH;
  bool leaving = false;
  ui::run([&] {
    unsigned long handed_to = launcher.take_results();
    const rvlaunch::ViewResult r = rvlaunch::draw_launcher(launcher.model(), launcher.view_input());
    if (!leaving && !ui::shot_mode()) handed_to = handed_to ? handed_to : launcher.act(r);
    if (r.height != height) ui::set_height(height = r.height);
    // The hand-over animation comes later; until then the window closes once the started
    // program is on its way.
    if (handed_to && !leaving) {
      leaving = true;
      ui::close();
    }
  });

  ui::shutdown();
  // A download or fetch still under way may wait for the network for seconds: do not.
  if (launcher.stop()) std::_Exit(0);
  launcher.job().join();
  return 0;
}
