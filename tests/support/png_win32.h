// Pictures the programs wrote in shot mode, read back through WIC for checks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace ravek::testing {

struct Picture {
  UINT w = 0, h = 0;
  std::vector<uint32_t> px;  // BGRA rows, top first

  // Whether it holds more than one colour.
  bool varied() const;
  // Mean grey level 0..255 of the pixels in [x0, x1) × [y0, y1), clipped to the picture.
  double mean_level(int x0, int y0, int x1, int y1) const;
};

std::optional<Picture> read_png(const std::filesystem::path& path);

}  // namespace ravek::testing
