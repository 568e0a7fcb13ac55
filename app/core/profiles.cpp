// Profiles: the folder and its files, the operations on the list, export and import, and
// the file dialog's state machine.
//
// Index:
// [SECTION] Files and names
// [SECTION] Reading an import
// [SECTION] Operations
// [SECTION] Export and import
// [SECTION] File dialogs
// [SECTION] For save_settings
#include "profiles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app.h"
#include "app_settings.h"
#include "hotkeys.h"
#include "keys.h"
#include "numbers.h"
#include "profile_dialogs.h"
#include "tunables.h"

namespace rvapp {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarker = "ravek_profile";
// Profile numbers saturate here; a longer run of digits counts as this number.
constexpr std::uint64_t kMaxNumber = 999'999'999'999'999'999;
// NOTE: the Windows C runtime ends a text-mode read at the first Ctrl-Z, and every settings
// file is read in text mode there.
constexpr char kCtrlZ = '\x1A';

App& app() { return *g; }

bool has_profile() { return !g->profiles.empty(); }

Profile& current() {
  App& a = app();
  a.profile_index = std::clamp(a.profile_index, 0, static_cast<int>(a.profiles.size()) - 1);
  return a.profiles[static_cast<size_t>(a.profile_index)];
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "p*.ini", ignoring case as the Windows file system does.
bool is_profile_file_name(std::string_view name) {
  if (name.size() < 5 || lower(name[0]) != 'p') return false;
  std::string ext(name.substr(name.size() - 4));
  for (char& c : ext) c = lower(c);
  return ext == ".ini";
}

void erase_key(ui::Settings::Values& values, std::string_view key) {
  if (auto it = values.find(key); it != values.end()) values.erase(it);
}

// Copies the per-profile keys from `from` into `to`; a key `from` lacks is removed from `to`,
// so that its default applies there.
void copy_profile_keys(const ui::Settings::Values& from, ui::Settings::Values& to) {
  for (std::string_view key : kProfileKeys) {
    if (auto it = from.find(key); it != from.end())
      to.insert_or_assign(it->first, it->second);
    else
      erase_key(to, key);
  }
}

std::vector<Profile> scan_folder(const fs::path& dir) {
  std::vector<Profile> found;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec) || !is_profile_file_name(file_name(it->path()))) continue;
    const ui::Settings file(it->path());
    found.push_back({it->path(), file.str("name", "Profile"), profile_summary(file)});
  }
  return found;
}

// A calibration's steps are no run of the macro, but a switch waits for its end too.
bool engine_busy() { return macro_running() || calibration_owns_engine(); }

const char* stop_first_text() {
  return ui::tr("Stop the macro to change the profile.", "Остановите макрос, чтобы сменить профиль.");
}

const char* write_failed_text() { return ui::tr("Could not write the file.", "Не удалось записать файл."); }

constexpr double kUnreadableNoticeSeconds = 8;  // also seen when it comes at start-up

// A profile file that is there but cannot be read is never written over (write_profile
// refuses): whatever it holds stays for when it can be read again.
void tell_unreadable(const Profile& p) {
  g->notice = ui::tr("Could not read the profile file ", "Не удалось прочитать файл профиля ") + file_name(p.path) +
              ui::tr(": it was left as it is.", ": он оставлен как есть.");
  g->notice_until = ui_time() + kUnreadableNoticeSeconds;
}

bool readable(const Profile& p) { return !ui::Settings(p.path).unreadable(); }

// Start-up: the store holds the current profile's values only when settings.ini was
// saved with it current. Otherwise (settings.ini missing, unreadable, or naming a file
// that is gone) they come from its file, before any save can write the store over it; a
// key settings.ini lacks is taken from the file too.
void take_current_values(App& a, bool store_holds_them) {
  Profile& p = current();
  const ui::Settings file(p.path);
  if (file.unreadable()) {
    p.unread = !store_holds_them;
    tell_unreadable(p);
    return;
  }
  bool taken = false;
  for (std::string_view key : kProfileKeys) {
    auto it = file.values.find(key);
    if (store_holds_them && (a.settings.has(key) || it == file.values.end())) continue;
    if (it != file.values.end())
      a.settings.values.insert_or_assign(it->first, it->second);
    else
      erase_key(a.settings.values, key);
    taken = true;
  }
  if (!taken) return;
  // "--lang" was applied before the profiles; the language is no profile key.
  const int lang = ui::lang;
  load_settings();
  ui::lang = lang;
}

}  // namespace

// [SECTION] Files and names

fs::path profiles_dir() {
  // settings.ini sits in the per-user data folder; a test's App keeps both in its own one.
  return app().settings.path().parent_path() / "profiles";
}

std::uint64_t profile_number(const fs::path& path) {
  const std::string name = file_name(path);
  std::uint64_t n = 0;
  for (size_t i = 1; i < name.size() && is_digit(name[i]); ++i) {
    const auto d = static_cast<std::uint64_t>(name[i] - '0');
    n = n > (kMaxNumber - d) / 10 ? kMaxNumber : n * 10 + d;
  }
  return n;
}

