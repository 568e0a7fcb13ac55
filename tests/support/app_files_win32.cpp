#include "app_files_win32.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <system_error>

#include "process_win32.h"
#include "settings.h"
#include "xdo_win32.h"

namespace ravek::testing {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kDataDirVariable[] = L"RAVEK_DATA_DIR";

// The data folder the prefix's programs use when nothing redirects them: the user's.
fs::path own_data_dir() {
  PWSTR base = nullptr;
  fs::path dir;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &base)) && base)
    dir = fs::path(base) / "ravek";
  CoTaskMemFree(base);
  return dir;
}

// When each file in the folder was last written; empty for a folder that is not there.
std::vector<std::pair<fs::path, fs::file_time_type>> snapshot(const fs::path& dir) {
  std::vector<std::pair<fs::path, fs::file_time_type>> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code time_ec;
    files.emplace_back(it->path(), fs::last_write_time(it->path(), time_ec));
  }
  return files;
}

class TestDataDirs : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& test) override {
    before_ = snapshot(own_data_dir());
    dir_ = fs::temp_directory_path() /
           ("ravek-test-" + std::string(test.test_suite_name()) + "-" + test.name());
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_, ec);
    SetEnvironmentVariableW(kDataDirVariable, dir_.c_str());
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    SetEnvironmentVariableW(kDataDirVariable, nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    EXPECT_EQ(snapshot(own_data_dir()), before_)
        << "a test wrote into the data folder of the prefix, the user's: " << own_data_dir().string();
  }

 public:
  fs::path dir_;
  std::vector<std::pair<fs::path, fs::file_time_type>> before_;
};

TestDataDirs* g_dirs = [] {
  auto* dirs = new TestDataDirs;  // gtest owns its listeners
  ::testing::UnitTest::GetInstance()->listeners().Append(dirs);
  return dirs;
}();

}  // namespace

std::filesystem::path core_program() { return exe_dir() / ".." / "app" / "ravek-core.exe"; }

std::filesystem::path test_data_dir() { return g_dirs->dir_; }

std::filesystem::path app_settings_file() { return ui::Settings::dir() / "settings.ini"; }

bool write_app_settings(const std::vector<std::pair<std::string, std::string>>& values) {
  std::filesystem::remove(app_settings_file());
  ui::Settings s;
  s.set("only_roblox", "0");
  for (const auto& [k, v] : values) s.set(k, v);
  return s.save();
}

bool focus_program() { return xdo("search --sync --onlyvisible --name ^ravek$ windowfocus --sync"); }

}  // namespace ravek::testing
