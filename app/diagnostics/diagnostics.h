// The application's diagnostics: what it keeps for the report besides the edges' trail
// (the calibrations of this run and the last service answer), the facts gathered from the
// App and the system, and the report itself for the About page's button and for
// "--diagnostics FILE".
//
// note_calibration runs on the calibration thread, the rest on the UI thread; the notes
// are guarded, so any thread may read them.
#pragma once

#include <filesystem>
#include <string>

#include "calibration.h"
#include "report.h"
#include "service.h"

namespace rvapp {

// A calibration that ended, with what it measured.
void note_calibration(const ravek::CalResult& result);
// The limit watch lowered the limit to `limit`.
void note_limit_lowered(int limit);
// An answer of the service poll; `verified`: its document verified and was applied.
void note_poll(const ravek::Reply& reply, bool verified);

// The system's side of the facts: Windows' version, the display, the processors, the
// folders and names the report must not show. Natively: what a test sets (empty).
diag::Facts platform_facts();
// Tries each platform path the program has not used yet, so that a report written at
// once ("--diagnostics") names them all: the media session, the sound device, CPU sets.
// The window's graphics are noted by creating the window. Natively nothing.
void probe_platform_paths();

// Everything for the report, from g and the notes; `headless` for "--diagnostics".
diag::Facts gather_facts(bool headless);
std::string diagnostics_report(bool headless = false);
// "--diagnostics FILE": the report into `path` (UTF-8). False when it cannot be written.
bool write_diagnostics(const std::filesystem::path& path);

// Tests: forget the notes.
void reset_diagnostics_notes();

}  // namespace rvapp
