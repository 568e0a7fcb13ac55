// The "RVKS" sound-pack reader and writer.
#include "click_sounds_pack.h"

#include <cstring>

namespace ravek {

namespace {

uint32_t u32_at(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct Record {
  int pack;
  int kind;
  uint16_t key;
  const uint8_t* samples;
  uint32_t count;
};

// Calls `take` for each record in range; false when a record's samples run past the end.
// NOTE: a record without samples is skipped like one out of range: it would be a variant
//       that plays nothing, and XAudio2 refuses an empty buffer.
template <class Take>
bool walk(const uint8_t* data, size_t size, Take take) {
  size_t at = 8;
  while (size - at >= 8) {
    const uint8_t* h = data + at;
    const uint32_t count = u32_at(h + 4);
    at += 8;
    if (static_cast<uint64_t>(count) * 2 > size - at) return false;
    const Record r{h[0], h[1], static_cast<uint16_t>(h[2] | h[3] << 8), data + at, count};
    at += static_cast<size_t>(count) * 2;
    if (r.pack < kSoundPacks && r.kind < kSoundKinds && count > 0) take(r);
  }
  return true;
}

Samples samples_of(const Record& r) {
  Samples s(r.count);
  for (uint32_t i = 0; i < r.count; ++i)
    s[i] = static_cast<int16_t>(static_cast<uint16_t>(r.samples[2 * i] | r.samples[2 * i + 1] << 8));
  return s;
}

template <class T>
void clear_all(PerPackKind<T>& lists) {
  for (auto& pack : lists)
    for (auto& list : pack) list.clear();
}

}  // namespace

uint32_t pack_rate(const uint8_t* data, size_t size) {
  if (!data || size < 8 || std::memcmp(data, kSoundMagic, 4) != 0) return 0;
  return u32_at(data + 4);
}

PackRead read_variants(const uint8_t* data, size_t size, SoundPacks& out) {
  clear_all(out.variants);
  out.rate = 0;
  if (!data || size < 8 || std::memcmp(data, kSoundMagic, 4) != 0) return PackRead::bad_header;
  const bool whole = walk(data, size, [&](const Record& r) {
    out.variants[static_cast<size_t>(r.pack)][static_cast<size_t>(r.kind)].push_back(samples_of(r));
  });
  if (!whole) {
    clear_all(out.variants);
    return PackRead::bad_record;
  }
  const uint32_t rate = u32_at(data + 4);
  if (rate == 0 || rate > kMaxSoundRate) {
    clear_all(out.variants);
    return PackRead::bad_rate;
  }
  out.rate = rate;
  return PackRead::ok;
}

PackRead read_real_keys(const uint8_t* data, size_t size, SoundPacks& out) {
  clear_all(out.real_keys);
  if (!data || size < 8 || std::memcmp(data, kSoundMagic, 4) != 0) return PackRead::bad_header;
  const uint32_t rate = u32_at(data + 4);
  if (rate == 0 || rate > kMaxSoundRate) return PackRead::bad_rate;
  const bool whole = walk(data, size, [&](const Record& r) {
    out.real_keys[static_cast<size_t>(r.pack)][static_cast<size_t>(r.kind)].push_back({r.key, samples_of(r)});
  });
  if (!whole || rate != out.rate) {
    clear_all(out.real_keys);
    return whole ? PackRead::other_rate : PackRead::bad_record;
  }
  return PackRead::ok;
}

void pack_begin(std::vector<uint8_t>& out, uint32_t rate) {
  out.insert(out.end(), kSoundMagic, kSoundMagic + 4);
  put_u32(out, rate);
}

void pack_record(std::vector<uint8_t>& out, int pack, int kind, uint16_t key, const Samples& samples) {
  out.push_back(static_cast<uint8_t>(pack));
  out.push_back(static_cast<uint8_t>(kind));
  out.push_back(static_cast<uint8_t>(key));
  out.push_back(static_cast<uint8_t>(key >> 8));
  put_u32(out, static_cast<uint32_t>(samples.size()));
  for (int16_t v : samples) {
    const auto u = static_cast<uint16_t>(v);
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
  }
}

}  // namespace ravek
