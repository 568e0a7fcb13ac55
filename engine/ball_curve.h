// Ball curve: one press flicks the game camera sideways or up with injected relative mouse
// moves, presses the hit key while the camera is turned and flicks it straight back, so
// that a ball in the game curves. A shot takes a few tens of milliseconds and runs on a
// time-critical thread of its own; requests during a shot, or within 100 ms of the last
// accepted one, are dropped.
//
// The maths (flick vector, eased steps, the preview's offset) and the shot's order are
// portable; the clock, the waits and SendInput go through BallHost, whose Windows
// implementation is ball_curve_win32.cpp (a null host elsewhere injects nothing).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ravek {

// One relative mouse move, in mouse counts (negative y is up).
struct BallMove {
  int32_t dx = 0, dy = 0;
  bool operator==(const BallMove&) const = default;
};

// The ball thread's view of the OS. Ticks are performance-counter ticks.
class BallHost {
 public:
  virtual ~BallHost() = default;
  // Called first on the ball thread: its priority.
  virtual void on_thread_start() {}
  virtual int64_t freq() const = 0;
  virtual int64_t now() = 0;
  // Busy-waits until now() >= due.
  virtual void spin_until(int64_t due) = 0;
  // A high-resolution waitable timer for one shot; false when there is none (then every
  // wait is spun).
  virtual bool open_timer() = 0;
  virtual void close_timer() = 0;
  // Sleeps about `ticks` on the open timer.
  virtual void timer_wait(int64_t ticks) = 0;
  // Injects the moves in one call (relative moves tagged tag_ball).
  virtual void send_moves(const BallMove* moves, int count) = 0;
  // Injects the press or the release of `key`'s keystroke, tagged tag_ball.
  virtual void send_key(uint16_t key, bool down) = 0;
  // The primary screen's size in pixels.
  virtual void screen_size(int& w, int& h) = 0;
};

// The OS's host: Win32 on Windows, a null host elsewhere.
std::unique_ptr<BallHost> make_ball_host();

// A shot's vector: dx, dy limited upwards to -vmax, and dy before that limit.
struct FlickVector {
  int dx = 0, dy = 0, dy_raw = 0;
};
// The flick for an angle (-90 left, 0 up, 90 right) and a strength in percent on a screen
// of w x h pixels: the larger component is strength% of max(1200, 3w/4) across or
// max(900, 3h/4) up.
FlickVector flick_vector(int angle, int strength, int screen_w, int screen_h, int vmax);
// (x, y) in n steps along (1 - cos)/2 easing, rounded so that the steps add up exactly.
std::vector<BallMove> eased_steps(int x, int y, int n);

// A shot's turn: the first 22% in 5 eased steps, the rest in 9.
struct TurnPlan {
  std::vector<BallMove> first, rest;
};
TurnPlan turn_plan(int dx, int dy);

inline constexpr int kFirstSteps = 5, kRestSteps = 9;
inline constexpr double kSpinMs = 0.55;    // between two SendInput calls
inline constexpr float kTurnMs = 3.3f;     // the preview's length of one turn
inline constexpr int kHoldKeyMs = 8, kHoldButtonMs = 10;

class BallCurve {
 public:
  // What the preview needs of the settings.
  struct Timing {
    int delay_ms = 25;
    bool hit = true;
    uint16_t hit_key = 1;
  };

  BallCurve();
  explicit BallCurve(std::unique_ptr<BallHost> host);
  ~BallCurve();
  BallCurve(const BallCurve&) = delete;
  BallCurve& operator=(const BallCurve&) = delete;

  // On: starts the thread when none runs. Off: ends and joins it. Other calls do nothing.
  void run(bool on);
  // Requests one shot; false when it is dropped (a shot pending or running, or less than
  // 100 ms since the last accepted request). The angle is bounded to -90..90 and the
  // strength to 1..100.
  bool fire(int angle, int strength);
  // The flick of a shot on this screen: dx and the limited dy, returning dy unlimited.
  int flick(int angle, int strength, int& dx, int& dy, int vmax);
  // The camera's turn 0..1 at `t_ms` into a shot, for the page's preview.
  static float offset(float t_ms, const Timing& timing);

  // Settings, read at the start of each shot.
  std::atomic<int> delay_ms{25};
  std::atomic<bool> hit{true};
  std::atomic<uint16_t> hit_key{1};
  std::atomic<int> vmax{400};
  // The next shot.
  std::atomic<int> angle{0};
  std::atomic<int> strength{100};
  std::atomic<int> shots{0};
  std::atomic<bool> busy{false};
  std::atomic<int64_t> last_fire{0};

  BallHost& host() { return *host_; }

 private:
  void loop();
  void shoot();
  void send_steps(const std::vector<BallMove>& steps);
  void wait_until(int64_t due, bool timer);
  int64_t ms_ticks(double ms) const;

  std::unique_ptr<BallHost> host_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool fire_flag_ = false;  // guarded by mutex_
  bool running_ = false;    // guarded by mutex_
  std::thread thread_;
};

}  // namespace ravek
