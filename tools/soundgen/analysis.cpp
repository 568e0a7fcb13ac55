// Measuring key sounds: flatness, how early the energy comes, decay and brightness.
#include "analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>

namespace soundgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

size_t samples_in(double ms, uint32_t rate) { return static_cast<size_t>(ms * rate / 1000); }

// In-place radix-2 FFT; the size is a power of two.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * kPi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// The start of the first 0.5 ms stretch whose power comes within 30 dB of the loudest
// stretch's, less one stretch.
size_t onset_of(const std::vector<double>& s, uint32_t rate) {
  const size_t win = std::max<size_t>(1, samples_in(0.5, rate));
  std::vector<double> env;
  for (size_t a = 0; a < s.size(); a += win) {
    double e = 0;
    for (size_t i = a; i < std::min(s.size(), a + win); ++i) e += s[i] * s[i];
    env.push_back(e);
  }
  const double peak = *std::max_element(env.begin(), env.end());
  size_t i = 0;
  while (i < env.size() && env[i] < peak * 1e-3) ++i;
  return i > 0 ? (i - 1) * win : 0;
}

// Power spectrum of the 40 ms from `from` under a Hann window, zero-padded to a power of two.
std::vector<double> power_spectrum(const std::vector<double>& s, size_t from, uint32_t rate, size_t& fft_size) {
  const size_t span = samples_in(40, rate), n = std::min(span, s.size() - from);
  fft_size = 2;
  while (fft_size < span) fft_size <<= 1;
  std::vector<std::complex<double>> a(fft_size);
  for (size_t i = 0; i < n; ++i)
    a[i] = s[from + i] * (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(span - 1)));
  fft(a);
  std::vector<double> p(fft_size / 2 + 1);
  for (size_t k = 0; k < p.size(); ++k) p[k] = std::norm(a[k]);
  return p;
}

double flatness_of(const std::vector<double>& p, size_t fft_size, uint32_t rate) {
  const double hz = static_cast<double>(rate) / static_cast<double>(fft_size);
  const double top = std::min(16000.0, rate / 2.0);
  double log_sum = 0, sum = 0, peak = 0;
  size_t count = 0;
  for (double v : p) peak = std::max(peak, v);
  // A floor far under anything audible, so that digital silence does not give log(0).
  const double floor = std::max(peak * 1e-12, 1e-30);
  for (size_t k = 0; k < p.size(); ++k) {
    const double f = static_cast<double>(k) * hz;
    if (f < 200 || f > top) continue;
    log_sum += std::log(p[k] + floor);
    sum += p[k] + floor;
    ++count;
  }
  return count > 0 ? std::exp(log_sum / static_cast<double>(count)) / (sum / static_cast<double>(count)) : 0;
}

double centroid_of(const std::vector<double>& p, size_t fft_size, uint32_t rate) {
  const double hz = static_cast<double>(rate) / static_cast<double>(fft_size);
  double num = 0, den = 0;
  for (size_t k = 1; k < p.size(); ++k) {
    const double mag = std::sqrt(p[k]);
    num += mag * static_cast<double>(k) * hz;
    den += mag;
  }
  return den > 0 ? num / den : 0;
}

double decay_of(const std::vector<double>& s, size_t from, uint32_t rate) {
  const size_t win = std::max<size_t>(1, samples_in(1, rate));
  std::vector<double> env;
  for (size_t a = from; a < s.size(); a += win) {
    double e = 0;
    const size_t end = std::min(s.size(), a + win);
    for (size_t i = a; i < end; ++i) e += s[i] * s[i];
    env.push_back(e / static_cast<double>(end - a));
  }
  double peak = 0;
  for (double e : env) peak = std::max(peak, e);
  size_t last = 0;
  for (size_t i = 0; i < env.size(); ++i)
    if (env[i] >= peak * 1e-3) last = i + 1;
  return 1000.0 * static_cast<double>(last * win) / rate;
}

