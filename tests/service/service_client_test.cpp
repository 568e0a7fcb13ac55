#include "service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "deadline.h"

namespace ravek {
namespace {

// Work past its deadline is abandoned: the caller goes on at the deadline, the work learns
// it was abandoned and may end when it can, and too many abandoned works still running make
// further calls give up at once instead of piling up threads.
TEST(RunWithin, AbandonsWorkPastItsDeadline) {
  using namespace std::chrono_literals;
  EXPECT_EQ(run_within<int>(1000, [](const std::atomic<bool>&) { return 7; }), 7);

  auto release = std::make_shared<std::atomic<bool>>(false);
  auto saw_abandoned = std::make_shared<std::atomic<int>>(0);
  auto blocked = [release, saw_abandoned](const std::atomic<bool>& abandoned) {
    while (!*release) std::this_thread::sleep_for(1ms);
    if (abandoned) ++*saw_abandoned;
    return 1;
  };
  const int before = g_abandoned;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(run_within<int>(50, blocked).has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
  for (int i = 1; i < kMaxAbandoned; ++i) EXPECT_FALSE(run_within<int>(10, blocked).has_value());
  EXPECT_EQ(g_abandoned, before + kMaxAbandoned);
  bool ran = false;
  EXPECT_FALSE(run_within<int>(1000, [&ran](const std::atomic<bool>&) { return ran = true, 1; }).has_value());
  EXPECT_FALSE(ran) << "a new work started while too many abandoned ones run";
  *release = true;
  for (int i = 0; i < 2000 && g_abandoned != before; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(g_abandoned, before);
  EXPECT_EQ(*saw_abandoned, kMaxAbandoned);
  EXPECT_EQ(run_within<int>(1000, [](const std::atomic<bool>&) { return 3; }), 3);
}

TEST(Reply, WhatAnAnswerMeans) {
  using S = ReplyStatus;
  struct Case {
    int status;
    const char* body;
    bool complete;
    S result;
    const char* value;
    const char* error;
  };
  const Case cases[] = {
      {200, R"({"config":"doc"})", true, S::ok, "doc", ""},
      {200, R"({"config":""})", true, S::no_connection, "", ""},
      {200, R"({"config":1})", true, S::no_connection, "", ""},
      {200, R"({"error":"x"})", true, S::no_connection, "", ""},
      {200, R"({"config":"doc"})", false, S::no_connection, "", ""},  // cut off or over the limit
      {403, R"({"error":"version_blocked"})", true, S::refused, "", "version_blocked"},
      {400, R"({"error":"a"})", true, S::refused, "", "a"},
      {499, R"({"error":"b"})", true, S::refused, "", "b"},
      {404, R"({"message":"b"})", true, S::no_connection, "", ""},
      {403, R"({"error":"x"})", false, S::no_connection, "", ""},
      {399, R"({"error":"c"})", true, S::no_connection, "", ""},
      {500, R"({"error":"d"})", true, S::no_connection, "", ""},
      {201, R"({"config":"doc"})", true, S::no_connection, "", ""},
      {0, "", false, S::no_connection, "", ""},
  };
  for (const Case& c : cases) {
    Reply r = reply(Http{c.status, c.body, c.complete}, "config");
    EXPECT_EQ(r.status, c.result) << c.status << " " << c.body;
    EXPECT_EQ(r.value, c.value) << c.status << " " << c.body;
    EXPECT_EQ(r.error, c.error) << c.status << " " << c.body;
  }
}

TEST(RequestPath, ConfigPathUnderTheBasePath) {
  EXPECT_EQ(config_path("0.2.4"), "/v1/config?v=0.2.4");
  struct Case {
    const char* base;
    const char* path;
  };
  const Case cases[] = {
      {"", "/v1/config?v=0.2.4"},
      {"/", "/v1/config?v=0.2.4"},
      {"/api", "/api/v1/config?v=0.2.4"},
      {"/api/", "/api/v1/config?v=0.2.4"},
      {"/api//", "/api/v1/config?v=0.2.4"},
      {"/a/b", "/a/b/v1/config?v=0.2.4"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_path(c.base, config_path("0.2.4")), c.path) << c.base;
}

TEST(Fetch, NoBaseAddressMeansNotConfigured) {
  EXPECT_EQ(service_url(), "");  // the test library names no service
  Reply r = fetch_config("0.2.4");
  EXPECT_EQ(r.status, ReplyStatus::not_configured);
  EXPECT_EQ(fetch_config_at("", "0.2.4").status, ReplyStatus::not_configured);
  EXPECT_EQ(request("GET", "/v1/config", "", kConfigLimit).status, 0);
}

// A body served in pieces of `piece` bytes (a real read may return less than asked), then
// `end` (0 for a clean end, -1 for a failure).
ReadFn serve(size_t size, size_t piece, long long end = 0) {
  auto sent = std::make_shared<size_t>(0);
  return [=](char* into, size_t room) -> long long {
    if (*sent == size) return end;
    size_t n = std::min({room, piece, size - *sent});
    for (size_t i = 0; i < n; ++i) into[i] = static_cast<char>('a' + (*sent + i) % 26);
    *sent += n;
    return static_cast<long long>(n);
  };
}

TEST(ReadBody, LimitAndEnd) {
  constexpr size_t kLimit = 10000, kChunk = 4096;
  struct Case {
    size_t size, piece;
    long long end;
    bool complete;
    size_t kept;
  };
  const Case cases[] = {
      {0, kChunk, 0, true, 0},
      {5000, kChunk, 0, true, 5000},
      {5000, 100, 0, true, 5000},
      {kLimit, kChunk, 0, true, kLimit},       // exactly at the limit is whole
      {kLimit, 1000, 0, true, kLimit},
      {kLimit + 1, kChunk, 0, false, kLimit + 1},  // one byte over is not
      {kLimit + 1, 1000, 0, false, kLimit + 1},
      {1 << 20, 1000, 0, false, 11000},           // reading stops past the limit
      {1 << 20, kChunk, 0, false, 12288},
      {5000, kChunk, -1, false, 5000},         // a failed read is not an end
  };
  for (const Case& c : cases) {
    Http http{200, {}, false};
    read_body(http, kLimit, kChunk, serve(c.size, c.piece, c.end));
    EXPECT_EQ(http.complete, c.complete) << c.size << "/" << c.piece;
    EXPECT_EQ(http.body.size(), c.kept) << c.size << "/" << c.piece;
    EXPECT_LE(http.body.size(), kLimit + kChunk);
    for (size_t i = 0; i < http.body.size(); ++i)
      ASSERT_EQ(http.body[i], static_cast<char>('a' + i % 26)) << i;
  }
}

TEST(ReadBody, AReaderClaimingMoreThanItWasGivenIsCut) {
  Http http;
  int calls = 0;
  read_body(http, 100, 8, [&](char* into, size_t room) -> long long {
    if (calls++) return 0;
    std::fill(into, into + room, 'x');
    return 1000;
  });
  EXPECT_EQ(http.body, std::string(8, 'x'));
  EXPECT_TRUE(http.complete);
}

}  // namespace
}  // namespace ravek
