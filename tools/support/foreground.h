// Makes sure some window is in front while the probe runs.
#pragma once

namespace ravek {

// NOTE: Wine passes injected keyboard input to raw-input readers only while some window is
// in front. On Windows the desktop or the game always is; under Wine, after the last
// focused window closes, nothing is. Then, and only then, this puts a 1x1 window in front
// for the rest of the process.
void hold_foreground();

}  // namespace ravek
