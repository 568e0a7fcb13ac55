// The synthetic packs: as loud as each other, distinct in character the way their names
// promise, variants that differ, presses that measure like a real keyboard's, and resources
// the player's reader takes whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis.h"
#include "click_sounds_pack.h"
#include "synth.h"

namespace soundgen {
namespace {

// Mean loudness and spectral centroid of a pack's plain presses.
struct Character {
  double loud_db = 0, centroid = 0, length_ms = 0;
};
Character character(int pack) {
  Character c;
  for (int v = 0; v < kVariants; ++v) {
    const ravek::Samples s = render(pack, 0, v, 0);
    c.loud_db += loudness_db(s) / kVariants;
    c.centroid += centroid_hz(s) / kVariants;
    c.length_ms += 1000.0 * static_cast<double>(s.size()) / kRate / kVariants;
  }
  return c;
}

int index_of(const char* name) {
  for (int p = 0; p < ravek::kSoundPacks; ++p)
    if (std::string(pack_name(p)) == name) return p;
  return -1;
}

TEST(SoundGen, PacksAreEquallyLoudAndDistinct) {
  std::vector<Character> c;
  for (int p = 0; p < ravek::kSoundPacks; ++p) c.push_back(character(p));
  double lo = 1e9, hi = -1e9;
  for (const Character& x : c) lo = std::min(lo, x.loud_db), hi = std::max(hi, x.loud_db);
  EXPECT_LT(hi - lo, 3.0) << "loudness within a few dB across packs";
  // No two packs alike: brightness or length differs clearly.
  for (int a = 0; a < ravek::kSoundPacks; ++a)
    for (int b = a + 1; b < ravek::kSoundPacks; ++b) {
      const double bright = std::fabs(std::log2(c[static_cast<size_t>(a)].centroid / c[static_cast<size_t>(b)].centroid));
      const double longer = std::fabs(std::log2(c[static_cast<size_t>(a)].length_ms / c[static_cast<size_t>(b)].length_ms));
      EXPECT_TRUE(bright > 0.05 || longer > 0.1) << pack_name(a) << " and " << pack_name(b) << " sound alike";
    }
  // The names' promises: deep is the lowest, crystal and crisp the brightest, clicky
  // brighter than the smooth linear.
  auto centroid = [&](const char* n) { return c[static_cast<size_t>(index_of(n))].centroid; };
  for (const char* n : {"creamy", "thock", "clicky", "classic", "soft", "crisp", "linear", "oreo", "crystal"})
    EXPECT_LT(centroid("deep"), centroid(n)) << n;
  EXPECT_GT(centroid("crystal"), centroid("linear"));
  EXPECT_GT(centroid("crisp"), centroid("classic"));
  EXPECT_GT(centroid("clicky"), centroid("linear"));
  EXPECT_LT(centroid("soft"), centroid("classic"));
}

TEST(SoundGen, VariantsDifferAndReleasesAreQuieter) {
  for (int p = 0; p < ravek::kSoundPacks; ++p)
    for (int k = 0; k < ravek::kSoundKinds; ++k) {
      const ravek::Samples a = render(p, k, 0, 0), b = render(p, k, 1, 0);
      EXPECT_NE(a, b) << pack_name(p) << " kind " << k;
      EXPECT_EQ(a, render(p, k, 0, 0)) << "deterministic";
      int16_t peak = 0;
      for (int16_t v : a) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(v)));
      EXPECT_LE(peak, 31200) << "no clipping";
    }
  for (int p = 0; p < ravek::kSoundPacks; ++p)
    EXPECT_LT(loudness_db(render(p, 1, 0, 0)), loudness_db(render(p, 0, 0, 0)) - 2) << pack_name(p);
}

// Every press a pack can play: each kind's variants and the keys with their own recordings.
std::vector<ravek::Samples> presses(int pack) {
  std::vector<ravek::Samples> out;
  for (int k = 0; k < ravek::kSoundKinds; k += 2)
    for (int v = 0; v < kVariants; ++v) out.push_back(render(pack, k, v, 0));
  for (uint16_t key : kRealKeys) out.push_back(render(pack, key == 32 ? 2 : 0, 0, key));
  return out;
}

