// ravek-soundgen: writes the synthetic sound packs the program carries, and lets a person
// listen to them.
//
//   ravek-soundgen packs VARIANTS.bin KEYS.bin   the two resources (RCDATA 201 and 202)
//   ravek-soundgen wav DIR                       DIR/<pack>.wav with every variant of every
//                                                kind, a quarter second apart, and a table
//                                                of loudness and brightness per pack
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "synth.h"

namespace {

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f) std::fprintf(stderr, "ravek-soundgen: cannot write %s\n", path.c_str());
  return static_cast<bool>(f);
}

int write_packs(const std::string& variants, const std::string& keys) {
  const std::vector<uint8_t> v = soundgen::variants_resource();
  const std::vector<uint8_t> k = soundgen::real_keys_resource();
  if (!write_file(variants, v) || !write_file(keys, k)) return 1;
  std::printf("ravek-soundgen: %zu bytes of variants, %zu bytes of per-key recordings\n", v.size(), k.size());
  return 0;
}

int write_wavs(const std::string& dir) {
  std::printf("%-8s %10s %12s %10s\n", "pack", "loudness", "centroid", "bytes");
  for (int p = 0; p < ravek::kSoundPacks; ++p) {
    ravek::Samples all;
    const ravek::Samples gap(soundgen::kRate / 4, 0);
    double loud = 0, centroid = 0;
    size_t bytes = 0;
    for (int k = 0; k < ravek::kSoundKinds; ++k)
      for (int v = 0; v < soundgen::kVariants; ++v) {
        const ravek::Samples s = soundgen::render(p, k, v, 0);
        all.insert(all.end(), s.begin(), s.end());
        all.insert(all.end(), gap.begin(), gap.end());
        bytes += 8 + s.size() * 2;
        if (k == 0) {
          loud += soundgen::loudness_db(s) / soundgen::kVariants;
          centroid += soundgen::centroid_hz(s) / soundgen::kVariants;
        }
      }
    const std::string path = dir + "/" + soundgen::pack_name(p) + ".wav";
    if (!write_file(path, soundgen::wav(all, soundgen::kRate))) return 1;
    std::printf("%-8s %7.1f dB %9.1f Hz %10zu\n", soundgen::pack_name(p), loud, centroid, bytes);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "packs") return write_packs(args[1], args[2]);
  if (args.size() == 2 && args[0] == "wav") return write_wavs(args[1]);
  std::fprintf(stderr, "usage: ravek-soundgen packs VARIANTS.bin KEYS.bin | wav DIR\n");
  return 2;
}