uint32_t u32_at(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

Measure measure(const std::vector<double>& s, uint32_t rate) {
  Measure m;
  if (s.empty() || rate == 0) return m;
  const size_t from = onset_of(s, rate);
  size_t fft_size = 0;
  const std::vector<double> p = power_spectrum(s, from, rate, fft_size);
  m.flatness = flatness_of(p, fft_size, rate);
  m.centroid_hz = centroid_of(p, fft_size, rate);
  double early = 0, all = 0;
  const size_t early_end = from + samples_in(10, rate);
  for (size_t i = from; i < s.size(); ++i) {
    all += s[i] * s[i];
    if (i < early_end) early += s[i] * s[i];
  }
  m.early_share = all > 0 ? early / all : 0;
  m.decay_ms = decay_of(s, from, rate);
  return m;
}

Measure measure(const std::vector<int16_t>& s, uint32_t rate) {
  std::vector<double> d(s.size());
  for (size_t i = 0; i < s.size(); ++i) d[i] = s[i] / 32768.0;
  return measure(d, rate);
}

std::vector<uint8_t> wav(const std::vector<int16_t>& s, uint32_t rate) {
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

Wav read_wav(const uint8_t* data, size_t size) {
  Wav out;
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return out;
  uint32_t rate = 0, channels = 0, bits = 0, format = 0;
  size_t at = 12;
  while (size - at >= 8) {
    const uint8_t* h = data + at;
    const uint32_t len = u32_at(h + 4);
    at += 8;
    if (len > size - at) return out;
    if (std::memcmp(h, "fmt ", 4) == 0 && len >= 16) {
      format = static_cast<uint32_t>(h[8] | h[9] << 8);
      channels = static_cast<uint32_t>(h[10] | h[11] << 8);
      rate = u32_at(h + 12);
      bits = static_cast<uint32_t>(h[22] | h[23] << 8);
    } else if (std::memcmp(h, "data", 4) == 0) {
      if (format != 1 || bits != 16 || channels == 0 || channels > 8 || rate == 0) return out;
      const size_t frames = len / (2 * channels);
      out.samples.resize(frames);
      for (size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (uint32_t c = 0; c < channels; ++c) {
          const uint8_t* p = data + at + 2 * (f * channels + c);
          sum += static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)) / 32768.0;
        }
        out.samples[f] = sum / channels;
      }
      out.rate = rate;
      return out;
    }
    at += len + (len & 1);  // chunks are word-aligned
    if (at > size) return out;
  }
  return out;
}

Summary summarise(const std::vector<Measure>& m) {
  Summary s;
  s.count = m.size();
  if (m.empty()) return s;
  auto field = [&](double Measure::*f, Measure& median, Measure& p10, Measure& lo, Measure& hi) {
    std::vector<double> v;
    for (const Measure& x : m) v.push_back(x.*f);
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    median.*f = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    // Linear interpolation between the nearest ranks.
    const double r = 0.1 * static_cast<double>(n - 1);
    const auto i = static_cast<size_t>(r);
    p10.*f = v[i] + (r - static_cast<double>(i)) * (v[std::min(i + 1, n - 1)] - v[i]);
    lo.*f = v.front();
    hi.*f = v.back();
  };
  for (double Measure::*f : {&Measure::flatness, &Measure::early_share, &Measure::decay_ms, &Measure::centroid_hz})
    field(f, s.median, s.p10, s.lo, s.hi);
  return s;
}

std::vector<Measure> reference_presses(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      // "<scan code>-0.wav" is a press, "-1.wav" its release.
      if (n.size() > 6 && n.compare(n.size() - 6, 6, "-0.wav") == 0) names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  std::vector<Measure> out;
  for (const std::string& n : names) {
    std::ifstream f(dir + "/" + n, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    const Wav w = read_wav(bytes.data(), bytes.size());
    if (!w.samples.empty()) out.push_back(measure(w.samples, w.rate));
  }
  return out;
}

}  // namespace soundgen
