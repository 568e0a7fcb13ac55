// The install and uninstall jobs as sequences of steps over an InstallOps, the Windows
// edge (install_ops_win32.cpp) or a fake in the tests. Each step's failure ends the job
// with a JobError, which the window turns into text in the language shown at that moment.
//
// Writes never leave a half-written program, nor a mix of two versions: every file is first
// written whole beside its target as "<name>.new"; only then are they put in place one by
// one, each old file kept as "<name>.old" until all are in, and any failure puts the old
// files back. A failed install undoes nothing else (shortcuts, registry, language).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class Settings;
}

namespace rvsetup {

struct JobError {
  enum Kind {
    none = 0,
    bad_folder,      // not a full path
    create_folder,   // with `code`
    running,         // the programs keep their files open
    file,            // `name` could not be written, with `code`
    start_menu,      // the Start-menu shortcut
    apps_entry,      // the "Apps" key
    not_installed,   // nothing to uninstall
    leftover,        // uninstall: `name` lists the files that could not be deleted
  };
  JobError() = default;
  JobError(Kind k, std::string n = {}, uint32_t c = 0) : kind(k), name(std::move(n)), code(c) {}

  Kind kind = none;
  std::string name;
  uint32_t code = 0;

  explicit operator bool() const { return kind != none; }
};

// The message in the current ui::lang.
std::string error_message(const JobError& e);
// name + the suffix for a system error code: disk full (112) and access denied (5) have
// their own sentences, any other code reads as "error <code>".
std::string error_text(const std::string& name, uint32_t code);

// What the jobs need from the system. Paths are UTF-8; codes are system error codes, 0 for
// success.
class InstallOps {
 public:
  virtual ~InstallOps() = default;
  virtual uint32_t create_folder(const std::string& dir) = 0;  // an existing one is success
  // Whether a payload file in `dir` is held open by a running program.
  virtual bool any_in_use(const std::string& dir) = 0;
  virtual void sleep_ms(int ms) = 0;
  // Writes payload resource `resource` whole as "<name>.new" in `dir`; refuses a target that
  // may not be replaced (read-only) before writing anything.
  virtual uint32_t stage_payload(const std::string& dir, int resource, const char* name) = 0;
  // Writes the installer's own copy, stripped of the payload, as "uninstall.exe.new".
  virtual uint32_t stage_uninstaller(const std::string& dir) = 0;
  // Puts "<name>.new" in the place of `name`, keeping the old file as "<name>.old". On
  // failure `name` is as it was.
  virtual uint32_t swap_in(const std::string& dir, const char* name) = 0;
  // Undoes a swap_in: the old file back in place (or none, when there was none).
  virtual void swap_back(const std::string& dir, const char* name) = 0;
  // Deletes "<name>.new" and "<name>.old", whichever are there.
  virtual void drop_spares(const std::string& dir, const char* name) = 0;
  virtual bool make_start_link(const std::string& dir) = 0;
  // Creates the desktop shortcut, or deletes it when `want` is false.
  virtual void set_desktop_link(const std::string& dir, bool want) = 0;
  // `made_folder`: the installer created `dir` (kept in the entry for the uninstaller).
  virtual bool write_apps_entry(const std::string& dir, bool made_folder) = 0;
  // Whether two folders name the same place (the system's rules on case).
  virtual bool same_folder(const std::string& a, const std::string& b) = 0;
  // Deletes the payload and then, when all of it went, uninstall.exe in `dir` (the "Apps"
  // entry points at it while files remain); then, when `made_folder`, the folder if nothing
  // else is left in it. Returns the names of our files still there.
  virtual std::vector<std::string> remove_install(const std::string& dir, bool made_folder) = 0;
  // Writes "lang" into settings.ini when `force` or when the key is missing.
  virtual void write_lang(int lang, bool force) = 0;
  virtual void remove_links() = 0;
  virtual void remove_apps_entry() = 0;
  virtual void wipe_data() = 0;
};

// The installer's one write into settings.ini, the file as it is now: "lang" set when
// `force` or when the key is missing, then saved. A file that exists but cannot be read is
// left alone, since saving would put "lang" alone over every other key. True when saved.
bool store_lang(ui::Settings& settings, int lang, bool force);

struct InstallJob {
  std::string dir;      // the chosen folder, empty when what was typed is not a full path
  std::string old_dir;  // the registered install, empty when none
  bool old_dir_made = false;  // the installer created old_dir
  bool update = false;
  bool desktop = true;
  int lang = 0;
  bool lang_set = false;
};

// Update mode waits up to this many checks, kWaitStepMs apart, for the old programs to let
// go of their files (the launcher closes itself as it starts the update).
inline constexpr int kWaitChecks = 100;
inline constexpr int kWaitStepMs = 100;

JobError run_install(InstallOps& ops, const InstallJob& job, std::atomic<float>& progress);

struct UninstallJob {
  std::string dir;
  bool wipe = false;
  bool made_folder = false;  // the installer created `dir`: it goes once empty
};
JobError run_uninstall(InstallOps& ops, const UninstallJob& job, std::atomic<float>& progress);

}  // namespace rvsetup
