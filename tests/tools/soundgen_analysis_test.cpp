// The figures the sound packs are judged by, on signals whose answers are known, and the
// reader of the reference recordings' WAV files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis.h"

namespace soundgen {
namespace {

constexpr uint32_t kHz = 44100;
constexpr double kPi = 3.14159265358979323846;

std::vector<double> noise(double ms, double tau_ms, uint32_t seed = 1) {
  std::vector<double> s(static_cast<size_t>(ms * kHz / 1000));
  for (size_t i = 0; i < s.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double t = 1000.0 * static_cast<double>(i) / kHz;
    s[i] = ((seed >> 8) / 8388608.0 - 1) * (tau_ms > 0 ? std::exp(-t / tau_ms) : 1.0);
  }
  return s;
}

std::vector<double> sine(double hz, double ms) {
  std::vector<double> s(static_cast<size_t>(ms * kHz / 1000));
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5 * std::sin(2 * kPi * hz * static_cast<double>(i) / kHz);
  return s;
}

std::vector<double> after_silence(std::vector<double> s, double ms) {
  s.insert(s.begin(), static_cast<size_t>(ms * kHz / 1000), 0.0);
  return s;
}

TEST(SoundAnalysis, KnownSignals) {
  // White noise is as flat as a single look at a spectrum gets (about e^-0.577); a pure
  // tone has no flatness at all.
  EXPECT_NEAR(measure(noise(200, 0), kHz).flatness, 0.56, 0.08);
  EXPECT_LT(measure(sine(1000, 200), kHz).flatness, 0.002);
  // The brightness of a tone is its frequency.
  EXPECT_NEAR(measure(sine(2000, 200), kHz).centroid_hz, 2000, 60);
  // Noise dying with a 4 ms time constant: its energy falls with 2 ms, so 1 - e^-5 of it
  // lies in the first 10 ms, and it is 30 dB down after 4 ms x ln(10^1.5) = 13.8 ms.
  const Measure burst = measure(noise(100, 4), kHz);
  EXPECT_NEAR(burst.early_share, 1 - std::exp(-5.0), 0.02);
  EXPECT_NEAR(burst.decay_ms, 13.8, 2.0);
}

// Silence before a sound changes none of its figures: they start at its onset.
TEST(SoundAnalysis, FiguresStartAtTheOnset) {
  const std::vector<double> s = noise(100, 4, 7);
  const Measure a = measure(s, kHz), b = measure(after_silence(s, 30), kHz);
  EXPECT_NEAR(b.flatness, a.flatness, 0.03);
  EXPECT_NEAR(b.early_share, a.early_share, 0.02);
  EXPECT_NEAR(b.decay_ms, a.decay_ms, 1.0);
  EXPECT_NEAR(b.centroid_hz, a.centroid_hz, 300);
  EXPECT_EQ(measure(std::vector<double>{}, kHz).flatness, 0);
}

TEST(SoundAnalysis, Summary) {
  std::vector<Measure> m(11);
  for (size_t i = 0; i < m.size(); ++i) m[i].flatness = 0.01 * static_cast<double>(10 - i);  // 0.10 .. 0
  const Summary s = summarise(m);
  EXPECT_EQ(s.count, 11u);
  EXPECT_NEAR(s.median.flatness, 0.05, 1e-12);
  EXPECT_NEAR(s.p10.flatness, 0.01, 1e-12);
  EXPECT_NEAR(s.lo.flatness, 0.0, 1e-12);
  EXPECT_NEAR(s.hi.flatness, 0.1, 1e-12);
  EXPECT_EQ(summarise({}).count, 0u);
}

// A WAV file as bytes: `fmt ` with the given fields, optionally another chunk first, then
// `data` claiming `data_len` bytes of which `samples` are present.
std::vector<uint8_t> wav_file(uint16_t format, uint16_t channels, uint16_t bits, const std::vector<int16_t>& samples,
                              uint32_t data_len, const std::string& extra_chunk = "") {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  out.insert(out.end(), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
  if (!extra_chunk.empty()) {
    out.insert(out.end(), {'L', 'I', 'S', 'T'});
    u32(static_cast<uint32_t>(extra_chunk.size()));
    out.insert(out.end(), extra_chunk.begin(), extra_chunk.end());
    if (extra_chunk.size() % 2) out.push_back(0);  // the pad byte of an odd chunk
  }
  out.insert(out.end(), {'f', 'm', 't', ' '});
  u32(16);
  u16(format);
  u16(channels);
  u32(kHz);
  u32(kHz * channels * bits / 8);
  u16(static_cast<uint16_t>(channels * bits / 8));
  u16(bits);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  u32(data_len);
  for (int16_t v : samples) u16(static_cast<uint16_t>(v));
  return out;
}

TEST(SoundAnalysis, ReadsWavFiles) {
  const std::vector<int16_t> stereo = {16384, 0, -16384, -16384, 100, 300};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<double> samples;  // empty: refused
  } cases[] = {
      {"mono, as the generator writes it", wav({16384, -32768}, kHz), {0.5, -1.0}},
      {"stereo: the channels averaged", wav_file(1, 2, 16, stereo, 12), {0.25, -0.5, 200 / 32768.0}},
      {"an odd chunk before fmt is skipped with its pad byte", wav_file(1, 1, 16, {16384}, 2, "abc"), {0.5}},
      {"a data chunk running past the end", wav_file(1, 1, 16, {1, 2}, 400), {}},
      {"8-bit samples", wav_file(1, 1, 8, {1, 2}, 4), {}},
      {"floating point", wav_file(3, 1, 16, {1, 2}, 4), {}},
      {"no channels", wav_file(1, 0, 16, {1, 2}, 4), {}},
      {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, {}},
      {"shorter than a header", {'R', 'I', 'F', 'F'}, {}},
  };
  for (const Case& c : cases) {
    const Wav w = read_wav(c.bytes.data(), c.bytes.size());
    ASSERT_EQ(w.samples.size(), c.samples.size()) << c.what;
    for (size_t i = 0; i < c.samples.size(); ++i) EXPECT_NEAR(w.samples[i], c.samples[i], 1e-9) << c.what;
    EXPECT_EQ(w.rate, c.samples.empty() ? 0u : kHz) << c.what;
  }
}

}  // namespace
}  // namespace soundgen