fs::path new_profile_path() {
  const std::vector<Profile>& list = app().profiles;
  auto in_use = [&list](std::uint64_t n) {
    return std::any_of(list.begin(), list.end(), [n](const Profile& p) { return profile_number(p.path) == n; });
  };
  std::uint64_t highest = 0;
  for (const Profile& p : list) highest = std::max(highest, profile_number(p.path));
  std::uint64_t next = highest + 1;
  // A file numbered at the top leaves no "one more": take the lowest free number instead of
  // a name some profile already has.
  if (highest >= kMaxNumber)
    for (next = 1; in_use(next);) ++next;
  return profiles_dir() / ("p" + std::to_string(next) + ".ini");
}

std::string file_name(const fs::path& path) {
  try {
    const std::u8string name = path.filename().u8string();
    return {name.begin(), name.end()};
  } catch (const std::exception&) {
    // NOTE: a Windows name holding a lone UTF-16 surrogate has no UTF-8 form.
    return {};
  }
}

bool write_profile(const Profile& p, const fs::path& path) {
  ui::Settings file(path);
  if (file.unreadable()) return false;
  file.set(kMarker, "1");
  file.set("name", p.name);
  erase_key(file.values, "exe");
  copy_profile_keys(app().settings.values, file.values);
  return file.save();
}

std::string profile_summary(const ui::Settings& s) {
  auto number = [&s](std::string_view key, double def) {
    auto it = s.values.find(key);
    return it == s.values.end() ? def : ui::read_number(it->second);
  };
  auto key = [&number](std::string_view k, double def) {
    return ravek::key_name(static_cast<uint16_t>(ui::to_int(number(k, def))));
  };
  std::string text = key("start", kDefaultStartKey) + " → " + key("spam", kDefaultSpamKey);
  text += s.str("mode", "") == "toggle" ? ui::tr(" · Toggle · ", " · Переключение · ")
                                        : ui::tr(" · Hold · ", " · Удержание · ");
  // Stored speeds are not bounded; keep the rounding inside the integer range.
  return text + ui::fmt_int(std::llround(std::clamp(number("kps", 100), -1e15, 1e15))) + " KPS";
}

std::string proposed_export_name(std::string_view profile_name) {
  std::string name(profile_name);
  for (char& c : name)
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  return name;
}

const std::string& current_profile_name() {
  static const std::string kNone;
  return has_profile() ? current().name : kNone;
}

// [SECTION] Reading an import

std::optional<ui::Settings::Values> read_profile_text(std::string_view bytes) {
  if (bytes.size() > kMaxProfileBytes) return std::nullopt;
  // What follows a Ctrl-Z would vanish from settings.ini at the next start on Windows,
  // taking the keys after it along: read the file as that runtime reads it everywhere.
  bytes = bytes.substr(0, bytes.find(kCtrlZ));
  ui::Settings::Values values;
  ui::parse_settings(bytes, values);
  if (values.find(kMarker) == values.end()) return std::nullopt;
  return values;
}

