#include "discord_rpc.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace rvapp {

const int64_t kStart = static_cast<int64_t>(std::time(nullptr));

namespace {

uint32_t get_u32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

}  // namespace

namespace discord {

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) continue;
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string handshake(std::string_view client_id) {
  return R"({"v":1,"client_id":")" + escape(client_id) + R"("})";
}

std::string activity(std::string_view details, std::string_view state, int64_t start) {
  return R"({"details":")" + escape(details) + R"(","state":")" + escape(state) +
         R"(","timestamps":{"start":)" + std::to_string(start) +
         R"(},"assets":{"large_image":"logo","large_text":"RAVEK"}})";
}

std::string set_activity(uint32_t pid, std::string_view activity, uint64_t nonce) {
  std::string out = R"({"cmd":"SET_ACTIVITY","args":{"pid":)" + std::to_string(pid) + R"(,"activity":)";
  out += activity;
  out += R"(},"nonce":")" + std::to_string(nonce) + R"("})";
  return out;
}

namespace {

void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string frame(uint32_t op, std::string_view payload) {
  std::string out;
  out.reserve(8 + payload.size());
  put_u32(out, op);
  put_u32(out, static_cast<uint32_t>(payload.size()));
  out += payload;
  return out;
}

}  // namespace discord

Received receive(DiscordPipe& pipe, DiscordFrame& out) {
  const long long waiting = pipe.waiting();
  if (waiting < 0) return Received::error;
  if (waiting < 8) return Received::nothing;
  char header[8];
  if (!pipe.peek(header, sizeof header)) return Received::error;
  const uint32_t size = get_u32(header + 4);
  if (size > discord::kMaxPayload) return Received::error;
  // NOTE: a header whose payload is not all there yet stays in the pipe. Reading it now
  //       would block the thread until the peer sends the rest, which a broken one never
  //       does, and then neither switching off nor closing the program could reach it.
  if (waiting < 8 + static_cast<long long>(size)) return Received::nothing;
  if (!pipe.read(header, sizeof header)) return Received::error;
  out.op = get_u32(header);
  out.payload.assign(size, '\0');
  if (size > 0 && !pipe.read(out.payload.data(), size)) return Received::error;
  return Received::frame;
}


// [SECTION] the connection

DiscordLink::DiscordLink(DiscordPipe& pipe, uint32_t pid, Clock clock, Wait wait)
    : pipe_(pipe), pid_(pid), clock_(std::move(clock)), wait_(std::move(wait)) {}

void DiscordLink::step(std::string_view client_id, bool enabled, std::string_view activity) {
  if (!enabled) {
    if (ready_) pipe_.close();
    ready_ = false;
    retry_at_ = 0;  // switched on again: connect at once
    return;
  }
  if (!ready_) {
    if (clock_() < retry_at_) return;
    if (!connect(client_id)) {
      pipe_.close();
      retry_at_ = clock_() + kConnectRetryMs;
      return;
    }
    ready_ = true;
    sent_any_ = false;  // the new connection gets the current activity at once
  }
  service(activity);
}

void DiscordLink::drop() {
  if (ready_) pipe_.close();
  ready_ = false;
}

bool DiscordLink::connect(std::string_view client_id) {
  bool opened = false;
  for (int i = 0; i < 10 && !opened; ++i) opened = pipe_.open(i);
  if (!opened) return false;
  if (!pipe_.write(discord::frame(discord::kHandshake, discord::handshake(client_id)))) return false;
  for (int i = 0; i < kReadyTries; ++i) {
    DiscordFrame f;
    switch (receive(pipe_, f)) {
      case Received::frame: return f.op == discord::kFrame && f.payload.find("\"READY\"") != std::string::npos;
      case Received::error: return false;
      case Received::nothing: break;
    }
    if (!wait_(kReadyPollMs)) return false;
  }
  return false;
}

void DiscordLink::service(std::string_view activity) {
  for (;;) {
    DiscordFrame f;
    const Received r = receive(pipe_, f);
    if (r == Received::nothing) break;
    if (r == Received::error || f.op == discord::kClose) return lose(kLostRetryMs);
    if (f.op == discord::kPing && !pipe_.write(discord::frame(discord::kPong, f.payload)))
      return lose(kLostRetryMs);
  }
  if (sent_any_ && activity == last_sent_) return;
  const int64_t now = clock_();
  if (sent_any_ && now - last_send_ < kUpdateEveryMs) return;  // the newest goes out later
  if (!pipe_.write(discord::frame(discord::kFrame, discord::set_activity(pid_, activity, nonce_ + 1))))
    return lose(kLostRetryMs);
  ++nonce_;
  last_sent_ = activity;
  last_send_ = now;
  sent_any_ = true;
}

void DiscordLink::lose(int64_t retry_ms) {
  pipe_.close();
  ready_ = false;
  retry_at_ = clock_() + retry_ms;
}

// [SECTION] the thread

DiscordRpc::DiscordRpc(PipeFactory make_pipe) : make_pipe_(std::move(make_pipe)) {}

DiscordRpc::~DiscordRpc() { stop(); }

void DiscordRpc::start(std::string client_id) {
  if (client_id.empty() || thread_.joinable()) return;
  client_id_ = std::move(client_id);
  {
    std::lock_guard lock(mutex_);
    stop_ = false;
  }
  thread_ = std::thread([this] { loop(); });
}

void DiscordRpc::set(bool enabled, std::string_view details, std::string_view state) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
  if (details != details_) details_ = details;
  if (state != state_) state_ = state;
}

void DiscordRpc::stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DiscordRpc::loop() {
  const std::unique_ptr<DiscordPipe> pipe = make_pipe_();
  const auto clock = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  const auto wait = [this](int ms) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
  };
  DiscordLink link(*pipe, discord_process_id(), clock, wait);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stop_; });
    if (stop_) break;
    const bool enabled = enabled_;
    std::string details = details_;
    const std::string state = state_;
    lock.unlock();
    if (details_source_) details = details_source_();
    link.step(client_id_, enabled, discord::activity(details, state, kStart));
    connected = link.ready();
    lock.lock();
  }
  lock.unlock();
  link.drop();
  connected = false;
}

}  // namespace rvapp
