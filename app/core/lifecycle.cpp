#include "lifecycle.h"

#include "app.h"
#include "app_settings.h"
#include "calibration_link.h"
#include "hotkeys.h"
#include "macro_sounds.h"
#include "profiles.h"
#include "quit_wait.h"

namespace rvapp {

void idle_tick() {
  App& a = *g;
  EventMemory& m = a.event_memory;
  if (m.handled != m.handled_at_tick) {
    m.handled_at_tick = m.handled;  // frames ran: they did it all
    return;
  }
  handle_events();
  m.handled_at_tick = m.handled;
  play_ui_sounds();
  a.keys_blocked = a.rebinding != kRebindNone || calibration_owns_engine();
}

void begin_quit() {
  App& a = *g;
  a.quit = true;  // hotkeys and start_engine refuse from here on
  wake_waits();
  stop_engine();
}

void shut_down(const std::function<void()>& release_window) {
  App& a = *g;
  begin_quit();
  // The calibration still counts through the monitor: it ends first, and keeps its result.
  join_calibration();
  a.engine.stop();
  a.monitor.stop();
  a.ball.run(false);
  a.discord.stop();  // closing the pipe clears the presence
  if (a.guard_thread.joinable()) a.guard_thread.join();
  release_lock();  // a lock taken while no guard ran (shot mode) must not outlive us
  if (a.typing_thread.joinable()) a.typing_thread.join();
  join_dialog();  // a dialog still open holds App's dialog fields
  save_settings();
  if (release_window) release_window();
  g_hooks = Hooks{};
}

}  // namespace rvapp
