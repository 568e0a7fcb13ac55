// The profile file dialogs on Windows: the common Save and Open dialogs, shown from the
// dialog thread so that the window keeps drawing while the user picks a file.
#include "profile_dialogs_win32.h"

#include <objbase.h>

#include <string>

#include "profile_dialogs.h"
#include "utf16_win32.h"

namespace rvapp::dialogs {

std::function<BOOL(OPENFILENAMEW&, bool)> show_file_dialog;

namespace {

constexpr DWORD kPathChars = 260;
constexpr wchar_t kExtension[] = L".ravek";

// The proposed name and ".ravek" in the path buffer. A long profile name is cut so that
// both fit with the terminating zero, never between the two halves of a surrogate pair.
void fill_proposed(wchar_t (&file)[kPathChars], const std::string& proposed) {
  std::wstring name = ravek::utf16(proposed);
  const size_t room = kPathChars - 1 - (sizeof kExtension / sizeof kExtension[0] - 1);
  if (name.size() > room) {
    name.resize(room);
    if (name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();
  }
  name += kExtension;
  name.copy(file, name.size());
  file[name.size()] = L'\0';
}

}  // namespace

void* owner_window() { return GetActiveWindow(); }

std::filesystem::path pick_file(bool save, const std::string& proposed, void* owner) {
  // NOTE: the common dialogs host shell extensions, which want a single-threaded apartment.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  wchar_t file[kPathChars] = {};
  if (save) fill_proposed(file, proposed);
  OPENFILENAMEW desc{};
  desc.lStructSize = sizeof desc;
  desc.hwndOwner = static_cast<HWND>(owner);
  desc.lpstrFilter = L"ravek profile (*.ravek)\0*.ravek\0All files\0*.*\0";
  desc.lpstrFile = file;
  desc.nMaxFile = kPathChars;
  desc.lpstrDefExt = L"ravek";
  desc.Flags = save ? OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR : OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  BOOL chosen = FALSE;
  if (show_file_dialog)
    chosen = show_file_dialog(desc, save);
  else
    chosen = save ? GetSaveFileNameW(&desc) : GetOpenFileNameW(&desc);
  if (SUCCEEDED(com)) CoUninitialize();
  // A dialog that failed to open counts as cancelled.
  file[kPathChars - 1] = L'\0';
  return chosen ? std::filesystem::path(file) : std::filesystem::path();
}

}  // namespace rvapp::dialogs
