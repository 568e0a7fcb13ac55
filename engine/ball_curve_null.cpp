// The ball curve without an OS to inject into: a steady clock, spun waits, nothing sent.
#include <chrono>

#include "ball_curve.h"

namespace ravek {

namespace {

class NullBallHost final : public BallHost {
 public:
  int64_t freq() const override { return 1'000'000'000; }
  int64_t now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void spin_until(int64_t due) override {
    while (now() < due) {
    }
  }
  bool open_timer() override { return false; }
  void close_timer() override {}
  void timer_wait(int64_t) override {}
  void send_moves(const BallMove*, int) override {}
  void send_key(uint16_t, bool) override {}
  void screen_size(int& w, int& h) override {
    w = 1920;
    h = 1080;
  }
};

}  // namespace

std::unique_ptr<BallHost> make_ball_host() { return std::make_unique<NullBallHost>(); }

}  // namespace ravek
