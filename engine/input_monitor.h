// Input monitor: sees the physical keyboard and mouse of the whole system, also while the
// game has the focus, and reports every change of a key's or button's state to one
// callback. It also counts our own injected keystrokes that come back through raw input,
// which is how Adaptive Flow, the calibration and the Input Lab see what Windows accepted.
//
// The decisions on each raw record (on_keyboard, on_mouse) are portable; the thread that
// owns the raw-input window is input_monitor_win32.cpp. Elsewhere start() fails.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "gate.h"

namespace ravek {

// One raw keyboard record, as far as the monitor cares.
struct RawKeyboard {
  bool has_device = true;   // false: injected by some program
  uint32_t extra = 0;       // ExtraInformation, our tag for our own input
  uint16_t vkey = 0;
  uint16_t make_code = 0;
  uint16_t flags = 0;       // kRawKeyBreak, kRawKeyE0
};

struct RawMouse {
  bool has_device = true;
  uint32_t extra = 0;
  uint16_t button_flags = 0;  // RI_MOUSE_* down/up bits
};

inline constexpr uint16_t kRawKeyBreak = 0x01, kRawKeyE0 = 0x02;

struct ButtonFlags {
  uint16_t down, up, key;
};
// Raw-input button flags to key codes, reported in this order.
inline constexpr std::array<ButtonFlags, 5> kButtons{{
    {0x0001, 0x0002, 1},
    {0x0004, 0x0008, 2},
    {0x0010, 0x0020, 4},
    {0x0040, 0x0080, 5},
    {0x0100, 0x0200, 6},
}};

class InputMonitor {
 public:
  using Callback = std::function<void(uint16_t key, bool down)>;

  InputMonitor() = default;
  InputMonitor(const InputMonitor&) = delete;
  InputMonitor& operator=(const InputMonitor&) = delete;
  ~InputMonitor() { stop(); }

  // Starts the raw-input thread and waits for its set-up; false when that failed.
  bool start(Callback cb);
  // Ends the thread; returns at once when it does not run.
  void stop();
  // Reports a change as a device would; keys >= 256 are ignored.
  void key(uint16_t key, bool down);

  // Decisions on one raw record; called on the monitor thread.
  void on_keyboard(const RawKeyboard& r);
  void on_mouse(const RawMouse& r);

  Callback callback;
  std::atomic<uint64_t> own_seen{0};
  std::array<uint8_t, 256> state{};
  uint32_t thread_id = 0;
  std::thread thread;

 private:
  void loop();
  void report(uint16_t key, bool down);

  std::atomic<int> status_{0};  // 0 pending, 1 ready, -1 failed
  Gate status_gate_;
};

}  // namespace ravek
