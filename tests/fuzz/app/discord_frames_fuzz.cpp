// Whatever a peer on the Discord pipe sends - the bytes arriving in pieces of any size -
// the link reads only whole frames no larger than the limit, never reads past what arrived,
// and its steps return (nothing waits for bytes that may never come).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "discord_rpc.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

// The peer's bytes reach the pipe `piece` at a time, one piece per look.
class FuzzPipe final : public rvapp::DiscordPipe {
 public:
  FuzzPipe(std::string_view bytes, size_t piece) : bytes_(bytes), piece_(piece) {}
  bool open(int) override {
    open_ = true;
    return true;
  }
  void close() override { open_ = false; }
  long long waiting() override {
    if (!open_) return -1;
    const size_t more = std::min(piece_, bytes_.size() - sent_);
    inbox_.append(bytes_.substr(sent_, more));
    sent_ += more;
    return static_cast<long long>(inbox_.size());
  }
  bool peek(char* into, size_t size) override {
    if (!open_ || inbox_.size() < size) return false;
    inbox_.copy(into, size);
    return true;
  }
  bool read(char* into, size_t size) override {
    require(size <= inbox_.size());  // a read that would wait for bytes not there
    inbox_.copy(into, size);
    inbox_.erase(0, size);
    return true;
  }
  bool write(std::string_view) override { return open_; }

 private:
  std::string_view bytes_;
  size_t piece_, sent_ = 0;
  std::string inbox_;
  bool open_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  FuzzPipe pipe(bytes, piece);
  pipe.open(0);
  rvapp::DiscordFrame f;
  for (int looks = 0; looks < 10000; ++looks) {
    const rvapp::Received r = rvapp::receive(pipe, f);
    if (r == rvapp::Received::error) break;
    if (r == rvapp::Received::frame) require(f.payload.size() <= rvapp::discord::kMaxPayload);
  }

  FuzzPipe peer(bytes, piece);
  int64_t now = 0;
  rvapp::DiscordLink link(peer, 1, [&now] { return now; }, [&now](int ms) {
    now += ms;
    return true;
  });
  for (int step = 0; step < 64; ++step, now += 250) link.step("1234", true, "{}");
  link.drop();
  return 0;
}
