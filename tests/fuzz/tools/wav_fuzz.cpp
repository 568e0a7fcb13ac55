// Any bytes as a WAV file of the reference recordings: the reader never reads past them,
// and what it accepts has a rate and samples the measures take without fault.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "analysis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const soundgen::Wav w = soundgen::read_wav(data, size);
  if (w.samples.empty()) return 0;
  if (w.rate == 0) std::abort();
  for (double v : w.samples)
    if (!(v >= -1.0 && v <= 1.0)) std::abort();
  // The measures are cheap only at the rates of sound; a header may claim any other.
  if (w.rate < 1000 || w.rate > 200000) return 0;
  const soundgen::Measure m = soundgen::measure(w.samples, w.rate);
  if (!std::isfinite(m.flatness) || !std::isfinite(m.centroid_hz) || m.early_share < 0 || m.early_share > 1.000001)
    std::abort();
  return 0;
}
