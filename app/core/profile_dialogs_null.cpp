// Native builds have no file dialog: every request ends as a cancel.
#include "profile_dialogs.h"

namespace rvapp::dialogs {

void* owner_window() { return nullptr; }

std::filesystem::path pick_file(bool, const std::string&, void*) { return {}; }

}  // namespace rvapp::dialogs
