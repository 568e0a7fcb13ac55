// Speed curve: the share (0..1) of the selected speed at each moment of a run, by elapsed
// time or by press count. A monotone cubic (Fritsch-Carlson) through the user's points, so
// it never overshoots between them. Points are stored in a one-line text form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravek {

struct CurvePoint {
  float x = 0;  // 0 = start of the span, 1 = its end
  float y = 0;  // share of the selected speed
};

enum class CurveAxis : uint8_t { Time = 0, Presses = 1 };
enum class CurveEnd : int32_t { Hold = 0, Repeat = 1, Stop = 2 };
enum class CurvePreset : int32_t { Smooth = 0, Linear = 1, FastStart = 2, LatePush = 3 };

struct Curve {
  bool enabled = false;
  std::vector<CurvePoint> points;  // strictly increasing x, first 0, last 1
  CurveAxis axis = CurveAxis::Time;
  double span = 1500;              // milliseconds or presses, by axis
  CurveEnd end = CurveEnd::Hold;
  double spread = 0;               // random stretch of each interval, 0..1
  std::vector<double> tangents;    // one per point, filled by prepare()

  // Must follow any change of points and precede sampling.
  void prepare();
  // Value in [0, 1] at position x; 1 with no points.
  double at(double x) const;
};

std::vector<CurvePoint> curve_preset(CurvePreset preset);

// "x:y;x:y;..." with "%.4g" numbers; empty vector gives "".
std::string curve_to_string(const std::vector<CurvePoint>& points);
// Empty vector when the text is not a valid curve (no partial result).
std::vector<CurvePoint> curve_from_string(std::string_view text);

}  // namespace ravek
