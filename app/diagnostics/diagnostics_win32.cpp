// The system's side of the diagnostics: Windows' real version (RtlGetVersion, which no
// compatibility shim rewrites, and the update revision from the registry), Wine's when
// under it, the primary display, the processors, and the folders and names that the
// report replaces; and the probes of the platform paths for "--diagnostics".
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <cwchar>
#include <iterator>
#include <memory>

#include "click_sounds.h"
#include "core_isolation_win32.h"
#include "diagnostics.h"
#include "now_playing.h"
#include "proc_win32.h"
#include "settings.h"
#include "settings_file.h"
#include "utf16_win32.h"

namespace rvapp {

namespace {

// RTL_OSVERSIONINFOW (winternl.h).
struct OsVersionInfo {
  ULONG size, major, minor, build, platform;
  WCHAR csd[128];
};

std::string registry_text(HKEY key, const wchar_t* name) {
  wchar_t buf[64];
  DWORD bytes = sizeof buf;
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &bytes) != ERROR_SUCCESS ||
      type != REG_SZ)
    return {};
  return ravek::utf8(std::wstring(buf, wcsnlen(buf, std::min<size_t>(bytes / sizeof(wchar_t), std::size(buf)))));
}

diag::OsFacts os_facts() {
  diag::OsFacts os;
  using RtlGetVersionFn = LONG(WINAPI*)(OsVersionInfo*);
  if (auto get = ravek::find_proc<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion")) {
    OsVersionInfo v{};
    v.size = sizeof v;
    if (get(&v) >= 0) {
      os.major = v.major;
      os.minor = v.minor;
      os.build = v.build;
    }
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_QUERY_VALUE,
                    &key) == ERROR_SUCCESS) {
    DWORD ubr = 0, bytes = sizeof ubr, type = 0;
    if (RegQueryValueExW(key, L"UBR", nullptr, &type, reinterpret_cast<BYTE*>(&ubr), &bytes) == ERROR_SUCCESS &&
        type == REG_DWORD)
      os.revision = ubr;
    os.release = registry_text(key, L"DisplayVersion");
    if (os.release.empty()) os.release = registry_text(key, L"ReleaseId");
    RegCloseKey(key);
  }
  // NOTE: Wine exports its version from ntdll; Windows has no such function.
  using WineVersionFn = const char*(CDECL*)();
  if (auto wine = ravek::find_proc<WineVersionFn>(L"ntdll.dll", "wine_get_version")) os.wine = wine();
  return os;
}

diag::DisplayFacts display_facts() {
  diag::DisplayFacts d;
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
    d.width = static_cast<int>(mode.dmPelsWidth);
    d.height = static_cast<int>(mode.dmPelsHeight);
    // 0 and 1 stand for "the hardware's default", not a rate.
    d.refresh_hz = mode.dmDisplayFrequency > 1 ? static_cast<int>(mode.dmDisplayFrequency) : 0;
  }
  d.monitors = GetSystemMetrics(SM_CMONITORS);
  using DpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  const HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  UINT dpi_x = 0, dpi_y = 0;
  if (auto dpi = ravek::find_proc<DpiForMonitorFn>(LoadLibraryW(L"shcore.dll"), "GetDpiForMonitor");
      dpi && SUCCEEDED(dpi(primary, 0 /* MDT_EFFECTIVE_DPI */, &dpi_x, &dpi_y)) && dpi_x > 0) {
    d.scale = static_cast<float>(dpi_x) / 96.0f;
  } else if (HDC screen = GetDC(nullptr)) {
    d.scale = static_cast<float>(GetDeviceCaps(screen, LOGPIXELSX)) / 96.0f;
    ReleaseDC(nullptr, screen);
  }
  return d;
}

std::string known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) out = ravek::utf8(path);
  CoTaskMemFree(path);
  return out;
}

diag::PrivacyFacts privacy_facts() {
  diag::PrivacyFacts p;
  wchar_t name[256];
  DWORD n = GetEnvironmentVariableW(L"USERNAME", name, static_cast<DWORD>(std::size(name)));
  if (n > 0 && n < std::size(name)) p.user_names.push_back(ravek::utf8(std::wstring(name, n)));
  n = static_cast<DWORD>(std::size(name));
  if (GetComputerNameW(name, &n)) p.computer_name = ravek::utf8(std::wstring(name, n));
  wchar_t temp[MAX_PATH + 1];
  const DWORD t = GetTempPathW(static_cast<DWORD>(std::size(temp)), temp);
  p.folders = {{"%APPDATA%", known_folder(FOLDERID_RoamingAppData)},
               {"%LOCALAPPDATA%", known_folder(FOLDERID_LocalAppData)},
               {"%USERPROFILE%", known_folder(FOLDERID_Profile)},
               {"%TEMP%", t > 0 && t < std::size(temp) ? ravek::utf8(std::wstring(temp, t)) : std::string()},
               {"%PROGRAMFILES%", known_folder(FOLDERID_ProgramFiles)},
               {"%WINDIR%", known_folder(FOLDERID_Windows)}};
  // The profile folder may carry another name than the account (a renamed account, a
  // Microsoft account's first five letters).
  const std::filesystem::path profile(ravek::utf16(p.folders[2].second));
  if (profile.has_filename()) p.user_names.push_back(ravek::utf8(profile.filename().wstring()));
  return p;
}

std::string program_dir() {
  wchar_t path[MAX_PATH * 2];
  const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  if (n == 0 || n >= std::size(path)) return {};
  return ravek::utf8(std::filesystem::path(std::wstring(path, n)).parent_path().wstring());
}

}  // namespace

diag::Facts platform_facts() {
  diag::Facts f;
  f.os = os_facts();
  f.display = display_facts();
  f.processors = static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
  f.privacy = privacy_facts();
  f.program_dir = program_dir();
  f.data_dir = ravek::utf8(ui::Settings::dir().wstring());
  wchar_t buf[4];
  f.data_dir_override = GetEnvironmentVariableW(ui::settings_file::kDataDirVariable, buf, 4) > 0;
  return f;
}

void probe_platform_paths() {
  const std::array<diag::PathNote, diag::kEdges> seen = diag::paths();
  const auto tried = [&seen](diag::Edge e) { return seen[static_cast<size_t>(e)].seen; };
  if (!tried(diag::Edge::isolation)) ravek::cpu_sets();
  if (!tried(diag::Edge::audio)) ravek::make_platform_sound_device()->open(48000);
  if (!tried(diag::Edge::media)) {
    // Without a runtime the source cannot even be made; that, too, is "none".
    if (std::unique_ptr<MediaSource> source = make_media_source()) source->connect();
  }
}

}  // namespace rvapp
