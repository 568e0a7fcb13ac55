// The record a service poll thread shares with the UI thread, and the poll loop itself.
// The launcher polls every 60 s after a first minute; the application at once and then
// every 300 s. Both threads are detached, so the record must live as long as the process
// (a static object).
//
// The worker stores each reply under the mutex and raises `fresh` last; the UI thread calls
// take() once per frame, which exchanges `fresh` back to false before reading.
//
// The application keeps the last verified document in a second settings store
// (kConfigCacheFile, key kConfigCacheKey) and hands it to its configuration at start-up, so
// a switch-off stays in force without a network. Only a document that parse_config()
// accepted may replace the cached one: an answer that does not verify must not erase a
// switch-off that does.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "service.h"

namespace ravek {

inline constexpr const char* kConfigCacheFile = "service.ini";
inline constexpr const char* kConfigCacheKey = "config";
inline constexpr const char* kConfigSeqKey = "seq";  // the highest sequence number accepted

// The server state shown as a badge; the numbers are the launcher's `g_net` values.
enum class ServerState : int { unknown = 0, online = 1, offline = 2, not_configured = 3 };
ServerState server_state(ReplyStatus status);

struct PollSchedule {
  int first_wait_ms;  // before the first fetch
  int period_ms;      // between fetches
  int step_ms;        // the stop flag is looked at after every step
};
inline constexpr PollSchedule kLauncherPoll{60000, 60000, 250};
inline constexpr PollSchedule kAppPoll{0, 300000, 250};

class ConfigPoll {
 public:
  using FetchFn = std::function<Reply()>;
  using SleepFn = std::function<void(int ms)>;

  std::atomic<bool> stop{false};      // set by the owner; the loop ends within one step
  std::atomic<bool> fetching{false};  // a request is under way
  std::atomic<bool> fresh{false};     // a reply waits for take()
  std::atomic<int> server{static_cast<int>(ServerState::unknown)};

  // The poll thread's body: wait, fetch, publish, until `stop`.
  void run(const FetchFn& fetch, PollSchedule schedule);
  void run(const FetchFn& fetch, PollSchedule schedule, const SleepFn& sleep);

  // Stores one reply; an ok reply's document becomes the new document.
  void publish(const Reply& r);

  // UI thread: false when nothing arrived since the last call. Otherwise `last` receives the
  // latest reply, and `document` the new document when an ok reply brought one.
  bool take(Reply& last, std::optional<std::string>& document);

 private:
  bool wait(int ms, int step_ms, const SleepFn& sleep) const;

  std::mutex mutex_;
  Reply last_;
  std::optional<std::string> document_;
};

}  // namespace ravek
