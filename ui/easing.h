// Easing shared by the transitions and the scenes.
#pragma once

namespace ui {

// 0 at 0, 1 at 1, flat at both ends: 3x² − 2x³ on [0, 1] (callers clamp).
constexpr float smoothstep(float x) { return x * x * (3 - 2 * x); }

}  // namespace ui
