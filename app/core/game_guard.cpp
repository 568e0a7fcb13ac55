// The game guard's decisions and its thread.
#include "game_guard.h"

#include <chrono>
#include <thread>

#include "hotkeys.h"
#include "mouse_lock.h"
#include "quit_wait.h"

namespace rvapp {

namespace {

// No windows, no processes, nothing clipped: what a build without a desktop sees.
class NullDesktop final : public Desktop {
 public:
  uintptr_t foreground() override { return 0; }
  uint32_t window_pid(uintptr_t) override { return 0; }
  std::string exe_of(uint32_t) override { return {}; }
  std::string title_of(uintptr_t) override { return {}; }
  uint32_t own_pid() override { return 0; }
  bool any_visible_window(const std::function<bool(uint32_t)>&) override { return false; }
  LockRect foreground_monitor() override { return {}; }
  void set_cursor(int32_t, int32_t) override {}
  void clip(const LockRect*) override {}
  bool clip_rect(LockRect&) override { return false; }
  void right_button(bool) override {}
  void sleep_ms(int ms) override { nap_ms(ms); }
};

std::unique_ptr<Desktop> g_desktop;

constexpr std::string_view kPlayer = "robloxplayerbeta.exe";
constexpr std::string_view kStudio = "robloxstudiobeta.exe";
constexpr std::string_view kStore = "windows10universal.exe";
constexpr std::string_view kStoreTitle = "Roblox";

}  // namespace

Desktop& desktop() {
  if (!g_desktop) g_desktop = std::make_unique<NullDesktop>();
  return *g_desktop;
}

void set_desktop(std::unique_ptr<Desktop> d) { g_desktop = std::move(d); }

RobloxMatch roblox_match(std::string_view exe, std::string_view title) {
  if (exe == kPlayer || exe == kStudio) return {true, true};
  if (exe == kStore) return {title == kStoreTitle, false};
  return {};
}

std::string exe_file_name(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

bool is_roblox_window(Desktop& d, uintptr_t window, GuardMemory& m) {
  if (window == 0) {
    m.have_pid = false;
    return m.last = false;
  }
  const uint32_t pid = d.window_pid(window);
  if (!m.have_pid || pid != m.last_pid) {
    m.last_pid = pid;
    m.have_pid = true;
    m.last_exe = pid ? d.exe_of(pid) : std::string();
    m.last = roblox_match(m.last_exe, {}).front;
  }
  // NOTE: the store version's process stays the same while its window's title changes, so
  //       its title is read on every pass (a cheap read of the caption).
  if (m.last_exe == kStore) m.last = roblox_match(m.last_exe, d.title_of(window)).front;
  return m.last;
}

void guard_pass(GuardMemory& m) {
  App& a = *g;
  Desktop& d = desktop();
  const uintptr_t fg = d.foreground();
  const bool front = is_roblox_window(d, fg, m);
  a.roblox_front = front;
  if (!front && a.only_roblox) {
    release_lock();
    // A run started from our own window keeps going while that window is in front.
    const bool own_run = a.ui_started && fg != 0 && d.window_pid(fg) == d.own_pid();
    // Through the one door every stop uses: under engine_mutex it cannot cut into a
    // calibration that is taking the engine over at this moment.
    if (a.engine.running && !own_run) stop_engine();
  } else if (a.mouse_locked) {
    keep_clip();
  }
  if (m.pass % kGuardRunningEvery == 0) {
    a.roblox_running = d.any_visible_window([&d](uint32_t pid) { return roblox_match(d.exe_of(pid), {}).running; });
  }
  ++m.pass;
}

void guard_loop() {
  GuardMemory m;
  Desktop& d = desktop();
  while (!g->quit) {
    guard_pass(m);
    d.sleep_ms(kGuardPeriodMs);
  }
  g->roblox_front = false;
  release_lock();
}

void start_guard() { g->guard_thread = std::thread(guard_loop); }

}  // namespace rvapp
