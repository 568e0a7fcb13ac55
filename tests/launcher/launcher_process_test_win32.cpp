// The launcher as a process under Wine, against the loopback service (which runs this
// test): its window in every state, in both languages and at scales 1 and 2 (shots kept in
// shots/ beside the tests), and a whole self-update of a registered copy, which must start
// the fake installer with --update --dir and the launcher's folder, and close. Each test
// has a data folder of its own (app_files_win32.h): settings.ini and the cached document
// live there, never in the prefix's per-user folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_files_win32.h"
#include "png_win32.h"
#include "process_win32.h"
#include "service.h"
#include "settings.h"
#include "utf16_win32.h"
#include "xdo_win32.h"
namespace rvlaunch {
namespace {

namespace fs = std::filesystem;
using ravek::testing::exe_dir;
using ravek::testing::Process;
using ravek::testing::quoted;

constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ravek";

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The install registration as this test found it, put back at the end.
class SavedRegistration {
 public:
  SavedRegistration() {
    wchar_t value[520] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation", RRF_RT_REG_SZ, nullptr, value, &size) ==
        ERROR_SUCCESS)
      before_ = value;
    HKEY key = nullptr;
    existed_ = RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (key) RegCloseKey(key);
  }
  ~SavedRegistration() {
    if (before_)
      set(*before_);
    else if (existed_)
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation");
    else
      RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallKey);
  }
  static bool set(const std::wstring& location) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation", REG_SZ, location.c_str(),
                           static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }

 private:
  std::optional<std::wstring> before_;
  bool existed_ = false;
};

class LauncherProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = env("RAVEK_TEST_SERVICE");
    if (base_.empty()) GTEST_SKIP() << "run through tests/service_server/service.py run";
  }
  void state(const std::string& s) {
    const ravek::Http h = ravek::request_at(base_, "GET", "/control/launcher/" + s, {}, 4096);
    ASSERT_EQ(h.status, 200) << s;
  }
  void lang(const char* value) {
    ui::Settings s;
    s.set("lang", value);
    s.set("max_kps", "3400");
    ASSERT_TRUE(s.save());
  }
  // Renders `program` to shots/launcher-<name>.png at `scale`; true when a varied picture
  // of the window's width came out. `pid`, when given, receives the process id.
  bool shot(const fs::path& program, const std::string& name, int scale, DWORD* pid = nullptr) {
    const fs::path png = exe_dir() / ".." / "shots" / ("launcher-" + name + ".png");
    fs::create_directories(png.parent_path());
    fs::remove(png);
    Process p(quoted(program) + L" --shot " + quoted(png) + L" --frames 60 --motion-scale " +
              std::to_wstring(scale));
    if (pid) *pid = p.pid();
    if (!p.ok() || p.wait(120000) != 0) return false;
    const auto pic = ravek::testing::read_png(png);
    return pic && pic->varied() && pic->w == static_cast<UINT>(780 * scale);
  }

  std::string base_;
};

// A copy of the test launcher in a folder of its own, registered as the installed one for
// as long as it lives (the registration as it was is put back).
class RegisteredCopy {
 public:
  explicit RegisteredCopy(const char* name) : dir_(fs::temp_directory_path() / name) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(exe_dir() / "ravek-launcher-testkey.exe", program());
    registered_ = SavedRegistration::set(dir_.wstring());
  }
  ~RegisteredCopy() {
    saved_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ok() const { return registered_; }
  fs::path dir() const { return dir_; }
  fs::path program() const { return dir_ / "ravek.exe"; }

 private:
  fs::path dir_;
  std::optional<SavedRegistration> saved_{std::in_place};
  bool registered_ = false;
};

// The installers downloaded into the launcher's folder of the temporary folder.
std::vector<fs::path> downloads() {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(temp) / L"ravek-updates", ec))
    if (e.path().filename().wstring().rfind(L"ravek-setup-", 0) == 0) out.push_back(e.path());
  return out;
}

// The path in the first double quotes of a command line.
fs::path first_quoted(const std::string& line) {
  const size_t a = line.find('"'), b = a == std::string::npos ? a : line.find('"', a + 1);
  return b == std::string::npos ? fs::path() : fs::path(ravek::utf16(line.substr(a + 1, b - a - 1)));
}

