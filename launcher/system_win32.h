// The launcher's Windows edges: its own folder, the install registration, whether the
// application runs, starting programs, opening an address, and the installer download
// (WinHTTP, the version resource). They only translate; the decisions are portable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "update_job.h"

namespace rvlaunch::sys {

// The launcher's own full path, and its folder in long form.
std::wstring self_path();
std::wstring self_dir();
// The folder registered as the install location is this launcher's folder.
bool installed_copy();
// ravek-core.exe beside the launcher is open for execution (a sharing violation).
bool core_running();
// Starts ravek-core.exe beside the launcher with RAVEK_LAUNCHER set; its process id, or 0.
unsigned long start_core();
// Starts the downloaded installer with --update --dir "<launcher folder>"; its process id,
// or 0.
unsigned long start_installer(const std::filesystem::path& setup);
// Opens an allowed download address in the default browser.
void open_page(std::string_view url);
// Where an installer is downloaded: a new, unpredictable name (ravek-setup-<random>.exe) in
// the launcher's own folder kDownloadFolder of the temporary folder; the installer started
// from there deletes itself when done.
inline constexpr wchar_t kDownloadFolder[] = L"ravek-updates";
std::filesystem::path download_target();

// WinHTTP and the version resource, for download_installer.
DownloadEdges download_edges();

}  // namespace rvlaunch::sys
