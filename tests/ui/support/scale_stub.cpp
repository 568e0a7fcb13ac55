// ui::scale() for tests that link the theme without the window host (see scale_stub.h).
#include "scale_stub.h"

#include "scale.h"

namespace ui_test {
float g_scale = 1.0f;
}  // namespace ui_test

float ui::scale() { return ui_test::g_scale; }
