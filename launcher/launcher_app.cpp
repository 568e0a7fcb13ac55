#include "launcher_app.h"

#include <thread>
#include <utility>

#include "look.h"
#include "service_update.h"
#include "tunables.h"

namespace rvlaunch {

std::optional<ui::Settings> open_cache(const std::filesystem::path& data_dir) {
  // NOTE: without a per-user folder a bare file name would land in the current directory.
  if (data_dir.empty()) return std::nullopt;
  return ui::Settings(data_dir / kCacheFile);
}

Launcher::Launcher(Env env, ui::Settings settings, std::optional<ui::Settings> cache)
    : env_(std::move(env)), settings_(std::move(settings)), cache_(std::move(cache)) {}

void Launcher::start() {
  ui::lang = settings_.str("lang", "") == "ru" ? 1 : 0;
  ui::load_look(settings_);
  ui::look.bg = ui::Bg::Souls;
  if (cache_) {
    // The cached document answers to the highest number seen too: a file put back from an
    // older copy does not bring an older document back.
    model_.highest_seq = ravek::read_seq(cache_->str(ravek::kConfigSeqKey, ""));
    adopt_document(model_, cache_->str(ravek::kConfigCacheKey, ""));
  }
  job_.start(Op::check, {}, [this](Op op, const JobArg& arg) { return work(op, arg); });
}

void Launcher::start_poll(ravek::PollSchedule schedule) {
  // The thread shares the record, so it outlives this object if the process goes on.
  std::thread([poll = poll_, fetch = env_.fetch, schedule] { poll->run(fetch, schedule); }).detach();
}

JobResult Launcher::work(Op op, const JobArg& arg) {
  JobResult r;
  if (op == Op::check) {
    r.reply = env_.fetch();
  } else {
    r.download = download_installer(arg.url, arg.sha256, arg.target, env_.download, progress);
  }
  return r;
}

void Launcher::cache_document(const std::string& document) {
  if (!cache_) return;
  const std::string seq = ravek::format_seq(model_.highest_seq);
  if (cache_->str(ravek::kConfigCacheKey, "") == document && cache_->str(ravek::kConfigSeqKey, "") == seq &&
      !cache_unsaved_)
    return;
  cache_->set(ravek::kConfigCacheKey, document);
  cache_->set(ravek::kConfigSeqKey, seq);
  // A failed write is tried again with the next verified document, even an equal one.
  cache_unsaved_ = !cache_->save();
}

void Launcher::start_download() {
  download_path_ = env_.download_target();
  JobArg arg{ravek::update_url(model_.conf.url, env_.default_url), model_.conf.sha256, download_path_};
  job_.start(Op::download_update, std::move(arg), [this](Op op, const JobArg& a) { return work(op, a); });
}

unsigned long Launcher::finish_download(DownloadOutcome d) {
  unsigned long pid = 0;
  if (!d.setup_path.empty()) {
    // Started while still sealed: the installer runs the bytes that were checked.
    pid = env_.start_installer(d.setup_path);
    d.hold.reset();
    if (pid == 0) {
      std::error_code ignored;
      std::filesystem::remove(d.setup_path, ignored);
    }
  }
  model_.status_ok = true;
  if (pid == 0) {
    model_.status = Msg::download_failed;
    model_.update_failed = true;
    model_.refusal = d.refusal;
    return 0;
  }
  model_.status = Msg::none;
  model_.started = true;
  return pid;
}

unsigned long Launcher::take_results() {
  unsigned long handed_to = 0;
  Op op;
  JobResult r;
  if (job_.take(op, r)) {
    if (op == Op::check) {
      if (take_check(model_, r.reply)) cache_document(r.reply.value);
      if (update_offered(model_) && !model_.started &&
          auto_update(model_, env_.installed_copy(), env_.core_running()))
        start_download();
    } else {
      handed_to = finish_download(std::move(r.download));
    }
  }
  ravek::Reply last;
  std::optional<std::string> document;
  if (poll_->take(last, document) && take_poll(model_, last)) cache_document(last.value);
  return handed_to;
}

void Launcher::update_now() {
  model_.status_ok = true;
  const UpdateAction a = update_action(env_.installed_copy(), env_.core_running());
  model_.status = update_message(a);
  if (a == UpdateAction::download)
    start_download();
  else if (a == UpdateAction::open_page)
    env_.open_page(ravek::update_url(model_.conf.url, env_.default_url));
}

unsigned long Launcher::start_app() {
  const unsigned long pid = env_.start_core();
  model_.status_ok = true;
  model_.status = pid ? Msg::none : Msg::core_missing;
  if (pid) model_.started = true;
  return pid;
}

unsigned long Launcher::act(const ViewResult& r) {
  if (r.lang_changed) save_lang();
  if (r.open_page) env_.open_page(ravek::update_url(model_.conf.url, env_.default_url));
  if (job_.busy) return 0;
  if (r.update) update_now();
  if (r.start_app) return start_app();
  return 0;
}

void Launcher::save_lang() {
  // "lang" is the launcher's only key, and the application writes the file meanwhile: the
  // file is read again right before the save, so nothing it saved since start-up reverts.
  // A file that cannot be read now is left alone rather than replaced by "lang" alone.
  ui::Settings now(settings_.path());
  if (now.unreadable()) return;
  now.set("lang", ui::lang ? "ru" : "en");
  if (now.save()) settings_ = std::move(now);
}

ViewInput Launcher::view_input() const {
  ViewInput in;
  const bool busy = job_.busy;
  in.check_running = busy && job_.op() == Op::check;
  in.download_running = busy && job_.op() == Op::download_update;
  in.progress = progress;
  in.max_kps = ui::to_int(ui::read_number(settings_.str("max_kps", "0")));
  return in;
}

bool Launcher::topmost() const { return ui::read_number(settings_.str("topmost", "0")) != 0; }

bool Launcher::stop() {
  poll_->stop = true;
  // A download cut short, or verified but never started, is not left behind. While the job
  // still writes it, the file goes once the process has ended (it is open deletable).
  if (job_.op() == Op::download_update && (job_.busy || job_.done)) {
    Op op;
    JobResult pending;
    job_.take(op, pending);  // lets go of a verified file's seal, so it can be deleted
    pending = JobResult{};
    std::error_code ignored;
    if (!download_path_.empty()) std::filesystem::remove(download_path_, ignored);
  }
  return job_.busy || poll_->fetching;
}

}  // namespace rvlaunch
