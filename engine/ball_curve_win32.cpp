// The ball curve's Windows host: the performance counter, a high-resolution waitable timer,
// relative mouse moves and the hit key through SendInput, all tagged tag_ball.
#include <windows.h>

#include "ball_curve.h"
#include "keys.h"
#include "keystroke_win32.h"

namespace ravek {

namespace {

class WinBallHost final : public BallHost {
 public:
  WinBallHost() {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    freq_ = f.QuadPart;
  }
  ~WinBallHost() override { close_timer(); }

  void on_thread_start() override { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL); }
  int64_t freq() const override { return freq_; }
  int64_t now() override {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
  }
  void spin_until(int64_t due) override {
    while (now() < due) YieldProcessor();
  }
  bool open_timer() override {
    constexpr DWORD kHighResolution = 0x2;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
    if (!timer_) timer_ = CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS);
    return timer_ != nullptr;
  }
  void close_timer() override {
    if (timer_) CloseHandle(timer_);
    timer_ = nullptr;
  }
  void timer_wait(int64_t ticks) override {
    if (!timer_ || ticks <= 0) return;
    LARGE_INTEGER due;
    due.QuadPart = -(ticks * 10'000'000 / freq_);  // relative, 100 ns units
    if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE))
      WaitForSingleObject(timer_, static_cast<DWORD>(ticks * 1000 / freq_) + 50);
  }
  void send_moves(const BallMove* moves, int count) override {
    INPUT in[2] = {};
    const int n = count < 2 ? count : 2;
    for (int i = 0; i < n; ++i) {
      in[i].type = INPUT_MOUSE;
      in[i].mi.dx = moves[i].dx;
      in[i].mi.dy = moves[i].dy;
      in[i].mi.dwFlags = MOUSEEVENTF_MOVE;
      in[i].mi.dwExtraInfo = tag_ball;
    }
    SendInput(static_cast<UINT>(n), in, sizeof(INPUT));
  }
  void send_key(uint16_t key, bool down) override {
    INPUT press, release;
    make_keystroke(key, press, release);
    INPUT& in = down ? press : release;
    if (in.type == INPUT_MOUSE)
      in.mi.dwExtraInfo = tag_ball;
    else
      in.ki.dwExtraInfo = tag_ball;
    SendInput(1, &in, sizeof(INPUT));
  }
  void screen_size(int& w, int& h) override {
    w = GetSystemMetrics(SM_CXSCREEN);
    h = GetSystemMetrics(SM_CYSCREEN);
  }

 private:
  int64_t freq_ = 1;
  HANDLE timer_ = nullptr;
};

}  // namespace

std::unique_ptr<BallHost> make_ball_host() { return std::make_unique<WinBallHost>(); }

}  // namespace ravek
