// Tests stand in for the window host's ui::minimize and ui::close, which the title bar
// calls: each call is counted.
#pragma once

namespace ui_test {

extern int g_minimize_calls;
extern int g_close_calls;

}  // namespace ui_test
