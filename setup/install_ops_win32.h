// The installer's Windows edge: the system calls behind InstallOps, and the small path,
// registry and process helpers that start-up needs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "install_job.h"
#include "utf16_win32.h"

namespace rvsetup {

// A known folder (FOLDERID_*), empty when the system has none.
std::wstring known_folder(const GUID& id);
// This program's own file.
std::wstring own_path();
// The per-user data folder, %APPDATA%\ravek (not created here).
std::wstring data_dir();
// A string value of the "Apps" entry; empty when missing.
std::string apps_value(const wchar_t* name);
// A DWORD value of the "Apps" entry; 0 when missing.
uint32_t apps_dword(const wchar_t* name);
// `path` made absolute and normalised by the system, without a trailing backslash unless
// it is a drive root; empty on failure or past MAX_PATH.
std::wstring full_path(const std::wstring& path);

class WinOps final : public InstallOps {
 public:
  uint32_t create_folder(const std::string& dir) override;
  bool any_in_use(const std::string& dir) override;
  void sleep_ms(int ms) override;
  uint32_t stage_payload(const std::string& dir, int resource, const char* name) override;
  uint32_t stage_uninstaller(const std::string& dir) override;
  uint32_t swap_in(const std::string& dir, const char* name) override;
  void swap_back(const std::string& dir, const char* name) override;
  void drop_spares(const std::string& dir, const char* name) override;
  bool make_start_link(const std::string& dir) override;
  void set_desktop_link(const std::string& dir, bool want) override;
  bool write_apps_entry(const std::string& dir, bool made_folder) override;
  bool same_folder(const std::string& a, const std::string& b) override;
  std::vector<std::string> remove_install(const std::string& dir, bool made_folder) override;
  void write_lang(int lang, bool force) override;
  void remove_links() override;
  void remove_apps_entry() override;
  void wipe_data() override;
};

}  // namespace rvsetup
