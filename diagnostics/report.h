// The diagnostics report a player copies from the About page (or writes with
// "ravek-core --diagnostics FILE") and attaches to a bug report: plain text, a few dozen
// lines, built from a plain set of facts so that it is tested without Windows.
//
// Nothing personal leaves through it: folders are written from the variable that names
// them (%APPDATA%\ravek), and the user's and the computer's names, the user's folders and
// network addresses are taken out of every line, also of texts that edges wrote (an
// error's words). A folder that lies under none of the known ones is written as
// "elsewhere". Window titles and key bindings beyond their names never enter the facts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "trail.h"

namespace diag {

struct OsFacts {
  uint32_t major = 0, minor = 0, build = 0;
  uint32_t revision = 0;  // update build revision; 0: unknown
  std::string release;    // "23H2"; empty: unknown
  std::string wine;       // Wine's version when running under it
};

struct DisplayFacts {
  int width = 0, height = 0;  // primary display, pixels
  int refresh_hz = 0;         // 0: unknown
  float scale = 0;            // its DPI / 96; 0: unknown
  int monitors = 0;
};

// One calibration, or the limit watch lowering the limit.
struct CalibrationNote {
  int64_t unix_s = 0;  // when it ended
  double at_s = 0;     // seconds since start
  bool watch = false;  // the limit watch, not a calibration
  int limit = 0;
  int steps = 0, passed = 0;
  // The highest rate that passed and the lowest that failed above it; target 0: none.
  double pass_target = 0, pass_sent = 0, pass_accepted = 0;
  double fail_target = 0, fail_sent = 0, fail_accepted = 0;
};

struct EngineFacts {
  float kps = 0;
  int limit = 0;    // the bound of the speed now
  int max_kps = 0;  // calibrated maximum; 0: none
  bool overdrive = false, isolation = false, smart_ramp = false, curve = false, toggle = false;
  bool only_roblox = false;
  std::string delivery;  // "Classic", "Adaptive Flow", "Frame Sync"
  std::string start_key, spam_key;  // names
};

struct PollFacts {
  int polls = 0;        // answers taken this run
  double at_s = 0;      // the last one, seconds since start
  std::string status;   // "ok", "refused", "no connection", "not configured"
  std::string error;    // the service's error code with "refused"
  bool verified = false;  // the last answer's document verified and applied
  bool macro_off = false;
};

// What must not appear in the report, and the variable that stands for each folder.
struct PrivacyFacts {
  std::vector<std::string> user_names;  // the account's, the profile folder's last part
  std::string computer_name;
  std::vector<std::pair<std::string, std::string>> folders;  // {"%APPDATA%", "C:\\Users\\x\\AppData\\Roaming"}
};

struct Facts {
  std::string version;
  std::string build;       // word size, compiler, build type
  int64_t written_unix_s = 0;
  double uptime_s = 0;
  bool headless = false;   // "--diagnostics": no window was shown
  std::string program_dir;
  std::string data_dir;
  bool data_dir_override = false;  // RAVEK_DATA_DIR chose it
  int processors = 0;
  OsFacts os;
  DisplayFacts display;
  std::array<PathNote, kEdges> paths{};
  EngineFacts engine;
  std::vector<CalibrationNote> calibrations;
  PollFacts poll;
  std::vector<ErrorNote> errors;
  PrivacyFacts privacy;
};

std::string build_report(const Facts& facts);

// `text` with the known folders replaced by their variables and the user's and the
// computer's names by "<user>" and "<pc>" (whole words, any case; folder names any case,
// either slash).
std::string scrub(std::string text, const PrivacyFacts& privacy);
// A text an edge wrote: scrubbed, with addresses (URLs, IPv4 and IPv6) taken out as well.
std::string scrub_free_text(std::string text, const PrivacyFacts& privacy);
// A folder as the report writes it: under a known folder its variable and the rest
// (scrubbed), else "elsewhere"; "unknown" when empty.
std::string folder_text(const std::string& path, const PrivacyFacts& privacy);

// "Windows 11" and the like from the version numbers.
std::string windows_name(const OsFacts& os);
// "0x80004001".
std::string code_text(uint32_t code);

}  // namespace diag
