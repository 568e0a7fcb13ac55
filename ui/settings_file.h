// The settings store's platform edge: the per-user folder and the few file calls a load
// and a crash-safe save need. settings_win32.cpp implements it with wide-path Win32 and
// CRT calls, settings_null.cpp with POSIX ones. Only settings.cpp includes this.
#pragma once

#include <cstdio>
#include <filesystem>

namespace ui::settings_file {

// The per-user data folder ("ravek" inside the system's one), created if absent; empty
// when the system has none. The environment variable RAVEK_DATA_DIR, when it holds an
// absolute path, names another folder instead: the tests give every program they start
// one of its own, so that they never touch the settings of the user's own runs.
std::filesystem::path data_dir();

inline constexpr wchar_t kDataDirVariable[] = L"RAVEK_DATA_DIR";

// fopen in text mode, for reading or for writing (truncating); null on failure.
std::FILE* open(const std::filesystem::path& path, bool write);
// Flushes the stream and asks the system to put the file's data on the disk.
bool sync(std::FILE* f);
// Puts `from` in the place of `to`, replacing it whole; false leaves `to` as it was.
bool replace(const std::filesystem::path& from, const std::filesystem::path& to);
void remove(const std::filesystem::path& path);
// Distinguishes the temporary files of two programs saving the same file at once.
unsigned long process_id();

}  // namespace ui::settings_file
