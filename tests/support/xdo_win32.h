// Real device input for Windows tests under Wine: xdotool, run on the Linux side by the
// relay of scripts/wine-env, and a focus window that receives it. Keys typed by xdotool go
// to the X window that has the input focus, so a test that presses keys first puts its
// FocusWindow in front.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace ravek::testing {

// True when the relay is there (tests under Wine through scripts/wine-run).
bool xdo_available();

// Runs xdotool with the blank-separated arguments; true when it exited 0.
bool xdo(const std::string& args, DWORD timeout_ms = 15000);

// Releases `key` (an X key name) when it goes out of scope, so that a test stopped half-way
// never leaves a key down in the X server.
class KeyReleaser {
 public:
  explicit KeyReleaser(std::string key) : key_(std::move(key)) {}
  ~KeyReleaser() { xdo("keyup " + key_); }
  KeyReleaser(const KeyReleaser&) = delete;
  KeyReleaser& operator=(const KeyReleaser&) = delete;

 private:
  std::string key_;
};

// A plain visible window on a thread that pumps its messages. Wine reads X events on the
// thread that owns a window, so the pump is what lets xdotool's input in.
class FocusWindow {
 public:
  FocusWindow();
  ~FocusWindow();
  FocusWindow(const FocusWindow&) = delete;
  FocusWindow& operator=(const FocusWindow&) = delete;

  // Gives the window the X input focus and waits until it has it.
  bool focus();
  HWND hwnd() const { return hwnd_; }
  // Key presses the window has received (WM_KEYDOWN and WM_SYSKEYDOWN).
  int keys() const { return keys_; }

  static constexpr const char* kTitle = "ravek-test-focus";

 private:
  std::thread thread_;
  HWND hwnd_ = nullptr;
  DWORD thread_id_ = 0;
  std::atomic<int> keys_{0};
};

}  // namespace ravek::testing
