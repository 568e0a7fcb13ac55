// Any bytes as a CPU-set list: the walk ends, stays inside the buffer, and every processor
// it reports came from a whole entry.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core_isolation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t groups[] = {64, 64, 8};
  const auto cpus = ravek::parse_cpu_sets(std::span<const uint8_t>(data, size), groups);
  // Each processor needs an entry of at least 20 bytes.
  if (cpus.size() > size / 20) std::abort();
  for (const ravek::Cpu& c : cpus)
    if (c.number < c.index) std::abort();
  return 0;
}
