#include "service_poll.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ravek {
namespace {

Reply ok(std::string doc) { return Reply{ReplyStatus::ok, std::move(doc), {}}; }

TEST(ServerState, FromReplyStatus) {
  EXPECT_EQ(server_state(ReplyStatus::ok), ServerState::online);
  EXPECT_EQ(server_state(ReplyStatus::not_configured), ServerState::not_configured);
  EXPECT_EQ(server_state(ReplyStatus::refused), ServerState::offline);
  EXPECT_EQ(server_state(ReplyStatus::no_connection), ServerState::offline);
}

// Runs a poll on a fake clock until `fetches` fetches happened; returns the clock at each.
std::vector<int64_t> fetch_times(PollSchedule schedule, int fetches, int* sleeps = nullptr) {
  ConfigPoll poll;
  int64_t now = 0;
  std::vector<int64_t> at;
  int count = 0;
  poll.run(
      [&] {
        at.push_back(now);
        if (static_cast<int>(at.size()) == fetches) poll.stop = true;
        return ok("doc");
      },
      schedule,
      [&](int ms) {
        EXPECT_LE(ms, schedule.step_ms);
        now += ms;
        ++count;
      });
  if (sleeps) *sleeps = count;
  return at;
}

TEST(ConfigPoll, ApplicationFetchesAtOnceThenEveryFiveMinutes) {
  int sleeps = 0;
  EXPECT_EQ(fetch_times(kAppPoll, 3, &sleeps), (std::vector<int64_t>{0, 300000, 600000}));
  EXPECT_EQ(sleeps, 2 * 1200);  // 250 ms steps between fetches, none after stop
}

TEST(ConfigPoll, LauncherFetchesAfterAMinuteThenEveryMinute) {
  EXPECT_EQ(fetch_times(kLauncherPoll, 2), (std::vector<int64_t>{60000, 120000}));
}

TEST(ConfigPoll, StopEndsTheWaitWithinOneStep) {
  ConfigPoll poll;
  int fetches = 0, sleeps = 0;
  poll.run([&] {
    ++fetches;
    return ok("doc");
  }, kAppPoll, [&](int) {
    if (++sleeps == 10) poll.stop = true;
  });
  EXPECT_EQ(fetches, 1);
  EXPECT_EQ(sleeps, 10);
}

TEST(ConfigPoll, TakeHandsOutEachReplyOnceAndOnlyOkDocuments) {
  ConfigPoll poll;
  Reply last;
  std::optional<std::string> doc;
  EXPECT_FALSE(poll.take(last, doc));

  poll.publish(ok("first"));
  EXPECT_EQ(poll.server.load(), static_cast<int>(ServerState::online));
  ASSERT_TRUE(poll.take(last, doc));
  EXPECT_EQ(doc, "first");
  EXPECT_FALSE(poll.take(last, doc));

  poll.publish(Reply{ReplyStatus::refused, {}, "blocked"});
  ASSERT_TRUE(poll.take(last, doc));
  EXPECT_EQ(last.error, "blocked");
  EXPECT_FALSE(doc.has_value());  // no new document: the one in force stays
  EXPECT_EQ(poll.server.load(), static_cast<int>(ServerState::offline));

  // Two replies before the UI looks: the latest reply, and the document of the ok one.
  poll.publish(ok("second"));
  poll.publish(Reply{ReplyStatus::no_connection, {}, {}});
  ASSERT_TRUE(poll.take(last, doc));
  EXPECT_EQ(last.status, ReplyStatus::no_connection);
  EXPECT_EQ(doc, "second");
}

// A real poll thread and a UI loop: every document published is seen, nothing torn.
TEST(ConfigPoll, WorkerAndUiThread) {
  ConfigPoll poll;
  int n = 0;
  std::thread worker([&] {
    poll.run([&] { return ok("doc" + std::to_string(++n)); }, PollSchedule{0, 1, 1}, [&](int) {
      if (n == 200) poll.stop = true;
      std::this_thread::yield();
    });
  });
  std::string newest;
  Reply last;
  std::optional<std::string> doc;
  while (!poll.stop || poll.fresh) {
    if (poll.take(last, doc) && doc) {
      EXPECT_EQ(*doc, last.value);
      newest = *doc;
    }
  }
  worker.join();
  if (poll.take(last, doc) && doc) newest = *doc;
  EXPECT_EQ(newest, "doc200");
}

}  // namespace
}  // namespace ravek
