// The Ball page's preset editor, without the drawing.
#include "ball_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ball_fire.h"

namespace rvapp {

Dial dial_in(float x0, float y0, float x1, float y1, float scale) {
  Dial d;
  d.cx = (x0 + x1) / 2;
  d.cy = y1 - 10 * scale;
  d.r = std::max(10 * scale, std::min((x1 - x0) / 2 - 46 * scale, d.cy - y0 - 30 * scale));
  return d;
}

void dial_point(const Dial& d, int angle, float r, float& x, float& y) {
  const double a = angle * 3.14159265358979 / 180.0;
  x = d.cx + static_cast<float>(std::sin(a)) * r;
  y = d.cy - static_cast<float>(std::cos(a)) * r;
}

int dial_angle(float x, float y) {
  const double deg = std::atan2(static_cast<double>(x), static_cast<double>(-y)) * 180.0 / 3.14159265358979;
  const int a = static_cast<int>(std::lround(std::clamp(deg, -90.0, 90.0)));
  for (int snap : kBallAngles)
    if (std::abs(a - snap) <= kDialSnapDeg) return snap;
  return a;
}

int nearest_ray(const std::vector<int>& rays, int angle) {
  int best = -1;
  for (size_t i = 0; i < rays.size(); ++i) {
    const int d = std::abs(rays[i] - angle);
    if (d <= kDialPickDeg && (best < 0 || d < std::abs(rays[static_cast<size_t>(best)] - angle)))
      best = static_cast<int>(i);
  }
  return best;
}

int add_ray(std::vector<int>& rays, int angle) {
  if (static_cast<int>(rays.size()) >= kBallMaxRays) return -1;
  if (std::find(rays.begin(), rays.end(), angle) != rays.end()) return -1;
  rays.push_back(angle);
  return static_cast<int>(rays.size()) - 1;
}

bool move_ray(std::vector<int>& rays, int i, int angle) {
  if (i < 0 || static_cast<size_t>(i) >= rays.size()) return false;
  if (rays[static_cast<size_t>(i)] == angle) return false;
  if (std::find(rays.begin(), rays.end(), angle) != rays.end()) return false;
  rays[static_cast<size_t>(i)] = angle;
  return true;
}

bool remove_ray(std::vector<int>& rays, int i) {
  if (rays.size() <= 1 || i < 0 || static_cast<size_t>(i) >= rays.size()) return false;
  rays.erase(rays.begin() + i);
  return true;
}

std::string clean_preset_name(const std::string& name) {
  std::string out;
  for (char c : name)
    if (c != ';' && c != '\r' && c != '\n') out += c;
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return out;
}

BallPreset new_ball_preset(const BallPreset& from, const std::string& name) {
  BallPreset p;
  p.name = name;
  p.random = from.random;
  if (from.angles.empty()) {
    // "Random" as rays: the five snap angles, taken at random.
    p.angles.assign(std::begin(kBallAngles), std::end(kBallAngles));
    p.random = true;
    return p;
  }
  for (int a : from.angles)
    if (std::find(p.angles.begin(), p.angles.end(), a) == p.angles.end()) p.angles.push_back(a);
  return p;
}

}  // namespace rvapp
