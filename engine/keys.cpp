#include "keys.h"

#include <cstdio>
#include <cstdlib>

namespace ravek {

bool is_mouse(uint16_t key) {
  return key == 1 || key == 2 || key == 4 || key == 5 || key == 6;
}

std::string key_name(uint16_t key) {
  for (const KeyName& row : kNames)
    if (row.code == key) return row.name;
  if ((key >= 0x41 && key <= 0x5A) || (key >= 0x30 && key <= 0x39))
    return std::string(1, static_cast<char>(key));
  if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x6F);
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(key));
  return buf;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

uint16_t parse_key(std::string_view text) {
  std::string up(text);
  for (char& c : up) c = to_upper(c);

  for (const KeyName& row : kNames)
    if (up == row.name) return row.code;
  if (up.empty()) return 0;
  if (up.size() == 1) return (is_upper(up[0]) || is_digit(up[0])) ? static_cast<uint8_t>(up[0]) : 0;

  // NOTE: std::string keeps a terminating NUL, so c_str() stops the C parsers at the end
  // even when the text itself holds an embedded NUL.
  if (up[0] == 'F' && is_digit(up[1])) {
    long n = std::strtol(up.c_str() + 1, nullptr, 10);  // leading digits; unlike atoi, no overflow
    if (n >= 1 && n <= 24) return static_cast<uint16_t>(n + 0x6F);
  }
  if (up[0] == '0' && up[1] == 'X') {
    long v = std::strtol(up.c_str() + 2, nullptr, 16);
    if (v >= 1 && v <= 254) return static_cast<uint16_t>(v);
  }
  return 0;
}

KeystrokePlan keystroke_plan(uint16_t key, uint32_t scan_ex) {
  using namespace win_flags;
  KeystrokePlan p;
  if (is_mouse(key)) {
    p.mouse = true;
    switch (key) {
      case 1: p.mouse_down_flags = kMouseLeftDown; p.mouse_up_flags = kMouseLeftUp; break;
      case 2: p.mouse_down_flags = kMouseRightDown; p.mouse_up_flags = kMouseRightUp; break;
      case 4: p.mouse_down_flags = kMouseMiddleDown; p.mouse_up_flags = kMouseMiddleUp; break;
      default:
        p.mouse_down_flags = kMouseXDown;
        p.mouse_up_flags = kMouseXUp;
        p.mouse_data = key == 5 ? kXButton1 : kXButton2;
        break;
    }
    return p;
  }
  if (scan_ex != 0) {
    // Injecting by scan code reaches games that read scan codes (DirectInput, raw input).
    p.scan = static_cast<uint16_t>(scan_ex & 0xFF);
    p.key_flags = kKeyScancode;
    if (((scan_ex >> 8) & 0xFF) == 0xE0) p.key_flags |= kKeyExtended;
  } else {
    p.vk = key;
  }
  return p;
}

}  // namespace ravek