std::optional<ui::Settings::Values> read_profile_file(const fs::path& path) {
  // Only a plain file: a pipe or a device could block the read or never end.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte past the limit tells a file that is too large, even one still growing.
  std::string bytes(kMaxProfileBytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return std::nullopt;
  bytes.resize(static_cast<size_t>(in.gcount()));
  return read_profile_text(bytes);
}

// [SECTION] Operations

void load_profiles() {
  App& a = app();
  std::error_code ec;
  fs::create_directory(profiles_dir(), ec);  // an existing folder is fine
  a.profiles = scan_folder(profiles_dir());
  a.profile_index = 0;
  if (a.profiles.empty()) {
    a.profiles.push_back({new_profile_path(), ui::tr("Main", "Основной"), {}});
    save_settings();  // writes settings.ini and the new profile's file
    return;
  }
  std::stable_sort(a.profiles.begin(), a.profiles.end(), [](const Profile& l, const Profile& r) {
    return profile_number(l.path) < profile_number(r.path);
  });
  const std::string last = a.settings.str("profile", "");
  bool found = false;
  for (size_t i = 0; i < a.profiles.size() && !found; ++i)
    if (file_name(a.profiles[i].path) == last) {
      a.profile_index = static_cast<int>(i);
      found = true;
    }
  take_current_values(a, found);
}

bool load_profile(int index) {
  App& a = app();
  if (index < 0 || index >= static_cast<int>(a.profiles.size())) return false;
  const Profile& p = a.profiles[static_cast<size_t>(index)];
  const ui::Settings file(p.path);
  if (file.unreadable()) {
    tell_unreadable(p);
    return false;
  }
  a.profile_index = index;
  a.profiles[static_cast<size_t>(index)].unread = false;
  copy_profile_keys(file.values, a.settings.values);
  apply_profile();
  return true;
}

void apply_profile() {
  load_settings();
  apply_key();
  // Through apply_kps, so that a profile's speed stays within the calibrated limit and its
  // Smart Ramp takes effect, as at start-up.
  apply_kps();
  apply_curve();
  apply_delivery();
  save_settings();
}

bool switch_profile(int index) {
  App& a = app();
  if (index == a.profile_index) return true;
  if (index < 0 || index >= static_cast<int>(a.profiles.size())) return false;
  if (engine_busy()) {
    flash(stop_first_text());
    return false;
  }
  // Looked at first: a profile that cannot be loaded is not left.
  const Profile& next = a.profiles[static_cast<size_t>(index)];
  if (!readable(next)) {
    tell_unreadable(next);
    return false;
  }
  save_settings();  // the profile being left keeps its last values
  return load_profile(index);
}

void add_profile(const std::string& name) {
  App& a = app();
  save_settings();
  a.profiles.push_back({new_profile_path(), name, {}});
  a.profile_index = static_cast<int>(a.profiles.size()) - 1;
  save_settings();  // the new file starts as a copy of the current values
}

void delete_profile() {
  App& a = app();
  if (a.profiles.size() <= 1 || macro_running()) return;
  const int index = std::clamp(a.profile_index, 0, static_cast<int>(a.profiles.size()) - 1);
  // The profile that becomes current must load, or the store would keep the deleted one's
  // values for it.
  const Profile& next = a.profiles[static_cast<size_t>(index == 0 ? 1 : index - 1)];
  if (!readable(next)) {
    tell_unreadable(next);
    return;
  }
  std::error_code ec;
  fs::remove(a.profiles[static_cast<size_t>(index)].path, ec);
  a.profiles.erase(a.profiles.begin() + index);
  load_profile(std::max(index - 1, 0));
}

void reset_profile() {
  for (size_t i = 0; i < kResetKeys; ++i) erase_key(app().settings.values, kProfileKeys[i]);
  apply_profile();
}

void rename_profile(const std::string& name) {
  if (!has_profile()) return;
  current().name = name.empty() ? ui::tr("Profile", "Профиль") : name;
  save_settings();
}

// [SECTION] Export and import

void export_profile(const fs::path& path) {
  save_settings();
  const Profile fallback;
  const bool ok = write_profile(has_profile() ? current() : fallback, path);
  flash(ok ? ui::tr("Profile exported.", "Профиль экспортирован.") : write_failed_text());
}

void import_profile(const fs::path& path) {
  App& a = app();
  if (macro_running()) {
    flash(stop_first_text());
    return;
  }
  const std::optional<ui::Settings::Values> file = read_profile_file(path);
  if (!file) {
    flash(ui::tr("Not an ravek profile.", "Это не профиль ravek."));
    return;
  }
  save_settings();
  const ui::Settings::Values before = a.settings.values;
  auto name = file->find("name");
  Profile added{new_profile_path(), name != file->end() ? name->second : "Imported", {}};
  copy_profile_keys(*file, a.settings.values);
  if (!write_profile(added, added.path)) {
    // Without its file the new profile would load as defaults: keep everything as it was.
    a.settings.values = before;
    flash(write_failed_text());
    return;
  }
  a.profiles.push_back(std::move(added));
  load_profile(static_cast<int>(a.profiles.size()) - 1);
  flash(ui::tr("Profile imported.", "Профиль импортирован."));
}

// [SECTION] File dialogs

void open_dialog(bool export_profile) {
  App& a = app();
  if (a.dialog_state != 0) return;
  join_dialog();
  a.dialog_export = export_profile;
  a.dialog_state = 1;
  std::string proposed = export_profile ? proposed_export_name(current_profile_name()) : std::string();
  void* owner = dialogs::owner_window();  // the UI thread's active window
  a.dialog_thread = std::thread([&a, export_profile, proposed = std::move(proposed), owner] {
    a.dialog_path = dialogs::pick_file(export_profile, proposed, owner);
    a.dialog_state = 2;
  });
}

void finish_dialog() {
  App& a = app();
  if (a.dialog_state != 2) return;
  join_dialog();
  a.dialog_state = 0;
  const fs::path path = std::exchange(a.dialog_path, {});
  if (path.empty()) return;  // cancelled
  if (a.dialog_export)
    export_profile(path);
  else
    import_profile(path);
}

void join_dialog() {
  if (g->dialog_thread.joinable()) g->dialog_thread.join();
}

// [SECTION] For save_settings

void note_current_profile() {
  if (!has_profile()) return;
  Profile& p = current();
  if (p.unread) {
    // Not recorded as current: the store does not hold its values, so the next start
    // must read them from its file again.
    erase_key(app().settings.values, "profile");
    return;
  }
  p.summary = profile_summary(app().settings);
  app().settings.set("profile", file_name(p.path));
}

void write_current_profile() {
  if (!has_profile() || current().unread) return;
  write_profile(current(), current().path);
}

}  // namespace rvapp
