// The real transport against the loopback test service (tests/service_server/service.py),
// which runs this test and passes its addresses in the environment: each scenario gives the
// documented Reply, and a good document parses with this build's (test-only) key.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "service.h"

namespace ravek {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    base = env("RAVEK_TEST_SERVICE");
    if (base.empty()) GTEST_SKIP() << "run through tests/service_server/service.py run";
  }
  std::string base;
};

TEST_F(Loopback, Scenarios) {
  using S = ReplyStatus;
  struct Case {
    const char* scenario;
    S status;
    bool parses;  // the value is a document this build trusts
    const char* error;
  };
  const Case cases[] = {
      {"good", S::ok, true, ""},
      {"tampered", S::ok, false, ""},
      {"v2", S::ok, false, ""},
      {"noconfig", S::no_connection, false, ""},
      {"refused", S::refused, false, "version_blocked"},
      {"refused-bare", S::no_connection, false, ""},
      {"error500", S::no_connection, false, ""},
      {"exact", S::ok, true, ""},         // a whole answer of exactly 1 MiB
      {"huge", S::no_connection, false, ""},  // one byte more: not an answer
  };
  for (const Case& c : cases) {
    Reply r = fetch_config_at(base + "/" + c.scenario, "0.2.4");
    EXPECT_EQ(r.status, c.status) << c.scenario;
    EXPECT_EQ(r.error, c.error) << c.scenario;
    Config conf;
    EXPECT_EQ(parse_config(r.value, conf), c.parses) << c.scenario;
    if (c.parses) {
      EXPECT_EQ(conf.latest, "0.3.0");
      EXPECT_EQ(conf.notice, "Caf\xc3\xa9 open");
      EXPECT_TRUE(conf.macro_off);
      EXPECT_EQ(conf.macro_off_at, 1700000000);
      EXPECT_FALSE(conf.update_required);
      EXPECT_EQ(conf.url, "https://example.invalid/ravek-setup.exe");
      EXPECT_EQ(conf.macro_reason, "maintenance");
      std::string ab;
      for (int i = 0; i < 32; ++i) ab += "ab";
      EXPECT_EQ(conf.sha256, ab);
    }
  }
}

TEST_F(Loopback, RequestLineAndHeaders) {
  for (const char* suffix : {"/echo", "/echo/", "/echo//"}) {
    Reply r = fetch_config_at(base + suffix, "0.2.4");
    EXPECT_EQ(r.status, ReplyStatus::ok);
    EXPECT_EQ(r.value, "GET /echo/v1/config?v=0.2.4") << suffix;
  }
  Http http = request_at(base + "/echo", "GET", config_path("0.2.4"), "", kConfigLimit);
  EXPECT_EQ(reply(http, "agent").value, "ravek");
  EXPECT_EQ(reply(http, "type").value, "application/json");
}

TEST_F(Loopback, NoService) {
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(fetch_config_at(env("RAVEK_TEST_CLOSED"), "0.2.4").status, ReplyStatus::no_connection);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(6));
  EXPECT_EQ(fetch_config_at("not a url", "0.2.4").status, ReplyStatus::no_connection);
}

// A service that takes the request and never answers: the receive time limit (8 s) ends it.
TEST_F(Loopback, SilentServiceTimesOut) {
  auto t0 = std::chrono::steady_clock::now();
  Reply r = fetch_config_at(base + "/silent", "0.2.4");
  auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_EQ(r.status, ReplyStatus::no_connection);
  EXPECT_GE(took, std::chrono::seconds(7));
  EXPECT_LT(took, std::chrono::seconds(20));
}

// A service that trickles its answer's headers a line a second for ever: no single time
// limit ever fires, the overall deadline does.
TEST_F(Loopback, ATrickleEndsAtTheDeadline) {
  auto t0 = std::chrono::steady_clock::now();
  Reply r = fetch_config_at(base + "/trickle", "0.2.4", 3000);
  auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_EQ(r.status, ReplyStatus::no_connection);
  EXPECT_GE(took, std::chrono::milliseconds(2900));
  EXPECT_LT(took, std::chrono::seconds(6));
}

}  // namespace
}  // namespace ravek
