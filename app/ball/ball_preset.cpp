// The stored form of the user's ball presets.
#include "ball_preset.h"

#include <algorithm>
#include <climits>

namespace rvapp {

namespace {

// atoi's reading (white space, sign, digits, the rest ignored; 0 when there are none),
// saturating instead of overflowing.
int read_angle(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min(v * 10 + (s[i] - '0'), 1LL << 40);
  return static_cast<int>(std::clamp(neg ? -v : v, -90LL, 90LL));
}

std::vector<int> read_angles(std::string_view list) {
  std::vector<int> angles;
  size_t pos = 0;
  while (pos < list.size() && angles.size() < static_cast<size_t>(kBallMaxRays)) {
    size_t comma = list.find(',', pos);
    int a = read_angle(list.substr(pos, comma == std::string_view::npos ? list.npos : comma - pos));
    if (std::find(angles.begin(), angles.end(), a) == angles.end()) angles.push_back(a);
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return angles;
}

}  // namespace

std::vector<BallPreset> ball_presets_from_string(std::string_view text) {
  std::vector<BallPreset> presets;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t semi = text.find(';', pos);
    if (semi == std::string_view::npos) semi = text.size();
    std::string_view piece = text.substr(pos, semi - pos);
    pos = semi + 1;
    size_t c1 = piece.find(':');
    size_t c2 = c1 == std::string_view::npos ? c1 : piece.find(':', c1 + 1);
    if (c2 == std::string_view::npos) continue;
    BallPreset p;
    p.random = piece[0] == '1';
    p.angles = read_angles(piece.substr(c1 + 1, c2 - c1 - 1));
    p.name = piece.substr(c2 + 1);
    if (!p.angles.empty()) presets.push_back(std::move(p));
  }
  return presets;
}

std::string ball_presets_to_string(const std::vector<BallPreset>& presets) {
  std::string text;
  for (const BallPreset& p : presets) {
    if (!text.empty()) text += ';';
    text += p.random ? "1:" : "0:";
    for (size_t i = 0; i < p.angles.size(); ++i) {
      if (i > 0) text += ',';
      text += std::to_string(p.angles[i]);
    }
    text += ':';
    text += p.name;
  }
  return text;
}

}  // namespace rvapp
