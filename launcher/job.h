// The launcher's background job: one at a time, on its own thread, so the window never
// waits for the network. The worker stores its result under the mutex and raises `done`
// last; the UI thread exchanges `done` back to false before it reads (take()).
//
// A second start while a job runs is ignored; the buttons are disabled meanwhile anyway.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "service.h"
#include "update_job.h"

namespace rvlaunch {

enum class Op : int { check, download_update };

struct JobArg {
  std::string url;     // download_update: the installer's address
  std::string sha256;  // download_update: its signed digest
  std::filesystem::path target;  // download_update: the file to write
};

struct JobResult {
  ravek::Reply reply;            // check
  DownloadOutcome download;      // download_update
};

class Job {
 public:
  using Work = std::function<JobResult(Op, const JobArg&)>;

  Job() = default;
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  // Waits for a running job: call only when the job cannot hang (tests), or end the
  // process before (the program does when a job is still busy at exit).
  ~Job() { join(); }

  std::atomic<bool> busy{false};  // a job runs
  std::atomic<bool> done{false};  // a result waits for take()

  // Starts `work` on a new thread unless a job runs; false when ignored.
  bool start(Op op, JobArg arg, Work work);
  // UI thread: false when no result waits; otherwise the finished job's op and result.
  bool take(Op& op, JobResult& out);
  // The op of the running (or last) job.
  Op op() const { return op_.load(); }
  void join();

 private:
  std::mutex mutex_;
  std::atomic<Op> op_{Op::check};
  JobArg arg_;
  JobResult result_;
  std::thread worker_;
};

}  // namespace rvlaunch
