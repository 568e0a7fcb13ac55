#include "keystroke_win32.h"

#include "keys.h"

namespace ravek {

void make_keystroke(uint16_t key, INPUT& down, INPUT& up) {
  down = INPUT{};
  up = INPUT{};
  const uint32_t scan_ex = is_mouse(key) ? 0 : MapVirtualKeyW(key, MAPVK_VK_TO_VSC_EX);
  const KeystrokePlan plan = keystroke_plan(key, scan_ex);
  if (plan.mouse) {
    down.type = up.type = INPUT_MOUSE;
    down.mi.dwFlags = plan.mouse_down_flags;
    up.mi.dwFlags = plan.mouse_up_flags;
    down.mi.mouseData = up.mi.mouseData = plan.mouse_data;
    down.mi.dwExtraInfo = up.mi.dwExtraInfo = tag_spam;
    return;
  }
  down.type = INPUT_KEYBOARD;
  down.ki.wVk = plan.vk;
  down.ki.wScan = plan.scan;
  down.ki.dwFlags = plan.key_flags;
  down.ki.dwExtraInfo = tag_spam;
  up = down;
  up.ki.dwFlags |= KEYEVENTF_KEYUP;
}

}  // namespace ravek
