#include "curve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ravek {

void Curve::prepare() {
  const size_t n = points.size();
  tangents.assign(n, 0.0);
  if (n < 2) return;

  std::vector<double> d(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) {
    float dx = std::max(points[i + 1].x - points[i].x, 1e-6f);
    d[i] = static_cast<double>((points[i + 1].y - points[i].y) / dx);
  }
  std::vector<double>& m = tangents;
  m[0] = d[0];
  m[n - 1] = d[n - 2];
  for (size_t i = 1; i + 1 < n; ++i)
    m[i] = (d[i - 1] * d[i] <= 0) ? 0.0 : (d[i - 1] + d[i]) / 2;

  // Limit each segment's tangents to the circle of radius 3, which keeps it monotone.
  for (size_t i = 0; i + 1 < n; ++i) {
    if (d[i] == 0) {
      m[i] = m[i + 1] = 0;
      continue;
    }
    double a = m[i] / d[i], b = m[i + 1] / d[i];
    double r2 = a * a + b * b;
    if (r2 > 9) {
      double t = 3 / std::sqrt(r2);
      m[i] = t * a * d[i];
      m[i + 1] = t * b * d[i];
    }
  }
}

double Curve::at(double x) const {
  const size_t n = points.size();
  if (n == 0) return 1;
  if (n == 1 || x <= points[0].x) return points[0].y;
  if (x >= points[n - 1].x) return points[n - 1].y;

  size_t k = 0;
  while (k + 2 < n && x > points[k + 1].x) ++k;
  const double x0 = points[k].x, x1 = points[k + 1].x;
  const double y0 = points[k].y, y1 = points[k + 1].y;
  const double h = x1 - x0;
  const double t = h > 0 ? (x - x0) / h : 0;
  const bool have_tangents = tangents.size() == n;
  const double m0 = have_tangents ? tangents[k] : 0, m1 = have_tangents ? tangents[k + 1] : 0;
  const double t2 = t * t, t3 = t2 * t;
  const double v = (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * h * m0 +
                   (-2 * t3 + 3 * t2) * y1 + (t3 - t2) * h * m1;
  return std::clamp(v, 0.0, 1.0);
}

std::vector<CurvePoint> curve_preset(CurvePreset preset) {
  switch (preset) {
    case CurvePreset::Linear: return {{0, 0.1f}, {1, 1}};
    case CurvePreset::FastStart: return {{0, 0.3f}, {0.1f, 0.82f}, {0.3f, 0.98f}, {1, 1}};
    case CurvePreset::LatePush: return {{0, 0.1f}, {0.5f, 0.25f}, {0.8f, 0.55f}, {1, 1}};
    case CurvePreset::Smooth:
    default: return {{0, 0.12f}, {0.35f, 0.55f}, {0.7f, 0.9f}, {1, 1}};
  }
}

std::string curve_to_string(const std::vector<CurvePoint>& points) {
  std::string out;
  char buf[64];
  for (size_t i = 0; i < points.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%s%.4g:%.4g", i ? ";" : "", static_cast<double>(points[i].x),
                  static_cast<double>(points[i].y));
    out += buf;
  }
  return out;
}

namespace {

// NaN fails every comparison, so range checks are written to reject it too.
bool in_unit(float v) { return v >= 0.0f && v <= 1.0f; }

// atof of the piece [begin, end): copied so the parse stops at the piece's end.
float parse_float(std::string_view piece) {
  std::string s(piece);
  return static_cast<float>(std::strtod(s.c_str(), nullptr));
}

}  // namespace

std::vector<CurvePoint> curve_from_string(std::string_view text) {
  std::vector<CurvePoint> pts;
  if (text.empty()) return {};
  size_t pos = 0;
  while (pos < text.size()) {
    size_t semi = text.find(';', pos);
    std::string_view piece = text.substr(pos, semi == std::string_view::npos ? text.npos : semi - pos);
    size_t colon = piece.find(':');
    if (colon == std::string_view::npos) return {};
    CurvePoint p{parse_float(piece.substr(0, colon)), parse_float(piece.substr(colon + 1))};
    if (!in_unit(p.x) || !in_unit(p.y)) return {};
    if (!pts.empty() && !(p.x > pts.back().x)) return {};
    pts.push_back(p);
    if (semi == std::string_view::npos) break;
    pos = semi + 1;
  }
  if (pts.size() < 2 || pts.front().x != 0.0f || pts.back().x != 1.0f) return {};
  return pts;
}

}  // namespace ravek
