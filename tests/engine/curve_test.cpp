#include "curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ravek {
namespace {

Curve prepared(std::vector<CurvePoint> pts) {
  Curve c;
  c.points = std::move(pts);
  c.prepare();
  return c;
}

TEST(Curve, NoPointsIsFullSpeedOnePointIsFlat) {
  Curve none = prepared({});
  EXPECT_EQ(none.at(0.3), 1.0);
  Curve one = prepared({{0.5f, 0.25f}});
  for (double x : {-1.0, 0.0, 0.5, 0.9, 2.0}) EXPECT_FLOAT_EQ(static_cast<float>(one.at(x)), 0.25f);
}

TEST(Curve, LinearPreset) {
  Curve c = prepared(curve_preset(CurvePreset::Linear));
  EXPECT_NEAR(c.at(0.5), 0.55, 1e-6);
  EXPECT_EQ(c.at(2), 1.0);
  EXPECT_NEAR(c.at(-1), 0.1, 1e-6);
}

// Monotone interpolation: between rising points the curve rises and never overshoots.
TEST(Curve, PresetsAreMonotoneAndBounded) {
  for (auto p : {CurvePreset::Smooth, CurvePreset::Linear, CurvePreset::FastStart,
                 CurvePreset::LatePush}) {
    Curve c = prepared(curve_preset(p));
    double last = -1;
    for (int i = 0; i <= 1000; ++i) {
      double v = c.at(i / 1000.0);
      EXPECT_GE(v, last - 1e-12) << static_cast<int>(p) << " at " << i;
      EXPECT_LE(v, 1.0);
      last = v;
    }
    // The curve passes through its points.
    for (const CurvePoint& pt : c.points) EXPECT_NEAR(c.at(pt.x), pt.y, 1e-6);
  }
}

TEST(Curve, PeakHasZeroTangentAndStaysInRange) {
  Curve c = prepared(curve_from_string("0:0;0.5:1;1:0"));
  ASSERT_EQ(c.tangents.size(), 3u);
  EXPECT_EQ(c.tangents[1], 0.0);
  for (int i = 0; i <= 1000; ++i) {
    double v = c.at(i / 1000.0);
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
  }
}

// Tangents and values worked out by hand from the interpolation's formulas (float secants,
// Fritsch-Carlson means, the circle of radius 3), for the presets and two steep curves. The
// Fast start preset and both steep curves exceed the circle on two segments, so the limit
// itself is checked; the interior tangents shape every value between the points.
TEST(Curve, TangentsAndValuesMatchTheFormulas) {
  struct Case {
    const char* name;
    std::vector<CurvePoint> points;
    double tangents[4];
    double values[5];  // at x = 0.05, 0.25, 0.5, 0.6, 0.85
  };
  const Case cases[] = {
      {"smooth", curve_preset(CurvePreset::Smooth),
       {1.228571415, 1.114285678, 0.6666666716, 0.3333334029},
       {0.1821282781, 0.4329737773, 0.7178425702, 0.8193391562, 0.9624999876}},
      {"fast start", curve_preset(CurvePreset::FastStart),
       {5.199999809, 2.377438048, 0.08539146871, 0.007431185469},
       {0.5952820205, 0.974886861, 0.9923751309, 0.9956906453, 0.9991069135}},
      {"late push", curve_preset(CurvePreset::LatePush),
       {0.3000000119, 0.650000006, 1.625, 2.25},
       {0.1134250019, 0.1531250011, 0.25, 0.3205555555, 0.6449218645}},
      {"steep", curve_from_string("0:0;0.1:0.05;0.2:0.9;1:1"),
       {0.1656473065, 1.4908256, 0.3748426585, 0.01086500835},
       {0.008435271205, 0.917563769, 0.9748035364, 0.9863977528, 0.9982613321}},
      {"steep late", curve_from_string("0:0;0.45:0.02;0.5:0.5;1:1"),
       {0.001228826833, 0.1333276739, 2.947984938, 0.5562237032},
       {7.600903937e-05, 0.003490387662, 0.5, 0.7317714568, 0.9439790833}},
  };
  const double xs[] = {0.05, 0.25, 0.5, 0.6, 0.85};
  for (const Case& c : cases) {
    Curve curve = prepared(c.points);
    ASSERT_EQ(curve.tangents.size(), 4u) << c.name;
    for (size_t i = 0; i < 4; ++i)
      EXPECT_NEAR(curve.tangents[i], c.tangents[i], 1e-8 * std::max(1.0, c.tangents[i])) << c.name << " m" << i;
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(curve.at(xs[i]), c.values[i], 1e-8) << c.name << " at " << xs[i];
  }
}

// Without tangents of the right count the curve falls back to zero slopes, not garbage.
TEST(Curve, UnpreparedCurveUsesZeroTangents) {
  Curve c;
  c.points = {{0, 0}, {1, 1}};
  EXPECT_NEAR(c.at(0.5), 0.5, 1e-9);  // smoothstep midpoint
  EXPECT_NEAR(c.at(0.25), 0.15625, 1e-9);
}

TEST(Curve, CopyKeepsTangents) {
  Curve c = prepared(curve_preset(CurvePreset::Smooth));
  Curve d = c;
  EXPECT_EQ(d.tangents, c.tangents);
  EXPECT_EQ(d.at(0.2), c.at(0.2));
}

TEST(CurveText, PresetTexts) {
  EXPECT_EQ(curve_to_string(curve_preset(CurvePreset::Linear)), "0:0.1;1:1");
  EXPECT_EQ(curve_to_string(curve_preset(CurvePreset::Smooth)), "0:0.12;0.35:0.55;0.7:0.9;1:1");
  EXPECT_EQ(curve_to_string({}), "");
  // Out-of-range enum values give the Smooth points.
  EXPECT_EQ(curve_to_string(curve_preset(static_cast<CurvePreset>(42))),
            curve_to_string(curve_preset(CurvePreset::Smooth)));
}

TEST(CurveText, RejectedTexts) {
  const char* bad[] = {
      "",            "0:0.5",        "0.1:0;1:1", "0:0;0.9:1", "0:1.5;1:1", "0:0;;1:1",
      "0:0;0:1;1:1",  // duplicate x
      "0:0;0.6:1;0.5:1;1:1",  // decreasing x
      "0:0;1",       "nan:0;1:1",    "0:nan;1:1", "0:0;1:-0.1", ";0:0;1:1", "0:0;1:1;;",
      "0:0;inf:1",   "garbage",
  };
  for (const char* t : bad) EXPECT_TRUE(curve_from_string(t).empty()) << t;
}

TEST(CurveText, AcceptedTexts) {
  auto two = curve_from_string("0:0.1;1:1;");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_FLOAT_EQ(two[0].y, 0.1f);
  auto spaced = curve_from_string("0:0.5; 0.5:0.2 ;1:1");  // atof skips leading blanks
  EXPECT_EQ(spaced.size(), 3u);
}

// A valid text survives a round trip to four significant digits.
TEST(CurveText, RoundTrip) {
  const char* texts[] = {"0:0.12;0.35:0.55;0.7:0.9;1:1", "0:0;0.123456:0.987654;1:1",
                         "0:1;0.0001:0;1:0.5"};
  for (const char* t : texts) {
    auto pts = curve_from_string(t);
    ASSERT_FALSE(pts.empty()) << t;
    auto again = curve_from_string(curve_to_string(pts));
    ASSERT_EQ(again.size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      EXPECT_NEAR(again[i].x, pts[i].x, 1e-4 * std::max(1.0f, pts[i].x));
      EXPECT_NEAR(again[i].y, pts[i].y, 1e-4);
    }
  }
}

}  // namespace
}  // namespace ravek
