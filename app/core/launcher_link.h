// The way from the application back to the launcher (which handles updates).
#pragma once

namespace rvapp {

// Starts the launcher: the path the launcher gave us in RAVEK_LAUNCHER, else "ravek.exe"
// beside this program. Its process id, or 0 when it could not be started.
unsigned long open_launcher();

}  // namespace rvapp
