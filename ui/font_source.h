// Where the four faces of the theme come from. The programs carry them as RCDATA
// resources 101-104 (font_source_win32.cpp); on other hosts, where tests run, they are the
// TTF files in the folder named by the environment variable RAVEK_FONT_DIR
// (font_source_null.cpp).
#pragma once

#include <span>

namespace ui {

inline constexpr int kFontCount = 4;

// The bytes of face `index` (0..3, in the order of ui::fonts); empty when it is missing.
// They stay valid and unchanged until the program ends, so the font atlas need not own them.
std::span<const unsigned char> font_bytes(int index);

}  // namespace ui
