// The installer's decisions that need no Windows: what a typed folder means, what the
// picker's answer becomes, which files and registry values an install writes, how the
// uninstaller restarts itself from the temporary folder, and the command that deletes that
// copy once it has ended. Paths are UTF-8 here; the Windows edge converts them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ravek_version.h"

namespace rvsetup {

// The build's version (the project's, through the generated header).
inline constexpr const char* kVersion = ravek::kBuildVersionText;

// The payload, written in this order into the install folder.
struct PayloadFile {
  int resource;
  const char* name;
};
inline constexpr std::array<PayloadFile, 3> kFiles{{
    {301, "ravek.exe"},
    {302, "ravek-core.exe"},
    {303, "THIRD-PARTY-NOTICES.txt"},
}};
inline constexpr const char* kUninstaller = "uninstall.exe";
inline constexpr const char* kLauncher = "ravek.exe";

// The installer's options; each argument is compared exactly.
struct SetupArgs {
  bool uninstall = false;
  bool update = false;
  bool temp = false;
  std::optional<std::string> dir;  // "--dir" and the argument after it
};
// `args` without the program name.
SetupArgs parse_setup_args(const std::vector<std::string>& args);

// The edit field's text with trailing spaces, "/" and "\" cut, then leading spaces.
std::string trim_folder(std::string_view typed);
// Whether a trimmed folder is a full path: "X:\..." or "X:/...", or "\\...". A relative
// path, a bare drive "C:" and an empty text are not.
bool is_full_path(std::string_view trimmed);

// Whether a normalised folder is the root of a drive or of a network share ("C:\\", "C:",
// "\\\\server\\share", also behind the "\\\\?\\" and "\\\\.\\" prefixes): never an install folder,
// however it was typed ("C:\\." and "C:\\x\\.." come out as the root).
bool is_root_folder(std::string_view normalised);

// The folder the picker returned, as it goes into the edit field: trailing backslashes cut
// (a drive root keeps its own), then "\ravek" appended unless the last part already is
// "ravek" in any case. Empty (cancelled) stays empty.
std::string picked_folder(std::string picked);

// Whole MiB shown for the installer's size in KiB, rounded up.
uint32_t install_mb(uint32_t kib);

// One value of the Windows "Apps" entry.
struct RegValue {
  const char* name;
  bool dword;
  std::string text;
  uint32_t number = 0;
};
inline constexpr const char* kAppsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ravek";
// A DWORD of our own in the entry: 1 when the installer created the install folder, which
// then goes with the last file; a folder the user already had (Documents, say) stays.
inline constexpr const char* kMadeFolderValue = "RavekMadeFolder";
std::vector<RegValue> apps_values(const std::string& dir, uint32_t kib, bool made_folder);

// One argument quoted so that CommandLineToArgvW gives it back unchanged: in double quotes,
// with the backslashes before a quote (and before the closing one) doubled.
std::string quote_arg(std::string_view arg);
// What follows the program name in a Windows command line (a quoted name ends at its
// closing quote, a bare one at the first blank), including the blank before the rest.
std::string_view args_after_program(std::string_view command_line);
// The command line of the uninstaller's temporary copy: the copy, the original options,
// then "--temp --dir" and the folder to remove.
std::string relaunch_command(std::string_view copy, std::string_view rest, std::string_view dir);
// "ravek-uninstall-<pid>.exe", the temporary copy's file name.
std::string temp_copy_name(uint32_t pid);

// The hidden command that deletes a finished process's own file `name` from cmd's current
// folder, which the caller sets to the file's folder. Only the file name enters the command
// line, and only a plain one (see plain_file_name): cmd reads "&", "^", "%" and "!" in its
// command line as its own syntax, and Wine's cmd also in quoted text, so a folder holding
// them must never be spelled out there. It tries at about 2, 5 and 10 s, so a slow process
// end does not leave the file behind.
std::string self_delete_command(std::string_view cmd_exe, std::string_view name);
// Letters, digits, ".", "-" and "_" only: safe in a cmd command line.
bool plain_file_name(std::string_view name);

// The interface language at start-up: the stored "lang" when there is one ("ru" picks
// Russian), else the user's interface language: Russian (0x19), Ukrainian (0x22) and
// Belarusian (0x23) pick Russian.
int initial_lang(const std::optional<std::string>& stored, unsigned primary_language);

}  // namespace rvsetup
