// How the interface writes numbers. Portable and free of the window, so that the settings
// side (profile summaries, notices) prints them as the screens do.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

// Decimal digits in groups of three separated by a space, "-" before negatives:
// 1234567 -> "1 234 567".
std::string fmt_int(std::int64_t v);

}  // namespace ui
