// The folder picker behind "Browse…": the system's folder dialog on its own thread, so the
// window keeps animating while it is open.
#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include "install_ops_win32.h"
#include "setup_state.h"

namespace rvsetup {
namespace {

// Shows the dialog starting at the parent of `initial`; the answer goes to g_dlg_path.
void pick_folder(HWND owner, std::wstring initial) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::string picked;
  IFileOpenDialog* dlg = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                 reinterpret_cast<void**>(&dlg)))) {
    FILEOPENDIALOGOPTIONS o = 0;
    dlg->GetOptions(&o);
    dlg->SetOptions(o | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    const size_t cut = initial.find_last_of(L'\\');
    IShellItem* start = nullptr;
    if (cut != std::wstring::npos &&
        SUCCEEDED(SHCreateItemFromParsingName(initial.substr(0, cut).c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&start)))) {
      dlg->SetFolder(start);
      start->Release();
    }
    IShellItem* item = nullptr;
    if (SUCCEEDED(dlg->Show(owner)) && SUCCEEDED(dlg->GetResult(&item))) {
      PWSTR path = nullptr;
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) picked = ravek::utf8(path);
      CoTaskMemFree(path);
      item->Release();
    }
    dlg->Release();
  }
  g_dlg_path = picked;
  CoUninitialize();
  g_dlg_state = 2;
}

}  // namespace

void open_picker() {
  if (g_dlg_state != 0) return;
  if (g_dlg.joinable()) g_dlg.join();
  g_dlg_state = 1;
  g_dlg = std::thread(pick_folder, GetActiveWindow(), ravek::utf16(chosen_dir()));
}

}  // namespace rvsetup
