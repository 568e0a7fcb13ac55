// The installer's state, shared by its window (screens.cpp) and its start-up and job
// (main_win32.cpp). One process is one installer, updater or uninstaller run: the mode is
// fixed at start-up, the stage moves as the user and the job go on.
//
// The job thread writes g_error and then sets g_job to 2; the UI thread reads g_error only
// after it has seen 2. Everything else here belongs to the UI thread.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "install_job.h"

namespace rvsetup {

enum Stage : int { kChoosing = 0, kWorking = 1, kDone = 2, kFailed = 3 };

extern bool g_uninstall;       // uninstall mode
extern bool g_update;          // "--update" and not uninstall mode
extern char g_dir[1024];       // the install-folder edit buffer, UTF-8
extern std::string g_old_dir;  // the registered install (or the folder being uninstalled)
extern std::string g_old_ver;  // its DisplayVersion
extern bool g_old_made;        // the installer created g_old_dir (the "Apps" entry says)
extern std::string g_done_dir; // the folder the last job worked on
extern bool g_desktop;         // create a desktop shortcut
extern bool g_launch;          // start the launcher when done
extern bool g_wipe;            // uninstall also deletes the per-user data folder
extern bool g_lang_set;        // the user switched the language in this window
extern int g_stage;
extern std::atomic<int> g_job;  // 0 idle, 1 running, 2 finished (results waiting)
extern std::atomic<float> g_progress;
extern JobError g_error;
extern std::thread g_worker;

// The folder picker: 0 idle, 1 open, 2 a result waits in g_dlg_path (UTF-8, empty when
// cancelled).
extern std::atomic<int> g_dlg_state;
extern std::string g_dlg_path;
extern std::thread g_dlg;  // the picker's thread

// Copies UTF-8 text into g_dir, cut at a character boundary so it fits.
void set_dir(const std::string& text);

// [SECTION] what the program provides to the window (main_win32.cpp)

// Starts the install or uninstall job on its thread.
void start_job();
// The edit buffer as a full, normalised folder; empty when it is not a full path.
std::string chosen_dir();
// The installer's own size in KiB.
uint32_t install_kb();
// Starts the installed launcher and lets the window leave.
void launch_app();
// Opens the folder picker on its own thread (g_dlg_state becomes 1, then 2).
void open_picker();

// One frame of the window (screens.cpp).
void frame();

}  // namespace rvsetup
