// The installer end to end under Wine, in a prefix of this test's own (scratch-prefix):
// installs driven through the window's simulated mouse (shot mode), then the files, the
// shortcuts read back, the "Apps" values and settings.ini checked; a reinstall elsewhere; an
// update that waits for a file in use; a read-only target; the uninstaller started through
// UninstallString, restarting from a temporary folder whose path holds every character a
// command line can trip on, and deleting itself afterwards. Every screen is shot in both
// languages into shots/ beside the test.
//
// The tests run in order and build on each other's install, as a user's machine would.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "png_win32.h"
#include "process_win32.h"
#include "ravek_version.h"
#include "settings.h"

namespace rvsetup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ravek::testing::Process;
using ravek::testing::quoted;

// Where the window's controls are in its 760 × 480 client area at scale 1.
constexpr POINT kPrimary{407, 386};   // Install / Update / Uninstall / Retry / Start ravek
constexpr POINT kDesktopRow{420, 298};
constexpr POINT kWipeRow{420, 165};
constexpr POINT kRussian{711, 458};
constexpr int kFrames = 60;  // enough for a job to end and its page to show on a quiet machine

const wchar_t kAppsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ravek";

std::wstring wide(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

fs::path known(const GUID& id) {
  PWSTR p = nullptr;
  fs::path out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &p))) out = p;
  CoTaskMemFree(p);
  return out;
}

fs::path installer(char v) { return ravek::testing::exe_dir() / (std::string("ravek-setup-test-") + v + ".exe"); }
fs::path data_dir() { return known(FOLDERID_RoamingAppData) / L"ravek"; }
fs::path settings_file() { return data_dir() / L"settings.ini"; }
fs::path start_link() { return known(FOLDERID_Programs) / L"ravek.lnk"; }
fs::path desktop_link() { return known(FOLDERID_Desktop) / L"ravek.lnk"; }
fs::path base() { return known(FOLDERID_LocalAppData) / L"ravek-test"; }
// A temporary folder with spaces, &, %, ^, !, parentheses and non-ASCII letters.
fs::path awkward_temp() { return base() / L"t m p & 100% ^x !y (z) Жёж"; }

std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::wstring reg_text(const wchar_t* name) {
  wchar_t buf[1024];
  DWORD size = sizeof buf;
  if (RegGetValueW(HKEY_CURRENT_USER, kAppsKey, name, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS) return {};
  return buf;
}

DWORD reg_dword(const wchar_t* name) {
  DWORD v = 0, size = sizeof v;
  if (RegGetValueW(HKEY_CURRENT_USER, kAppsKey, name, RRF_RT_REG_DWORD, nullptr, &v, &size) != ERROR_SUCCESS)
    return 0xFFFFFFFF;
  return v;
}

bool apps_key_exists() {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kAppsKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

struct Link {
  std::wstring target, workdir;
};
// A shell link read back through the shell.
std::optional<Link> read_link(const fs::path& path) {
  IShellLinkW* sl = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&sl))))
    return std::nullopt;
  std::optional<Link> out;
  IPersistFile* pf = nullptr;
  if (SUCCEEDED(sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf)))) {
    if (SUCCEEDED(pf->Load(path.c_str(), STGM_READ))) {
      wchar_t target[MAX_PATH] = L"", dir[MAX_PATH] = L"";
      sl->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
      sl->GetWorkingDirectory(dir, MAX_PATH);
      out = Link{target, dir};
    }
    pf->Release();
  }
  sl->Release();
  return out;
}

bool has_rcdata(const fs::path& exe, int id) {
  HMODULE m = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!m) return false;
  const bool found = FindResourceW(m, MAKEINTRESOURCEW(id), RT_RCDATA) != nullptr;
  FreeLibrary(m);
  return found;
}

bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

fs::path shot_path(const std::string& name) {
  const fs::path dir = ravek::testing::exe_dir() / "shots";
  fs::create_directories(dir);
  return dir / ("setup-" + name + ".png");
}

// Runs `command` in shot mode, `options` added, and waits for it; false when it did not end.
bool shoot(const std::string& name, const std::wstring& command, const std::wstring& options = L"",
           int frames = kFrames) {
  const fs::path png = shot_path(name);
  fs::remove(png);
  Process p(command + L" --shot " + quoted(png) + L" --frames " + std::to_wstring(frames) + L" " + options);
  if (!p.ok()) return false;
  const int code = p.wait(90000);
  EXPECT_EQ(code, 0) << name;
  const auto pic = ravek::testing::read_png(png);
  EXPECT_TRUE(pic && pic->varied()) << name;
  return code == 0;
}

