// The settings store's edge for native (non-Windows) builds: POSIX files and an XDG-style
// data folder, so the store and its users run and are tested on Linux.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "settings_file.h"

namespace ui::settings_file {

std::filesystem::path data_dir() {
  // kDataDirVariable, in the narrow form getenv takes.
  if (const char* forced = std::getenv("RAVEK_DATA_DIR"); forced && *forced) {
    std::filesystem::path dir(forced);
    if (dir.is_absolute()) {
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      return dir;
    }
  }
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::filesystem::path(home) / ".local" / "share";
  else
    return {};
  std::filesystem::path dir = base / "ravek";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

std::FILE* open(const std::filesystem::path& path, bool write) {
  return std::fopen(path.c_str(), write ? "w" : "r");
}

bool sync(std::FILE* f) { return std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0; }

bool replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void remove(const std::filesystem::path& path) { std::remove(path.c_str()); }

unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }

}  // namespace ui::settings_file
