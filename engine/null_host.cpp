// The null engine host: a steady clock, a condition variable in place of the wake event,
// and an injector that accepts everything and presses nothing.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "null_host.h"

namespace ravek {

namespace {

class NullHost final : public EngineHost {
 public:
  int64_t freq() const override { return 1'000'000'000; }
  int64_t now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void signal() override {
    {
      std::lock_guard lock(mutex_);
      signalled_ = true;
    }
    cv_.notify_all();
  }
  void wait_signal() override {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return signalled_; });
    signalled_ = false;  // auto-reset, like the Windows event
  }
  void sleep_ticks(int64_t ticks) override {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::nanoseconds(ticks), [this] { return signalled_; });
    signalled_ = false;
  }
  // A condition variable's timed wait on a steady clock: as fine as the OS's scheduler.
  bool fine_timer() const override { return true; }
  void spin_until(int64_t due) override {
    while (now() < due) std::this_thread::yield();
  }
  void load_key(uint16_t) override {}
  uint32_t send(uint32_t pairs, double) override { return pairs * 2; }
  bool send_release() override { return true; }
  bool frame_timing(int64_t&, int64_t&) override { return false; }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_ = false;
};

}  // namespace

std::unique_ptr<EngineHost> make_null_host() { return std::make_unique<NullHost>(); }

}  // namespace ravek
