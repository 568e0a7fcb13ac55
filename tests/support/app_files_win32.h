// ravek-core as the program tests meet it: where the build put it, its settings file, and
// its window brought to the front.
//
// Every test of an executable that links this file gets a data folder of its own: before
// the test, RAVEK_DATA_DIR is set (in this process's environment, which the programs it
// starts inherit) to a fresh folder named after the test, and removed again after it. A
// test therefore never reads what another left, and never writes into the data folder of
// the Wine prefix, where a user's own runs keep their settings; after each test this is
// checked.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ravek::testing {

// ravek-core.exe in the build tree.
std::filesystem::path core_program();
// The current test's data folder (what ui::Settings::dir() gives while it runs).
std::filesystem::path test_data_dir();
// settings.ini of the per-user folder the program reads: the current test's.
std::filesystem::path app_settings_file();
// Replaces settings.ini with these values and only_roblox=0: there is no Roblox here, so
// the hotkeys must work in any window. True when written.
bool write_app_settings(const std::vector<std::pair<std::string, std::string>>& values);
// Gives the program's window ("ravek") the X input focus. Wine hands injected keystrokes to
// raw input only while a window of ours is in front; on Windows the game would be.
bool focus_program();

}  // namespace ravek::testing
