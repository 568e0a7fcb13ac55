// Stand-ins for what the launcher meets outside: a download server whose answer each test
// shapes, the system calls the launcher makes (recorded), and a scratch folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "launcher_app.h"
#include "update_job.h"

namespace rvlaunch::testing {

// A folder of the test's own under the system's temporary folder, created empty.
std::filesystem::path scratch_dir(const std::string& name);

std::string hex_sha256(const std::string& bytes);

struct FakeServer {
  bool answers = true;
  int status = 200;
  std::string body;
  bool announce = true;             // send a content length
  uint64_t content_length = 0;      // announced instead of the body's size when not 0
  long long fail_after = -1;        // a read fails once this many bytes were served
  bool endless = false;             // zeros for ever (generated, never stored)
  size_t piece = 0;                 // at most this many bytes per read (0: as many as asked)
  int64_t ms_per_read = 0;          // the edges' clock advances this much at every read
  int64_t clock_ms = 0;
  // When set, reads stall once anything was served: they wait for `release`, then fail.
  struct Stall {
    std::atomic<bool> waiting{false}, release{false};
  };
  std::shared_ptr<Stall> stall;
  std::pair<uint32_t, uint32_t> version{0x00000003, 0x00000000};  // 0.3.0
  // Runs on the written file just before it is sealed: what another program could do then.
  std::function<void(const std::filesystem::path&)> before_seal;

  std::vector<std::string> opened;  // addresses asked for
  uint64_t served = 0;
  int version_asked = 0;

  DownloadEdges edges();
};

// The system as the launcher's flow tests see it.
struct FakeSystem {
  FakeServer server;
  ravek::Reply reply;               // what every fetch answers
  bool installed = true;
  bool core_running = false;
  unsigned long core_pid = 0;       // 0: starting fails
  unsigned long installer_pid = 0;  // 0: starting fails
  std::filesystem::path target;

  int fetches = 0;
  int core_starts = 0;
  std::vector<std::filesystem::path> installers;  // started, with the file present then
  std::vector<bool> installer_present;
  std::vector<std::string> pages;  // opened in the browser

  Env env();
};

}  // namespace rvlaunch::testing
