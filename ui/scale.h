// The interface scale factor: the monitor's DPI over 96, or the scale forced for motion
// captures. The window host owns and defines it; every length of the interface is in
// unscaled units and multiplied by it when drawn. Declared on its own so that drawing code
// can use it without the window host's header.
#pragma once

namespace ui {

float scale();

}  // namespace ui
