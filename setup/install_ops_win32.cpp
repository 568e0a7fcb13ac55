// The installer's system calls: files written beside their targets and moved into place
// when whole, the uninstaller copy stripped of the payload, shell links, the "Apps" key and
// the per-user settings.
#include "install_ops_win32.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "install_rules.h"
#include "settings.h"
#include "setup_state.h"

namespace rvsetup {

// [SECTION] paths and registry

std::wstring known_folder(const GUID& id) {
  PWSTR p = nullptr;
  std::wstring out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &p)) && p) out = p;
  CoTaskMemFree(p);
  return out;
}

std::wstring own_path() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n < buf.size()) return buf.substr(0, n);
    buf.resize(buf.size() * 2);
  }
}

std::wstring data_dir() {
  const std::wstring base = known_folder(FOLDERID_RoamingAppData);
  return base.empty() ? base : base + L"\\ravek";
}

std::string apps_value(const wchar_t* name) {
  wchar_t buf[1024];  // 2048 bytes
  DWORD size = sizeof buf;
  if (RegGetValueW(HKEY_CURRENT_USER, ravek::utf16(kAppsKey).c_str(), name, RRF_RT_REG_SZ, nullptr, buf, &size) !=
      ERROR_SUCCESS)
    return {};
  return ravek::utf8(buf);
}

uint32_t apps_dword(const wchar_t* name) {
  DWORD v = 0, size = sizeof v;
  if (RegGetValueW(HKEY_CURRENT_USER, ravek::utf16(kAppsKey).c_str(), name, RRF_RT_REG_DWORD, nullptr, &v, &size) !=
      ERROR_SUCCESS)
    return 0;
  return v;
}

std::wstring full_path(const std::wstring& path) {
  wchar_t buf[260];
  const DWORD n = GetFullPathNameW(path.c_str(), 260, buf, nullptr);
  if (n < 1 || n > 259) return {};
  std::wstring out(buf, n);
  while (out.size() > 3 && out.back() == L'\\') out.pop_back();
  return out;
}

uint32_t install_kb() {
  WIN32_FILE_ATTRIBUTE_DATA a{};
  if (!GetFileAttributesExW(own_path().c_str(), GetFileExInfoStandard, &a)) return 0;
  const uint64_t size = (uint64_t{a.nFileSizeHigh} << 32) | a.nFileSizeLow;
  return static_cast<uint32_t>(size / 1024);
}

namespace {

std::wstring in(const std::string& dir, const char* name) { return ravek::utf16(dir) + L"\\" + ravek::utf16(name); }

std::wstring start_link() { return known_folder(FOLDERID_Programs) + L"\\ravek.lnk"; }
std::wstring desktop_link() { return known_folder(FOLDERID_Desktop) + L"\\ravek.lnk"; }

// The bytes to `path`, complete and on the disk, or a system error code.
uint32_t write_whole(const std::wstring& path, const void* data, DWORD size) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD written = 0;
  uint32_t code = 0;
  if (!WriteFile(f, data, size, &written, nullptr))
    code = GetLastError();
  else if (written != size)
    code = ERROR_DISK_FULL;  // a short write is a full disk
  else if (!FlushFileBuffers(f))
    code = GetLastError();
  CloseHandle(f);
  if (code) DeleteFileW(path.c_str());
  return code;
}

BOOL CALLBACK add_language(HMODULE, LPCWSTR, LPCWSTR, WORD lang, LONG_PTR out) {
  reinterpret_cast<std::vector<WORD>*>(out)->push_back(lang);
  return TRUE;
}

// Deletes the payload resources from the copy at `path`. A copy that cannot be updated
// stays whole: it still finds uninstall mode through "--uninstall" in UninstallString.
void strip_payload(const std::wstring& path) {
  HANDLE h = BeginUpdateResourceW(path.c_str(), FALSE);
  if (!h) return;
  for (const PayloadFile& f : kFiles) {
    std::vector<WORD> langs;
    EnumResourceLanguagesW(nullptr, RT_RCDATA, MAKEINTRESOURCEW(f.resource), add_language,
                           reinterpret_cast<LONG_PTR>(&langs));
    for (WORD lang : langs) UpdateResourceW(h, RT_RCDATA, MAKEINTRESOURCEW(f.resource), lang, nullptr, 0);
  }
  EndUpdateResourceW(h, FALSE);
}

