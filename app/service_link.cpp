// The service configuration in the application: apply_config, the cache and the poll.
#include "service_link.h"

#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app.h"
#include "hotkeys.h"
#include "tunables.h"

namespace rvapp {
namespace {

void switch_off(App& a) {
  if (!a.calibrating) a.engine.stop();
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
  if (!ravek::parse_config(document, conf)) return false;
  App& a = *g;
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
  return ui::Settings::dir() / ravek::kConfigCacheFile;
}

void apply_cached_config(const ui::Settings& cache) {
  apply_config(cache.str(ravek::kConfigCacheKey, ""));
}

bool take_config(ravek::ConfigPoll& poll, ui::Settings& cache) {
  ravek::Reply last;
  std::optional<std::string> document;
  if (!poll.take(last, document) || !document || !apply_config(*document)) return false;
  if (cache.str(ravek::kConfigCacheKey, "") != *document) {
    cache.set(ravek::kConfigCacheKey, *document);
    cache.save();
  }
  return true;
}

void start_config_poll(ravek::ConfigPoll& poll, ravek::ConfigPoll::FetchFn fetch,
                       ravek::PollSchedule schedule) {
  std::thread([&poll, fetch = std::move(fetch), schedule] { poll.run(fetch, schedule); }).detach();
}

}  // namespace rvapp
