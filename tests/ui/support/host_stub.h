// Tests stand in for the window host's ui::minimize and ui::close, which the title bar
// calls: each call is counted; for ui::set_topmost and ui::set_stream_proof, whose last
// value is kept (-1: never called); for ui::motion_frame, which returns g_motion_frame; for
// ui::preview_hide (counted) and ui::make_texture (no device: none).
#pragma once

namespace ui_test {

extern int g_minimize_calls;
extern int g_close_calls;
extern int g_topmost;
extern int g_stream_proof;
extern int g_motion_frame;  // -1: not in motion mode
extern int g_pass_rect_calls;
extern unsigned long g_transition_pid;  // the last ui::transition_out, 0: none
extern int g_preview_hide_calls;

}  // namespace ui_test
