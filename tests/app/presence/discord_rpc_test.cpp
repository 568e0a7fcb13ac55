// The Discord presence's protocol and connection life, with a scripted Discord on a fake
// pipe and a fake clock: what goes over the pipe, when, and what happens when the peer
// is missing, silent, pinging or gone.
#include "discord_rpc.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace rvapp {
namespace {

using discord::frame;

// Pipes 0..9 as `present` says; bytes Discord sends wait in `inbox`, what we write is kept
// frame by frame in `sent`.
class FakePipe final : public DiscordPipe {
 public:
  bool open(int index) override {
    close();
    tried.push_back(index);
    if (index >= static_cast<int>(present.size()) || !present[static_cast<size_t>(index)]) return false;
    opened = index;
    ++opens;
    if (answer_ready) inbox += frame(discord::kFrame, R"({"cmd":"DISPATCH","evt":"READY","data":{}})");
    return true;
  }
  void close() override {
    if (opened >= 0) ++closes;
    opened = -1;
  }
  long long waiting() override { return opened < 0 || broken ? -1 : static_cast<long long>(inbox.size()); }
  bool peek(char* into, size_t size) override {
    if (opened < 0 || broken || inbox.size() < size) return false;
    inbox.copy(into, size);
    return true;
  }
  bool read(char* into, size_t size) override {
    if (opened < 0 || inbox.size() < size) return false;
    inbox.copy(into, size);
    inbox.erase(0, size);
    return true;
  }
  bool write(std::string_view bytes) override {
    if (opened < 0 || fail_writes) return false;
    sent.emplace_back(bytes);
    return true;
  }

  // What we sent: opcode and payload of each frame.
  uint32_t op(size_t i) const { return static_cast<unsigned char>(sent.at(i)[0]); }
  std::string payload(size_t i) const { return sent.at(i).substr(8); }

  std::vector<bool> present{true};
  bool answer_ready = true;
  bool broken = false;
  bool fail_writes = false;
  std::string inbox;
  std::vector<std::string> sent;
  std::vector<int> tried;
  int opened = -1, opens = 0, closes = 0;
};

class DiscordLinkTest : public ::testing::Test {
 protected:
  DiscordLinkTest()
      : link(pipe, 4242, [this] { return now; },
             [this](int ms) {
               now += ms;
               ++waits;
               return true;
             }) {}

  void step(bool enabled = true) { link.step("1234", enabled, activity); }
  // Steps as the thread does, every 250 ms, for `ms`.
  void run_for(int64_t ms, bool enabled = true) {
    for (const int64_t end = now + ms; now < end; now += 250) step(enabled);
  }
  std::vector<std::string> activities_sent() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < pipe.sent.size(); ++i)
      if (pipe.op(i) == discord::kFrame) out.push_back(pipe.payload(i));
    return out;
  }

  FakePipe pipe;
  int64_t now = 1'000'000;
  int waits = 0;
  std::string activity = discord::activity("Idle", "Key spam macro", 1700000000);
  DiscordLink link;
};

TEST(DiscordProtocol, TextsAreEscapedAsJsonStrings) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {R"(say "hi")", R"(say \"hi\")"},
      {R"(C:\path)", R"(C:\\path)"},
      {"tab\there\nnewline\r", "tabherenewline"},
      {"Спамит · 100 KPS", "Спамит · 100 KPS"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(discord::escape(c.in), c.out) << c.in;
  EXPECT_EQ(discord::escape(std::string("a\0b", 3)), "ab");
}

TEST(DiscordProtocol, MessagesAreCompactJsonInTheirOrder) {
  EXPECT_EQ(discord::handshake("12\"3"), R"({"v":1,"client_id":"12\"3"})");
  const std::string a = discord::activity("Spamming · 100 KPS", "Key spam macro", 1700000000);
  EXPECT_EQ(a, R"({"details":"Spamming · 100 KPS","state":"Key spam macro","timestamps":{"start":1700000000},)"
               R"("assets":{"large_image":"logo","large_text":"RAVEK"}})");
  EXPECT_EQ(discord::set_activity(77, a, 3),
            R"({"cmd":"SET_ACTIVITY","args":{"pid":77,"activity":)" + a + R"(},"nonce":"3"})");
}

