// An overall deadline for work that may block without end: a server that trickles bytes
// keeps every single time-out of a request from firing (each read gets something), and
// under Wine a blocked WinHTTP call is not interrupted by closing its handle from another
// thread (measured: it returns only when the server lets go).
//
// run_within runs the work on a thread of its own and waits up to the deadline. Work that
// overruns is abandoned, not stopped: its thread is detached and keeps only what it owns
// (the work's copy of its captures, and the shared result), so the caller may go on and
// even end. Such work should give up by itself soon after (see `abandoned`).
//
// To keep a service that never answers from piling up threads, at most kMaxAbandoned works
// may still be running abandoned; past that run_within gives up at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace ravek {

inline constexpr int kMaxAbandoned = 4;

// Works abandoned by run_within that are still running.
inline std::atomic<int> g_abandoned{0};

// `work` gets a flag that turns true once it has been abandoned; nullopt when the deadline
// passed first (or too many abandoned works still run).
template <class T>
std::optional<T> run_within(int deadline_ms, std::function<T(const std::atomic<bool>& abandoned)> work) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<T> result;
    std::atomic<bool> abandoned{false};
  };
  if (g_abandoned.load() >= kMaxAbandoned) return std::nullopt;
  auto shared = std::make_shared<Shared>();
  std::thread worker([shared, work = std::move(work)] {
    T r = work(shared->abandoned);
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (shared->abandoned) {
      --g_abandoned;
      return;
    }
    shared->result = std::move(r);
    shared->cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(shared->mutex);
  const bool done = shared->cv.wait_for(lock, std::chrono::milliseconds(deadline_ms),
                                        [&] { return shared->result.has_value(); });
  if (!done) {
    shared->abandoned = true;
    ++g_abandoned;
    lock.unlock();
    worker.detach();
    return std::nullopt;
  }
  lock.unlock();
  worker.join();
  return std::move(shared->result);
}

}  // namespace ravek
