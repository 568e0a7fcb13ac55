// Sound packs: the recordings the key-sound player plays, and the reader of the "RVKS"
// resource format they are stored in. Any file in that format is accepted, so recorded packs
// can replace the synthetic ones the build makes (tools/soundgen).
//
// Format (all integers little-endian):
//   0  "RVKS"
//   4  u32 sample rate in Hz
//   8  records until fewer than 8 bytes remain:
//        u8 pack (0..9), u8 kind (0..7), u16 key code (0 for plain variants),
//        u32 sample count n, then n signed 16-bit mono samples.
// Records of a pack or kind out of range are skipped; their order is the order of the
// variants. The reader never reads past the buffer it is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ravek {

inline constexpr int kSoundPacks = 10;
inline constexpr int kSoundKinds = 8;
inline constexpr char kSoundMagic[4] = {'R', 'V', 'K', 'S'};
// The highest sample rate an audio voice takes (XAudio2's limit); a higher one in a header
// would only make the player allocate huge mixing blocks.
inline constexpr uint32_t kMaxSoundRate = 200000;

using Samples = std::vector<int16_t>;

// A recording of one particular key.
struct RealKey {
  uint16_t key = 0;
  Samples samples;
};

template <class T>
using PerPackKind = std::array<std::array<std::vector<T>, kSoundKinds>, kSoundPacks>;

struct SoundPacks {
  uint32_t rate = 0;                // Hz, of the variants
  PerPackKind<Samples> variants;    // [pack][kind]: recordings of that kind
  PerPackKind<RealKey> real_keys;   // [pack][kind]: recordings of particular keys
};

enum class PackRead {
  ok,
  bad_header,   // shorter than 8 bytes or without the magic
  bad_record,   // a sample count runs past the end
  bad_rate,     // 0, or above kMaxSoundRate
  other_rate,   // per-key recordings at a rate other than the variants'
};

// The header's sample rate, 0 when the header is bad.
uint32_t pack_rate(const uint8_t* data, size_t size);

// Reads the plain variants (the key code of each record is ignored) into out.variants,
// replacing them; sets out.rate. On any failure out.variants are left empty.
PackRead read_variants(const uint8_t* data, size_t size, SoundPacks& out);

// Reads per-key recordings into out.real_keys, replacing them. They are used only when the
// data is whole and its rate equals out.rate; otherwise every list is left empty.
PackRead read_real_keys(const uint8_t* data, size_t size, SoundPacks& out);

// Writing, for the generator and tests: the header, then records.
void pack_begin(std::vector<uint8_t>& out, uint32_t rate);
void pack_record(std::vector<uint8_t>& out, int pack, int kind, uint16_t key, const Samples& samples);

}  // namespace ravek
