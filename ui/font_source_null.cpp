// The faces from TTF files in the folder named by RAVEK_FONT_DIR, for hosts without the
// Windows resources (the native tests). Each file is read once and kept for the program's
// life, as a resource would be.
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "font_source.h"

namespace ui {
namespace {

// In the order of RCDATA 101-104; app/res/resources.cmake lists the same files.
constexpr std::array<const char*, kFontCount> kFiles{
    "Manrope-ExtraLight.ttf", "Manrope-ExtraBold.ttf", "Unbounded-SemiBold.ttf",
    "JetBrainsMono-Bold.ttf"};

std::array<std::vector<unsigned char>, kFontCount> g_bytes;
std::array<bool, kFontCount> g_read{};

}  // namespace

std::span<const unsigned char> font_bytes(int index) {
  if (index < 0 || index >= kFontCount) return {};
  if (!g_read[index]) {
    g_read[index] = true;
    if (const char* dir = std::getenv("RAVEK_FONT_DIR")) {
      std::ifstream in(std::string(dir) + "/" + kFiles[index], std::ios::binary);
      g_bytes[index].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return g_bytes[index];
}

}  // namespace ui
