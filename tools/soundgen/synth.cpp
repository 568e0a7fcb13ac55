// The ten key switches and how one key stroke is rendered.
//
// A stroke is a few mechanical contacts, each a short burst of noise (two hard parts meeting
// for a fraction of a millisecond excite every frequency at once; the softer the parts, the
// longer the burst and the duller its spectrum). Each contact sounds directly and rings
// what it strikes: a few strong modes of keycap, plate and case at inharmonic frequencies,
// dying in a few milliseconds, and the dense crowd of higher modes, which decays as a
// noise-like tail.
//
// A press: a tactile bump (the stem's leg riding over the leaf) or a click (jacket, leaf or
// bar snapping), then the bottom-out (stem on housing, keycap on the top housing) and the
// knocks of the parts settling; the big keys' stabilisers knock after it. A release: a clicky
// switch clicks again, then the top-out: the stem's slider striking the top housing, which
// rings the keycap but not the plate, so it sounds higher and thinner.
//
// Every sound is brought to the same loudness (loudness_db), so packs differ in character,
// not in level.
#include "synth.h"

#include <algorithm>
#include <cmath>

#include "analysis.h"

namespace soundgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTargetDb = -17;  // press loudness; releases and big keys relative to it

struct Mode {
  double hz, decay_ms, amp;
};

// One contact: amp 0 is none; `ms` how long the parts press on each other; `bright_hz`
// where the spectrum of the impact starts to fall (hard plastic high, a rubber dome low).
struct Contact {
  double amp, ms, bright_hz;
};

// What a contact rings: the strong modes, and the dense tail.
struct Body {
  Mode modes[4];
  double tail_ms, tail_amp, tail_hz;
};

struct Switch {
  const char* name;
  Contact bump;            // tactile bump at the start of a press
  Contact click;           // click at the start of a press (leaf, jacket or bar)
  Mode click_modes[2];     // what the click rings: the switch's own housing
  double lead_ms;          // bump or click to bottom-out
  Contact bottom;
  Body body;
  double rebound;          // the knocks after each stop, relative to it
  Contact top;             // top-out on release
  double top_pitch;        // the top-out's modes relative to the bottom-out's
  double release_click;    // the upstroke's click, relative to the press's
  double release_db;
  double muffle_hz, muffle_floor;  // the whole board's damping: a corner and what passes above it
  double big_scale;        // the big keys' modes, relative
};

