// The profile file dialogs' platform edge. profile_dialogs_win32.cpp shows the common
// Save and Open dialogs; profile_dialogs_null.cpp, for native builds, has no dialog and
// answers every request as cancelled.
#pragma once

#include <filesystem>
#include <string>

namespace rvapp::dialogs {

// The window the dialog belongs to: the active window of the calling (UI) thread.
void* owner_window();
// Shows the export (save) or import (open) dialog and waits for it; the chosen file, or an
// empty path when the user cancelled or the dialog failed. `proposed` (UTF-8, without
// ".ravek") pre-fills an export. Runs on the dialog thread.
std::filesystem::path pick_file(bool save, const std::string& proposed, void* owner);

}  // namespace rvapp::dialogs
