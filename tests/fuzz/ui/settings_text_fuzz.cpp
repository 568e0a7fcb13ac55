// Any bytes read as a settings file give entries that the file format can hold, and
// writing them and reading them again gives the same table.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ui::Settings::Values values;
  ui::parse_settings(text, values);
  for (const auto& [key, value] : values) {
    if (key.find_first_of("=\n") != std::string::npos) std::abort();
    if (value.find('\n') != std::string::npos) std::abort();
    if (!value.empty() && value.back() == '\r') std::abort();
  }
  ui::Settings::Values again;
  ui::parse_settings(ui::format_settings(values), again);
  if (again != values) std::abort();

  const double v = ui::read_number(text);
  if (!std::isfinite(v)) std::abort();
  (void)ui::to_int(v);
  return 0;
}
