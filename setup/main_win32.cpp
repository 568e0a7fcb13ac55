// ravek-setup: installs the launcher and the application for the current user, updates
// them in place ("--update --dir") and removes them (uninstall.exe, its stripped copy).
// Start-up reads the mode, the registered install and the language, opens the window and
// hands the frames to screens.cpp; the job runs on its own thread (install_job.cpp over
// install_ops_win32.cpp).
//
// The uninstaller started from "Apps" first restarts itself as a copy in the temporary
// folder, so that the install folder, uninstall.exe included, can go; that copy deletes its
// own file after it has ended, through a delayed hidden cmd.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "host.h"
#include "install_ops_win32.h"
#include "install_rules.h"
#include "look.h"
#include "settings.h"
#include "setup_state.h"
#include "tunables.h"

namespace rvsetup {

bool g_temp = false;  // this process is the uninstaller's temporary copy

// [SECTION] what the window calls

std::string chosen_dir() {
  const std::string trimmed = trim_folder(g_dir);
  if (!is_full_path(trimmed)) return {};
  // Refused as it resolves, not as it was typed: "C:\." is the drive itself.
  const std::string full = ravek::utf8(full_path(ravek::utf16(trimmed)));
  return is_root_folder(full) ? std::string() : full;
}

void start_job() {
  if (g_worker.joinable()) g_worker.join();
  g_error = {};
  g_progress = 0;
  g_stage = kWorking;
  g_job = 1;
  const std::string dir = g_uninstall ? g_old_dir : chosen_dir();
  g_done_dir = dir;
  InstallJob install{dir, g_old_dir, g_old_made, g_update, g_desktop, ui::lang, g_lang_set};
  UninstallJob uninstall{dir, g_wipe, g_old_made};
  const bool remove = g_uninstall;
  g_worker = std::thread([install, uninstall, remove] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    WinOps ops;
    g_error = remove ? run_uninstall(ops, uninstall, g_progress) : run_install(ops, install, g_progress);
    CoUninitialize();
    g_job = 2;
  });
}

void launch_app() {
  const std::wstring dir = ravek::utf16(g_done_dir), exe = dir + L"\\" + ravek::utf16(kLauncher);
  ui::pass_rect();  // the launcher opens out of this window
  std::wstring cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const bool started =
      CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi) != FALSE;
  SetEnvironmentVariableW(L"RAVEK_FROM", nullptr);
  if (!started) {
    ui::close();
    return;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // This window leaves once the launcher shows its own; should the launcher end without
  // one, the installer stays and its button can start it again.
  ui::transition_out(pi.dwProcessId);
}

// [SECTION] start-up

namespace {

std::vector<std::string> utf8_args(int* argc_out) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(ravek::utf8(argv[i]));
  LocalFree(argv);
  *argc_out = argc;
  return args;
}

