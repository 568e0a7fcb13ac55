// Any bytes offered as a profile import: the reader accepts only text with the marker and
// never more than a profile can be; what it accepts, once in the settings store and
// applied, is text the store writes and reads back unchanged (so an import cannot damage
// settings.ini or the new profile's file), and its summary can be drawn.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app.h"
#include "app_settings.h"
#include "profiles.h"
#include "settings.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

// What the store writes reads back the same, also where a Ctrl-Z ends a text file.
void require_round_trip(const ui::Settings::Values& values) {
  const std::string text = ui::format_settings(values);
  require(text.find('\x1A') == std::string::npos);
  ui::Settings::Values again;
  ui::parse_settings(text, again);
  require(again == values);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One App for the whole run: it owns an engine thread. Shot mode keeps saves in memory.
  static rvapp::App* app = [] {
    auto* a = new rvapp::App("/nonexistent/ravek-fuzz/settings.ini");
    a->shot_mode = true;
    a->profiles.push_back({"/nonexistent/ravek-fuzz/profiles/p1.ini", "Main", {}});
    return a;
  }();
  rvapp::g = app;

  const auto file = rvapp::read_profile_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!file) return 0;
  require(file->count("ravek_profile") == 1);
  require(size <= rvapp::kMaxProfileBytes);

  // As an import does: the per-profile keys into the store, the name into a profile file.
  app->settings.values.clear();
  for (std::string_view key : rvapp::kProfileKeys)
    if (auto it = file->find(key); it != file->end()) app->settings.set(key, it->second);
  require_round_trip(app->settings.values);
  ui::Settings::Values profile_file;
  if (auto it = file->find("name"); it != file->end()) profile_file.emplace("name", it->second);
  require_round_trip(profile_file);

  rvapp::load_settings();
  rvapp::save_settings();
  require_round_trip(app->settings.values);
  require(!rvapp::profile_summary(app->settings).empty());
  return 0;
}