bool make_link(const std::wstring& link, const std::wstring& target, const std::wstring& workdir) {
  IShellLinkW* sl = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&sl))))
    return false;
  sl->SetPath(target.c_str());
  sl->SetWorkingDirectory(workdir.c_str());
  sl->SetIconLocation(target.c_str(), 0);
  sl->SetDescription(L"ravek");
  IPersistFile* pf = nullptr;
  bool ok = false;
  if (SUCCEEDED(sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf)))) {
    ok = SUCCEEDED(pf->Save(link.c_str(), TRUE));
    pf->Release();
  }
  sl->Release();
  return ok;
}

}  // namespace

// [SECTION] the job's operations

uint32_t WinOps::create_folder(const std::string& dir) {
  return static_cast<uint32_t>(SHCreateDirectoryExW(nullptr, ravek::utf16(dir).c_str(), nullptr));
}

bool WinOps::any_in_use(const std::string& dir) {
  for (const PayloadFile& f : kFiles) {
    HANDLE h = CreateFileW(in(dir, f.name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
    } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
      return true;
    }
  }
  return false;
}

void WinOps::sleep_ms(int ms) { Sleep(static_cast<DWORD>(ms)); }

uint32_t WinOps::stage_payload(const std::string& dir, int resource, const char* name) {
  HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(resource), RT_RCDATA);
  HGLOBAL g = r ? LoadResource(nullptr, r) : nullptr;
  const void* data = g ? LockResource(g) : nullptr;
  if (!data) return ERROR_RESOURCE_DATA_NOT_FOUND;
  const std::wstring target = in(dir, name);
  // NOTE: Windows refuses to replace a read-only file (access denied); Wine replaces it.
  //       Asking first keeps both alike, before anything is written.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return ERROR_ACCESS_DENIED;
  return write_whole(target + L".new", data, SizeofResource(nullptr, r));
}

uint32_t WinOps::stage_uninstaller(const std::string& dir) {
  const std::wstring fresh = in(dir, kUninstaller) + L".new";
  if (!CopyFileW(own_path().c_str(), fresh.c_str(), FALSE)) {
    const uint32_t code = GetLastError();
    DeleteFileW(fresh.c_str());
    return code;
  }
  strip_payload(fresh);
  return 0;
}

