// Naps outside Windows: a condition variable that wake_waits opens for good.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "quit_wait.h"

namespace rvapp {

namespace {

std::mutex g_mutex;
std::condition_variable g_cv;
bool g_woken = false;

}  // namespace

bool nap_ms(int ms) {
  std::unique_lock lock(g_mutex);
  if (ms <= 0) return !g_woken;
  return !g_cv.wait_for(lock, std::chrono::milliseconds(ms), [] { return g_woken; });
}

void wake_waits() {
  std::lock_guard lock(g_mutex);
  g_woken = true;
  g_cv.notify_all();
}

void rearm_waits() {
  std::lock_guard lock(g_mutex);
  g_woken = false;
}

}  // namespace rvapp
