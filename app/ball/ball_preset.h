// Ball-curve presets: the directions one press of the ball key can take. Indexes 0..11 are
// the built-in presets; the user's own follow from index 12 (kBallBuiltins). This file
// holds the record and the one-line text form in which the user's presets are stored
// under the settings key "ball_presets".
//
// Text form: presets separated by ";", each "flag:angles:name". Only the flag's first
// character counts ("1" = random order). The angles are whole degrees separated by ","
// (an empty item reads as 0, a "," at the very end adds nothing), bounded to -90..90,
// duplicates dropped, at most 10 kept. The name is the rest and may hold ":". A piece with
// fewer than two ":" or with no angle is skipped. Names cannot hold ";" (the Ball page
// drops it), so writing and reading a list gives it back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rvapp {

struct BallPreset {
  std::string name;            // empty for the built-in presets
  std::vector<int> angles;     // the rays, degrees: -90 left, 0 up, 90 right
  bool random = false;         // pick a random ray instead of the next one
  std::vector<int> strengths;  // percent per ray; a ray without an entry uses 100
};

inline constexpr int kBallBuiltins = 12;
inline constexpr int kBallDefaultPreset = 7;
inline constexpr int kBallMaxRays = 10;

std::vector<BallPreset> ball_presets_from_string(std::string_view text);
// Strengths are not part of the form: presets read back at full strength.
std::string ball_presets_to_string(const std::vector<BallPreset>& presets);

}  // namespace rvapp
