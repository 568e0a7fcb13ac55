// Tests stand in for the window host's ui::minimize and ui::close, which the title bar
// calls: each call is counted; and for ui::set_topmost and ui::set_stream_proof, whose last
// value is kept (-1: never called).
#pragma once

namespace ui_test {

extern int g_minimize_calls;
extern int g_close_calls;
extern int g_topmost;
extern int g_stream_proof;

}  // namespace ui_test
