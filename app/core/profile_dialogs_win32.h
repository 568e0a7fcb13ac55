// The test seam of the profile file dialogs on Windows (profile_dialogs.h is the edge
// itself). Only the Windows tests include this.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <functional>

namespace rvapp::dialogs {

// When set, the dialog thread calls this with the filled dialog description instead of
// GetSaveFileNameW (`save`) or GetOpenFileNameW, everything else as for a person: a test
// checks the description, writes a path into lpstrFile and answers TRUE, or answers FALSE
// for a cancel. Set it before open_dialog; the dialog thread reads it.
extern std::function<BOOL(OPENFILENAMEW& desc, bool save)> show_file_dialog;

}  // namespace rvapp::dialogs
