// ui::minimize and ui::close for tests without the window host (see host_stub.h).
#include "host_stub.h"

#include "host.h"

namespace ui_test {
int g_minimize_calls = 0;
int g_close_calls = 0;
int g_topmost = -1;
int g_stream_proof = -1;
int g_motion_frame = -1;
int g_pass_rect_calls = 0;
unsigned long g_transition_pid = 0;
int g_preview_hide_calls = 0;
}  // namespace ui_test

void ui::minimize() { ++ui_test::g_minimize_calls; }
void ui::close() { ++ui_test::g_close_calls; }
void ui::set_topmost(bool on) { ui_test::g_topmost = on; }
bool ui::set_stream_proof(bool on) {
  ui_test::g_stream_proof = on;
  return false;
}
int ui::motion_frame() { return ui_test::g_motion_frame; }
void ui::pass_rect() { ++ui_test::g_pass_rect_calls; }
void ui::transition_out(unsigned long pid) { ui_test::g_transition_pid = pid; }
void ui::preview_hide() { ++ui_test::g_preview_hide_calls; }
// No device: no textures.
void* ui::make_texture(const void*, int, int) { return nullptr; }
void ui::free_texture(void*) {}
