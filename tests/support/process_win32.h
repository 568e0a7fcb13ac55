// Other programs under test: starting them, waiting for their window, ending them.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace ravek::testing {

// The folder of the running test executable.
std::filesystem::path exe_dir();

// `path` in double quotes, for a command line.
std::wstring quoted(const std::filesystem::path& path);

// A child process, ended by the destructor if it still runs.
class Process {
 public:
  explicit Process(const std::wstring& command_line);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool ok() const { return ok_; }
  // Exit code, or -1 when it did not end in time.
  int wait(DWORD ms);
  void kill();
  DWORD pid() const { return pi_.dwProcessId; }

 private:
  PROCESS_INFORMATION pi_{};
  bool ok_ = false;
};

// The visible main window ("ravek_window") of process `pid`, waited for up to `timeout_ms`.
HWND find_main_window(DWORD pid, int timeout_ms);

// Returns once the window's thread has drawn at least `frames` more frames (it answers
// messages only between frames), or false when it did not within `timeout_ms` in all. A
// window shows before its first frame, which under Wine on a busy machine can take seconds.
bool wait_frames(HWND w, int frames, int timeout_ms);

}  // namespace ravek::testing
