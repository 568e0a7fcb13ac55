// The Discord presence over a real named pipe, under Wine: the test plays the Discord client
// on "\\.\pipe\discord-ipc-0" and sees the handshake, the activity with our process id, the
// pong to its ping, and the pipe closed when the presence is switched off.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "discord_rpc.h"

namespace rvapp {
namespace {

class FakeDiscord {
 public:
  FakeDiscord() {
    pipe_ = CreateNamedPipeW(L"\\\\.\\pipe\\discord-ipc-0", PIPE_ACCESS_DUPLEX,
                             PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr);
  }
  ~FakeDiscord() {
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  }
  bool ok() const { return pipe_ != INVALID_HANDLE_VALUE; }
  // Blocks until the client opens the pipe (it tries every 250 ms).
  bool accept() { return ConnectNamedPipe(pipe_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED; }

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
  bool send(uint32_t op, const std::string& payload) {
    const std::string bytes = discord::frame(op, payload);
    DWORD wrote = 0;
    return WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
  }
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

}  // namespace
}  // namespace rvapp