// Every state of the window: connecting (the service's answer never ends), online with a notice,
// no connection, not set up, the switch-off with a notice, an update offered, a required
// one, and a download under way (a registered copy, whose download stalls at half). Each
// state is rendered once, the languages and the scales 1 and 2 taking turns, so that every
// launch counts; RAVEK_LAUNCHER_ALL_SHOTS=1 renders each in both languages at both scales.
TEST_F(LauncherProcess, ShotsOfEveryState) {
  struct State {
    const char* name;
    const char* service;  // the loopback service's state, nullptr: a build with no address
    bool registered;
  };
  const State states[] = {
      {"connecting", "trickle", false}, {"online", "current", false},  {"no-connection", "offline", false},
      {"not-set-up", nullptr, false},  {"switch-off", "off", false},  {"update", "good", false},
      {"required", "required", false}, {"downloading", "stall", true},
  };
  const bool all = env("RAVEK_LAUNCHER_ALL_SHOTS") == "1";
  const fs::path testkey = exe_dir() / "ravek-launcher-testkey.exe";
  const fs::path unset = exe_dir() / "ravek-launcher-unset.exe";
  int turn = 0;
  for (const State& st : states) {
    for (int variant = 0; variant < 4; ++variant, ++turn) {
      const int l = all ? variant % 2 : turn % 2, scale = all ? 1 + variant / 2 : 1 + (turn / 2) % 2;
      if (!all && variant > 0) break;
      const char* lang_name = l ? "ru" : "en";
      const std::string name = std::string(st.name) + "-" + lang_name + "-" + std::to_string(scale) + "x";
      SCOPED_TRACE(name);
      lang(lang_name);
      if (st.service) state(st.service);
      std::optional<RegisteredCopy> copy;
      if (st.registered) {
        copy.emplace("ravek-launcher-shot");
        ASSERT_TRUE(copy->ok());
      }
      DWORD pid = 0;
      EXPECT_TRUE(shot(st.service ? (copy ? copy->program() : testkey) : unset, name, scale, &pid));
      // The shot ended the launcher half-way through the download: the file went with it.
      if (st.registered) {
        EXPECT_TRUE(downloads().empty()) << "a cut-off download is left behind";
      }
    }
  }
  // Verified documents were cached in the test's own data folder.
  EXPECT_NE(ui::Settings(ravek::testing::test_data_dir() / "launcher.ini").str("config", ""), "");
  state("current");
}

// A registered copy with the application closed updates at once: the download is checked,
// the installer is started with --update --dir "<launcher folder>", and the launcher closes.
TEST_F(LauncherProcess, ARegisteredCopyUpdatesItselfThroughTheInstaller) {
  RegisteredCopy copy("ravek-launcher-selfupdate");
  ASSERT_TRUE(copy.ok());
  const fs::path log = copy.dir() / "setup-command-line.txt";
  SetEnvironmentVariableW(L"RAVEK_FAKE_SETUP_LOG", log.c_str());
  lang("en");
  state("good");

  Process p(quoted(copy.program()));
  ASSERT_TRUE(p.ok());
  // A Wine program takes its seconds to start on a loaded machine: the bound is generous.
  for (int waited = 0; waited < 90000 && !fs::exists(log); waited += 100) Sleep(100);
  ASSERT_TRUE(fs::exists(log)) << "the installer was not started";
  EXPECT_EQ(p.wait(15000), 0) << "the launcher did not close after starting the installer";
  Sleep(200);  // the fake writes and closes its file

  const std::string line = file_text(log);
  const fs::path setup = first_quoted(line);
  wchar_t long_dir[MAX_PATH + 1] = {};
  GetLongPathNameW(copy.dir().c_str(), long_dir, MAX_PATH + 1);
  EXPECT_EQ(line, "\"" + ravek::utf8(setup.wstring()) + "\" --update --dir \"" + ravek::utf8(long_dir) + "\"");
  const std::vector<fs::path> found = downloads();
  EXPECT_EQ(found, std::vector<fs::path>{setup}) << "the verified installer is the file that ran";
  // The fake keeps its window until the launcher has gone, then ends.
  std::error_code ec;
  for (int waited = 0; waited < 15000 && (!fs::remove(setup, ec) || ec); waited += 100) Sleep(100);
  EXPECT_FALSE(fs::exists(setup));
  SetEnvironmentVariableW(L"RAVEK_FAKE_SETUP_LOG", nullptr);
  state("current");
}

// [hand-over] The launcher's start button in a 780-wide window at scale 1 (client pixels).
constexpr POINT kStartButton{544, 110};

