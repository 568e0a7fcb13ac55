// A desktop for the game guard and the mouse lock without Windows: windows with a process
// and a title, executables per process, a foreground window the test moves, and a log of
// what would have reached the cursor and the right mouse button.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game_guard.h"

namespace rvapp::testing {

class FakeDesktop final : public Desktop {
 public:
  struct Window {
    uint32_t pid = 0;
    std::string title;
    bool visible = true;
  };

  // Adds a window of a new process running `exe`; returns the window.
  uintptr_t add(const std::string& exe, const std::string& title = "", bool visible = true) {
    std::lock_guard lock(mutex);
    const uint32_t pid = next_pid++;
    exes[pid] = exe;
    const uintptr_t w = next_window++;
    windows[w] = {pid, title, visible};
    return w;
  }
  // Adds a window of our own process.
  uintptr_t add_own() {
    std::lock_guard lock(mutex);
    exes[kOwnPid] = "ravek-core.exe";
    const uintptr_t w = next_window++;
    windows[w] = {kOwnPid, "ravek", true};
    return w;
  }
  void front(uintptr_t w) {
    std::lock_guard lock(mutex);
    fg = w;
  }
  void retitle(uintptr_t w, const std::string& title) {
    std::lock_guard lock(mutex);
    windows[w].title = title;
  }
  // The OS dropping the clip, as Windows does when windows change.
  void drop_clip() {
    std::lock_guard lock(mutex);
    clipped = false;
  }
  std::vector<std::string> take_log() {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  bool right_down() {
    std::lock_guard lock(mutex);
    return right;
  }

  uintptr_t foreground() override {
    std::lock_guard lock(mutex);
    return fg;
  }
  uint32_t window_pid(uintptr_t w) override {
    std::lock_guard lock(mutex);
    auto it = windows.find(w);
    return it == windows.end() ? 0 : it->second.pid;
  }
  std::string exe_of(uint32_t pid) override {
    std::lock_guard lock(mutex);
    ++exe_lookups;
    auto it = exes.find(pid);
    return it == exes.end() ? std::string() : it->second;
  }
  std::string title_of(uintptr_t w) override {
    std::lock_guard lock(mutex);
    auto it = windows.find(w);
    return it == windows.end() ? std::string() : it->second.title;
  }
  uint32_t own_pid() override { return kOwnPid; }
  bool any_visible_window(const std::function<bool(uint32_t)>& match) override {
    std::vector<uint32_t> pids;
    {
      std::lock_guard lock(mutex);
      ++enumerations;
      for (const auto& [w, win] : windows)
        if (win.visible) pids.push_back(win.pid);
    }
    for (uint32_t pid : pids)
      if (match(pid)) return true;
    return false;
  }
  LockRect foreground_monitor() override {
    std::lock_guard lock(mutex);
    return monitor;
  }
  void set_cursor(int32_t x, int32_t y) override {
    std::lock_guard lock(mutex);
    log.push_back("cursor " + std::to_string(x) + "," + std::to_string(y));
  }
  void clip(const LockRect* r) override {
    std::lock_guard lock(mutex);
    clipped = r != nullptr;
    if (r) clip_to = *r;
    log.push_back(r ? "clip " + std::to_string(r->left) + "," + std::to_string(r->top) + "," +
                          std::to_string(r->right) + "," + std::to_string(r->bottom)
                    : "unclip");
  }
  bool clip_rect(LockRect& r) override {
    std::lock_guard lock(mutex);
    r = clipped ? clip_to : screen;
    return true;
  }
  void right_button(bool down) override {
    std::lock_guard lock(mutex);
    right = down;
    log.push_back(down ? "right down" : "right up");
  }
  // Counts the time asked for and naps briefly, so that a guard thread does not spin.
  void sleep_ms(int ms) override {
    {
      std::lock_guard lock(mutex);
      slept_ms += ms;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }

  static constexpr uint32_t kOwnPid = 4242;

  std::mutex mutex;
  std::map<uintptr_t, Window> windows;
  std::map<uint32_t, std::string> exes;
  uintptr_t fg = 0;
  uint32_t next_pid = 100;
  uintptr_t next_window = 0x1000;
  LockRect monitor{0, 0, 1920, 1080};
  LockRect screen{0, 0, 1920, 1080};
  LockRect clip_to{};
  bool clipped = false;
  bool right = false;
  int exe_lookups = 0;
  int enumerations = 0;
  long long slept_ms = 0;
  std::vector<std::string> log;
};

}  // namespace rvapp::testing