std::vector<Measure> measured(const std::vector<ravek::Samples>& sounds) {
  std::vector<Measure> m;
  for (const ravek::Samples& s : sounds) m.push_back(measure(s, kRate));
  return m;
}

// A key press is a broadband click, not a chime: every press of every pack is at least as
// noise-like as nine in ten of a real keyboard's, and holds most of its energy in its
// first 10 ms.
TEST(SoundGen, PressesAreClicksNotTones) {
  for (int p = 0; p < ravek::kSoundPacks; ++p) {
    const std::vector<Measure> m = measured(presses(p));
    for (size_t i = 0; i < m.size(); ++i)
      EXPECT_GE(m[i].flatness, kReferenceFlatnessP10) << pack_name(p) << " press " << i;
    EXPECT_GT(summarise(m).median.early_share, 0.6) << pack_name(p);
  }
}

// The same, held against the recordings themselves where they are installed: each pack's
// presses lie within the real presses' range in every figure the report prints.
TEST(SoundGen, PacksLieWithinTheReferenceRecordings) {
  const std::vector<Measure> ref = reference_presses();
  if (ref.empty()) GTEST_SKIP() << "the reference recordings are not installed (" << kReferenceDir << ")";
  const Summary r = summarise(ref);
  EXPECT_NEAR(r.p10.flatness, kReferenceFlatnessP10, 0.001) << "the figure used where they are missing";
  for (int p = 0; p < ravek::kSoundPacks; ++p) {
    const Summary s = summarise(measured(presses(p)));
    EXPECT_GE(s.lo.flatness, r.p10.flatness) << pack_name(p);
    EXPECT_LE(s.median.flatness, r.hi.flatness) << pack_name(p);
    EXPECT_GE(s.median.early_share, r.lo.early_share) << pack_name(p);
    EXPECT_LE(s.median.early_share, r.hi.early_share) << pack_name(p);
    EXPECT_GE(s.median.decay_ms, r.lo.decay_ms) << pack_name(p);
    EXPECT_LE(s.median.decay_ms, r.hi.decay_ms) << pack_name(p);
    EXPECT_GE(s.median.centroid_hz, r.lo.centroid_hz) << pack_name(p);
    EXPECT_LE(s.median.centroid_hz, r.hi.centroid_hz) << pack_name(p);
  }
}

// A release is the top-out, not a quieter press: the slider strikes the top housing and
// rings the keycap rather than the plate, so it sounds higher.
TEST(SoundGen, ReleasesSoundHigherThanPresses) {
  for (int p = 0; p < ravek::kSoundPacks; ++p) {
    double press = 0, release = 0;
    for (int v = 0; v < kVariants; ++v) {
      press += centroid_hz(render(p, 0, v, 0));
      release += centroid_hz(render(p, 1, v, 0));
    }
    EXPECT_GT(release, press * 1.03) << pack_name(p);
  }
}

TEST(SoundGen, ResourcesReadBackWhole) {
  const std::vector<uint8_t> v = variants_resource(), k = real_keys_resource();
  ravek::SoundPacks packs;
  ASSERT_EQ(ravek::read_variants(v.data(), v.size(), packs), ravek::PackRead::ok);
  ASSERT_EQ(ravek::read_real_keys(k.data(), k.size(), packs), ravek::PackRead::ok);
  EXPECT_EQ(packs.rate, kRate);
  for (const auto& pack : packs.variants)
    for (const auto& list : pack) EXPECT_EQ(list.size(), static_cast<size_t>(kVariants));
  EXPECT_EQ(packs.real_keys[4][2].size(), 1u);  // Space has its own recording
  EXPECT_EQ(packs.real_keys[4][2][0].key, 32);
  EXPECT_LT(v.size() + k.size(), 1200u * 1024) << "the program carries them";
}

}  // namespace
}  // namespace soundgen
