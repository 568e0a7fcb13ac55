// The service configuration in the application: apply_config, the cache and the poll.
#include "service_link.h"

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app.h"
#include "diagnostics.h"
#include "hotkeys.h"
#include "tunables.h"

namespace rvapp {
namespace {

void switch_off(App& a) {
  stop_engine();  // leaves a calibration's steps alone
  release_lock();
  a.macro_off_popup = true;
}

void switch_on(App& a) {
  a.macro_off_popup = false;
  flash(ui::tr("The macro is back on.", "Макрос снова включён."));
}

}  // namespace

bool apply_config(std::string_view document) {
  ravek::Config conf;
  App& a = *g;
  if (!ravek::accept_config(document, conf, a.config_seq)) return false;
  a.macro_reason = conf.macro_reason;
  a.macro_off_at = conf.macro_off_at;
  if (conf.macro_off == a.macro_off) return true;
  // Raised before the engine is stopped: a start on the monitor thread looks at it again
  // after starting (hotkeys.cpp).
  a.macro_off = conf.macro_off;
  if (conf.macro_off)
    switch_off(a);
  else
    switch_on(a);
  return true;
}

std::filesystem::path config_cache_path() {
  // NOTE: dir() is empty without a per-user folder; a bare file name would then land in
  //       whatever the current directory is.
  const std::filesystem::path dir = ui::Settings::dir();
  return dir.empty() ? std::filesystem::path() : dir / ravek::kConfigCacheFile;
}

void apply_cached_config(const ui::Settings& cache) {
  // The cached document answers to the highest number seen too: a file put back from an
  // older copy does not bring an older document back.
  g->config_seq = std::max(g->config_seq, ravek::read_seq(cache.str(ravek::kConfigSeqKey, "")));
  apply_config(cache.str(ravek::kConfigCacheKey, ""));
}

bool take_config(ravek::ConfigPoll& poll, ui::Settings& cache) {
  ravek::Reply last;
  std::optional<std::string> document;
  if (!poll.take(last, document)) return false;
  const bool applied = document && apply_config(*document);
  note_poll(last, applied);
  if (!applied) return false;
  const std::string seq = ravek::format_seq(g->config_seq);
  if (cache.path().empty() ||
      (cache.str(ravek::kConfigCacheKey, "") == *document && cache.str(ravek::kConfigSeqKey, "") == seq))
    return true;
  const ui::Settings::Values before = cache.values;
  cache.set(ravek::kConfigCacheKey, *document);
  cache.set(ravek::kConfigSeqKey, seq);
  // The table goes back to what the file holds, so the same document is saved again.
  if (!cache.save()) cache.values = before;
  return true;
}

void start_config_poll(std::shared_ptr<ravek::ConfigPoll> poll, ravek::ConfigPoll::FetchFn fetch,
                       ravek::PollSchedule schedule) {
  std::thread([poll = std::move(poll), fetch = std::move(fetch), schedule] { poll->run(fetch, schedule); })
      .detach();
}

}  // namespace rvapp
