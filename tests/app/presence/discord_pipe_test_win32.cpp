// The Discord presence over a real named pipe, under Wine: the test plays the Discord client
// on "\\.\pipe\discord-ipc-0" and sees the handshake, the activity with our process id, the
// pong to its ping, and the pipe closed when the presence is switched off; then a peer that
// quits, sends a frame too large or one that never ends, or a payload that is not JSON.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "discord_rpc.h"

namespace rvapp {
namespace {

class FakeDiscord {
 public:
  explicit FakeDiscord(DWORD buffer = 65536) {
    pipe_ = CreateNamedPipeW(L"\\\\.\\pipe\\discord-ipc-0", PIPE_ACCESS_DUPLEX,
                             PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, buffer, buffer, 0, nullptr);
  }
  ~FakeDiscord() {
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  }
  bool ok() const { return pipe_ != INVALID_HANDLE_VALUE; }
  // Blocks until the client opens the pipe (it tries every 250 ms).
  bool accept() { return ConnectNamedPipe(pipe_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED; }
  // Ends the session from this side, as a Discord that quits; accept() takes the next.
  void drop() { DisconnectNamedPipe(pipe_); }
  bool send_raw(const std::string& bytes) {
    DWORD wrote = 0;
    return WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
  }

  // The next frame, waited for up to `ms`; nothing on a timeout or a closed pipe.
  std::optional<DiscordFrame> read(DWORD ms = 5000) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
      DWORD waiting = 0;
      if (!PeekNamedPipe(pipe_, nullptr, 0, nullptr, &waiting, nullptr)) {
        closed = true;
        return std::nullopt;
      }
      if (waiting >= 8) break;
      if (GetTickCount64() >= end) return std::nullopt;
      Sleep(10);
    }
    unsigned char header[8];
    if (!read_exact(header, 8)) return std::nullopt;
    DiscordFrame f;
    f.op = header[0] | header[1] << 8 | header[2] << 16 | static_cast<uint32_t>(header[3]) << 24;
    const uint32_t size = header[4] | header[5] << 8 | header[6] << 16 | static_cast<uint32_t>(header[7]) << 24;
    f.payload.resize(size);
    if (size > 0 && !read_exact(f.payload.data(), size)) return std::nullopt;
    return f;
  }
  bool send(uint32_t op, const std::string& payload) { return send_raw(discord::frame(op, payload)); }
  // True once the client closed its end, within `ms`.
  bool wait_closed(DWORD ms) {
    for (const ULONGLONG end = GetTickCount64() + ms; GetTickCount64() < end; Sleep(20)) {
      DWORD waiting = 0;
      if (!PeekNamedPipe(pipe_, nullptr, 0, nullptr, &waiting, nullptr)) return true;
    }
    return false;
  }

  bool closed = false;

 private:
  bool read_exact(void* into, DWORD size) {
    auto* p = static_cast<char*>(into);
    while (size > 0) {
      DWORD got = 0;
      if (!ReadFile(pipe_, p, size, &got, nullptr) || got == 0) return false;
      p += got;
      size -= got;
    }
    return true;
  }

  HANDLE pipe_ = INVALID_HANDLE_VALUE;
};

TEST(DiscordPipe, PresenceOverTheNamedPipe) {
  FakeDiscord discord;
  ASSERT_TRUE(discord.ok()) << GetLastError();
  DiscordRpc rpc;
  rpc.set(true, "Spamming · 100 KPS", "Key spam macro");
  rpc.start("1234");
  ASSERT_TRUE(discord.accept());

  const auto hello = discord.read();
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->op, discord::kHandshake);
  EXPECT_EQ(hello->payload, R"({"v":1,"client_id":"1234"})");
  ASSERT_TRUE(discord.send(discord::kFrame, R"({"cmd":"DISPATCH","evt":"READY","data":{"v":1}})"));

  const auto activity = discord.read();
  ASSERT_TRUE(activity);
  EXPECT_EQ(activity->op, discord::kFrame);
  EXPECT_EQ(activity->payload,
            discord::set_activity(GetCurrentProcessId(),
                                  discord::activity("Spamming · 100 KPS", "Key spam macro", kStart), 1));
  for (int i = 0; i < 100 && !rpc.connected; ++i) Sleep(20);
  EXPECT_TRUE(rpc.connected);

  ASSERT_TRUE(discord.send(discord::kPing, "{\"n\":5}"));
  const auto pong = discord.read();
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->op, discord::kPong);
  EXPECT_EQ(pong->payload, "{\"n\":5}");

  rpc.set(false, "Idle", "Key spam macro");
  EXPECT_TRUE(discord.wait_closed(3000)) << "switching off must close the pipe";
  for (int i = 0; i < 100 && rpc.connected; ++i) Sleep(20);
  EXPECT_FALSE(rpc.connected);
  rpc.stop();
}