std::wstring temp_dir() {
  wchar_t buf[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  return n > 0 && n <= MAX_PATH ? std::wstring(buf, n) : std::wstring();
}

std::wstring long_path(const std::wstring& p) {
  wchar_t buf[32768];
  const DWORD n = GetLongPathNameW(p.c_str(), buf, 32768);
  return n > 0 && n < 32768 ? std::wstring(buf, n) : p;
}

std::wstring folder_of(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }
std::wstring name_of(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

// uninstall.exe restarts as a copy in the temporary folder; true when that copy runs.
bool relaunch_from_temp() {
  const std::wstring own = own_path(), tmp = temp_dir();
  if (tmp.empty()) return false;
  const std::wstring copy = tmp + ravek::utf16(temp_copy_name(GetCurrentProcessId()));
  if (!CopyFileW(own.c_str(), copy.c_str(), FALSE)) return false;
  const std::string rest(args_after_program(ravek::utf8(GetCommandLineW())));
  std::wstring cmd = ravek::utf16(relaunch_command(ravek::utf8(copy), rest, g_old_dir));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(copy.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, tmp.c_str(), &si, &pi)) {
    DeleteFileW(copy.c_str());
    return false;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

// Whether this program's file lies in the temporary folder (a downloaded update).
bool runs_from_temp() {
  const std::wstring own = long_path(own_path()), tmp = long_path(temp_dir());
  if (tmp.empty() || own.size() < tmp.size()) return false;
  return CompareStringOrdinal(own.c_str(), static_cast<int>(tmp.size()), tmp.c_str(), static_cast<int>(tmp.size()),
                              TRUE) == CSTR_EQUAL;
}

// Deletes this program's file a few seconds after the process has ended. A file name cmd
// could misread is first renamed to a plain one in the same folder (a running program's
// file may be renamed, not deleted).
void delete_self_later() {
  std::wstring own = own_path();
  if (!plain_file_name(ravek::utf8(name_of(own)))) {
    const std::wstring plain = folder_of(own) + L"\\" + ravek::utf16(temp_copy_name(GetCurrentProcessId()));
    if (!MoveFileExW(own.c_str(), plain.c_str(), MOVEFILE_REPLACE_EXISTING)) return;
    own = plain;
  }
  wchar_t sys[MAX_PATH];
  const UINT n = GetSystemDirectoryW(sys, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  // NOTE: the full path of cmd.exe: a bare name would be looked for in this program's own
  //       folder first, which is the temporary folder.
  const std::wstring cmd_exe = std::wstring(sys, n) + L"\\cmd.exe";
  std::wstring cmd = ravek::utf16(self_delete_command(ravek::utf8(cmd_exe), ravek::utf8(name_of(own))));
  const std::wstring cwd = folder_of(own);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(cmd_exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, cwd.c_str(),
                     &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

void read_language() {
  ui::Settings s(std::filesystem::path(data_dir()) / L"settings.ini");
  std::optional<std::string> stored;
  if (s.has("lang")) stored = s.str("lang", "");
  ui::lang = initial_lang(stored, PRIMARYLANGID(GetUserDefaultUILanguage()));
  ui::load_look(s);
  ui::look.bg = ui::Bg::Souls;
}

std::string default_dir() {
  std::wstring base = known_folder(FOLDERID_UserProgramFiles);
  // NOTE: Wine knows no per-user program folder; Windows puts it here.
  if (base.empty() && !(base = known_folder(FOLDERID_LocalAppData)).empty()) base += L"\\Programs";
  return base.empty() ? std::string() : ravek::utf8(base) + "\\ravek";
}

}  // namespace

int run() {
  int argc = 0;
  std::vector<std::string> args = utf8_args(&argc);
  const SetupArgs opt = parse_setup_args(std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
  g_uninstall = opt.uninstall || !FindResourceW(nullptr, MAKEINTRESOURCEW(kFiles[0].resource), RT_RCDATA);
  g_old_dir = apps_value(L"InstallLocation");
  g_old_ver = apps_value(L"DisplayVersion");
  g_old_made = apps_dword(ravek::utf16(kMadeFolderValue).c_str()) != 0;

  if (g_uninstall) {
    g_temp = opt.temp;
    if (opt.temp && opt.dir) {
      g_old_dir = *opt.dir;
    } else if (!opt.temp && CompareStringOrdinal(name_of(own_path()).c_str(), -1, L"uninstall.exe", -1, TRUE) ==
                                CSTR_EQUAL) {
      g_old_dir = ravek::utf8(folder_of(own_path()));
      if (relaunch_from_temp()) return 0;
    }
  }
  g_done_dir = g_old_dir;
  read_language();

  set_dir(g_uninstall || !opt.dir ? (g_old_dir.empty() ? default_dir() : g_old_dir) : *opt.dir);
  g_update = opt.update && !g_uninstall;
  if (g_update) g_desktop = GetFileAttributesW((known_folder(FOLDERID_Desktop) + L"\\ravek.lnk").c_str()) !=
                           INVALID_FILE_ATTRIBUTES;

  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  const ui::WindowDesc desc{.title = g_uninstall ? L"ravek uninstall" : L"ravek setup",
                            .width = 760,
                            .height = 480,
                            .drag_height = 44,
                            .drag_right = 92};
  if (!ui::init(desc, argc, argv.data())) {
    MessageBoxW(nullptr, L"DirectX 11 is not available.", L"ravek", MB_OK | MB_ICONERROR);
    return 1;
  }
  if (g_update) start_job();
  ui::run(frame);
  ui::shutdown();
  if (g_worker.joinable()) g_worker.join();
  if (g_dlg.joinable()) g_dlg.detach();

  if ((g_uninstall && g_temp) || (g_update && runs_from_temp())) delete_self_later();
  return 0;
}

}  // namespace rvsetup

int main() { return rvsetup::run(); }
