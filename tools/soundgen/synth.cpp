// The ten keyboard characters and how one key stroke is rendered.
//
// A press: an optional tactile bump or click leaf, then (a few ms later) the bottom-out -
// a short band of contact noise and the damped ringing modes of keycap, plate and case.
// A release: the stem hitting the top of the housing, higher and quieter (a clicky switch
// clicks again). The big keys ring lower and longer and their stabilisers rattle. Every
// sound is brought to the same loudness (loudness_db) so that packs differ in character,
// not in level.
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTargetDb = -17;  // press loudness; releases and big keys relative to it

struct Mode {
  double hz, decay_ms, amp;
};

struct Character {
  const char* name;
  Mode body[4];
  double noise_hz, noise_q, noise_ms, noise_amp;  // contact transient
  double click_hz, click_amp;                     // click leaf (0: none)
  double bump_amp;                                // tactile bump (0: none)
  double lead_ms;                                 // bump or click before the bottom-out
  double lowpass_hz, attack_ms;
  double release_pitch, release_db, release_click;
  double big_scale;                               // big keys' modes, relative
};

// clang-format off
constexpr Character kPacks[ravek::kSoundPacks] = {
  // Creamy (NK Cream): smooth, lubed, rounded mids.
  {"creamy",  {{620, 18, 1}, {1250, 12, 0.5}, {2300, 6, 0.2}, {3400, 4, 0.08}},
   2500, 1.2, 0.6, 0.35,  0, 0,  0, 0,  5000, 0.6,  1.25, -5, 0,  0.8},
  // Thock (Holy Panda): deep, strong tactile bump, heavy bottom-out.
  {"thock",   {{380, 20, 1}, {760, 14, 0.45}, {1150, 10, 0.25}, {2600, 4, 0.08}},
   1500, 1.0, 0.8, 0.3,  0, 0,  0.35, 9,  3800, 0.4,  1.3, -5, 0,  0.8},
  // Clicky (Cherry MX Blue): a sharp leaf click ahead of a bright bottom-out, and on release.
  {"clicky",  {{1500, 10, 0.6}, {2900, 7, 0.4}, {4200, 5, 0.25}, {900, 12, 0.3}},
   5000, 2.0, 0.3, 0.5,  4300, 1.0,  0, 7,  11000, 0,  1.15, -4, 0.7,  0.85},
  // Classic (Cherry MX Brown): plasticky mids, a light bump.
  {"classic", {{1100, 12, 1}, {2100, 8, 0.5}, {3300, 5, 0.25}, {600, 14, 0.25}},
   3000, 1.2, 0.5, 0.4,  0, 0,  0.2, 6,  7000, 0.2,  1.2, -5, 0,  0.85},
  // Soft (Topre): muffled, cushioned, slow attack.
  {"soft",    {{480, 16, 1}, {900, 10, 0.35}, {1500, 6, 0.12}, {2200, 3, 0.04}},
   1200, 0.8, 1.2, 0.2,  0, 0,  0.25, 5,  2600, 2.0,  1.2, -6, 0,  0.85},
  // Crisp (Kailh Box Turquoise): bright, tight, a click bar.
  {"crisp",   {{2200, 6, 0.7}, {3600, 5, 0.5}, {5200, 3, 0.3}, {1200, 8, 0.25}},
   6000, 1.5, 0.25, 0.7,  5500, 0.6,  0, 4,  11500, 0,  1.1, -4, 0.3,  0.85},
  // Linear (Cherry MX Red): smooth travel, a clean mid bottom-out.
  {"linear",  {{900, 14, 1}, {1800, 9, 0.45}, {2800, 6, 0.2}, {500, 14, 0.2}},
   2800, 1.0, 0.5, 0.35,  0, 0,  0, 0,  6000, 0.3,  1.25, -5, 0,  0.85},
  // Deep (Cherry MX Black): heavy spring, low and long.
  {"deep",    {{280, 24, 1}, {560, 16, 0.5}, {900, 12, 0.25}, {1700, 6, 0.1}},
   1100, 0.9, 0.9, 0.25,  0, 0,  0, 0,  3200, 0.5,  1.35, -6, 0,  0.8},
  // Oreo (EG Oreo): a muted low body with a short high pop.
  {"oreo",    {{430, 17, 1}, {1900, 5, 0.45}, {860, 14, 0.35}, {2900, 3, 0.12}},
   2200, 1.3, 0.5, 0.3,  0, 0,  0.3, 7,  4500, 0.3,  1.2, -5, 0,  0.85},
  // Crystal (EG Crystal Purple): glassy, high, ringing housing.
  {"crystal", {{2600, 18, 0.8}, {3900, 15, 0.55}, {5300, 12, 0.35}, {1300, 12, 0.3}},
   4500, 2.5, 0.3, 0.35,  0, 0,  0, 0,  12000, 0,  1.1, -4, 0,  0.9},
};
// clang-format on

