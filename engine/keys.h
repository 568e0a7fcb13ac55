// Key codes: one 16-bit number for every key and mouse button the system reads, stores,
// shows or presses. Values are Windows virtual-key codes; mouse buttons use theirs too
// (1 left, 2 right, 4 middle, 5 and 6 extra). 0 is "no key".
//
// This header is portable. Turning a key code into Windows INPUT records lives in
// keystroke_win32.h; the decision of what those records hold is here, in keystroke_plan.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ravek {

// Tags carried in dwExtraInfo of every record we inject, so that our own input can be
// told apart from the user's when it comes back through raw input or window messages.
inline constexpr uint32_t tag_spam = 0x52564B53;  // "RVKS"
inline constexpr uint32_t tag_lock = 0x52564B4C;  // "RVKL"
inline constexpr uint32_t tag_ball = 0x52564B42;  // "RVKB"

struct KeyName {
  const char* name;
  uint16_t code;
};

// One table serves both directions: code -> name for display, name -> code for parsing.
inline constexpr std::array<KeyName, 30> kNames{{
    {"LMB", 1},         {"RMB", 2},          {"MMB", 4},        {"X1", 5},
    {"X2", 6},          {"SPACE", 0x20},     {"ENTER", 0x0D},   {"TAB", 0x09},
    {"ESC", 0x1B},      {"BACKSPACE", 0x08}, {"SHIFT", 0x10},   {"CTRL", 0x11},
    {"ALT", 0x12},      {"CAPSLOCK", 0x14},  {"LSHIFT", 0xA0},  {"RSHIFT", 0xA1},
    {"LCTRL", 0xA2},    {"RCTRL", 0xA3},     {"LALT", 0xA4},    {"RALT", 0xA5},
    {"INSERT", 0x2D},   {"DELETE", 0x2E},    {"HOME", 0x24},    {"END", 0x23},
    {"PAGEUP", 0x21},   {"PAGEDOWN", 0x22},  {"UP", 0x26},      {"DOWN", 0x28},
    {"LEFT", 0x25},     {"RIGHT", 0x27},
}};

// True exactly for the five mouse buttons: 1, 2, 4, 5, 6 (3 is VK_CANCEL, not a button).
bool is_mouse(uint16_t key);

// Display name: table name, "A".."Z"/"0".."9", "F1".."F24", else "0x%02X".
std::string key_name(uint16_t key);

// Inverse of key_name, case-insensitive; 0 when the text names no key.
uint16_t parse_key(std::string_view text);

// What the press and release records of one keystroke hold, decided without Windows.
// The numeric flag values are the documented Win32 ones, so the edge file copies them
// straight into INPUT records.
struct KeystrokePlan {
  bool mouse = false;
  // Mouse: dwFlags of press and release, mouseData of both.
  uint32_t mouse_down_flags = 0;
  uint32_t mouse_up_flags = 0;
  uint32_t mouse_data = 0;
  // Keyboard: wVk, wScan and dwFlags of the press; the release adds key-up.
  uint16_t vk = 0;
  uint16_t scan = 0;
  uint32_t key_flags = 0;
};

namespace win_flags {
inline constexpr uint32_t kMouseLeftDown = 0x0002, kMouseLeftUp = 0x0004;
inline constexpr uint32_t kMouseRightDown = 0x0008, kMouseRightUp = 0x0010;
inline constexpr uint32_t kMouseMiddleDown = 0x0020, kMouseMiddleUp = 0x0040;
inline constexpr uint32_t kMouseXDown = 0x0080, kMouseXUp = 0x0100;
inline constexpr uint32_t kXButton1 = 0x0001, kXButton2 = 0x0002;
inline constexpr uint32_t kKeyExtended = 0x0001, kKeyUp = 0x0002, kKeyScancode = 0x0008;
}  // namespace win_flags

// `scan_ex` is what MapVirtualKeyW(key, MAPVK_VK_TO_VSC_EX) answered for a keyboard key:
// the scan code in the low byte and an 0xE0/0xE1 prefix in the high byte, 0 when unknown.
KeystrokePlan keystroke_plan(uint16_t key, uint32_t scan_ex);

}  // namespace ravek
