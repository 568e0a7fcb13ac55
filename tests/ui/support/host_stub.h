// Tests stand in for the window host's ui::minimize and ui::close, which the title bar
// calls: each call is counted; and for ui::motion_frame, which returns g_motion_frame.
#pragma once

namespace ui_test {

extern int g_minimize_calls;
extern int g_close_calls;
extern int g_motion_frame;  // -1: not in motion mode

}  // namespace ui_test