// clang-format off
constexpr Switch kSwitches[ravek::kSoundPacks] = {
  // Creamy (NK Cream): a linear in self-lubricating POM; a smooth, rounded, lowish clack.
  {"creamy",  {0, 0, 0}, {0, 0, 0}, {}, 0,
   {0.8, 0.4, 12000}, {{{560, 5, 0.64}, {1270, 4, 0.48}, {2150, 3, 0.36}, {3350, 2, 0.3}}, 8, 1.0, 5000},
   0.12, {0.8, 0.3, 12000}, 1.25, 0, -5, 2450, 0.04, 0.8},
  // Thock (Holy Panda): a strong bump, then a deep, heavy bottom-out that rings longer.
  {"thock",   {0.5, 0.9, 8000}, {0, 0, 0}, {}, 4,
   {0.8, 0.5, 10000}, {{{330, 8, 0.56}, {780, 6, 0.48}, {1450, 5, 0.4}, {2600, 3, 0.35}}, 8, 1.2, 4000},
   0.3, {0.8, 0.3, 12000}, 1.35, 0, -5, 1800, 0.04, 0.8},
  // Clicky (Cherry MX Blue): the jacket's sharp click well ahead of the bottom-out, and again
  // on the way up.
  {"clicky",  {0, 0, 0}, {0.9, 0.25, 16000}, {{4100, 1.8, 0.8}, {6300, 1.4, 0.5}}, 5,
   {0.8, 0.3, 14000}, {{{1350, 3.5, 0.6}, {2650, 2.5, 0.5}, {3900, 2, 0.4}, {880, 4, 0.4}}, 8, 0.9, 8000},
   0.2, {0.8, 0.25, 14000}, 1.2, 0.6, -4, 3500, 0.03, 0.85},
  // Classic (Cherry MX Brown): a light bump and a plasticky mid bottom-out.
  {"classic", {0.3, 0.8, 8000}, {0, 0, 0}, {}, 3,
   {0.8, 0.3, 14000}, {{{1050, 4, 0.7}, {2350, 3, 0.5}, {3500, 2.5, 0.4}, {640, 5, 0.35}}, 8, 1.0, 7000},
   0.25, {0.8, 0.25, 14000}, 1.2, 0, -5, 2950, 0.03, 0.85},
  // Soft (Topre): the rubber dome cushions every contact; muted, rounded, a dull upstroke.
  {"soft",    {0.3, 1.4, 4000}, {0, 0, 0}, {}, 3,
   {0.8, 0.9, 6000}, {{{450, 6, 0.56}, {1050, 5, 0.4}, {1900, 3, 0.32}, {2800, 2, 0.25}}, 6, 1.1, 3000},
   0.15, {0.8, 0.6, 8000}, 1.2, 0, -6, 2200, 0.04, 0.85},
  // Crisp (Kailh Box Turquoise): a click bar snapping hard and bright, down and up.
  {"crisp",   {0, 0, 0}, {0.8, 0.2, 16000}, {{5600, 1.2, 0.7}, {8300, 1, 0.4}}, 2.5,
   {0.8, 0.25, 16000}, {{{2300, 2, 0.6}, {4100, 1.6, 0.5}, {6400, 1.2, 0.4}, {1250, 3, 0.35}}, 9, 1.1, 10000},
   0.2, {0.8, 0.2, 16000}, 1.15, 0.8, -4, 5000, 0.04, 0.85},
  // Linear (Cherry MX Red): smooth travel, a clean mid bottom-out, a faint spring.
  {"linear",  {0, 0, 0}, {0, 0, 0}, {}, 0,
   {0.8, 0.3, 12000}, {{{850, 4.5, 0.7}, {1900, 3.5, 0.5}, {3000, 2.5, 0.4}, {5800, 20, 0.05}}, 8, 1.0, 7000},
   0.12, {0.8, 0.25, 12000}, 1.25, 0, -5, 2550, 0.03, 0.85},
  // Deep (Cherry MX Black): a heavy spring driving a hard, low bottom-out.
  {"deep",    {0, 0, 0}, {0, 0, 0}, {}, 0,
   {0.8, 0.5, 9000}, {{{260, 8, 0.4}, {640, 6, 0.44}, {1200, 4, 0.4}, {2100, 3, 0.35}}, 8, 1.2, 3500},
   0.15, {0.8, 0.35, 10000}, 1.35, 0, -6, 1900, 0.05, 0.8},
  // Oreo (EG Oreo): a muted low body with a short, high pop.
  {"oreo",    {0.35, 0.8, 6000}, {0, 0, 0}, {}, 3.5,
   {0.8, 0.3, 12000}, {{{420, 6, 0.8}, {1900, 2, 0.6}, {1000, 4.5, 0.45}, {3000, 1.5, 0.35}}, 7, 1.0, 5000},
   0.2, {0.8, 0.2, 14000}, 1.4, 0, -5, 3000, 0.03, 0.85},
  // Crystal (EG Crystal Purple): a polycarbonate housing: glassy, high, a brief ring.
  {"crystal", {0.25, 0.6, 10000}, {0, 0, 0}, {}, 3,
   {0.8, 0.25, 16000}, {{{2300, 4, 0.7}, {3700, 3.5, 0.55}, {5600, 3, 0.45}, {1300, 4, 0.35}}, 8, 0.9, 9000},
   0.25, {0.8, 0.2, 16000}, 1.1, 0, -4, 4000, 0.04, 0.9},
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

size_t at_ms(double ms) { return static_cast<size_t>(std::max(0.0, ms) * kRate / 1000); }

void one_pole_lowpass(std::vector<double>& s, double hz) {
  const double a = std::exp(-2 * kPi * std::min(hz, kRate * 0.45) / kRate);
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

// Scales a part of a sound to the energy of a 1 ms burst at full scale, so that the
// switches' tables weigh the parts by what the ear gets of each.
void normalise(std::vector<double>& s) {
  double energy = 0;
  for (double v : s) energy += v * v;
  if (energy > 0) {
    const double g = std::sqrt(static_cast<double>(at_ms(1)) / energy);
    for (double& v : s) v *= g;
  }
}

// The impact itself: noise under the contact's envelope (rising in 40 µs, falling with
// `ms`), its spectrum falling above `bright_hz`.
std::vector<double> impact(const Contact& c, Rng& rng) {
  std::vector<double> e(at_ms(c.ms * 7 + 0.3));
  for (size_t i = 0; i < e.size(); ++i) {
    const double t = 1000.0 * static_cast<double>(i) / kRate;
    e[i] = rng.noise() * (1 - std::exp(-t / 0.04)) * std::exp(-t / c.ms);
  }
  one_pole_lowpass(e, c.bright_hz);
  normalise(e);
  return e;
}

// A mode struck by the impact: a two-pole resonator driven by it.
std::vector<double> ring(const std::vector<double>& e, const Mode& m, size_t length) {
  const double w = 2 * kPi * std::min(m.hz, kRate * 0.45) / kRate, r = std::exp(-1000.0 / (m.decay_ms * kRate));
  const double a1 = 2 * r * std::cos(w), a2 = -r * r;
  std::vector<double> y(length);
  double y1 = 0, y2 = 0;
  for (size_t i = 0; i < length; ++i) {
    const double v = (i < e.size() ? e[i] : 0) + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y[i] = v;
  }
  normalise(y);
  return y;
}

// The dense modes' tail: noise decaying with `ms` after a 0.3 ms rise. Its spectrum falls
// above a corner that starts at `hz` and sinks as it rings, since the higher a mode, the
// faster the plastic damps it.
std::vector<double> tail(double ms, double hz, Rng& rng) {
  std::vector<double> t(at_ms(ms * 7));
  double y = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const double at = 1000.0 * static_cast<double>(i) / kRate;
    const double corner = std::min(hz * std::exp(-at / (2 * ms)), kRate * 0.45);
    const double a = std::exp(-2 * kPi * corner / kRate);
    y = (1 - a) * rng.noise() + a * y;
    t[i] = y * std::min(1.0, at / 0.3) * std::exp(-at / ms);
  }
  one_pole_highpass(t, 150);
  normalise(t);
  return t;
}

void mix(std::vector<double>& out, size_t at, const std::vector<double>& s, double gain) {
  for (size_t i = 0; i < s.size() && at + i < out.size(); ++i) out[at + i] += gain * s[i];
}

// How a body answers one stroke: its modes moved by `pitch` and their decays by `decay`.
struct Strike {
  double pitch = 1, decay = 1;
};

// One contact at `start_ms` and what it rings.
void contact(std::vector<double>& out, double start_ms, const Contact& c, const Mode* modes, size_t count,
             const Body* body, Strike how, Rng& rng) {
  if (c.amp <= 0) return;
  const Contact jittered{c.amp, rng.around(c.ms, 0.15), rng.around(c.bright_hz, 0.1)};
  const std::vector<double> e = impact(jittered, rng);
  const size_t at = at_ms(start_ms);
  const double amp = rng.around(c.amp, 0.1);
  mix(out, at, e, amp);
  for (size_t k = 0; k < count; ++k) {
    const Mode m{rng.around(modes[k].hz * how.pitch, 0.04), rng.around(modes[k].decay_ms * how.decay, 0.1),
                 modes[k].amp};
    mix(out, at, ring(e, m, at_ms(m.decay_ms * 7)), amp * rng.around(m.amp, 0.15));
  }
  if (body && body->tail_amp > 0)
    mix(out, at, tail(body->tail_ms * how.decay, body->tail_hz * how.pitch, rng), amp * body->tail_amp);
}

// A stop is never one clean blow: keycap, stem legs and spring settle in a few smaller
// knocks over the next milliseconds, each weaker than the last.
void chatter(std::vector<double>& out, double start_ms, Contact c, double amp, const Body& b, Strike how, Rng& rng) {
  double at = start_ms;
  c.amp *= amp;
  for (int k = 0; k < 3; ++k) {
    at += rng.around(0.7 + 0.8 * k, 0.4);
    contact(out, at, c, b.modes, 4, nullptr, how, rng);
    c.amp *= 0.6;
  }
}

// The stabiliser of a big key: its wire knocking in the housings after the bottom-out.
void stabiliser(std::vector<double>& out, double bottom_ms, int cls, double pitch, Rng& rng) {
  const Mode wire[2] = {{2900, 2.5, 0.5}, {4500, 2, 0.3}};
  const Mode bar[1] = {{cls == 1 ? 190.0 : 300.0, 5, 0.3}};  // the long keycap bending
  Strike low;
  low.pitch = pitch;
  contact(out, bottom_ms, {0.4, 0.4, 8000}, bar, 1, nullptr, low, rng);
  const int knocks = cls == 1 ? 2 : 1;
  for (int k = 0; k < knocks; ++k)
    contact(out, bottom_ms + rng.around(4.0 + 4.0 * k, 0.3), {0.35, 0.15, 12000}, wire, 2, nullptr, {}, rng);
}

// The stroke itself; `key_shift` moves the modes as a key's place on the plate does.
std::vector<double> stroke(const Switch& sw, int kind, Rng& rng, double key_shift) {
  std::vector<double> s(at_ms(150), 0.0);
  const bool release = kind & 1;
  const int cls = kind >> 1;  // 0 plain, 1 space, 2 enter, 3 big
  Strike how;
  how.pitch = key_shift * (cls == 0 ? 1.0 : sw.big_scale * (cls == 1 ? 0.85 : cls == 2 ? 0.95 : 1.0));
  how.decay = cls == 0 ? 1.0 : cls == 1 ? 1.4 : 1.2;
  const Body& b = sw.body;
  if (release) {
    double lead = 0;
    if (sw.release_click > 0) {
      Contact click = sw.click;
      click.amp *= sw.release_click;
      Strike up;
      up.pitch = 1.08;
      contact(s, 0, click, sw.click_modes, 2, nullptr, up, rng);
      lead = rng.around(2.5, 0.2);
    }
    Strike top = how;
    top.pitch *= sw.top_pitch;
    top.decay *= 0.6;
    contact(s, lead, sw.top, b.modes, 4, &b, top, rng);
    chatter(s, lead, sw.top, sw.rebound, b, top, rng);
  } else {
    double lead = 0;
    if (sw.bump.amp > 0 || sw.click.amp > 0) lead = rng.around(sw.lead_ms, 0.15);
    contact(s, 0, sw.bump, nullptr, 0, nullptr, {}, rng);
    contact(s, 0, sw.click, sw.click_modes, 2, nullptr, {}, rng);
    contact(s, lead, sw.bottom, b.modes, 4, &b, how, rng);
    chatter(s, lead, sw.bottom, sw.rebound, b, how, rng);
    if (cls != 0) stabiliser(s, lead, cls, how.pitch, rng);
  }
  // The board's damping, which takes the edge off but lets the impact's top through. The
  // top-out reaches the ear from the keycap, not through the case, and is damped less.
  std::vector<double> dull = s;
  one_pole_lowpass(dull, sw.muffle_hz * (release ? 1.4 : 1.0));
  for (size_t i = 0; i < s.size(); ++i) s[i] = dull[i] + sw.muffle_floor * s[i];
  one_pole_highpass(s, 60);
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

const char* pack_name(int pack) { return pack >= 0 && pack < ravek::kSoundPacks ? kSwitches[pack].name : ""; }

ravek::Samples render(int pack, int kind, int variant, uint16_t key) {
  const Switch& sw = kSwitches[pack];
  Rng rng{static_cast<uint32_t>(pack * 7919 + kind * 613 + variant * 97 + key * 31 + 1)};
  double key_shift = 1;
  if (key != 0) {
    Rng place{static_cast<uint32_t>(key * 2654435761u)};
    key_shift = place.around(1.0, 0.05);
  }
  const bool release = kind & 1;
  const double target = kTargetDb + (release ? sw.release_db : 0) + ((kind >> 1) != 0 ? 1 : 0);
  return finish(stroke(sw, kind, rng, key_shift), target);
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

double centroid_hz(const ravek::Samples& s) { return measure(s, kRate).centroid_hz; }

}  // namespace soundgen