// Runs `command` with every frame saved (motion mode) and keeps frames `keep` (index, -1
// for the last one saved, and name) as shots; true when it ended and each kept frame was
// there. The pages of a running job show only between two frames, and a window that leaves
// before its last frame writes no single shot.
bool shoot_frames(const std::wstring& command, const std::wstring& options, int frames,
                  const std::vector<std::pair<int, std::string>>& keep) {
  const fs::path dir = ravek::testing::exe_dir() / "motion-frames";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  Process p(command + L" --motion " + quoted(dir) + L" --frames " + std::to_wstring(frames) + L" " + options);
  if (!p.ok()) return false;
  const int code = p.wait(120000);
  EXPECT_EQ(code, 0);
  bool all = code == 0;
  int last = -1;
  for (const auto& e : fs::directory_iterator(dir, ec)) last = std::max(last, _wtoi(e.path().stem().c_str()));
  for (const auto& [wanted, name] : keep) {
    const int index = wanted < 0 ? last : wanted;
    std::wstring file = std::to_wstring(index);
    file = std::wstring(5 - std::min<size_t>(5, file.size()), L'0') + file + L".png";
    const fs::path png = shot_path(name);
    fs::remove(png);
    all = fs::exists(dir / file) && fs::copy_file(dir / file, png, ec) && all;
    EXPECT_TRUE(fs::exists(png)) << name;
  }
  fs::remove_all(dir, ec);
  return all;
}

std::wstring click(POINT p, int frame) {
  return L"--click " + std::to_wstring(p.x) + L"," + std::to_wstring(p.y) + L"," + std::to_wstring(frame);
}
// A second click in the same run: a drag that starts and ends on the point.
std::wstring late_click(POINT p, int frame) {
  const std::wstring xy = std::to_wstring(p.x) + L"," + std::to_wstring(p.y);
  return L"--drag " + xy + L"," + xy + L"," + std::to_wstring(frame);
}

void write_settings(std::vector<std::pair<std::string, std::string>> values) {
  fs::create_directories(data_dir());
  ui::Settings s(settings_file());
  s.values.clear();
  for (auto& [k, v] : values) s.set(k, v);
  ASSERT_TRUE(s.save());
}

std::string setting(const char* key) { return ui::Settings(settings_file()).str(key, "<none>"); }

template <typename F>
bool eventually(F done, std::chrono::milliseconds limit) {
  for (auto waited = 0ms; waited < limit; waited += 100ms) {
    if (done()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return done();
}

class SetupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
};

fs::path first_dir() { return base() / L"Edge Dir"; }
fs::path moved_dir() { return base() / L"Moved ravek"; }

// [SECTION] the program file

// The installers carry the payload, the fonts, a manifest that never asks for elevation and
// a version block; the shipped one too, once the launcher is part of the build.
TEST_F(SetupTest, InstallerCarriesPayloadManifestAndVersion) {
  std::vector<fs::path> programs{installer('a')};
#ifdef RAVEK_SHIPPED_SETUP
  programs.push_back(ravek::testing::exe_dir() / RAVEK_SHIPPED_SETUP);
#endif
  for (const fs::path& exe : programs) {
    for (int id : {301, 302, 303, 101, 102, 103, 104}) EXPECT_TRUE(has_rcdata(exe, id)) << exe << " " << id;
    HMODULE m = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(m) << exe;
    HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_TRUE(r) << "no manifest in " << exe;
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(m, r))), SizeofResource(m, r));
    EXPECT_NE(manifest.find("name=\"ravek.setup\""), std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\" uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(manifest.find("8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"), std::string::npos);
    FreeLibrary(m);

    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(exe.c_str(), &ignored));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    auto text = [&](const wchar_t* name) {
      wchar_t* v = nullptr;
      UINT len = 0;
      const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
      return VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&v), &len) && v ? std::wstring(v)
                                                                                             : std::wstring();
    };
    EXPECT_EQ(text(L"FileDescription"), L"ravek setup");
    EXPECT_EQ(text(L"CompanyName"), L"ravek");
    EXPECT_EQ(text(L"ProductName"), L"ravek");
    EXPECT_EQ(text(L"FileVersion"), wide(ravek::kBuildVersion) + L".0");
    EXPECT_EQ(text(L"OriginalFilename"), exe.filename().wstring());
  }
}

// [SECTION] pages before anything is installed

