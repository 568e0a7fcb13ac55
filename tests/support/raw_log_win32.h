// Records what raw input delivers (RIDEV_INPUTSINK, so also while other programs are in
// front): every mouse record and key record carrying a given tag (or every record), in
// order and with the moment each was sent, for tests that check what a program injected, in
// which sizes and at which rate. One per process at a time: a raw input registration
// replaces the process's previous one (an InputMonitor's too).
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

namespace ravek::testing {

struct RawEntry {
  bool mouse = false;
  int32_t dx = 0, dy = 0;     // relative motion
  uint16_t buttons = 0;       // RI_MOUSE_* flags
  uint16_t make = 0;          // keyboard: the scan code (Wine leaves VKey 0 for scan-code input)
  bool down = false;          // keyboard: a press
  std::chrono::steady_clock::time_point at;  // when it was sent (the message's time)
};

class RawLog {
 public:
  // Records carrying `tag`, or every record when there is none.
  explicit RawLog(std::optional<uint32_t> tag);
  ~RawLog();
  RawLog(const RawLog&) = delete;
  RawLog& operator=(const RawLog&) = delete;

  bool ok() const { return ok_; }
  std::vector<RawEntry> take();
  size_t size();

 private:
  void loop();

  std::optional<uint32_t> tag_;
  bool ok_ = false;
  DWORD thread_id_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<RawEntry> entries_;
};

}  // namespace ravek::testing
