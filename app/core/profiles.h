// Profiles: named sets of the per-profile settings (keys, speed, curve, delivery, ball
// curve), one file each in the profiles folder, exactly one of them current. The current
// profile's values are mirrored in App's settings store, so settings.ini holds them too:
// a switch copies the per-profile keys from the chosen file into the store and re-applies
// the settings, and every save_settings writes them back into the current profile's file.
//
// Profile files have the settings store's format: the marker "ravek_profile", "name", and
// the per-profile keys the store holds. Other keys already in a file survive a rewrite
// ("exe" aside). Export files are the same, at a place the user chooses.
//
// Everything runs on the UI thread, except the file dialog, which runs on a thread of its
// own so that the frame loop keeps drawing; the two share only App's dialog_* fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "settings.h"

namespace rvapp {

struct Profile {
  std::filesystem::path path;  // the profile's file
  std::string name;            // display name, UTF-8
  std::string summary;         // one line for the list; empty until computed
  // Its file could not be read when it became current, so the store does not hold its
  // values: it is not written until it has been loaded.
  bool unread = false;
};

// The keys a profile carries. A reset puts back the defaults of the first kResetKeys
// (start to smart_ramp); the ball curve's keys are left alone.
inline constexpr std::array<std::string_view, 23> kProfileKeys{
    "start", "spam", "mode", "kps", "overdrive", "curve_on", "curve_preset", "curve_pts",
    "curve_axis", "curve_end", "curve_spread", "curve_len_ms", "curve_len_n", "delivery",
    "smart_ramp", "ball_on", "ball_key", "ball_hit", "ball_sel", "ball_presets", "ball_delay",
    "ball_click", "ball_preset"};
inline constexpr std::size_t kResetKeys = 15;

// An imported file larger than this is no profile (they hold a few dozen short lines); the
// limit keeps a huge or endless file from being read into memory.
inline constexpr std::uintmax_t kMaxProfileBytes = 1u << 20;

// [Files]

// "profiles" beside settings.ini (in the per-user data folder for the program).
std::filesystem::path profiles_dir();
// The folder, "p", one more than the highest number among the profiles' files, ".ini".
std::filesystem::path new_profile_path();
// The path's last part, UTF-8.
std::string file_name(const std::filesystem::path& path);
// The number of a profile file: the digits after its leading "p" (0 when there are none).
std::uint64_t profile_number(const std::filesystem::path& path);
// Writes `p`'s file at `path`: the marker, the name and the per-profile keys of App's
// store, over whatever other keys the file already holds. The result of the save; false,
// writing nothing, when a file is there that cannot be read.
bool write_profile(const Profile& p, const std::filesystem::path& path);
// What an import takes from a file's bytes: its entries, or nothing when the bytes are not
// a profile (no marker, or too large).
std::optional<ui::Settings::Values> read_profile_text(std::string_view bytes);
// The same over a file; nothing also when it is not a regular file or cannot be read.
std::optional<ui::Settings::Values> read_profile_file(const std::filesystem::path& path);

// [Operations]

// Start-up, after the first load_settings: lists the profiles folder, or creates the first
// profile ("Main") from the current settings when it holds none. When settings.ini did not
// hold the current profile's values, they are read from its file.
void load_profiles();
// Makes profile `index` current and loads its values into the store and the application.
// A file that cannot be read changes nothing: false, and the user is told.
bool load_profile(int index);
// Re-applies the store to the running application (settings, engine) and saves.
void apply_profile();
// Changes to another profile; false (with a notice) while the macro or a calibration runs.
bool switch_profile(int index);
// A new profile holding the current values, made current.
void add_profile(const std::string& name);
// Deletes the current profile and its file; never the last one, nor while the macro runs.
void delete_profile();
// Puts the current profile's keys, speed, mode, curve and delivery back to the defaults.
void reset_profile();
// Renames the current profile (an empty name becomes "Profile") and saves.
void rename_profile(const std::string& name);
// What finish_dialog does with a chosen file: write the current profile there, or add the
// profile the file holds. Each ends with a notice.
void export_profile(const std::filesystem::path& path);
void import_profile(const std::filesystem::path& path);

// The current profile's name; empty before load_profiles.
const std::string& current_profile_name();
// The one-line summary of a store's values: "E → F · Hold · 100 KPS".
std::string profile_summary(const ui::Settings& s);
// The file name an export proposes (before ".ravek"): the name with \ / : * ? " < > |
// each replaced by "_".
std::string proposed_export_name(std::string_view profile_name);

// [File dialogs] Idle → open (open_dialog) → finished (the dialog thread) → idle
// (finish_dialog). Only one dialog at a time.

// Opens the export (true) or import (false) dialog on its own thread; nothing while one is
// open or waiting.
void open_dialog(bool export_profile);
// Every frame: completes a finished dialog (an empty path was a cancel).
void finish_dialog();
// At shut-down: waits for a dialog still open.
void join_dialog();

// [For save_settings]

// Before settings.ini is saved: refresh the current profile's summary from the store and
// record its file name under the key "profile". Nothing while no profile exists.
void note_current_profile();
// After settings.ini is saved: write the current profile's file. The result is ignored.
void write_current_profile();

}  // namespace rvapp