uint32_t WinOps::swap_in(const std::string& dir, const char* name) {
  const std::wstring target = in(dir, name), fresh = target + L".new", old = target + L".old";
  const bool had = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (had && !MoveFileExW(target.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING)) return GetLastError();
  if (MoveFileExW(fresh.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  const uint32_t code = GetLastError();
  if (had) MoveFileExW(old.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
  return code;
}

void WinOps::swap_back(const std::string& dir, const char* name) {
  const std::wstring target = in(dir, name), old = target + L".old";
  if (GetFileAttributesW(old.c_str()) != INVALID_FILE_ATTRIBUTES)
    MoveFileExW(old.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
  else
    DeleteFileW(target.c_str());
}

void WinOps::drop_spares(const std::string& dir, const char* name) {
  const std::wstring target = in(dir, name);
  DeleteFileW((target + L".new").c_str());
  DeleteFileW((target + L".old").c_str());
}

bool WinOps::make_start_link(const std::string& dir) {
  const std::wstring folder = known_folder(FOLDERID_Programs);
  if (folder.empty()) return false;
  SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  return make_link(start_link(), in(dir, kLauncher), ravek::utf16(dir));
}

void WinOps::set_desktop_link(const std::string& dir, bool want) {
  if (want)
    make_link(desktop_link(), in(dir, kLauncher), ravek::utf16(dir));
  else
    DeleteFileW(desktop_link().c_str());
}

bool WinOps::write_apps_entry(const std::string& dir, bool made_folder) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, ravek::utf16(kAppsKey).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  bool ok = true;
  for (const RegValue& v : apps_values(dir, install_kb(), made_folder)) {
    const std::wstring name = ravek::utf16(v.name);
    LONG r;
    if (v.dword) {
      const DWORD n = v.number;
      r = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
    } else {
      const std::wstring text = ravek::utf16(v.text);
      r = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    ok = ok && r == ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return ok;
}

namespace {

// Which folder a path opens, as the file system knows it: the volume and the file index.
// Texts cannot tell: a short 8.3 name, a second drive letter for the same place or a
// junction all spell one folder differently.
struct FolderId {
  DWORD volume = 0, index_high = 0, index_low = 0;
  bool operator==(const FolderId&) const = default;
};

std::optional<FolderId> folder_id(const std::wstring& path) {
  // NOTE: a folder opens only with FILE_FLAG_BACKUP_SEMANTICS; no access right is needed
  //       for its identity, and sharing everything disturbs nobody.
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info) != FALSE;
  CloseHandle(h);
  if (!ok || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return FolderId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

}  // namespace

bool WinOps::same_folder(const std::string& a, const std::string& b) {
  const std::optional<FolderId> ia = folder_id(ravek::utf16(a)), ib = folder_id(ravek::utf16(b));
  if (ia && ib) return *ia == *ib;
  // One of them cannot be opened (gone, or no rights): then only the same text is the same.
  const std::wstring fa = full_path(ravek::utf16(a)), fb = full_path(ravek::utf16(b));
  if (fa.empty() || fb.empty()) return a == b;
  return CompareStringOrdinal(fa.c_str(), -1, fb.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::vector<std::string> WinOps::remove_install(const std::string& dir, bool made_folder) {
  std::vector<std::string> left;
  auto remove = [&](const char* name) {
    const std::wstring path = in(dir, name);
    if (!DeleteFileW(path.c_str()) && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) left.push_back(name);
  };
  for (const PayloadFile& f : kFiles) remove(f.name);
  // While a file remains, uninstall.exe stays too: the "Apps" entry still points at it.
  if (left.empty()) remove(kUninstaller);
  if (made_folder) RemoveDirectoryW(ravek::utf16(dir).c_str());  // only when nothing else is left in it
  return left;
}

void WinOps::write_lang(int lang, bool force) {
  const std::wstring dir = data_dir();
  if (dir.empty()) return;
  CreateDirectoryW(dir.c_str(), nullptr);
  ui::Settings s(std::filesystem::path(dir) / L"settings.ini");
  store_lang(s, lang, force);
}

void WinOps::remove_links() {
  DeleteFileW(start_link().c_str());
  DeleteFileW(desktop_link().c_str());
}

void WinOps::remove_apps_entry() { RegDeleteKeyW(HKEY_CURRENT_USER, ravek::utf16(kAppsKey).c_str()); }

namespace {

// Removes a link itself, never what it points at: a folder link (junction or symbolic
// link) with RemoveDirectoryW, a file link with DeleteFileW.
bool remove_link(const std::wstring& path, DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str()) != FALSE
                                                 : DeleteFileW(path.c_str()) != FALSE;
}

bool remove_file(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  return DeleteFileW(path.c_str()) != FALSE;
}

// Deletes a folder and everything in it without entering links: a junction or symbolic
// link inside is removed as a link, so whatever it points at stays. True when all went.
// NOTE: the standard library's remove_all of this tool chain asks the C runtime, which
//       follows links, and so would delete the contents of a linked folder elsewhere.
bool remove_tree(const std::wstring& dir) {
  const DWORD top = GetFileAttributesW(dir.c_str());
  if (top == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
  }
  if (top & FILE_ATTRIBUTE_REPARSE_POINT) return remove_link(dir, top);
  bool all = true;
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileExW((dir + L"\\*").c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr, 0);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = d.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + L"\\" + name;
      if (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        all = remove_link(path, d.dwFileAttributes) && all;
      else if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        all = remove_tree(path) && all;
      else
        all = remove_file(path, d.dwFileAttributes) && all;
    } while (FindNextFileW(h, &d));
    FindClose(h);
  }
  return RemoveDirectoryW(dir.c_str()) != FALSE && all;
}

}  // namespace

void WinOps::wipe_data() {
  const std::wstring dir = data_dir();
  if (!dir.empty()) remove_tree(dir);
}

}  // namespace rvsetup
