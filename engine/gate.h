// A place for one thread to wait until others change some state.
//
// NOTE: libstdc++ 12's std::atomic<T>::wait can miss a notify on platforms without futexes
// (mingw-w64 among them) and then sleeps for ever, so waits go through a mutex and a
// condition variable instead. The state itself stays in atomics that others read freely.
#pragma once

#include <condition_variable>
#include <mutex>

namespace ravek {

class Gate {
 public:
  // Blocks until done() is true. done() is evaluated under the gate's lock.
  template <class Pred>
  void wait(Pred done) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, done);
  }

  // Applies change() and wakes every waiter, all under the lock: a waiter that returns
  // may destroy the gate at once, so nothing here may touch it after the unlock.
  template <class Change>
  void update(Change change) {
    std::lock_guard lock(mutex_);
    change();
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
};

}  // namespace ravek
