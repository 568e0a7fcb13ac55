// ravek-soundgen: writes the synthetic sound packs the program carries, and lets a person
// listen to them and look at them.
//
//   ravek-soundgen packs VARIANTS.bin KEYS.bin   the two resources (RCDATA 201 and 202)
//   ravek-soundgen wav DIR                       DIR/<pack>.wav with every variant of every
//                                                kind, a tenth of a second apart, and beside
//                                                it DIR/<pack>.png, its spectrogram (when sox
//                                                is installed); then a table of each pack's
//                                                presses beside the reference recordings'
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "analysis.h"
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

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool have_sox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

// A spectrogram of `inputs` (one file, or several played one after another) as a PNG:
// 600 pixels a second across, 0 Hz to the Nyquist frequency up, 90 dB of range.
bool spectrogram(const std::vector<std::string>& inputs, const std::string& png, const std::string& title) {
  std::string cmd = "sox";
  for (const std::string& in : inputs) cmd += " " + quoted(in);
  cmd += " -n spectrogram -X 600 -y 513 -z 90 -t " + quoted(title) + " -o " + quoted(png) + " 2>/dev/null";
  if (std::system(cmd.c_str()) == 0) return true;
  std::fprintf(stderr, "ravek-soundgen: sox could not draw %s\n", png.c_str());
  return false;
}

// One row of the table: the flatness, early share, decay and brightness of `m`, and the
// lowest flatness when there is one.
void print_row(const char* name, const soundgen::Measure& m, double lowest) {
  std::printf("%-18s %8.3f ", name, m.flatness);
  if (lowest >= 0)
    std::printf("%8.3f", lowest);
  else
    std::printf("%8s", "");
  std::printf(" %7.0f%% %7.0f ms %7.0f Hz", 100 * m.early_share, m.decay_ms, m.centroid_hz);
}

// What of a pack's presses lies outside the reference: an empty text when nothing does.
std::string outside(const soundgen::Summary& pack, const soundgen::Summary& ref, double p10) {
  std::string out;
  auto check = [&](const char* what, double v, double lo, double hi) {
    if (v < lo || v > hi) out += std::string(out.empty() ? "" : ", ") + what;
  };
  if (pack.lo.flatness < p10) out += "tonal (a press under the reference's p10)";
  if (ref.count == 0) return out;
  check("flatness", pack.median.flatness, ref.p10.flatness, ref.hi.flatness);
  check("in 10 ms", pack.median.early_share, ref.lo.early_share, ref.hi.early_share);
  check("decay", pack.median.decay_ms, ref.lo.decay_ms, ref.hi.decay_ms);
  check("brightness", pack.median.centroid_hz, ref.lo.centroid_hz, ref.hi.centroid_hz);
  return out.empty() ? out : "outside the reference: " + out;
}

// The reference recordings' rows and spectrogram, when they are installed.
soundgen::Summary report_reference(const std::string& dir, bool sox) {
  const soundgen::Summary s = soundgen::summarise(soundgen::reference_presses());
  if (s.count == 0) {
    std::printf("reference          not installed (%s, Debian's bucklespring-data); its presses' flatness p10 "
                "was %.3f\n",
                soundgen::kReferenceDir, soundgen::kReferenceFlatnessP10);
    return s;
  }
  const std::pair<const char*, const soundgen::Measure*> rows[] = {
      {"reference median", &s.median}, {"reference p10", &s.p10}, {"reference lowest", &s.lo},
      {"reference highest", &s.hi}};
  for (const auto& [name, m] : rows) {
    print_row(name, *m, -1);
    std::printf("\n");
  }
  std::printf("(%zu key presses of a real keyboard, %s; each column ranked on its own)\n", s.count,
              soundgen::kReferenceDir);
  if (sox) {
    // A dozen presses, one after another, to hold beside the packs' pictures.
    std::vector<std::string> some;
    for (const char* code : {"1e", "1f", "20", "21", "22", "23", "24", "25", "26", "39", "1c", "0e"})
      some.push_back(std::string(soundgen::kReferenceDir) + "/" + code + "-0.wav");
    spectrogram(some, dir + "/reference.png", "reference: presses of a real keyboard");
  }
  return s;
}

int write_wavs(const std::string& dir) {
  const bool sox = have_sox();
  if (!sox) std::fprintf(stderr, "ravek-soundgen: no sox, so no spectrograms\n");
  std::vector<std::vector<soundgen::Measure>> presses(ravek::kSoundPacks);
  std::vector<double> loudness(ravek::kSoundPacks);
  std::vector<size_t> sizes(ravek::kSoundPacks);
  for (int p = 0; p < ravek::kSoundPacks; ++p) {
    const auto at = static_cast<size_t>(p);
    const ravek::Samples gap(soundgen::kRate / 10, 0);
    ravek::Samples all = gap;
    for (int k = 0; k < ravek::kSoundKinds; ++k)
      for (int v = 0; v < soundgen::kVariants; ++v) {
        const ravek::Samples s = soundgen::render(p, k, v, 0);
        all.insert(all.end(), s.begin(), s.end());
        all.insert(all.end(), gap.begin(), gap.end());
        sizes[at] += 8 + s.size() * 2;
        if (k % 2 == 0) presses[at].push_back(soundgen::measure(s, soundgen::kRate));
        if (k == 0) loudness[at] += soundgen::loudness_db(s) / soundgen::kVariants;
      }
    const std::string path = dir + "/" + soundgen::pack_name(p);
    if (!write_file(path + ".wav", soundgen::wav(all, soundgen::kRate))) return 1;
    const std::string title =
        std::string(soundgen::pack_name(p)) + ": a key, Space, Enter, a big key: three presses, three releases each";
    if (sox && !spectrogram({path + ".wav"}, path + ".png", title)) return 1;
  }
  std::printf("%-18s %8s %8s %8s %10s %10s %10s %8s\n", "presses", "flatness", "lowest", "in 10 ms", "decay",
              "brightness", "loudness", "bytes");
  const soundgen::Summary ref = report_reference(dir, sox);
  const double p10 = ref.count > 0 ? ref.p10.flatness : soundgen::kReferenceFlatnessP10;
  for (int p = 0; p < ravek::kSoundPacks; ++p) {
    const auto at = static_cast<size_t>(p);
    const soundgen::Summary s = soundgen::summarise(presses[at]);
    print_row(soundgen::pack_name(p), s.median, s.lo.flatness);
    const std::string verdict = outside(s, ref, p10);
    std::printf(" %7.1f dB %8zu  %s\n", loudness[at], sizes[at], verdict.empty() ? "within" : verdict.c_str());
  }
  std::printf("(medians of each pack's %d presses, every kind; loudness and bytes of its plain presses and of the "
              "whole pack)\n",
              ravek::kSoundKinds / 2 * soundgen::kVariants);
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
