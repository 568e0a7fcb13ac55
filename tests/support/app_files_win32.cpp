#include "app_files_win32.h"

#include "process_win32.h"
#include "settings.h"
#include "xdo_win32.h"

namespace ravek::testing {

std::filesystem::path core_program() { return exe_dir() / ".." / "app" / "ravek-core.exe"; }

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
