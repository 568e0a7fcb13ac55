// The keys a fresh install is bound to, in one place: the state's initial values, the
// settings' fallbacks, the profiles' summary and the hotkeys' reset all read them here.
#pragma once

#include <cstdint>

namespace rvapp {

// Windows virtual-key codes of the default keys.
inline constexpr uint16_t kVkC = 0x43;
inline constexpr uint16_t kVkE = 0x45;
inline constexpr uint16_t kVkF = 0x46;
inline constexpr uint16_t kVkL = 0x4C;
inline constexpr uint16_t kVkRightShift = 0xA1;

inline constexpr uint16_t kDefaultStartKey = kVkE;       // hold or toggle the macro
inline constexpr uint16_t kDefaultSpamKey = kVkF;        // what the macro presses
inline constexpr uint16_t kDefaultHideKey = kVkRightShift;  // hide to the tray and back
inline constexpr uint16_t kDefaultLockKey = kVkL;        // the mouse lock
inline constexpr uint16_t kDefaultBallKey = kVkC;        // the Ball Curve's shot

}  // namespace rvapp
