// Settings store: a flat table of text keys and text values bound to one file. All three
// programs keep their choices in it (settings.ini in the per-user data folder), and the
// profiles use it for their own files. The store knows no types: callers turn values into
// text and back with the number helpers at the end, so every reader of these files agrees
// on what a number is.
//
// File format: one "key=value" line per entry, sorted by key (byte-wise), nothing else.
// On reading, a line splits at its first "="; a line without one is ignored; trailing CR
// and LF are dropped, so CR LF and LF files read alike; when a key repeats, the last one
// wins. Files are opened in text mode, so on Windows the lines end in CR LF on disk.
//
// Saving never leaves a truncated file: the table is written to a temporary file beside the
// target, flushed to disk, and only then put in the target's place. A save that dies on
// the way leaves the old file whole (and perhaps a stray "*.tmp" beside it).
//
// Keys and values must not hold line breaks, and keys no "="; the store does not check.
// The per-user folder and the file calls are the platform edges: settings_win32.cpp, and
// settings_null.cpp for native builds.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace ui {

class Settings {
 public:
  using Values = std::map<std::string, std::string, std::less<>>;

  // Binds to "settings.ini" in dir() (to "<separator>settings.ini" when dir() is empty) and
  // loads it.
  Settings();
  // Binds to `path` and loads it. A file that cannot be read gives an empty table.
  explicit Settings(std::filesystem::path path);

  // The per-user data folder, created by each call if absent; empty when the system gives
  // none. Windows: the roaming AppData folder followed by "\ravek". Native builds:
  // $XDG_DATA_HOME/ravek, else $HOME/.local/share/ravek. An absolute path in the
  // environment variable RAVEK_DATA_DIR replaces it (tests and developers: a folder of
  // their own instead of the user's).
  static std::filesystem::path dir();

  // The stored value, or `def` when the key is absent (a present empty value is "").
  std::string str(std::string_view key, std::string_view def) const;
  bool has(std::string_view key) const;
  // Inserts or replaces; memory only.
  void set(std::string_view key, std::string_view value);
  // Writes the whole table to the bound file; false when it could not be written, in which
  // case the file on disk is as it was.
  bool save() const;

  const std::filesystem::path& path() const { return path_; }
  // The file was there but could not be read (locked, no rights, a read error): the table
  // is empty, and saving would put it over values nobody has seen.
  bool unreadable() const { return unreadable_; }

  // The pairs themselves. Erase from here to remove a key; it is then absent from the next
  // save.
  Values values;

  // Test seam: when set, save() calls it with the complete, flushed temporary file just
  // before it would replace the target. Returning false abandons the save there, as if
  // the process had died at that moment (the temporary file stays, the target is not
  // touched, and save() returns false).
  static std::function<bool(const std::filesystem::path& temp)> before_replace;

 private:
  std::filesystem::path path_;
  bool unreadable_ = false;
};

// The file's text, apart from any file: parse_settings adds every entry of `text` to
// `into` (later lines replacing earlier ones), format_settings writes the whole table.
void parse_settings(std::string_view text, Settings::Values& into);
std::string format_settings(const Settings::Values& values);

// Numbers in settings files are written with "%g" and read as decimal numbers: optional
// white space and sign, digits with an optional fraction and exponent, and whatever
// follows ignored, as atof does. Text that does not start with a decimal number reads as
// 0; so do "inf", "nan" and hexadecimal forms, which "%g" never writes. A number too large
// for a double reads as the largest finite one of its sign.
double read_number(std::string_view text);
std::string format_number(double v);
// Truncation toward zero, saturating at the int range.
int to_int(double v);

}  // namespace ui