// A small generator of its own, so that every build renders the same packs.
struct Rng {
  uint32_t x;
  double unit() {  // 0..1
    x = x * 1664525u + 1013904223u;
    return (x >> 8) / 16777216.0;
  }
  double around(double v, double spread) { return v * (1 + spread * (2 * unit() - 1)); }
  double noise() { return 2 * unit() - 1; }
};

// RBJ band-pass biquad (constant peak gain).
struct BandPass {
  double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  BandPass(double hz, double q) {
    const double w = 2 * kPi * std::min(hz, kRate * 0.45) / kRate, alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
  }
  double operator()(double x) {
    const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

void one_pole_lowpass(std::vector<double>& s, double hz) {
  const double a = std::exp(-2 * kPi * hz / kRate);
  double y = 0;
  for (double& v : s) v = y = (1 - a) * v + a * y;
}

void one_pole_highpass(std::vector<double>& s, double hz) {
  const double a = std::exp(-2 * kPi * hz / kRate);
  double x1 = 0, y = 0;
  for (double& v : s) {
    y = a * (y + v - x1);
    x1 = v;
    v = y;
  }
}

size_t at_ms(double ms) { return static_cast<size_t>(std::max(0.0, ms) * kRate / 1000); }

// A burst of band-passed noise decaying with time constant `ms`.
void add_noise(std::vector<double>& out, double start_ms, double hz, double q, double ms, double amp, Rng& rng) {
  BandPass bp(hz, q);
  const size_t first = at_ms(start_ms), n = std::min(out.size() - std::min(out.size(), first), at_ms(ms * 8) + 1);
  for (size_t i = 0; i < n; ++i) {
    const double t = 1000.0 * static_cast<double>(i) / kRate;
    out[first + i] += amp * 4 * bp(rng.noise()) * std::exp(-t / ms);
  }
}

// A damped ringing mode with a 0.3 ms onset.
void add_mode(std::vector<double>& out, double start_ms, const Mode& m, Rng& rng) {
  const size_t first = at_ms(start_ms);
  const double phase = rng.unit() * 2 * kPi, w = 2 * kPi * std::min(m.hz, kRate * 0.45) / kRate;
  for (size_t i = first; i < out.size(); ++i) {
    const double t = 1000.0 * static_cast<double>(i - first) / kRate;
    const double env = std::exp(-t / m.decay_ms) * std::min(1.0, t / 0.3);
    if (env < 1e-4 && t > 1) break;
    out[i] += m.amp * env * std::sin(w * static_cast<double>(i - first) + phase);
  }
}

// The stroke itself; `key_shift` moves the modes as a key's place on the plate does.
std::vector<double> stroke(const Character& c, int kind, Rng& rng, double key_shift) {
  std::vector<double> s(at_ms(150), 0.0);
  const bool release = kind & 1;
  const int cls = kind >> 1;  // 0 plain, 1 space, 2 enter, 3 big
  double pitch = key_shift * (cls == 0 ? 1.0 : c.big_scale * (cls == 1 ? 0.85 : cls == 2 ? 0.95 : 1.0));
  double decay = cls == 0 ? 1.0 : cls == 1 ? 1.5 : 1.25;
  double lead = 0;
  if (release) {
    pitch *= c.release_pitch;
    decay *= 0.6;
    if (c.release_click > 0) {
      add_noise(s, 0, c.click_hz * 1.1, 3, 0.25, c.release_click, rng);
      add_mode(s, 0, {c.click_hz * 1.1, 2.5, c.release_click * 0.6}, rng);
      lead = 3;
    }
  } else {
    if (c.bump_amp > 0) {
      add_noise(s, 0, 700, 0.8, 1.5, c.bump_amp, rng);
      add_mode(s, 0, {rng.around(650, 0.05), 4, c.bump_amp * 0.5}, rng);
    }
    if (c.click_amp > 0) {
      add_noise(s, 0, rng.around(c.click_hz, 0.04), 3, 0.3, c.click_amp, rng);
      add_mode(s, 0, {rng.around(c.click_hz, 0.04), 3, c.click_amp * 0.7}, rng);
    }
    if (c.bump_amp > 0 || c.click_amp > 0) lead = rng.around(c.lead_ms, 0.15);
  }
  add_noise(s, lead, rng.around(c.noise_hz * (release ? 1.2 : 1.0), 0.05), c.noise_q, c.noise_ms,
            c.noise_amp * (release ? 0.7 : 1.0), rng);
  for (const Mode& m : c.body)
    add_mode(s, lead, {rng.around(m.hz * pitch, 0.04), rng.around(m.decay_ms * decay, 0.1), rng.around(m.amp, 0.15)},
             rng);
  if (!release && cls != 0) {
    // Stabiliser rattle: the wire and its housings knock once or twice after the bottom-out.
    const int knocks = cls == 1 ? 2 : 1;
    for (int k = 0; k < knocks; ++k) {
      const double t = lead + rng.around(7.0 + 6.0 * k, 0.3);
      add_noise(s, t, rng.around(3200, 0.1), 2, 0.4, 0.22, rng);
      add_mode(s, t, {rng.around(1800 * pitch, 0.08), 5, 0.18}, rng);
    }
  }
  one_pole_lowpass(s, c.lowpass_hz);
  one_pole_lowpass(s, c.lowpass_hz * 1.5);
  one_pole_highpass(s, 60);
  const size_t attack = at_ms(c.attack_ms);
  for (size_t i = 0; i < attack && i < s.size(); ++i)
    s[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(attack));
  return s;
}

double window_loudness_db(const std::vector<double>& s) {
  std::vector<double> w = s;
  one_pole_highpass(w, 400);
  one_pole_highpass(w, 400);
  const size_t win = at_ms(10), hop = at_ms(1);
  double best = 0;
  for (size_t a = 0; a + win <= w.size() || a == 0; a += hop) {
    double sum = 0;
    const size_t end = std::min(w.size(), a + win);
    for (size_t i = a; i < end; ++i) sum += w[i] * w[i];
    best = std::max(best, sum / static_cast<double>(win));
    if (end == w.size()) break;
  }
  return 10 * std::log10(std::max(best, 1e-20));
}

// Loudness, then the tail cut where it has fallen 42 dB below the peak (under the noise of
// any room), with a 2 ms fade.
ravek::Samples finish(std::vector<double> s, double target_db) {
  const double gain = std::pow(10.0, (target_db - window_loudness_db(s)) / 20);
  double peak = 0;
  for (double& v : s) {
    v *= gain;
    peak = std::max(peak, std::fabs(v));
  }
  // A very peaky stroke is held below full scale rather than clipped.
  if (peak > 0.95) {
    for (double& v : s) v *= 0.95 / peak;
    peak = 0.95;
  }
  size_t end = s.size();
  while (end > 1 && std::fabs(s[end - 1]) < peak * 0.008) --end;
  end = std::min(s.size(), end + at_ms(2));
  const size_t fade = std::min(end, at_ms(2));
  ravek::Samples out(end);
  for (size_t i = 0; i < end; ++i) {
    double v = s[i];
    if (i >= end - fade) v *= static_cast<double>(end - i) / static_cast<double>(fade);
    out[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
  }
  return out;
}

}  // namespace

const char* pack_name(int pack) { return pack >= 0 && pack < ravek::kSoundPacks ? kPacks[pack].name : ""; }

ravek::Samples render(int pack, int kind, int variant, uint16_t key) {
  const Character& c = kPacks[pack];
  Rng rng{static_cast<uint32_t>(pack * 7919 + kind * 613 + variant * 97 + key * 31 + 1)};
  double key_shift = 1;
  if (key != 0) {
    Rng place{static_cast<uint32_t>(key * 2654435761u)};
    key_shift = place.around(1.0, 0.05);
  }
  const bool release = kind & 1;
  const double target = kTargetDb + (release ? c.release_db : 0) + ((kind >> 1) != 0 ? 1 : 0);
  return finish(stroke(c, kind, rng, key_shift), target);
}

std::vector<uint8_t> variants_resource() {
  std::vector<uint8_t> out;
  ravek::pack_begin(out, kRate);
  for (int p = 0; p < ravek::kSoundPacks; ++p)
    for (int k = 0; k < ravek::kSoundKinds; ++k)
      for (int v = 0; v < kVariants; ++v) ravek::pack_record(out, p, k, 0, render(p, k, v, 0));
  return out;
}

std::vector<uint8_t> real_keys_resource() {
  std::vector<uint8_t> out;
  ravek::pack_begin(out, kRate);
  for (int p = 0; p < ravek::kSoundPacks; ++p)
    for (uint16_t key : kRealKeys) {
      const int cls = key == 32 ? 2 : key == 13 ? 4 : key == 160 ? 6 : 0;
      for (int dir = 0; dir < 2; ++dir) ravek::pack_record(out, p, cls + dir, key, render(p, cls + dir, 0, key));
    }
  return out;
}

double loudness_db(const ravek::Samples& s) {
  std::vector<double> d(s.size());
  for (size_t i = 0; i < s.size(); ++i) d[i] = s[i] / 32768.0;
  return window_loudness_db(d);
}

double centroid_hz(const ravek::Samples& s) {
  const size_t n = std::min(s.size(), at_ms(40));
  double num = 0, den = 0;
  for (size_t k = 1; k < n / 2; ++k) {
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n));
      const double a = 2 * kPi * static_cast<double>(k * i) / static_cast<double>(n);
      re += w * s[i] * std::cos(a);
      im -= w * s[i] * std::sin(a);
    }
    const double mag = std::sqrt(re * re + im * im);
    num += mag * static_cast<double>(k) * kRate / static_cast<double>(n);
    den += mag;
  }
  return den > 0 ? num / den : 0;
}

std::vector<uint8_t> wav(const ravek::Samples& s, uint32_t rate) {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  const auto bytes = static_cast<uint32_t>(s.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  u32(36 + bytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  u32(bytes);
  for (int16_t v : s) u16(static_cast<uint16_t>(v));
  return out;
}

}  // namespace soundgen