TEST_F(SetupTest, FolderPageAndRefusedFoldersInBothLanguages) {
  std::error_code ec;
  fs::remove_all(data_dir(), ec);
  ASSERT_FALSE(apps_key_exists()) << "the scratch prefix must start clean";
  const std::wstring a = quoted(installer('a'));
  EXPECT_TRUE(shoot("install-en", a, L"", 10));
  // The language switch: clicked, the page turns Russian.
  EXPECT_TRUE(shoot("install-ru", a, click(kRussian, 2), 10));
  // A relative folder and a bare drive are refused with the full-path message.
  EXPECT_TRUE(shoot("failed-relative-en", a + L" --dir ravek", click(kPrimary, 2), 30));
  EXPECT_TRUE(shoot("failed-bare-drive-ru", a + L" --dir C:", click(kRussian, 1) + L" " + late_click(kPrimary, 4), 30));
  // A folder that resolves to the drive itself is refused as well, however it is typed.
  EXPECT_TRUE(shoot("failed-drive-root-en", a + L" --dir C:\\.", click(kPrimary, 2), 30));
  EXPECT_TRUE(shoot("failed-drive-root-parent-en", a + L" --dir C:\\ravek-x\\..", click(kPrimary, 2), 30));
  EXPECT_FALSE(fs::exists(L"C:\\ravek.exe")) << "installed into the drive's root";
  EXPECT_FALSE(apps_key_exists());
  EXPECT_FALSE(fs::exists(settings_file())) << "a refused install writes nothing";
}

// [SECTION] install

TEST_F(SetupTest, InstallsFilesShortcutsAppsEntryAndLanguage) {
  std::error_code ec;
  fs::remove_all(base(), ec);
  fs::create_directories(base());
  const fs::path dir = first_dir();
  // Typed with spaces around it and a trailing backslash: installed without them.
  const std::wstring typed = L"  " + dir.wstring() + L"\\  ";
  ASSERT_TRUE(shoot("done-en", quoted(installer('a')) + L" --dir \"" + typed + L"\"", click(kPrimary, 2)));

  for (const char* name : {"ravek.exe", "ravek-core.exe", "THIRD-PARTY-NOTICES.txt", "uninstall.exe"})
    EXPECT_TRUE(fs::exists(dir / name)) << name;
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().extension(), ".new") << e.path() << " left behind";
  EXPECT_EQ(read_file(dir / "THIRD-PARTY-NOTICES.txt"), "test notices a\n");
  EXPECT_EQ(read_file(dir / "ravek.exe"), read_file(ravek::testing::exe_dir() / "setup_stub_launcher.exe"));
  // NOTE: Wine 8's UpdateResourceW accepts a deletion and then writes the resource back
  //       unchanged, so only Windows strips the copy; Wine's stays whole and still finds
  //       uninstall mode through "--uninstall" in UninstallString (tested below).
  if (!under_wine()) {
    EXPECT_FALSE(has_rcdata(dir / "uninstall.exe", 301)) << "the uninstaller carries no payload";
    EXPECT_FALSE(has_rcdata(dir / "uninstall.exe", 302));
  }
  EXPECT_TRUE(has_rcdata(dir / "uninstall.exe", 101)) << "the uninstaller keeps its fonts";

  const std::wstring launcher = dir.wstring() + L"\\ravek.exe";
  for (const fs::path& lnk : {start_link(), desktop_link()}) {
    const auto link = read_link(lnk);
    ASSERT_TRUE(link) << lnk;
    EXPECT_EQ(CompareStringOrdinal(link->target.c_str(), -1, launcher.c_str(), -1, TRUE), CSTR_EQUAL)
        << std::string(link->target.begin(), link->target.end());
    EXPECT_EQ(CompareStringOrdinal(link->workdir.c_str(), -1, dir.c_str(), -1, TRUE), CSTR_EQUAL);
  }

  EXPECT_EQ(reg_text(L"DisplayName"), L"ravek");
  EXPECT_EQ(reg_text(L"DisplayVersion"), wide(ravek::kBuildVersion));
  EXPECT_EQ(reg_text(L"Publisher"), L"ravek");
  EXPECT_EQ(reg_text(L"InstallLocation"), dir.wstring());
  EXPECT_EQ(reg_text(L"DisplayIcon"), launcher + L",0");
  EXPECT_EQ(reg_text(L"UninstallString"), L"\"" + dir.wstring() + L"\\uninstall.exe\" --uninstall");
  EXPECT_EQ(reg_dword(L"NoModify"), 1u);
  EXPECT_EQ(reg_dword(L"NoRepair"), 1u);
  EXPECT_EQ(reg_dword(L"EstimatedSize"), static_cast<DWORD>(fs::file_size(installer('a')) / 1024));
  EXPECT_EQ(setting("lang"), "en") << "a first install writes the language shown";

  // The installed launcher starts.
  Process launcher_run(quoted(dir / "ravek.exe"));
  ASSERT_TRUE(launcher_run.ok());
  EXPECT_EQ(launcher_run.wait(20000), 0);
  EXPECT_TRUE(fs::exists(dir / "started.txt"));
  fs::remove(dir / "started.txt");
}

