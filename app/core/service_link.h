// The application's side of the service configuration: what a verified document does to
// the App, the document kept between runs, and the hand-over from the poll thread.
//
// The poll thread (ravek::ConfigPoll, fetching at once and then every 300 s) is detached:
// it shares its record with the UI thread, so a fetch that ends while the process is
// shutting down still writes into a live record. Each frame the UI thread takes what it
// brought; a document is applied, and only a document that parsed replaces the cached one
// (service.ini in the per-user folder, key "config"), so an answer that does not verify
// can never erase a switch-off that does. A cache that could not be written is written
// again with the next answer; without a per-user folder nothing is cached. At start-up the cached document is verified
// again and applied before anything else, which keeps a switch-off in force without a
// network.
//
// Documents are verified with the key of the service library the program links
// (ravek_service in ravek-core, a test key in the tests). Everything here runs on the UI
// thread except the poll thread's own loop.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "service.h"
#include "service_poll.h"
#include "settings.h"

namespace rvapp {

// The reaction to one service document. False, with nothing changed, when it does not
// parse. Otherwise the reason and time are copied, and when the switch changes: switched
// off, a running macro stops (unless a calibration owns the engine), a locked mouse is
// released and the switch-off dialog is raised; switched back on, the dialog is lowered
// and "The macro is back on." flashes. Starts stay refused while it is off (allowed()).
bool apply_config(std::string_view document);

// Where the last verified document is kept: service.ini in the per-user folder; empty when
// the system gives no such folder (then the document is not kept).
std::filesystem::path config_cache_path();

// Start-up: hands the cached document (empty when missing) to apply_config.
void apply_cached_config(const ui::Settings& cache);

// Once per frame: when the poll published a new document, applies it and, when it parsed
// and differs from the cached one, caches it and saves the store (a store bound to no file
// is left alone). A save that fails leaves the store as the file is, so the next answer
// tries again. True when a document was applied.
bool take_config(ravek::ConfigPoll& poll, ui::Settings& cache);

// Starts the detached poll thread, which keeps its own share of `poll`. `fetch` runs on
// that thread.
void start_config_poll(std::shared_ptr<ravek::ConfigPoll> poll, ravek::ConfigPoll::FetchFn fetch,
                       ravek::PollSchedule schedule = ravek::kAppPoll);

}  // namespace rvapp