TEST(DiscordProtocol, FramesAreLittleEndianHeaderAndPayload) {
  const std::string f = frame(3, "abc");
  EXPECT_EQ(f, std::string("\x03\x00\x00\x00\x03\x00\x00\x00" "abc", 11));
  EXPECT_EQ(frame(1, "").size(), 8u);

  FakePipe pipe;
  ASSERT_TRUE(pipe.open(0));
  pipe.inbox.clear();
  DiscordFrame got;
  pipe.inbox = f.substr(0, 7);
  EXPECT_EQ(receive(pipe, got), Received::nothing) << "less than a header waits";
  pipe.inbox = f;
  ASSERT_EQ(receive(pipe, got), Received::frame);
  EXPECT_EQ(got.op, 3u);
  EXPECT_EQ(got.payload, "abc");
  pipe.inbox = f.substr(0, 9);
  EXPECT_EQ(receive(pipe, got), Received::nothing) << "a payload not all there waits, unread";
  EXPECT_EQ(pipe.inbox.size(), 9u);
  pipe.inbox += f.substr(9);
  ASSERT_EQ(receive(pipe, got), Received::frame) << "and is read whole once the rest came";
  EXPECT_EQ(got.payload, "abc");
  pipe.inbox = std::string("\x01\x00\x00\x00\xff\xff\xff\x7f", 8);
  EXPECT_EQ(receive(pipe, got), Received::error) << "a length no Discord sends";
  pipe.broken = true;
  EXPECT_EQ(receive(pipe, got), Received::error);
}

