#include "probe_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravek {
namespace {

bool parse(std::vector<const char*> args, ProbeOptions& out) {
  args.insert(args.begin(), "ravek-probe");
  std::string error;
  return parse_probe_options(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(ProbeOptions, Values) {
  ProbeOptions o;
  ASSERT_TRUE(parse({"--key", "x2", "--kps", "250", "--seconds", "1.5", "--delivery", "frame"}, o));
  EXPECT_EQ(o.key, 6);
  EXPECT_EQ(o.kps, 250);
  EXPECT_EQ(o.seconds, 1.5);
  EXPECT_EQ(o.delivery, Delivery::FrameSync);
}

TEST(ProbeOptions, Refusals) {
  const std::vector<std::vector<const char*>> bad = {
      {"--kps"},  {"--kps", "0"},       {"--kps", "12x"},     {"--kps", "nan"},
      {"--key", "nokey"}, {"--seconds", "0"}, {"--delivery", "fast"}, {"--what", "1"},
  };
  for (const auto& args : bad) {
    ProbeOptions o;
    EXPECT_FALSE(parse(args, o)) << args[0];
  }
}

}  // namespace
}  // namespace ravek
