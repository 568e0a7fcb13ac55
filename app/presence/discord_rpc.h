// The Discord presence: while the application runs, the user's Discord profile shows that
// they use it ("Spamming · 100 KPS" or "Idle", the time since start, the logo). It talks to
// the local Discord client over its named-pipe IPC from a thread of its own; the UI thread
// only hands it the wanted activity each frame, and nothing it does can block a frame.
//
// Frames on the pipe, both ways: opcode (u32 LE), payload length (u32 LE), UTF-8 JSON.
// Without a Discord client no pipe opens and the client tries again every 15 s; every error
// is silent, `connected` tells the About page the state.
//
// The protocol and the connection's life are portable (DiscordLink, driven by tests with a
// fake pipe and a fake clock); the pipe itself is the platform edge (make_discord_pipe).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace rvapp {

// Seconds since 1970 (UTC) when the program started: the presence's start time.
extern const int64_t kStart;

namespace discord {

enum Op : uint32_t { kHandshake = 0, kFrame = 1, kClose = 2, kPing = 3, kPong = 4 };

// A frame from Discord larger than this is taken for a broken peer, not allocated.
inline constexpr uint32_t kMaxPayload = 64 * 1024;

// A JSON string's inside: bytes below 0x20 dropped, '"' and '\' escaped, the rest (UTF-8
// too) copied.
std::string escape(std::string_view text);
std::string handshake(std::string_view client_id);
std::string activity(std::string_view details, std::string_view state, int64_t start);
std::string set_activity(uint32_t pid, std::string_view activity, uint64_t nonce);
// Header and payload as one buffer, ready for one write.
std::string frame(uint32_t op, std::string_view payload);

}  // namespace discord

// The IPC pipe of a local Discord client ("\\.\pipe\discord-ipc-N").
class DiscordPipe {
 public:
  virtual ~DiscordPipe() = default;
  virtual bool open(int index) = 0;  // 0..9; closes any pipe already open first
  virtual void close() = 0;
  virtual long long waiting() = 0;   // bytes ready to read, < 0 on an error
  // The first `size` bytes waiting, left in the pipe; false when fewer wait.
  virtual bool peek(char* into, size_t size) = 0;
  // Exactly `size` bytes; false on a failed or empty read.
  virtual bool read(char* into, size_t size) = 0;
  // All of `bytes` in one write; false unless every byte went.
  virtual bool write(std::string_view bytes) = 0;
};

// This platform's pipe (one that never opens where there is no Discord IPC), and the id
// Discord shows the presence for.
std::unique_ptr<DiscordPipe> make_discord_pipe();
uint32_t discord_process_id();

struct DiscordFrame {
  uint32_t op = 0;
  std::string payload;
};
enum class Received { nothing, frame, error };
// One whole frame, or nothing until all of it is waiting: a read never waits for bytes a
// peer may never send.
Received receive(DiscordPipe& pipe, DiscordFrame& out);

// One connection at a time, advanced by step(): connect (first pipe that opens, handshake,
// READY within 2 s), then answer pings and send the activity when it changed, at most one
// update every 4 s. A lost connection is tried again after 5 s, a failed connect after 15 s;
// switching off closes the pipe (which clears the presence) and lets the next switch-on
// connect at once.
class DiscordLink {
 public:
  using Clock = std::function<int64_t()>;     // milliseconds, steady
  using Wait = std::function<bool(int ms)>;   // false: stop now

  DiscordLink(DiscordPipe& pipe, uint32_t pid, Clock clock, Wait wait);
  void step(std::string_view client_id, bool enabled, std::string_view activity);
  // Closes a connection still open.
  void drop();
  bool ready() const { return ready_; }

  static constexpr int64_t kConnectRetryMs = 15000;
  static constexpr int64_t kLostRetryMs = 5000;
  static constexpr int64_t kUpdateEveryMs = 4000;
  static constexpr int kReadyTries = 40;  // 50 ms apart
  static constexpr int kReadyPollMs = 50;

 private:
  bool connect(std::string_view client_id);
  void service(std::string_view activity);
  void lose(int64_t retry_ms);

  DiscordPipe& pipe_;
  uint32_t pid_;
  Clock clock_;
  Wait wait_;
  bool ready_ = false;
  int64_t retry_at_ = 0;
  bool sent_any_ = false;  // since this connection was made
  std::string last_sent_;
  int64_t last_send_ = 0;
  uint64_t nonce_ = 0;  // grows across connections
};

class DiscordRpc {
 public:
  using PipeFactory = std::function<std::unique_ptr<DiscordPipe>()>;

  explicit DiscordRpc(PipeFactory make_pipe = make_discord_pipe);
  ~DiscordRpc();
  DiscordRpc(const DiscordRpc&) = delete;
  DiscordRpc& operator=(const DiscordRpc&) = delete;

  // Starts the thread, unless the id is empty or it runs already.
  void start(std::string client_id);
  // The wanted presence; cheap, called every frame.
  void set(bool enabled, std::string_view details, std::string_view state);
  // Where the thread reads the details line itself, at every pass, from state the program
  // shares: a run goes on while no frame is drawn (a minimised or hidden window), and the
  // presence must follow it. Unset, the details given to set. Before start.
  void set_details_source(std::function<std::string()> source) { details_source_ = std::move(source); }
  // Ends the thread at once (every wait is on the condition variable) and joins it.
  void stop();

  std::atomic<bool> connected{false};

 private:
  void loop();

  PipeFactory make_pipe_;
  std::string client_id_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool enabled_ = false;
  std::string details_, state_;
  std::function<std::string()> details_source_;
};

}  // namespace rvapp
