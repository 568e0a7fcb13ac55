// The launcher as a process under Wine, against the loopback service (which runs this
// test): its window in each server state and both languages (shots kept in shots/ beside
// the tests), and a whole self-update of a registered copy, which must start the fake
// installer with --update --dir and the launcher's folder, and close.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "png_win32.h"
#include "process_win32.h"
#include "service.h"
#include "settings.h"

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

std::string utf8(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? static_cast<size_t>(n - 1) : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
  return s;
}

// The per-user settings.ini as this test found it, put back at the end.
class SavedFile {
 public:
  explicit SavedFile(fs::path p) : path_(std::move(p)) {
    if (fs::exists(path_)) before_ = file_text(path_);
  }
  ~SavedFile() {
    if (before_)
      std::ofstream(path_, std::ios::binary) << *before_;
    else
      fs::remove(path_);
  }

 private:
  fs::path path_;
  std::optional<std::string> before_;
};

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
  // Renders the launcher to shots/launcher-<name>.png; true when a varied picture came out.
  bool shot(const fs::path& program, const std::string& name) {
    const fs::path png = exe_dir() / ".." / "shots" / ("launcher-" + name + ".png");
    fs::create_directories(png.parent_path());
    fs::remove(png);
    Process p(quoted(program) + L" --shot " + quoted(png) + L" --frames 90");
    if (!p.ok() || p.wait(60000) != 0) return false;
    const auto pic = ravek::testing::read_png(png);
    return pic && pic->varied();
  }

  std::string base_;
  SavedFile settings_{ui::Settings::dir() / "settings.ini"};
};

TEST_F(LauncherProcess, ShotsOfEveryServerStateInBothLanguages) {
  const fs::path testkey = exe_dir() / "ravek-launcher-testkey.exe";
  const fs::path unset = exe_dir() / "ravek-launcher-unset.exe";
  for (const char* l : {"en", "ru"}) {
    lang(l);
    const std::string suffix = std::string("-") + l;
    for (const char* s : {"silent", "current", "off", "good", "offline"}) {
      state(s);
      EXPECT_TRUE(shot(testkey, s + suffix)) << s << suffix;
    }
    EXPECT_TRUE(shot(unset, "unset" + suffix)) << suffix;
  }
  state("current");
}

// A registered copy with the application closed updates at once: the download is checked,
// the installer is started with --update --dir "<launcher folder>", and the launcher closes.
TEST_F(LauncherProcess, ARegisteredCopyUpdatesItselfThroughTheInstaller) {
  const fs::path dir = fs::temp_directory_path() / "ravek-launcher-selfupdate";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path launcher = dir / "ravek.exe";
  fs::copy_file(exe_dir() / "ravek-launcher-testkey.exe", launcher);
  const fs::path log = dir / "setup-command-line.txt";
  SetEnvironmentVariableW(L"RAVEK_FAKE_SETUP_LOG", log.c_str());
  lang("en");
  SavedRegistration registration;
  ASSERT_TRUE(SavedRegistration::set(dir.wstring()));
  state("good");

  Process p(quoted(launcher));
  ASSERT_TRUE(p.ok());
  for (int waited = 0; waited < 40000 && !fs::exists(log); waited += 100) Sleep(100);
  ASSERT_TRUE(fs::exists(log)) << "the installer was not started";
  Sleep(200);  // the fake writes and closes its file
  EXPECT_EQ(p.wait(15000), 0) << "the launcher did not close after starting the installer";

  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const fs::path setup = fs::path(temp) / (L"ravek-setup-" + std::to_wstring(p.pid()) + L".exe");
  wchar_t long_dir[MAX_PATH + 1] = {};
  GetLongPathNameW(dir.c_str(), long_dir, MAX_PATH + 1);
  EXPECT_EQ(file_text(log), "\"" + utf8(setup.wstring()) + "\" --update --dir \"" + utf8(long_dir) + "\"");
  EXPECT_TRUE(fs::exists(setup)) << "the verified installer is the file that ran";
  fs::remove(setup);
  SetEnvironmentVariableW(L"RAVEK_FAKE_SETUP_LOG", nullptr);
  state("current");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rvlaunch