// The installed folder named another way - through a second drive letter for the same
// place (scratch-prefix maps R: to C:'s root) or by its 8.3 short name - is the same
// folder: reinstalling there keeps the files it has just written instead of removing
// them as "the old copy".
TEST_F(SetupTest, ReinstallThroughAnotherNameOfTheSameFolderKeepsIt) {
  const fs::path dir = first_dir();
  ASSERT_EQ(reg_text(L"InstallLocation"), dir.wstring());
  const std::wstring c_path = dir.wstring();
  ASSERT_TRUE(c_path.size() > 2 && (c_path[0] == L'C' || c_path[0] == L'c') && c_path[1] == L':');
  std::vector<std::pair<std::string, std::wstring>> names;
  if (GetFileAttributesW(L"R:\\") != INVALID_FILE_ATTRIBUTES) names.push_back({"drive R", L"R" + c_path.substr(1)});
  wchar_t short_name[MAX_PATH] = {};
  const DWORD n = GetShortPathNameW(c_path.c_str(), short_name, MAX_PATH);
  if (n > 0 && n < MAX_PATH && c_path != short_name) names.push_back({"8.3 name", short_name});
  if (names.empty()) GTEST_SKIP() << "no second name for the folder here";
  names.push_back({"back to the first name", c_path});
  for (const auto& [what, other] : names) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(shoot("done-same-folder", quoted(installer('a')) + L" --dir " + quoted(fs::path(other)), click(kPrimary, 2)));
    for (const char* name : {"ravek.exe", "ravek-core.exe", "THIRD-PARTY-NOTICES.txt", "uninstall.exe"})
      EXPECT_TRUE(fs::exists(dir / name)) << name << " was removed as if it were the old copy";
  }
  EXPECT_EQ(reg_text(L"InstallLocation"), dir.wstring());
}

// A reinstall into another folder takes the old copy away and keeps the user's settings and
// language; the page says "Update" since a copy is registered.
TEST_F(SetupTest, ReinstallElsewhereMovesTheInstallAndKeepsSettings) {
  ASSERT_TRUE(apps_key_exists());
  write_settings({{"lang", "ru"}, {"kps", "77"}});
  const std::wstring a = quoted(installer('a'));
  EXPECT_TRUE(shoot("update-page-ru", a, L"", 10));
  ASSERT_TRUE(shoot("done-moved-ru", a + L" --dir " + quoted(moved_dir()), click(kPrimary, 2)));
  EXPECT_FALSE(fs::exists(first_dir())) << "the old folder goes when only our files were in it";
  EXPECT_TRUE(fs::exists(moved_dir() / "ravek-core.exe"));
  EXPECT_EQ(reg_text(L"InstallLocation"), moved_dir().wstring());
  EXPECT_EQ(setting("lang"), "ru");
  EXPECT_EQ(setting("kps"), "77");
}

// [SECTION] update

