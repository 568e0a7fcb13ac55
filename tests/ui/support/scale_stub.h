// Tests stand in for the window host's ui::scale(): it returns g_scale, which a test sets.
#pragma once

namespace ui_test {

extern float g_scale;

// Sets g_scale for the life of one test and puts 1 back afterwards.
struct ScopedScale {
  explicit ScopedScale(float s) { g_scale = s; }
  ~ScopedScale() { g_scale = 1.0f; }
  ScopedScale(const ScopedScale&) = delete;
  ScopedScale& operator=(const ScopedScale&) = delete;
};

}  // namespace ui_test