// A launcher beside an application in a folder of their own (not the registered copy).
class ProgramPair {
 public:
  ProgramPair(const char* name, const fs::path& core) : dir_(fs::temp_directory_path() / name) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_);
    fs::copy_file(exe_dir() / "ravek-launcher-testkey.exe", dir_ / "ravek.exe");
    fs::copy_file(core, dir_ / "ravek-core.exe");
  }
  ~ProgramPair() {
    std::error_code ec;
    for (int i = 0; i < 50 && fs::exists(dir_); ++i, Sleep(100)) fs::remove_all(dir_, ec);
  }
  fs::path launcher() const { return dir_ / "ravek.exe"; }
  fs::path dir() const { return dir_; }

 private:
  fs::path dir_;
};

// Visible top-level windows of programs started from `dir`, as (window, process id).
std::vector<std::pair<HWND, DWORD>> shown_windows_from(const fs::path& dir) {
  struct Found {
    std::wstring dir;
    std::vector<std::pair<HWND, DWORD>> windows;
  } found{dir.filename().wstring(), {}};
  EnumWindows(
      [](HWND w, LPARAM lp) {
        auto* f = reinterpret_cast<Found*>(lp);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (!IsWindowVisible(w)) return TRUE;
        HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!p) return TRUE;
        wchar_t image[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        const bool named = QueryFullProcessImageNameW(p, 0, image, &size);
        CloseHandle(p);
        // NOTE: the image path may name the folder by its short or long form: the folder's
        //       own name is what is compared.
        const std::wstring folder = fs::path(image).parent_path().filename().wstring();
        if (named && CompareStringOrdinal(folder.c_str(), -1, f->dir.c_str(), -1, TRUE) == CSTR_EQUAL)
          f->windows.push_back({w, pid});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

// Presses the launcher's start button with the real mouse.
void press_start(HWND launcher) {
  POINT p = kStartButton;
  ClientToScreen(launcher, &p);
  ASSERT_TRUE(ravek::testing::xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)));
  Sleep(200);
  ASSERT_TRUE(ravek::testing::xdo("click 1"));
}

// Start pressed: the application opens out of the launcher's window, and once its window
// shows the launcher plays its leave and ends. Exactly one window of ours is left.
TEST_F(LauncherProcess, HandsOverToTheApplication) {
  if (!ravek::testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  lang("en");
  state("current");
  ProgramPair pair("ravek-handover", exe_dir() / ".." / ".." / "app" / "ravek-core.exe");
  Process p(quoted(pair.launcher()));
  ASSERT_TRUE(p.ok());
  HWND w = ravek::testing::find_main_window(p.pid(), 60000);
  ASSERT_TRUE(w) << "the launcher showed no window";
  ASSERT_TRUE(ravek::testing::wait_frames(w, 3, 30000));
  press_start(w);
  EXPECT_EQ(p.wait(90000), 0) << "the launcher did not leave after the application showed";
  const auto left = shown_windows_from(pair.dir());
  ASSERT_EQ(left.size(), 1u) << "windows of ours left on the screen";
  wchar_t cls[64] = {};
  GetClassNameW(left[0].first, cls, 64);
  EXPECT_EQ(std::wstring(cls), L"ravek_window");
  EXPECT_NE(left[0].second, p.pid());
  HANDLE core = OpenProcess(SYNCHRONIZE, FALSE, left[0].second);
  PostMessageW(left[0].first, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(core, 30000), WAIT_OBJECT_0) << "the application did not close";
  CloseHandle(core);
}

// An application that ends without a window leaves the launcher in place (the user would
// otherwise be left with nothing), and the launcher still answers.
TEST_F(LauncherProcess, StaysWhenTheApplicationEndsWithoutAWindow) {
  if (!ravek::testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
  lang("en");
  state("current");
  // The fake installer without its log variable ends at once, with no window.
  ProgramPair pair("ravek-handover-fail", fs::path(RAVEK_TEST_FILES) / "fake-setup-old.exe");
  SetEnvironmentVariableW(L"RAVEK_FAKE_SETUP_LOG", nullptr);
  Process p(quoted(pair.launcher()));
  ASSERT_TRUE(p.ok());
  HWND w = ravek::testing::find_main_window(p.pid(), 60000);
  ASSERT_TRUE(w) << "the launcher showed no window";
  ASSERT_TRUE(ravek::testing::wait_frames(w, 3, 30000));
  press_start(w);
  // Past the moment the started program ended, and past the longest wait for a window.
  EXPECT_EQ(p.wait(6000), -1) << "the launcher went without a window to hand over to";
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_TRUE(ravek::testing::wait_frames(w, 2, 10000)) << "the launcher stopped drawing";
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.wait(30000), 0);
}

}  // namespace
}  // namespace rvlaunch
