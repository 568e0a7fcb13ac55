// ravek-core as the program tests meet it: where the build put it, its settings file in
// the test's Wine prefix, and its window brought to the front.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ravek::testing {

// ravek-core.exe in the build tree.
std::filesystem::path core_program();
// settings.ini of the per-user folder the program reads.
std::filesystem::path app_settings_file();
// Replaces settings.ini with these values and only_roblox=0: there is no Roblox here, so
// the hotkeys must work in any window. True when written.
bool write_app_settings(const std::vector<std::pair<std::string, std::string>>& values);
// Gives the program's window ("ravek") the X input focus. Wine hands injected keystrokes to
// raw input only while a window of ours is in front; on Windows the game would be.
bool focus_program();

}  // namespace ravek::testing
