// The launcher's state and every decision it takes about it, apart from the window and the
// operating system: what a finished check or poll changes, when the update starts by
// itself, what the Update button does, and which texts the bottom bar, the badge, the
// buttons and the message line show. The UI thread owns the one Model; nothing here locks.
//
// Messages are kept as an id and drawn in the current language each frame, so switching
// the language rewrites the message line too.
#pragma once

#include <string>

#include "service.h"
#include "service_config.h"
#include "update_job.h"

namespace rvlaunch {

// Server state, as the badge shows it.
enum class Net : int { connecting = 0, online = 1, offline = 2, not_set_up = 3 };

// The message line under the action card.
enum class Msg : int {
  none = 0,
  core_missing,     // ravek-core.exe could not be started
  still_running,    // Update pressed while the application runs
  not_installed,    // a copy outside the install folder: the download page was opened
  download_failed,  // the download or one of its checks failed, or the installer did not start
};

struct Model {
  ravek::Config conf;  // the last verified document
  bool have_conf = false;
  int64_t highest_seq = 0;  // the highest sequence number accepted (ravek::accept_config)
  Net net = Net::connecting;
  Msg status = Msg::none;
  bool status_ok = false;  // draw the message in the foreground colour
  bool started = false;    // a program was started and the window is leaving
  // The last update attempt failed: why (Refusal::none when the verified installer did not
  // start). Unless the update is required, the user may then start this version instead.
  bool update_failed = false;
  Refusal refusal = Refusal::none;
};

// A verified document no older than the last accepted replaces conf (true); anything else
// leaves it as it was.
bool adopt_document(Model& m, const std::string& document);

// The first check finished: the server state follows the reply, and an ok reply's document
// is adopted. True when the document verified (the caller caches it).
bool take_check(Model& m, const ravek::Reply& r);
// A poll finished: as take_check, except that "not configured" leaves the state alone.
bool take_poll(Model& m, const ravek::Reply& r);

// The configuration names a version newer than this build (whatever the server state).
bool update_known(const Model& m);
// The update is offered: the server is online and names a newer version.
bool update_offered(const Model& m);
// After the first check: the download starts without a click when the update is offered,
// nothing has been started yet, this is the installed copy and the application is closed.
bool auto_update(const Model& m, bool installed_copy, bool core_running);

// A download that can never finish must not lock the user out: after a failed one the
// start button stands beside the Update button, unless the service requires the update.
bool start_beside_update(const Model& m);

// What the Update button does.
enum class UpdateAction { download, still_running, open_page };
UpdateAction update_action(bool installed_copy, bool core_running);
// The message the action leaves (none for a download).
Msg update_message(UpdateAction a);

// The switch-off card shows: verified, off, and not overruled by a required update (and
// the update note is not shown instead).
bool switch_off_card(const Model& m);

// [Texts] in the current language (ui::lang).
struct VersionLine {
  std::string text;
  bool bright = false;  // an update is available
  bool link = false;    // clicking it opens the download page
};
VersionLine version_line(const Model& m, bool downloading);
const char* badge_text(Net n);
std::string update_note(const Model& m);
const char* action_label(const Model& m, bool check_running, bool download_running);
// The message line: the download's progress while it runs, else the status message.
std::string message_line(const Model& m, bool downloading, float progress);
std::string message_text(Msg msg, const std::string& latest);
// Why the last update failed, one sentence; after the failure message.
std::string refusal_text(Refusal r);
const char* reason_text(const Model& m);

}  // namespace rvlaunch