// The handshake and READY of a new session; the activity that follows at once.
std::optional<DiscordFrame> open_session(FakeDiscord& discord) {
  if (!discord.accept()) return std::nullopt;
  const auto hello = discord.read();
  if (!hello || hello->op != discord::kHandshake) return std::nullopt;
  if (!discord.send(discord::kFrame, R"({"cmd":"DISPATCH","evt":"READY","data":{"v":1}})")) return std::nullopt;
  return discord.read();
}

// A peer that goes away or sends what no Discord sends: the client ignores a payload that
// is not JSON, drops a connection announcing a frame larger than any Discord sends and comes
// back 5 s later, comes back after the peer quits mid-session, and a frame whose payload
// never arrives leaves it free to switch off and stop at once.
TEST(DiscordPipe, ReconnectsAndSurvivesBrokenPeers) {
  FakeDiscord discord;
  ASSERT_TRUE(discord.ok()) << GetLastError();
  DiscordRpc rpc;
  rpc.set(true, "Idle", "Key spam macro");
  rpc.start("1234");
  auto first = open_session(discord);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->op, discord::kFrame);

  ASSERT_TRUE(discord.send(discord::kFrame, "{not json"));
  ASSERT_TRUE(discord.send(discord::kPing, "{\"n\":1}"));
  const auto pong = discord.read();
  ASSERT_TRUE(pong) << "no answer after a payload that is not JSON";
  EXPECT_EQ(pong->op, discord::kPong);

  ASSERT_TRUE(discord.send_raw(std::string("\x01\x00\x00\x00\xff\xff\xff\x7f", 8)));
  EXPECT_TRUE(discord.wait_closed(3000)) << "a 2 GiB frame must end the session";
  discord.drop();
  const ULONGLONG dropped = GetTickCount64();
  const auto again = open_session(discord);
  ASSERT_TRUE(again) << "no new session after the huge frame";
  EXPECT_NE(again->payload.find("SET_ACTIVITY"), std::string::npos);
  EXPECT_GE(GetTickCount64() - dropped, 4500u) << "tried again sooner than 5 s";

  discord.drop();  // Discord quits mid-session
  const auto back = open_session(discord);
  ASSERT_TRUE(back) << "no new session after the peer went";
  EXPECT_NE(back->payload.find("SET_ACTIVITY"), std::string::npos);
  for (int i = 0; i < 100 && !rpc.connected; ++i) Sleep(20);
  EXPECT_TRUE(rpc.connected);

  // 100 bytes announced, 10 sent, the rest never comes.
  ASSERT_TRUE(discord.send_raw(std::string("\x01\x00\x00\x00\x64\x00\x00\x00", 8) + "{\"cmd\":\"DI"));
  Sleep(600);
  rpc.set(false, "Idle", "Key spam macro");
  EXPECT_TRUE(discord.wait_closed(3000)) << "stuck on a frame that never ends";
  const ULONGLONG stopping = GetTickCount64();
  rpc.stop();
  EXPECT_LT(GetTickCount64() - stopping, 2000u);
}

// A peer that stops reading: the pongs to its large pings fill the pipe and the next write
// cannot go. The write gives up after its time limit, so switching off and stopping end at
// once instead of waiting on the write for good.
TEST(DiscordPipe, PeerThatNeverReadsCannotHoldTheExit) {
  FakeDiscord discord;
  ASSERT_TRUE(discord.ok()) << GetLastError();
  DiscordRpc rpc;
  rpc.set(true, "Idle", "Key spam macro");
  rpc.start("1234");
  ASSERT_TRUE(open_session(discord));
  const std::string big = "{\"n\":\"" + std::string(30000, 'x') + "\"}";
  // Never read back; once a pong's write gives up the client drops the pipe, and the
  // pings after it fail.
  for (int i = 0; i < 8 && discord.send(discord::kPing, big); ++i) {
  }
  Sleep(800);  // the client is now stuck writing a pong, or has given up on it
  std::atomic<bool> stopped{false};
  const ULONGLONG stopping = GetTickCount64();
  std::thread stopper([&rpc, &stopped] {
    rpc.stop();
    stopped = true;
  });
  while (!stopped && GetTickCount64() - stopping < 8000) Sleep(10);
  const ULONGLONG took = GetTickCount64() - stopping;
  if (!stopped) discord.drop();  // frees a write blocked for good, so the test can end
  stopper.join();
  EXPECT_LT(took, 3000u) << "stop() waited on a write the peer never reads";
}

}  // namespace
}  // namespace rvapp
