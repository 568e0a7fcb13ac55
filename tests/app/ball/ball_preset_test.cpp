// The stored form of the user's ball presets.
#include "ball_preset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rvapp {
namespace {

struct Expected {
  std::string name;
  std::vector<int> angles;
  bool random;
};

TEST(BallPresetText, Reading) {
  const struct {
    const char* text;
    std::vector<Expected> expected;
  } cases[] = {
      // Bounded to -90..90, duplicates dropped, a trailing "," adds nothing.
      {"1:30,30,95,-120,:Mine", {{"Mine", {30, 90, -90}, true}}},
      // An empty item before the first "," reads 0.
      {"0:,40:A", {{"A", {0, 40}, false}}},
      {"0:10,,20:gap", {{"gap", {10, 0, 20}, false}}},
      // No angle at all: skipped. Fewer than two ":": skipped.
      {"1::B", {}},
      {"0:10", {}},
      {"", {}},
      {";;", {}},
      // Only the flag's first character counts; the name keeps its ":".
      {"10:5:x", {{"x", {5}, true}}},
      {"01:5:x", {{"x", {5}, false}}},
      {":5:no flag", {{"no flag", {5}, false}}},
      {"0:5:a:b:c", {{"a:b:c", {5}, false}}},
      {"0:5:", {{"", {5}, false}}},
      // atoi's reading of each item.
      {"0: 7x,-3.9,+2:n", {{"n", {7, -3, 2}, false}}},
      {"0:99999999999999999999,-99999999999999999999:big", {{"big", {90, -90}, false}}},
      // At most 10 angles.
      {"0:1,2,3,4,5,6,7,8,9,10,11,12:many", {{"many", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false}}},
      {"0:1:a;1::skip;1:-5,5:b", {{"a", {1}, false}, {"b", {-5, 5}, true}}},
  };
  for (const auto& c : cases) {
    const auto got = ball_presets_from_string(c.text);
    ASSERT_EQ(got.size(), c.expected.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.expected[i].name) << c.text;
      EXPECT_EQ(got[i].angles, c.expected[i].angles) << c.text;
      EXPECT_EQ(got[i].random, c.expected[i].random) << c.text;
      EXPECT_TRUE(got[i].strengths.empty()) << c.text;
    }
  }
}

TEST(BallPresetText, WritingReadsBack) {
  const std::vector<BallPreset> presets = {
      {"Wide", {-90, 90}, false, {100, 65}},
      {"Preset 2", {0, 45, -45}, true, {}},
      {"a:b", {7}, false, {}},
  };
  const std::string text = ball_presets_to_string(presets);
  EXPECT_EQ(text, "0:-90,90:Wide;1:0,45,-45:Preset 2;0:7:a:b");
  const auto back = ball_presets_from_string(text);
  ASSERT_EQ(back.size(), presets.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].name, presets[i].name);
    EXPECT_EQ(back[i].angles, presets[i].angles);
    EXPECT_EQ(back[i].random, presets[i].random);
  }
  EXPECT_EQ(ball_presets_to_string({}), "");
}

}  // namespace
}  // namespace rvapp