TEST_F(SetupTest, UpdateWaitsForFilesInUseKeepsDesktopChoiceAndStartsLauncher) {
  const fs::path dir = moved_dir();
  ASSERT_TRUE(fs::exists(dir / "ravek.exe"));
  fs::remove(desktop_link());  // the user deleted it
  // The newer installer, downloaded into an awkward temporary folder under a name cmd
  // could misread.
  fs::create_directories(awkward_temp());
  const fs::path download = awkward_temp() / L"ravek setup (b) & 1%.exe";
  fs::copy_file(installer('b'), download, fs::copy_options::overwrite_existing);

  // The application is still closing: its file stays open for two seconds.
  HANDLE held = CreateFileW((dir / L"ravek-core.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::wstring tmp = awkward_temp().wstring();
  SetEnvironmentVariableW(L"TMP", tmp.c_str());
  SetEnvironmentVariableW(L"TEMP", tmp.c_str());
  Process update(quoted(download) + L" --update --dir " + quoted(dir));
  SetEnvironmentVariableW(L"TMP", nullptr);
  SetEnvironmentVariableW(L"TEMP", nullptr);
  ASSERT_TRUE(update.ok());
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(read_file(dir / "THIRD-PARTY-NOTICES.txt"), "test notices a\n") << "nothing replaced while in use";
  CloseHandle(held);
  // The update then starts the launcher, a Wine program that takes its seconds on a loaded
  // machine: the bound is generous.
  EXPECT_EQ(update.wait(90000), 0);

  EXPECT_EQ(read_file(dir / "THIRD-PARTY-NOTICES.txt"), "test notices b\n");
  EXPECT_FALSE(fs::exists(desktop_link())) << "an update keeps the user's choice";
  EXPECT_TRUE(fs::exists(start_link()));
  ASSERT_TRUE(eventually([&] { return fs::exists(dir / "started.txt"); }, 10s)) << "the launcher was not started";
  const std::string started = read_file(dir / "started.txt");
  EXPECT_NE(started.find("from=") , std::string::npos);
  EXPECT_EQ(started.find("from=\r"), std::string::npos) << "the window's rectangle is handed over: " << started;
  fs::remove(dir / "started.txt");
  // The downloaded installer deletes itself once it has ended.
  EXPECT_TRUE(eventually([&] { return fs::is_empty(awkward_temp()); }, 20s)) << "the downloaded installer stays";
}

TEST_F(SetupTest, ShotOfTheUpdateWaitingForTheApplication) {
  const fs::path dir = moved_dir();
  HANDLE held = CreateFileW((dir / L"ravek-core.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The shot is taken while the job still waits; the job ends once the file is free.
  const fs::path png = shot_path("updating-ru");
  fs::remove(png);
  Process p(quoted(installer('b')) + L" --update --dir " + quoted(dir) + L" --shot " + quoted(png) + L" --frames 20");
  EXPECT_TRUE(eventually([&] { return fs::exists(png); }, 120s));
  CloseHandle(held);
  EXPECT_EQ(p.wait(30000), 0);
  fs::remove(dir / "started.txt");
  // Nothing in use: the job ends at once, and the last frame before the window leaves for
  // the launcher shows the done page.
  write_settings({{"lang", "en"}});
  EXPECT_TRUE(shoot_frames(quoted(installer('b')) + L" --update --dir " + quoted(dir), L"", 300, {{-1, "updated-en"}}));
  EXPECT_TRUE(eventually([&] { return fs::exists(dir / "started.txt"); }, 10s)) << "the launcher was not started";
  fs::remove(dir / "started.txt");
}

// Which file is at `p` (file index and last write), to tell a file put in its place from
// the one that was there.
std::pair<uint64_t, uint64_t> file_identity(const fs::path& p) {
  HANDLE h = CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {0, 0};
  BY_HANDLE_FILE_INFORMATION i{};
  GetFileInformationByHandle(h, &i);
  CloseHandle(h);
  return {(uint64_t{i.nFileIndexHigh} << 32) | i.nFileIndexLow,
          (uint64_t{i.ftLastWriteTime.dwHighDateTime} << 32) | i.ftLastWriteTime.dwLowDateTime};
}

// A file the installer may not replace (the third one written): the message names it, the
// old file stays whole, and so do the files before it - never a new launcher beside an old
// application.
TEST_F(SetupTest, ReadOnlyTargetFailsAndKeepsTheOldFile) {
  const fs::path notices = moved_dir() / L"THIRD-PARTY-NOTICES.txt";
  ASSERT_EQ(read_file(notices), "test notices b\n");
  std::vector<std::pair<uint64_t, uint64_t>> before;
  for (const char* name : {"ravek.exe", "ravek-core.exe", "uninstall.exe"}) before.push_back(file_identity(moved_dir() / name));
  auto unchanged = [&] {
    std::vector<std::pair<uint64_t, uint64_t>> now;
    for (const char* name : {"ravek.exe", "ravek-core.exe", "uninstall.exe"}) now.push_back(file_identity(moved_dir() / name));
    return now == before;
  };
  SetFileAttributesW(notices.c_str(), FILE_ATTRIBUTE_READONLY);
  write_settings({{"lang", "en"}});
  EXPECT_TRUE(shoot("failed-readonly-en", quoted(installer('a')), click(kPrimary, 2)));
  EXPECT_EQ(read_file(notices), "test notices b\n");
  EXPECT_TRUE(unchanged()) << "a file before the read-only one was replaced";
  // The same in update mode, as the launcher starts it.
  write_settings({{"lang", "ru"}});
  EXPECT_TRUE(shoot("failed-update-ru", quoted(installer('a')) + L" --update --dir " + quoted(moved_dir())));
  EXPECT_EQ(read_file(notices), "test notices b\n");
  EXPECT_TRUE(unchanged()) << "a file before the read-only one was replaced";
  for (const auto& e : fs::directory_iterator(moved_dir()))
    EXPECT_TRUE(e.path().extension() != ".new" && e.path().extension() != ".old") << e.path() << " left behind";
  SetFileAttributesW(notices.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// [SECTION] uninstall

// The uninstaller's pages, from a copy that believes it is the temporary one.
TEST_F(SetupTest, UninstallPagesInBothLanguages) {
  const fs::path dir = moved_dir();
  for (const char* lang : {"en", "ru"}) {
    write_settings({{"lang", lang}});
    for (int page = 0; page < 3; ++page) {
      // A name of its own per run: the copy before this one deletes itself by its path a
      // little after it ends, and must not take this one with it.
      const fs::path copy = base() / ("uninstall-copy-" + std::string(lang) + std::to_string(page) + ".exe");
      fs::copy_file(dir / "uninstall.exe", copy, fs::copy_options::overwrite_existing);
      const std::wstring cmd = quoted(copy) + L" --uninstall --temp --dir " + quoted(dir);
      HANDLE held = INVALID_HANDLE_VALUE;
      std::wstring opts;
      std::string name;
      if (page == 0) name = "uninstall";
      if (page == 1) name = "uninstall-wipe", opts = click(kWipeRow, 2);
      if (page == 2) {
        // The application is open: the uninstall fails and says so.
        name = "uninstall-failed";
        held = CreateFileW((dir / L"ravek.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        opts = click(kPrimary, 2);
      }
      EXPECT_TRUE(shoot(name + "-" + lang, cmd, opts, page == 2 ? kFrames : 10));
      if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
      EXPECT_TRUE(eventually([&] { return !fs::exists(copy); }, 20s)) << "the temporary copy stays";
    }
  }
  EXPECT_TRUE(fs::exists(dir / "ravek.exe")) << "nothing was removed";
}

// Started as Windows starts it from "Apps": uninstall.exe restarts from the temporary
// folder, removes everything but the settings, and its copy goes afterwards.
TEST_F(SetupTest, UninstallFromAppsRemovesEverythingAndKeepsSettings) {
  write_settings({{"lang", "en"}, {"kps", "77"}});
  const std::wstring uninstall = reg_text(L"UninstallString");
  ASSERT_FALSE(uninstall.empty());
  fs::create_directories(awkward_temp());
  const std::wstring tmp = awkward_temp().wstring();
  SetEnvironmentVariableW(L"TMP", tmp.c_str());
  SetEnvironmentVariableW(L"TEMP", tmp.c_str());
  const fs::path png = shot_path("uninstalled-en");
  fs::remove(png);
  Process p(uninstall + L" --shot " + quoted(png) + L" --frames " + std::to_wstring(kFrames) + L" " +
            click(kPrimary, 2));
  SetEnvironmentVariableW(L"TMP", nullptr);
  SetEnvironmentVariableW(L"TEMP", nullptr);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.wait(60000), 0) << "uninstall.exe hands over to its copy and ends";
  EXPECT_TRUE(eventually([&] { return fs::exists(png); }, 180s)) << "the temporary copy did not run";
  EXPECT_TRUE(eventually([&] { return !fs::exists(moved_dir()); }, 20s)) << "the install folder stays";
  EXPECT_FALSE(fs::exists(start_link()));
  EXPECT_FALSE(fs::exists(desktop_link()));
  EXPECT_FALSE(apps_key_exists());
  EXPECT_EQ(setting("kps"), "77") << "settings are kept unless asked";
  EXPECT_TRUE(eventually([&] { return fs::is_empty(awkward_temp()); }, 20s)) << "the temporary copy stays";
}

TEST_F(SetupTest, UninstallCanWipeSettings) {
  ASSERT_TRUE(shoot("done-again-en", quoted(installer('a')) + L" --dir " + quoted(first_dir()), click(kPrimary, 2)));
  ASSERT_TRUE(apps_key_exists());
  write_settings({{"lang", "en"}, {"kps", "77"}});
  Process p(reg_text(L"UninstallString") + L" --shot " + quoted(shot_path("uninstalled-wiped-en")) + L" --frames " +
            std::to_wstring(kFrames) + L" " + click(kWipeRow, 2) + L" " + late_click(kPrimary, 5));
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.wait(60000), 0);
  EXPECT_TRUE(eventually([&] { return !fs::exists(first_dir()) && !fs::exists(data_dir()); }, 180s));
  EXPECT_FALSE(apps_key_exists());
}

// Runs the registered uninstaller as "Apps" does, presses Uninstall, and waits until its
// temporary copy has drawn its last frame into shots/<name>.png.
bool uninstall_from_apps(const std::string& name) {
  const fs::path png = shot_path(name);
  fs::remove(png);
  Process p(reg_text(L"UninstallString") + L" --shot " + quoted(png) + L" --frames " + std::to_wstring(kFrames) +
            L" " + click(kPrimary, 2));
  return p.ok() && p.wait(60000) == 0 && eventually([&] { return fs::exists(png); }, 180s);
}

// A file that cannot be deleted (read-only here) is named, and the "Apps" entry stays so the
// uninstall can run again; once it can, all goes - but a folder the user had before the
// install (their Documents, say) stays, even empty.
TEST_F(SetupTest, UninstallKeepsTheEntryWhileFilesRemainAndTheUsersOwnFolder) {
  const fs::path chosen = base() / L"My Documents";
  fs::create_directories(chosen);
  write_settings({{"lang", "en"}});
  ASSERT_TRUE(shoot("done-chosen-en", quoted(installer('a')) + L" --dir " + quoted(chosen), click(kPrimary, 2)));
  ASSERT_TRUE(fs::exists(chosen / "ravek-core.exe"));
  SetFileAttributesW((chosen / L"ravek-core.exe").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(uninstall_from_apps("uninstall-left-en"));
  EXPECT_TRUE(fs::exists(chosen / "ravek-core.exe"));
  EXPECT_TRUE(apps_key_exists()) << "the entry went while a file remains";
  SetFileAttributesW((chosen / L"ravek-core.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(uninstall_from_apps("uninstalled-chosen-en"));
  EXPECT_TRUE(eventually([&] { return !apps_key_exists(); }, 20s));
  EXPECT_FALSE(fs::exists(chosen / "ravek-core.exe"));
  EXPECT_TRUE(fs::exists(chosen)) << "the user's own folder was removed";
  std::error_code ec;
  fs::remove_all(chosen, ec);
}

// Under Wine: the Unix path of a Windows one, and a Unix command run to its end (a Wine
// program may start a Unix program). The command line must hold no blanks inside words.
std::string unix_path(const fs::path& p) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unix_name =
      reinterpret_cast<UnixName>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* u = unix_name ? unix_name(p.c_str()) : nullptr;
  const std::string out = u ? u : "";
  if (u) HeapFree(GetProcessHeap(), 0, u);
  return out;
}
void run_unix(const std::string& cmd) {
  Process p(std::wstring(cmd.begin(), cmd.end()));
  if (p.ok()) p.wait(20000);
}

bool is_link(const fs::path& p) {
  const DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A folder link at `link` to `target`. Windows makes a symbolic link; Wine 8's
// CreateSymbolicLinkW reports success and makes nothing, but Wine shows a Unix symbolic
// link as a folder link. Neither path may hold blanks.
bool make_folder_link(const fs::path& link, const fs::path& target) {
  constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | kUnprivileged);
  if (is_link(link) || !under_wine()) return is_link(link);
  const std::string from = unix_path(target), to = unix_path(link.parent_path());
  if (from.empty() || to.empty()) return false;
  run_unix("/bin/ln -s " + from + " " + to + "/" + link.filename().string());
  return is_link(link);
}

// "Also delete settings and profiles" removes a link inside the data folder as a link: the
// folder it points at, and the file in it, stay.
TEST_F(SetupTest, WipeLeavesWhatALinkPointsAt) {
  ASSERT_TRUE(shoot("done-link-en", quoted(installer('a')) + L" --dir " + quoted(first_dir()), click(kPrimary, 2)));
  write_settings({{"lang", "en"}});
  const fs::path outside = base() / L"linked-target";
  fs::create_directories(outside);
  std::ofstream(outside / "keep.txt") << "keep";
  if (!make_folder_link(data_dir() / L"linked", outside)) {
    // Whatever /bin/ln made but Wine does not show as a link must not stay for later tests.
    if (under_wine()) run_unix("/bin/rm -f " + unix_path(data_dir()) + "/linked");
    GTEST_SKIP() << "no folder link could be made here";
  }
  Process p(reg_text(L"UninstallString") + L" --shot " + quoted(shot_path("uninstalled-link-en")) + L" --frames " +
            std::to_wstring(kFrames) + L" " + click(kWipeRow, 2) + L" " + late_click(kPrimary, 5));
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.wait(60000), 0);
  EXPECT_TRUE(eventually([&] { return !fs::exists(first_dir()) && !fs::exists(data_dir() / "settings.ini"); }, 180s));
  EXPECT_EQ(read_file(outside / "keep.txt"), "keep") << "the wipe went through the link";
  // NOTE: Wine cannot remove a Unix link to a folder that holds files: it stays there.
  if (!under_wine()) {
    EXPECT_FALSE(fs::exists(data_dir()));
  }
  if (is_link(data_dir() / L"linked")) run_unix("/bin/rm " + unix_path(data_dir()) + "/linked");
  RemoveDirectoryW(data_dir().c_str());
}

// The working pages, which last only while a job runs, and the done pages after them: an
// install and an uninstall in each language, every frame saved and the ones after the click
// and at the end kept. The uninstall also deletes the settings, made of many files here, so
// that it lasts long enough to be seen.
TEST_F(SetupTest, WorkingAndDonePagesInBothLanguages) {
  const fs::path dir = base() / L"Pages ravek";
  for (const char* lang : {"en", "ru"}) {
    SCOPED_TRACE(lang);
    write_settings({{"lang", lang}});
    const std::string l = lang;
    // The click lands on frame 3; the job starts there, and frame 4 is the first drawn after.
    EXPECT_TRUE(shoot_frames(quoted(installer('a')) + L" --dir " + quoted(dir), click(kPrimary, 2), 40,
                             {{4, "installing-" + l}, {39, "done-" + l + "-motion"}}));
    ASSERT_TRUE(fs::exists(dir / "uninstall.exe"));
    // A name of its own per language: the copy before this one deletes itself by its path
    // a little after it ends, and must not take this one with it.
    const fs::path copy = base() / ("uninstall-copy-" + l + ".exe");
    fs::copy_file(dir / "uninstall.exe", copy, fs::copy_options::overwrite_existing);
    fs::create_directories(data_dir() / "bulk");
    for (int i = 0; i < 3000; ++i) std::ofstream(data_dir() / "bulk" / (std::to_string(i) + ".txt")) << i;
    // The wipe option on frame 2, Uninstall pressed on 5 and released on 17; 18 is the first
    // frame drawn after.
    EXPECT_TRUE(shoot_frames(quoted(copy) + L" --uninstall --temp --dir " + quoted(dir),
                             click(kWipeRow, 2) + L" " + late_click(kPrimary, 5), 60,
                             {{18, "removing-" + l}, {59, "uninstalled-" + l + "-motion"}}));
    EXPECT_TRUE(eventually([&] { return !fs::exists(dir) && !fs::exists(data_dir()); }, 20s))
        << "the install folder or the settings stay";
    EXPECT_TRUE(eventually([&] { return !fs::exists(copy); }, 20s)) << "the temporary copy stays";
  }
  EXPECT_FALSE(apps_key_exists());
}

// [SECTION] the shipped installer

// The real programs: an update-mode install as the launcher starts it puts the launcher and
// the application in place and starts the real launcher, whose window shows; the installer
// then ends, and the launcher closes cleanly when asked.
TEST_F(SetupTest, ShippedUpdateStartsTheRealLauncher) {
#ifndef RAVEK_SHIPPED_SETUP
  GTEST_SKIP() << "no shipped installer in this build";
#else
  const fs::path dir = base() / L"Real ravek";
  std::error_code ec;
  fs::remove_all(dir, ec);
  write_settings({{"lang", "en"}});
  Process setup(quoted(ravek::testing::exe_dir() / RAVEK_SHIPPED_SETUP) + L" --update --dir " + quoted(dir));
  ASSERT_TRUE(setup.ok());
  HWND window = nullptr;
  EXPECT_TRUE(eventually(
      [&] { return (window = FindWindowW(nullptr, L"ravek launcher")) != nullptr && IsWindowVisible(window); }, 90s))
      << "the launcher's window did not show";
  EXPECT_EQ(setup.wait(30000), 0) << "the installer did not end once the launcher showed";
  EXPECT_TRUE(fs::exists(dir / "ravek-core.exe"));
  EXPECT_EQ(reg_text(L"InstallLocation"), dir.wstring());
  ASSERT_TRUE(window);

  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  ASSERT_TRUE(process);
  wchar_t image[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  QueryFullProcessImageNameW(process, 0, image, &size);
  const std::wstring launcher = (dir / L"ravek.exe").wstring();
  EXPECT_EQ(CompareStringOrdinal(image, -1, launcher.c_str(), -1, TRUE), CSTR_EQUAL)
      << "the window belongs to another program";
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0) << "the launcher did not close";
  DWORD code = 1;
  GetExitCodeProcess(process, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(process);
#endif
}

}  // namespace
}  // namespace rvsetup
