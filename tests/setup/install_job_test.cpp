// The install and uninstall jobs over a fake system: which steps run in which order, where
// a failure stops the job and with which message, the update's wait for files in use.
#include "install_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "settings.h"
#include "tunables.h"

namespace rvsetup {
namespace {

class FakeOps : public InstallOps {
 public:
  std::vector<std::string> log;
  uint32_t create_code = 0;
  int busy_checks = 0;  // any_in_use answers true this many times
  std::map<std::string, uint32_t> write_fail;  // file name -> code
  std::map<std::string, uint32_t> swap_fail;   // file name -> code
  uint32_t uninstaller_fail = 0;
  std::set<std::string> in_place;  // swapped in and not swapped back
  bool start_link_ok = true, apps_ok = true;
  int slept_ms = 0;
  int in_use_calls = 0, busy_from_call = 0;  // any_in_use answers true from this call on (0: never)
  bool lang_present = false;
  std::string lang_written;

  uint32_t create_folder(const std::string& d) override {
    log.push_back("mkdir " + d);
    return create_code;
  }
  bool any_in_use(const std::string&) override {
    if (++in_use_calls >= busy_from_call && busy_from_call > 0) return true;
    if (busy_checks > 0) {
      --busy_checks;
      return true;
    }
    return false;
  }
  void sleep_ms(int ms) override { slept_ms += ms; }
  uint32_t stage_payload(const std::string&, int resource, const char* name) override {
    log.push_back("write " + std::to_string(resource) + " " + name);
    auto it = write_fail.find(name);
    return it == write_fail.end() ? 0 : it->second;
  }
  uint32_t stage_uninstaller(const std::string&) override {
    log.push_back("uninstaller");
    return uninstaller_fail;
  }
  uint32_t swap_in(const std::string&, const char* name) override {
    log.push_back(std::string("swap ") + name);
    auto it = swap_fail.find(name);
    if (it != swap_fail.end()) return it->second;
    in_place.insert(name);
    return 0;
  }
  void swap_back(const std::string&, const char* name) override {
    log.push_back(std::string("back ") + name);
    in_place.erase(name);
  }
  void drop_spares(const std::string&, const char* name) override { spares_dropped.insert(name); }
  std::set<std::string> spares_dropped;
  bool make_start_link(const std::string&) override {
    log.push_back("start link");
    return start_link_ok;
  }
  void set_desktop_link(const std::string&, bool want) override { log.push_back(want ? "desktop" : "no desktop"); }
  bool write_apps_entry(const std::string& d, bool made) override {
    log.push_back("apps " + d);
    made_recorded = made;
    return apps_ok;
  }
  bool made_recorded = false;
  bool same_folder(const std::string& a, const std::string& b) override { return a == b; }
  std::vector<std::string> remove_install(const std::string& d, bool made) override {
    log.push_back("remove " + d + (made ? " and its folder" : ""));
    return left;
  }
  std::vector<std::string> left;  // what remove_install cannot delete
  void write_lang(int lang, bool force) override {
    if (force || !lang_present) lang_written = lang ? "ru" : "en";
  }
  void remove_links() override { log.push_back("remove links"); }
  void remove_apps_entry() override { log.push_back("remove apps"); }
  void wipe_data() override { log.push_back("wipe"); }
};

InstallJob job(std::string dir = "C:\\R") { return InstallJob{dir, "", false, false, true, 0, false}; }

TEST(InstallJob, FirstInstallWritesEverythingInOrder) {
  FakeOps ops;
  std::atomic<float> progress{0};
  EXPECT_FALSE(run_install(ops, job(), progress));
  const std::vector<std::string> want = {
      "mkdir C:\\R", "write 301 ravek.exe", "write 302 ravek-core.exe", "write 303 THIRD-PARTY-NOTICES.txt",
      "uninstaller", "swap ravek.exe", "swap ravek-core.exe", "swap THIRD-PARTY-NOTICES.txt", "swap uninstall.exe",
      "start link", "desktop", "apps C:\\R"};
  EXPECT_EQ(ops.log, want);
  EXPECT_EQ(progress.load(), 1.0f);
  EXPECT_EQ(ops.lang_written, "en");  // a first install writes the language shown
}

// Each failing step stops the job there with its own message; nothing later runs.
TEST(InstallJob, FailuresStopWithTheirMessages) {
  ui::lang = 0;
  struct Case {
    const char* what;
    void (*arrange)(FakeOps&);
    std::string message;
    std::string last_step;
  };
  const Case cases[] = {
      {"folder", [](FakeOps& o) { o.create_code = 5; },
       "Can't create the folder: access denied. Pick a folder of your own (no admin rights are used), e.g. the "
       "default one.",
       "mkdir C:\\R"},
      {"disk full", [](FakeOps& o) { o.write_fail["ravek-core.exe"] = 112; }, "ravek-core.exe: the disk is full.",
       "write 302 ravek-core.exe"},
      {"other code", [](FakeOps& o) { o.write_fail["ravek.exe"] = 1234; }, "ravek.exe: error 1234.",
       "write 301 ravek.exe"},
      {"uninstaller", [](FakeOps& o) { o.uninstaller_fail = 32; }, "uninstall.exe: error 32.", "uninstaller"},
      {"start menu", [](FakeOps& o) { o.start_link_ok = false; }, "Can't create the Start menu shortcut.",
       "start link"},
      {"apps", [](FakeOps& o) { o.apps_ok = false; }, "Can't add ravek to Windows \"Apps\".", "apps C:\\R"},
      {"running", [](FakeOps& o) { o.busy_checks = 1; },
       "ravek is running. Close it (the app and the launcher) and press Retry.", "mkdir C:\\R"},
  };
  for (const Case& c : cases) {
    FakeOps ops;
    c.arrange(ops);
    std::atomic<float> progress{0};
    const JobError e = run_install(ops, job(), progress);
    EXPECT_EQ(error_message(e), c.message) << c.what;
    EXPECT_EQ(ops.log.back(), c.last_step) << c.what;
    EXPECT_TRUE(ops.lang_written.empty()) << c.what;
  }
  // Existing folders are fine.
  for (uint32_t code : {80u, 183u}) {
    FakeOps ops;
    ops.create_code = code;
    std::atomic<float> progress{0};
    EXPECT_FALSE(run_install(ops, job(), progress)) << code;
  }
}

// Every file is written before the first replaces anything, and a file that cannot be put
// in place puts back those already swapped: never a new launcher beside an old application
// with the old "Apps" version. Spare ".new" and ".old" files go either way.
TEST(InstallJob, FilesGoInAllOrNone) {
  const std::vector<std::string> all = {"ravek.exe", "ravek-core.exe", "THIRD-PARTY-NOTICES.txt", "uninstall.exe"};
  {
    FakeOps ops;
    ops.write_fail["THIRD-PARTY-NOTICES.txt"] = 5;  // e.g. a read-only target
    std::atomic<float> progress{0};
    EXPECT_EQ(run_install(ops, job(), progress).name, "THIRD-PARTY-NOTICES.txt");
    for (const std::string& step : ops.log) EXPECT_NE(step.rfind("swap", 0), 0u) << step;
    EXPECT_TRUE(ops.in_place.empty());
    EXPECT_EQ(ops.spares_dropped, std::set<std::string>(all.begin(), all.end()));
  }
  {
    FakeOps ops;
    ops.swap_fail["THIRD-PARTY-NOTICES.txt"] = 32;
    std::atomic<float> progress{0};
    const JobError e = run_install(ops, job(), progress);
    EXPECT_EQ(e.kind, JobError::file);
    EXPECT_EQ(e.name, "THIRD-PARTY-NOTICES.txt");
    EXPECT_TRUE(ops.in_place.empty()) << "a file of the new version stayed";
    const std::vector<std::string> tail(ops.log.end() - 5, ops.log.end());
    const std::vector<std::string> want = {"swap ravek.exe", "swap ravek-core.exe", "swap THIRD-PARTY-NOTICES.txt",
                                           "back ravek-core.exe", "back ravek.exe"};
    EXPECT_EQ(tail, want);
    EXPECT_EQ(ops.spares_dropped, std::set<std::string>(all.begin(), all.end()));
    for (const std::string& step : ops.log) EXPECT_NE(step.rfind("apps", 0), 0u) << "the Apps entry was written";
  }
}

// A program that starts after the in-use check makes a file fail: the message says that
// ravek is running, not that the folder is not the user's own.
TEST(InstallJob, AProgramStartedMeanwhileIsNamedAsSuch) {
  for (bool at_swap : {false, true}) {
    FakeOps ops;
    (at_swap ? ops.swap_fail : ops.write_fail)["ravek-core.exe"] = 5;
    ops.busy_from_call = 2;  // free at the check, busy afterwards
    std::atomic<float> progress{0};
    EXPECT_EQ(run_install(ops, job(), progress).kind, JobError::running) << at_swap;
  }
  FakeOps ops;
  ops.write_fail["ravek-core.exe"] = 5;  // nobody holds the files: the folder is the problem
  std::atomic<float> progress{0};
  ui::lang = 0;
  EXPECT_EQ(error_message(run_install(ops, job(), progress)),
            "ravek-core.exe: access denied. Pick a folder of your own (no admin rights are used), e.g. the default one.");
}

TEST(InstallJob, NotAFullPathIsRefusedBeforeAnything) {
  FakeOps ops;
  std::atomic<float> progress{0};
  const JobError e = run_install(ops, job(""), progress);
  EXPECT_EQ(e.kind, JobError::bad_folder);
  EXPECT_TRUE(ops.log.empty());
  ui::lang = 1;
  EXPECT_EQ(error_message(e), "Укажите полный путь к папке, например C:\\Games\\ravek.");
  EXPECT_EQ(error_text("ravek-core.exe", 112), "ravek-core.exe: диск заполнен.");
  ui::lang = 0;
}

// An update waits about 10 s for the closing programs; an install does not wait at all.
TEST(InstallJob, UpdateWaitsForFilesInUse) {
  {
    FakeOps ops;
    ops.busy_checks = 3;
    InstallJob j = job();
    j.update = true;
    std::atomic<float> progress{0};
    EXPECT_FALSE(run_install(ops, j, progress));
    EXPECT_EQ(ops.slept_ms, 3 * kWaitStepMs);
  }
  {
    FakeOps ops;
    ops.busy_checks = 1000;
    InstallJob j = job();
    j.update = true;
    std::atomic<float> progress{0};
    EXPECT_EQ(run_install(ops, j, progress).kind, JobError::running);
    EXPECT_GE(ops.slept_ms, 9900);
    EXPECT_LE(ops.slept_ms, 10000);
  }
  {
    FakeOps ops;
    ops.busy_checks = 1;
    std::atomic<float> progress{0};
    EXPECT_EQ(run_install(ops, job(), progress).kind, JobError::running);
    EXPECT_EQ(ops.slept_ms, 0);
  }
}

TEST(InstallJob, MovingInstallRemovesTheOldCopyAndKeepsLanguage) {
  FakeOps ops;
  ops.lang_present = true;
  InstallJob j = job("D:\\New");
  j.old_dir = "C:\\Old";
  j.lang = 1;
  std::atomic<float> progress{0};
  EXPECT_FALSE(run_install(ops, j, progress));
  EXPECT_EQ(ops.log.back(), "remove C:\\Old");
  EXPECT_TRUE(ops.lang_written.empty());  // an existing choice stays

  FakeOps same;
  same.lang_present = true;
  j.old_dir = "D:\\New";
  j.lang_set = true;  // switched in the installer: written
  j.desktop = false;
  EXPECT_FALSE(run_install(same, j, progress));
  for (const std::string& step : same.log) EXPECT_NE(step.rfind("remove", 0), 0u) << step;
  EXPECT_NE(std::find(same.log.begin(), same.log.end(), "no desktop"), same.log.end());
  EXPECT_EQ(same.lang_written, "ru");
}

// The installer writes "lang" into settings.ini as the file is now, and never over a file
// it could not read (a folder stands in its place here, as a lock would on Windows): that
// save would leave "lang" alone in it.
TEST(InstallJob, LanguageIsWrittenOnlyIntoAFileThatWasRead) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("ravek-setup-lang-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path ini = dir / "settings.ini";
  {
    ui::Settings first(ini);
    EXPECT_TRUE(store_lang(first, 1, false));  // no file yet: written
    ui::Settings other(ini);
    other.set("kps", "77");
    ASSERT_TRUE(other.save());
    ui::Settings again(ini);
    EXPECT_FALSE(store_lang(again, 0, false));  // a choice is kept
    EXPECT_TRUE(store_lang(again, 0, true));    // unless switched in the window
    EXPECT_EQ(ui::Settings(ini).str("lang", ""), "en");
    EXPECT_EQ(ui::Settings(ini).str("kps", ""), "77");
  }
  fs::remove(ini);
  fs::create_directories(ini);
  ui::Settings locked(ini);
  ASSERT_TRUE(locked.unreadable());
  EXPECT_FALSE(store_lang(locked, 1, true));
  EXPECT_TRUE(fs::is_directory(ini));
  fs::remove_all(dir);
}

// Only a folder the installer made goes with the install: one the user already had (their
// Documents, say) stays even when empty. A reinstall into the folder it made keeps it ours.
TEST(InstallJob, TheFolderGoesOnlyWhenTheInstallerMadeIt) {
  struct Case {
    const char* what;
    uint32_t create_code;
    std::string old_dir;
    bool old_made;
    bool made;
  } const cases[] = {
      {"made now", 0, "", false, true},
      {"there already", 183, "", false, false},
      {"ours from before", 183, "C:\\R", true, true},
      {"the user's from before", 183, "C:\\R", false, false},
      {"another folder of ours", 183, "C:\\Old", true, false},
  };
  for (const Case& c : cases) {
    FakeOps ops;
    ops.create_code = c.create_code;
    InstallJob j = job();
    j.old_dir = c.old_dir;
    j.old_dir_made = c.old_made;
    std::atomic<float> progress{0};
    EXPECT_FALSE(run_install(ops, j, progress)) << c.what;
    EXPECT_EQ(ops.made_recorded, c.made) << c.what;
  }
  for (bool made : {false, true}) {
    FakeOps ops;
    std::atomic<float> progress{0};
    EXPECT_FALSE(run_uninstall(ops, {"C:\\R", false, made}, progress));
    EXPECT_EQ(ops.log.front(), made ? "remove C:\\R and its folder" : "remove C:\\R");
  }
}

// Files that could not be deleted are named, the job fails, and the "Apps" entry stays so
// the uninstall can run again; the shortcuts go and a wipe still happens.
TEST(InstallJob, UninstallSaysWhatRemains) {
  FakeOps ops;
  ops.left = {"ravek-core.exe", "uninstall.exe"};
  std::atomic<float> progress{0};
  const JobError e = run_uninstall(ops, {"C:\\R", true, true}, progress);
  EXPECT_EQ(e.kind, JobError::leftover);
  const std::vector<std::string> want = {"remove C:\\R and its folder", "remove links", "wipe"};
  EXPECT_EQ(ops.log, want);
  ui::lang = 0;
  EXPECT_EQ(error_message(e),
            "These files could not be removed: ravek-core.exe, uninstall.exe. Close what uses them and press Retry; "
            "ravek stays in Windows \"Apps\" until they are gone.");
  ui::lang = 1;
  EXPECT_EQ(error_message(e).rfind("Не удалось удалить файлы: ravek-core.exe, uninstall.exe.", 0), 0u);
  ui::lang = 0;
}

TEST(InstallJob, Uninstall) {
  {
    FakeOps ops;
    std::atomic<float> progress{0};
    EXPECT_EQ(run_uninstall(ops, {"", false}, progress).kind, JobError::not_installed);
    EXPECT_TRUE(ops.log.empty());
  }
  {
    FakeOps ops;
    ops.busy_checks = 1;
    std::atomic<float> progress{0};
    EXPECT_EQ(run_uninstall(ops, {"C:\\R", true}, progress).kind, JobError::running);
    EXPECT_TRUE(ops.log.empty());
  }
  for (bool wipe : {false, true}) {
    FakeOps ops;
    std::atomic<float> progress{0};
    EXPECT_FALSE(run_uninstall(ops, {"C:\\R", wipe}, progress));
    std::vector<std::string> want = {"remove C:\\R", "remove links", "remove apps"};
    if (wipe) want.push_back("wipe");
    EXPECT_EQ(ops.log, want);
    EXPECT_EQ(progress.load(), 1.0f);
  }
}

}  // namespace
}  // namespace rvsetup
