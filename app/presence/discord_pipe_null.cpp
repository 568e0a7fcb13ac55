// Natively there is no Discord IPC: a pipe that never opens.
#include <unistd.h>

#include "discord_rpc.h"

namespace rvapp {
namespace {

class NoDiscordPipe final : public DiscordPipe {
 public:
  bool open(int) override { return false; }
  void close() override {}
  long long waiting() override { return -1; }
  bool peek(char*, size_t) override { return false; }
  bool read(char*, size_t) override { return false; }
  bool write(std::string_view) override { return false; }
};

}  // namespace

std::unique_ptr<DiscordPipe> make_discord_pipe() { return std::make_unique<NoDiscordPipe>(); }

uint32_t discord_process_id() { return static_cast<uint32_t>(getpid()); }

}  // namespace rvapp
