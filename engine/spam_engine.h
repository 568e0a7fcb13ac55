// Spam engine: presses one key or mouse button over and over at a set rate (keystrokes per
// second) on its own time-critical thread, each keystroke a press and release injected
// together, in batches. The rate can follow a speed curve, start with a boost (the ramp),
// be spread randomly and be delivered in three ways (Delivery).
//
// The schedule itself (spam_run.*) and this class are portable; everything that touches the
// OS - clock, sleeping, injection, display timing, thread pinning - goes through EngineHost,
// whose Windows implementation is spam_engine_win32.cpp. A native build gets a null host
// that injects nothing, so the engine's threading is tested on Linux too.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core_isolation.h"
#include "curve.h"
#include "gate.h"

namespace ravek {

enum class Delivery : int32_t { Classic = 0, AdaptiveFlow = 1, FrameSync = 2 };

// The engine thread's view of the OS. Ticks are performance-counter ticks.
class EngineHost {
 public:
  virtual ~EngineHost() = default;
  // Called first on the engine thread: priority, own handle and the like.
  virtual void on_thread_start() {}
  virtual int64_t freq() const = 0;
  virtual int64_t now() = 0;
  // Wakes the engine thread from wait_signal or sleep_ticks. Any thread may call it.
  virtual void signal() = 0;
  virtual void wait_signal() = 0;
  // Sleeps about `ticks`, returning early when signalled.
  virtual void sleep_ticks(int64_t ticks) = 0;
  // Whether sleep_ticks waits on a high-resolution timer. Only then does the engine learn
  // the timer's lateness and wake closer to a due time; otherwise it keeps a fixed margin.
  virtual bool fine_timer() const { return false; }
  // Busy-waits until now() >= due.
  virtual void spin_until(int64_t due) = 0;
  // Rebuilds the batch buffer: kBatchPairs press/release pairs of `key`.
  virtual void load_key(uint16_t key) = 0;
  // Injects the first `pairs` pairs of the batch buffer in one call; returns the records the
  // OS inserted. `due` is when the first keystroke was scheduled (for tracing hosts).
  virtual uint32_t send(uint32_t pairs, double due) = 0;
  // Injects the release record of the loaded key alone; true when the OS inserted it. The
  // engine calls it when a send stopped after a press, so the key never stays down.
  virtual bool send_release() = 0;
  // The display's refresh period and a vertical-blank time, in ticks; false when unknown.
  virtual bool frame_timing(int64_t& period, int64_t& vblank) = 0;
  // Pins the calling (engine) thread to the encoded CPU, or undoes the pin for -1.
  // Returns whether the thread is pinned afterwards.
  virtual bool apply_pin(int64_t /*cpu*/) { return false; }
  // The processor sampling of core isolation; null where the OS offers none (then
  // isolation stays a flag and nothing is ever pinned).
  virtual std::unique_ptr<CpuProbe> make_cpu_probe() { return nullptr; }
};

inline constexpr uint32_t kBatchPairs = 32;

// The OS's host: Win32 on Windows, a null host elsewhere.
std::unique_ptr<EngineHost> make_platform_host();

// Settings and counters shared by the engine thread and everyone else. Scalars are atomics;
// the curve is guarded by curve_mutex. Every setter bumps `generation` and wakes the engine,
// which reloads its settings at its next wake-up.
class SpamState {
 public:
  explicit SpamState(std::unique_ptr<EngineHost> host);
  SpamState(const SpamState&) = delete;
  SpamState& operator=(const SpamState&) = delete;
  ~SpamState() = default;

  void set_key(uint16_t key);
  void set_kps(double kps);     // stores at least 1
  void set_delivery(Delivery d);
  void set_ramp(double peak);   // stores at least 1; 1 = no ramp
  void set_curve(Curve c);      // prepares the tangents
  Curve curve() const;

  EngineHost& host() { return *host_; }

  std::atomic<uint16_t> key{0x45};
  std::atomic<double> kps{100};
  std::atomic<int> generation{0};
  std::atomic<bool> running{false};
  std::atomic<bool> busy{false};
  std::atomic<bool> quit{false};
  std::atomic<uint64_t> sent{0};
  std::atomic<uint64_t> stalls{0};
  std::atomic<float> progress{-1};
  std::atomic<Delivery> delivery{Delivery::Classic};
  std::atomic<double> ramp{1};
  std::atomic<float> scale{1};
  // Our own keystrokes seen in raw input (bound to the input monitor's counter).
  std::function<uint64_t()> accepted_count;

  // Core isolation, published by the isolation thread and applied by the engine thread.
  std::atomic<bool> isolation{false};
  std::atomic<bool> pinned{false};
  std::atomic<int64_t> chosen_cpu{-1};
  std::atomic<int32_t> core_first{-1};
  std::atomic<int32_t> core_last{-1};
  std::atomic<float> core_load{0};

 protected:
  void changed();

 private:
  std::unique_ptr<EngineHost> host_;
  mutable std::mutex curve_mutex_;
  Curve curve_;
};

class SpamEngine : public SpamState {
 public:
  SpamEngine();
  explicit SpamEngine(std::unique_ptr<EngineHost> host);
  ~SpamEngine();

  // Returns at once; the engine thread starts the run.
  void start();
  // Returns once the run going on at the call has injected its last batch (a run started
  // later by another thread is not waited for). Never call it on the engine thread.
  void stop();
  // On: starts the isolation thread, which publishes a choice once a second. Off: ends it
  // and clears what it published. Either way the engine applies or undoes the pin at its
  // next wake-up. Not thread-safe against itself: one thread (the UI's) calls it.
  void set_isolation(bool on);

 private:
  void loop();
  void isolation_loop();

  // stop() waits here for the run it interrupted to end. The counters are guarded by the
  // gate's lock; stop_seq_ is read by the engine thread at every turn.
  Gate idle_;
  uint64_t runs_started_ = 0;
  uint64_t runs_ended_ = 0;
  std::atomic<uint64_t> stop_seq_{0};
  std::thread thread_;

  std::unique_ptr<CpuProbe> probe_;
  std::mutex iso_mutex_;
  std::condition_variable iso_cv_;  // wakes the isolation thread's wait when it must end
  bool iso_stop_ = false;           // guarded by iso_mutex_
  std::thread iso_thread_;
};

}  // namespace ravek