// The handshake, then the activity at once; nonces count from 1.
TEST_F(DiscordLinkTest, ConnectsHandshakesAndSendsTheActivity) {
  step();
  ASSERT_TRUE(link.ready());
  ASSERT_EQ(pipe.sent.size(), 2u);
  EXPECT_EQ(pipe.op(0), discord::kHandshake);
  EXPECT_EQ(pipe.payload(0), R"({"v":1,"client_id":"1234"})");
  EXPECT_EQ(pipe.op(1), discord::kFrame);
  EXPECT_EQ(pipe.payload(1), discord::set_activity(4242, activity, 1));
  run_for(10'000);
  EXPECT_EQ(pipe.sent.size(), 2u) << "an unchanged activity is not sent again";
}

TEST_F(DiscordLinkTest, TheFirstPipeThatOpensIsUsed) {
  pipe.present = {false, true, true};
  step();
  EXPECT_TRUE(link.ready());
  EXPECT_EQ(pipe.opened, 1);
  EXPECT_EQ(pipe.tried, (std::vector<int>{0, 1}));
}

// No Discord: all ten pipes tried, then nothing for 15 s; it shows up and is found.
TEST_F(DiscordLinkTest, WithoutDiscordItTriesEveryFifteenSeconds) {
  pipe.present = {false};
  step();
  EXPECT_FALSE(link.ready());
  EXPECT_EQ(pipe.tried.size(), 10u);
  run_for(14'500);
  EXPECT_EQ(pipe.tried.size(), 10u);
  pipe.present = {true};
  run_for(1'000);
  EXPECT_TRUE(link.ready());
}

// A client that never says READY is given 2 s (40 reads 50 ms apart), then 15 s of rest.
TEST_F(DiscordLinkTest, ASilentClientFailsTheHandshakeAfterTwoSeconds) {
  pipe.answer_ready = false;
  const int64_t start = now;
  step();
  EXPECT_FALSE(link.ready());
  EXPECT_EQ(waits, 40);
  EXPECT_EQ(now - start, 2000);
  EXPECT_EQ(pipe.closes, 1);
  run_for(14'000);
  EXPECT_EQ(pipe.opens, 1);
  pipe.answer_ready = true;
  run_for(1'500);
  EXPECT_TRUE(link.ready());
}

// Several changes within 4 s: only the newest goes out, 4 s after the previous update.
TEST_F(DiscordLinkTest, UpdatesAreSentAtMostEveryFourSeconds) {
  step();
  const int64_t first = now;
  for (const char* speed : {"Spamming · 100 KPS", "Spamming · 200 KPS", "Spamming · 300 KPS"}) {
    activity = discord::activity(speed, "Key spam macro", 1700000000);
    run_for(1'000);
  }
  ASSERT_EQ(activities_sent().size(), 1u);
  while (activities_sent().size() < 2) {
    now += 250;
    step();
  }
  EXPECT_GE(now - first, 4000);
  EXPECT_LT(now - first, 4250);
  EXPECT_EQ(activities_sent().back(), discord::set_activity(4242, activity, 2));
}

TEST_F(DiscordLinkTest, APingIsAnsweredWithTheSamePayload) {
  step();
  pipe.inbox += frame(discord::kPing, "{\"x\":7}");
  step();
  ASSERT_EQ(pipe.sent.size(), 3u);
  EXPECT_EQ(pipe.op(2), discord::kPong);
  EXPECT_EQ(pipe.payload(2), "{\"x\":7}");
  EXPECT_TRUE(link.ready());
}

// Discord closing, a read error or a failed write: the pipe is closed and a new connection
// comes 5 s later, with the activity sent at once and the nonce going on.
TEST_F(DiscordLinkTest, ALostConnectionReconnectsAfterFiveSeconds) {
  struct Case {
    const char* what;
    void (*lose)(FakePipe&, std::string&);
  };
  const Case cases[] = {
      {"close frame", [](FakePipe& p, std::string&) { p.inbox += frame(discord::kClose, "{}"); }},
      {"read error", [](FakePipe& p, std::string&) { p.broken = true; }},
      {"failed write",
       [](FakePipe& p, std::string& a) {
         p.fail_writes = true;
         a = discord::activity("Spamming · 100 KPS", "x", 1);
       }},
  };
  uint64_t nonce = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run_for(5'000);
    ASSERT_TRUE(link.ready());
    nonce = activities_sent().size();
    const int closes = pipe.closes;
    c.lose(pipe, activity);
    step();
    EXPECT_FALSE(link.ready());
    EXPECT_EQ(pipe.closes, closes + 1);
    pipe.broken = pipe.fail_writes = false;
    const int opens = pipe.opens;
    run_for(4'500);
    EXPECT_EQ(pipe.opens, opens) << "reconnected before 5 s";
    run_for(750);
    EXPECT_TRUE(link.ready());
    EXPECT_EQ(activities_sent().back(), discord::set_activity(4242, activity, nonce + 1));
  }
}

// Off closes the pipe (clearing the presence) and nothing is tried; on connects at once.
TEST_F(DiscordLinkTest, SwitchingOffClosesAndOnReconnectsAtOnce) {
  step();
  run_for(1'000, false);
  EXPECT_FALSE(link.ready());
  EXPECT_EQ(pipe.closes, 1);
  EXPECT_EQ(pipe.opens, 1);
  step(true);
  EXPECT_TRUE(link.ready());
  EXPECT_EQ(pipe.opens, 2);
  EXPECT_EQ(activities_sent().size(), 2u) << "the new connection gets the activity at once";
}

// The thread: it starts only with an id, stop() ends it at once, and `connected` follows.
TEST(DiscordRpcThread, ConnectsAndStopsAtOnce) {
  FakePipe* seen = nullptr;
  DiscordRpc rpc([&seen] {
    auto p = std::make_unique<FakePipe>();
    seen = p.get();
    return p;
  });
  rpc.start("");
  rpc.stop();
  EXPECT_EQ(seen, nullptr) << "no id, no thread";

  DiscordRpc live([&seen] {
    auto p = std::make_unique<FakePipe>();
    seen = p.get();
    return p;
  });
  live.set(true, "Idle", "Key spam macro");
  live.start("1234");
  for (int i = 0; i < 400 && !live.connected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(live.connected);
  const auto t0 = std::chrono::steady_clock::now();
  live.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  EXPECT_FALSE(live.connected);
}

// The details come from the source the thread reads itself, not from the last frame's
// set(): a run in a minimised window shows as a run.
TEST(DiscordRpcThread, DetailsComeFromTheSourceOnTheThread) {
  // The thread's pipe forwards to one the test keeps, read once the thread has ended.
  struct Forward final : DiscordPipe {
    explicit Forward(FakePipe& p) : to(p) {}
    bool open(int i) override { return to.open(i); }
    void close() override { to.close(); }
    long long waiting() override { return to.waiting(); }
    bool peek(char* into, size_t n) override { return to.peek(into, n); }
    bool read(char* into, size_t n) override { return to.read(into, n); }
    bool write(std::string_view b) override { return to.write(b); }
    FakePipe& to;
  };
  FakePipe fake;
  DiscordRpc rpc([&fake] { return std::make_unique<Forward>(fake); });
  rpc.set(true, "Idle", "Key spam macro");  // the last frame drawn
  rpc.set_details_source([] { return std::string("Spamming · 100 KPS"); });
  rpc.start("1234");
  for (int i = 0; i < 400 && !rpc.connected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  rpc.stop();
  ASSERT_GE(fake.sent.size(), 2u);
  EXPECT_NE(fake.payload(1).find("\"details\":\"Spamming · 100 KPS\""), std::string::npos) << fake.payload(1);
}

}  // namespace
}  // namespace rvapp
