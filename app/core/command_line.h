// The application's own command-line options. main reads them once, before anything
// else, and applies them at three moments of start-up: the modes at once, the language
// after the settings are loaded, and the setting overrides after the profiles. Overrides
// change only the live state; the file takes them at the next save.
//
//   --run               in shot mode, start spamming F24 at once
//   --iso               Core Isolation on
//   --curve             speed curve on
//   --delivery WORD     "frame": Frame Sync, "adaptive": Adaptive Flow, other: Classic
//   --lang WORD         "ru": Russian, other: English
//   --page N            first page, bounded to 0..9
//   --shot, --motion    shot mode
//   --motion-script FILE  motion script to play in shot mode
//   --fake-player       the music card shows a stand-in player's track (tests, pictures)
//   --diagnostics FILE  write the diagnostics report there and end, showing no window
//
// Each argument is compared whole. An option that takes a value uses the next argument,
// which is then also looked at as an option itself; an empty value, or none (the option
// in last place), leaves the setting alone. The window host reads its own options from
// the same command line (ui/host_options.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "spam_engine.h"

namespace rvapp {

struct App;

struct CommandLine {
  bool run = false;
  bool iso = false;
  bool curve = false;
  bool shot = false;
  bool fake_player = false;
  std::optional<ravek::Delivery> delivery;
  std::optional<int> lang;  // ui::lang value
  int page = 0;
  std::string motion_script;
  std::string diagnostics;  // the report's file; empty: a normal start
};

inline constexpr int kPages = 10;

// `args` is the whole command line in UTF-8, the program at index 0.
CommandLine parse_command_line(const std::vector<std::string>& args);

// Start-up, right after reading: shot mode and the first page.
void apply_modes(const CommandLine& cl, App& app);
// After the settings are loaded: "--lang".
void apply_lang_option(const CommandLine& cl);
// After the profiles are loaded: "--curve", "--iso" and "--delivery".
void apply_overrides(const CommandLine& cl, App& app);

}  // namespace rvapp
