#include "job.h"

#include <utility>

namespace rvlaunch {

bool Job::start(Op op, JobArg arg, Work work) {
  if (busy) return false;
  join();
  busy = true;
  op_ = op;
  arg_ = std::move(arg);
  worker_ = std::thread([this, op, work = std::move(work)] {
    JobResult r = work(op, arg_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      result_ = std::move(r);
    }
    done = true;
    busy = false;
  });
  return true;
}

bool Job::take(Op& op, JobResult& out) {
  if (!done.exchange(false)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  op = op_;
  out = std::move(result_);
  result_ = JobResult{};
  return true;
}

void Job::join() {
  if (worker_.joinable()) worker_.join();
}

}  // namespace rvlaunch
