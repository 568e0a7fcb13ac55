#include "input_monitor.h"

#include "keys.h"

namespace ravek {

namespace {

constexpr uint16_t kVkShift = 0x10, kVkCtrl = 0x11, kVkAlt = 0x12;
constexpr uint16_t kRightShiftMake = 0x36;

// Raw input reports the generic modifier codes; the side is in the E0 flag or make code.
uint16_t side_specific(const RawKeyboard& r) {
  const bool e0 = (r.flags & kRawKeyE0) != 0;
  switch (r.vkey) {
    case kVkAlt: return e0 ? 0xA5 : 0xA4;
    case kVkCtrl: return e0 ? 0xA3 : 0xA2;
    case kVkShift: return r.make_code == kRightShiftMake ? 0xA1 : 0xA0;
    default: return r.vkey;
  }
}

}  // namespace

void InputMonitor::report(uint16_t k, bool down) {
  const uint8_t v = down ? 1 : 0;
  if (state[k] == v) return;  // auto-repeat of a held key, or a release never seen pressed
  state[k] = v;
  if (callback) callback(k, down);
}

void InputMonitor::key(uint16_t k, bool down) {
  if (k < state.size()) report(k, down);
}

void InputMonitor::on_keyboard(const RawKeyboard& r) {
  const bool down = (r.flags & kRawKeyBreak) == 0;
  if (r.extra == tag_spam) {
    if (down) ++own_seen;
    return;
  }
  if (!r.has_device) return;
  const uint16_t k = side_specific(r);
  if (k >= state.size()) return;
  report(k, down);
}

void InputMonitor::on_mouse(const RawMouse& r) {
  if (r.button_flags == 0) return;  // movement or wheel only
  if (r.extra == tag_spam) {
    for (const ButtonFlags& b : kButtons)
      if (r.button_flags & b.down) {
        ++own_seen;
        break;
      }
    return;
  }
  if (!r.has_device) return;
  // One record can carry several buttons, and a press and release of the same one.
  for (const ButtonFlags& b : kButtons) {
    if (r.button_flags & b.down) report(b.key, true);
    if (r.button_flags & b.up) report(b.key, false);
  }
}

}  // namespace ravek
