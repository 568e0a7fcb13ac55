// Any text under "ball_presets" reads as presets the ball curve can use - each with one to
// ten distinct rays within -90..90 - and writing them gives text that reads back the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ball_preset.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

bool same(const std::vector<rvapp::BallPreset>& a, const std::vector<rvapp::BallPreset>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].angles != b[i].angles || a[i].random != b[i].random) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto presets = rvapp::ball_presets_from_string(text);
  for (const rvapp::BallPreset& p : presets) {
    require(!p.angles.empty() && p.angles.size() <= static_cast<size_t>(rvapp::kBallMaxRays));
    require(p.strengths.empty());
    for (size_t i = 0; i < p.angles.size(); ++i) {
      require(p.angles[i] >= -90 && p.angles[i] <= 90);
      require(std::count(p.angles.begin(), p.angles.end(), p.angles[i]) == 1);
    }
    require(p.name.find(';') == std::string::npos);
  }
  require(same(rvapp::ball_presets_from_string(rvapp::ball_presets_to_string(presets)), presets));
  return 0;
}
