// Any text gives a valid curve or nothing; a valid curve survives a round trip through its
// text form, and sampling it stays within 0..1.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "curve.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto pts = ravek::curve_from_string(text);
  if (pts.empty()) return 0;
  if (pts.size() < 2 || pts.front().x != 0 || pts.back().x != 1) std::abort();
  for (size_t i = 1; i < pts.size(); ++i)
    if (!(pts[i].x > pts[i - 1].x)) std::abort();

  // Four significant digits can merge points closer than 1e-4; only well-spaced curves
  // are expected to come back whole.
  auto again = ravek::curve_from_string(ravek::curve_to_string(pts));
  bool spaced = true;
  for (size_t i = 1; i < pts.size(); ++i) spaced = spaced && pts[i].x - pts[i - 1].x > 1e-3f;
  if (spaced && again.size() != pts.size()) std::abort();
  for (size_t i = 0; i < again.size() && spaced; ++i)
    if (std::fabs(again[i].x - pts[i].x) > 1e-3f || std::fabs(again[i].y - pts[i].y) > 1e-3f) std::abort();

  ravek::Curve c;
  c.points = pts;
  c.prepare();
  for (int i = -2; i <= 12; ++i) {
    double v = c.at(i / 10.0);
    if (!(v >= 0 && v <= 1)) std::abort();
  }
  return 0;
}
