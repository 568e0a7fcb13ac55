// The launcher as a whole, apart from Windows: the shared settings, the cached document,
// the first check and the 60-second poll, the job runner, and what happens each frame -
// results first (a check may start the update by itself; a finished download starts the
// installer or shows why not), then the window and the clicks it reports.
//
// What touches the system comes in through Env, so tests run the whole flow with fakes.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "job.h"
#include "launcher_model.h"
#include "launcher_view.h"
#include "service_poll.h"
#include "settings.h"

namespace rvlaunch {

inline constexpr const char* kCacheFile = "launcher.ini";

struct Env {
  std::function<ravek::Reply()> fetch;  // the service document (any thread)
  std::function<bool()> installed_copy;
  std::function<bool()> core_running;
  std::function<unsigned long()> start_core;  // process id, 0 on failure
  std::function<unsigned long(const std::filesystem::path&)> start_installer;
  std::function<void(std::string_view url)> open_page;
  // A new file name for a download, unpredictable, in a folder of the launcher's own.
  std::function<std::filesystem::path()> download_target;
  DownloadEdges download;
  std::string default_url;  // download page when the document names none that is allowed
};

class Launcher {
 public:
  // `settings`: settings.ini; `cache`: the store of the last verified document, or nullopt
  // when there is no per-user folder (then nothing is cached).
  Launcher(Env env, ui::Settings settings, std::optional<ui::Settings> cache);

  // Start-up after the window's settings: the language, the cached document, the first
  // check. The poll is started separately (start_poll) so tests can leave it out.
  void start();
  void start_poll(ravek::PollSchedule schedule = ravek::kLauncherPoll);

  // Once per frame: takes finished results. Returns the process id to hand the window to
  // (non-zero once a program was started this frame).
  unsigned long take_results();
  // What the window reported.
  unsigned long act(const ViewResult& r);
  ViewInput view_input() const;
  // The window stays above all others: "topmost" in settings.ini, a decimal number, not 0.
  bool topmost() const;

  // The Update button.
  void update_now();
  // The start button; the started process id or 0.
  unsigned long start_app();

  // At exit: stop the poll and delete a download that will not be started; true when a job
  // or fetch still runs (the process then ends without waiting for the network).
  bool stop();

  const Model& model() const { return model_; }
  const ui::Settings& settings() const { return settings_; }
  const std::optional<ui::Settings>& cache() const { return cache_; }
  Job& job() { return job_; }
  std::atomic<float> progress{0};

 private:
  void cache_document(const std::string& document);
  void save_lang();
  void start_download();
  unsigned long finish_download(DownloadOutcome d);
  JobResult work(Op op, const JobArg& arg);

  Env env_;
  ui::Settings settings_;
  std::optional<ui::Settings> cache_;
  bool cache_unsaved_ = false;
  std::filesystem::path download_path_;  // the file of the last download job
  Model model_;
  Job job_;
  std::shared_ptr<ravek::ConfigPoll> poll_ = std::make_shared<ravek::ConfigPoll>();
};

// The store of the cached document: launcher.ini in `data_dir`; nullopt without a folder.
std::optional<ui::Settings> open_cache(const std::filesystem::path& data_dir);

}  // namespace rvlaunch
