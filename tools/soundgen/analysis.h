// How a key sound measures: the figures the generator's report prints and its tests hold,
// taken the same way from a synthesised sound and from a recording of a real keyboard, so
// the two can stand side by side; and the WAV files both come in.
//
// Every figure is taken from the sound's onset (where its power first comes within 30 dB of
// its peak, less half a millisecond), so the silence a recording starts with does not count.
//
// Portable and dependency-free, like the generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

struct Measure {
  // Geometric over arithmetic mean of the power spectrum of the first 40 ms, between
  // 200 Hz and 16 kHz (or the Nyquist frequency): 0 a pure tone, about 0.56 white noise.
  double flatness = 0;
  // Share of the sound's energy that lies in its first 10 ms.
  double early_share = 0;
  // Milliseconds until the 1 ms envelope stays 30 dB under its peak.
  double decay_ms = 0;
  // Amplitude-weighted mean frequency of the first 40 ms, Hz: the brightness.
  double centroid_hz = 0;
};

Measure measure(const std::vector<double>& s, uint32_t rate);
Measure measure(const std::vector<int16_t>& s, uint32_t rate);

// A mono 16-bit WAV file of the samples.
std::vector<uint8_t> wav(const std::vector<int16_t>& s, uint32_t rate);

// A WAV file's samples as -1..1, its channels averaged. Reads 16-bit PCM only; anything else
// (or a damaged file) gives no samples. Never reads past `size`.
struct Wav {
  uint32_t rate = 0;
  std::vector<double> samples;
};
Wav read_wav(const uint8_t* data, size_t size);

// The figures of a set of sounds: median, 10th percentile and range of each.
struct Summary {
  size_t count = 0;
  Measure median, p10, lo, hi;
};
Summary summarise(const std::vector<Measure>& m);

// The recordings of a real keyboard that the generator's packs are held against: the key
// presses of a buckling-spring keyboard, when the reference set is installed (Debian's
// bucklespring-data, for the report and the tests only: never shipped, never made into a
// pack). Empty when it is not.
inline constexpr const char* kReferenceDir = "/usr/share/buckle/wav";
std::vector<Measure> reference_presses(const std::string& dir = kReferenceDir);

// The same reference as measured when this generator was tuned (86 presses), for a machine
// that does not have it installed.
inline constexpr double kReferenceFlatnessP10 = 0.017;

}  // namespace soundgen
