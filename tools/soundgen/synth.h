// The synthetic sound packs: ten key switches made from a small physical sketch of a key
// stroke (noise-excited contacts - bump or click, bottom-out, rebound, top-out on release -
// each ringing a few short inharmonic modes of keycap, plate and case and a noise-like tail;
// stabiliser knocks on the big keys), rendered deterministically so that every build carries
// the same packs.
//
// Portable and dependency-free: the build compiles it for the host and runs it to write
// the program's resources, also in the Windows cross build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "click_sounds_pack.h"

namespace soundgen {

// High enough for a click's edge, much of which lies above 11 kHz.
inline constexpr uint32_t kRate = 44100;
inline constexpr int kVariants = 3;  // per pack and kind

// The keys that get recordings of their own in every pack, with their kinds' classes.
inline constexpr uint16_t kRealKeys[] = {'W', 'A', 'S', 'D', 32};

const char* pack_name(int pack);

// One sound: `kind` as the player's kinds (low bit release), `variant` picks the take,
// `key` (0 for plain variants) shifts the take the way a key's place on the board does.
ravek::Samples render(int pack, int kind, int variant, uint16_t key);

// The two resources: plain variants, per-key recordings.
std::vector<uint8_t> variants_resource();
std::vector<uint8_t> real_keys_resource();

// Loudness of a sound as the ear weighs a short click, dB relative to full scale: the
// loudest 10 ms of the sound after the low end is rolled off.
double loudness_db(const ravek::Samples& s);
// Spectral centroid of the sound's first 40 ms, Hz (as analysis.h measures it).
double centroid_hz(const ravek::Samples& s);

}  // namespace soundgen
