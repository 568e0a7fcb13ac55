#include "service_poll.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace ravek {

ServerState server_state(ReplyStatus status) {
  switch (status) {
    case ReplyStatus::ok: return ServerState::online;
    case ReplyStatus::not_configured: return ServerState::not_configured;
    case ReplyStatus::refused:
    case ReplyStatus::no_connection: break;
  }
  return ServerState::offline;
}

void ConfigPoll::run(const FetchFn& fetch, PollSchedule schedule) {
  run(fetch, schedule, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
}

void ConfigPoll::run(const FetchFn& fetch, PollSchedule schedule, const SleepFn& sleep) {
  int next = schedule.first_wait_ms;
  while (wait(next, schedule.step_ms, sleep)) {
    fetching = true;
    publish(fetch());
    fetching = false;
    next = schedule.period_ms;
  }
}

bool ConfigPoll::wait(int ms, int step_ms, const SleepFn& sleep) const {
  step_ms = std::max(step_ms, 1);
  for (int slept = 0; slept < ms && !stop; slept += step_ms) sleep(std::min(step_ms, ms - slept));
  return !stop;
}

void ConfigPoll::publish(const Reply& r) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    last_ = r;
    if (r.status == ReplyStatus::ok) document_ = r.value;
    server = static_cast<int>(server_state(r.status));
  }
  fresh = true;
}

bool ConfigPoll::take(Reply& last, std::optional<std::string>& document) {
  if (!fresh.exchange(false)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  last = last_;
  document = std::move(document_);
  document_.reset();
  return true;
}

}  // namespace ravek
