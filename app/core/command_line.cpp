// The application's command-line options.
#include "command_line.h"

#include <algorithm>

#include "app.h"
#include "settings.h"
#include "tunables.h"

namespace rvapp {

namespace {

ravek::Delivery delivery_from(const std::string& word) {
  if (word == "frame") return ravek::Delivery::FrameSync;
  if (word == "adaptive") return ravek::Delivery::AdaptiveFlow;
  return ravek::Delivery::Classic;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::string* value = i + 1 < args.size() ? &args[i + 1] : nullptr;
    if (a == "--run") {
      cl.run = true;
    } else if (a == "--iso") {
      cl.iso = true;
    } else if (a == "--curve") {
      cl.curve = true;
    } else if (a == "--fake-player") {
      cl.fake_player = true;
    } else if (a == "--shot" || a == "--motion") {
      cl.shot = true;
    } else if (!value) {
      continue;
    } else if (a == "--delivery" && !value->empty()) {
      cl.delivery = delivery_from(*value);
    } else if (a == "--lang" && !value->empty()) {
      cl.lang = *value == "ru" ? 1 : 0;
    } else if (a == "--page") {
      cl.page = std::clamp(ui::to_int(ui::read_number(*value)), 0, kPages - 1);
    } else if (a == "--motion-script") {
      cl.motion_script = *value;
    } else if (a == "--diagnostics") {
      cl.diagnostics = *value;
    }
  }
  return cl;
}

void apply_modes(const CommandLine& cl, App& app) {
  // Writing the diagnostics touches none of the user's files either.
  app.shot_mode = cl.shot || !cl.diagnostics.empty();
  app.page = cl.page;
}

void apply_lang_option(const CommandLine& cl) {
  if (cl.lang) ui::lang = *cl.lang;
}

void apply_overrides(const CommandLine& cl, App& app) {
  if (cl.curve) app.curve.enabled = true;
  if (cl.iso) app.isolation = true;
  if (cl.delivery) app.delivery = *cl.delivery;
}

}  // namespace rvapp
