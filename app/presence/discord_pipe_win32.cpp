// The Discord client's IPC pipe on Windows: a message-less byte pipe opened like a file.
//
// NOTE: a write to a pipe whose peer stops reading blocks once the pipe's buffer is full,
//       for good; the presence thread would then never end and the program's exit would
//       wait on it. The pipe is opened for overlapped I/O and every read and write has a
//       time limit, after which it is cancelled and counts as failed.
#include <windows.h>

#include <string>

#include "discord_rpc.h"

namespace rvapp {
namespace {

constexpr DWORD kIoLimitMs = 1000;

class WinDiscordPipe final : public DiscordPipe {
 public:
  WinDiscordPipe() { event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~WinDiscordPipe() override {
    close();
    if (event_) CloseHandle(event_);
  }
  WinDiscordPipe(const WinDiscordPipe&) = delete;
  WinDiscordPipe& operator=(const WinDiscordPipe&) = delete;

  bool open(int index) override {
    close();
    if (!event_) return false;
    const std::wstring path = L"\\\\.\\pipe\\discord-ipc-" + std::to_wstring(index);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, nullptr);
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
      const DWORD got = transfer(false, into, static_cast<DWORD>(size));
      if (got == 0) return false;
      into += got;
      size -= got;
    }
    return true;
  }
  bool write(std::string_view bytes) override {
    return transfer(true, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size())) == bytes.size();
  }

 private:
  // One overlapped read or write, waited for up to kIoLimitMs; the bytes moved, 0 when it
  // failed or ran out of time (then it is cancelled before the buffer goes).
  DWORD transfer(bool write, char* data, DWORD size) {
    if (handle_ == INVALID_HANDLE_VALUE) return 0;
    OVERLAPPED ov{};
    ov.hEvent = event_;
    ResetEvent(event_);
    const BOOL done = write ? WriteFile(handle_, data, size, nullptr, &ov) : ReadFile(handle_, data, size, nullptr, &ov);
    if (!done && GetLastError() != ERROR_IO_PENDING) return 0;
    DWORD moved = 0;
    if (!done && WaitForSingleObject(event_, kIoLimitMs) != WAIT_OBJECT_0) {
      CancelIoEx(handle_, &ov);
      GetOverlappedResult(handle_, &ov, &moved, TRUE);  // the cancel has landed: the buffer is free
      return 0;
    }
    return GetOverlappedResult(handle_, &ov, &moved, FALSE) ? moved : 0;
  }

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  HANDLE event_ = nullptr;
};

}  // namespace

std::unique_ptr<DiscordPipe> make_discord_pipe() { return std::make_unique<WinDiscordPipe>(); }

uint32_t discord_process_id() { return GetCurrentProcessId(); }

}  // namespace rvapp
