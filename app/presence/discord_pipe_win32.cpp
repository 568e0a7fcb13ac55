// The Discord client's IPC pipe on Windows: a message-less byte pipe opened like a file.
#include <windows.h>

#include <string>

#include "discord_rpc.h"

namespace rvapp {
namespace {

class WinDiscordPipe final : public DiscordPipe {
 public:
  ~WinDiscordPipe() override { close(); }

  bool open(int index) override {
    close();
    const std::wstring path = L"\\\\.\\pipe\\discord-ipc-" + std::to_wstring(index);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = h;
    return true;
  }
  void close() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  long long waiting() override {
    DWORD available = 0;
    if (handle_ == INVALID_HANDLE_VALUE || !PeekNamedPipe(handle_, nullptr, 0, nullptr, &available, nullptr))
      return -1;
    return available;
  }
  bool peek(char* into, size_t size) override {
    DWORD got = 0;
    return handle_ != INVALID_HANDLE_VALUE && PeekNamedPipe(handle_, into, static_cast<DWORD>(size), &got, nullptr, nullptr) &&
           got == size;
  }
  bool read(char* into, size_t size) override {
    while (size > 0) {
      DWORD got = 0;
      if (!ReadFile(handle_, into, static_cast<DWORD>(size), &got, nullptr) || got == 0) return false;
      into += got;
      size -= got;
    }
    return true;
  }
  bool write(std::string_view bytes) override {
    DWORD wrote = 0;
    return handle_ != INVALID_HANDLE_VALUE &&
           WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
           wrote == bytes.size();
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

std::unique_ptr<DiscordPipe> make_discord_pipe() { return std::make_unique<WinDiscordPipe>(); }

uint32_t discord_process_id() { return GetCurrentProcessId(); }

}  // namespace rvapp
