// The key-sound player over a fake audio device: the sound-pack reader's good and damaged
// inputs, the choice of recording and voice, silence without a device, and the Real speed
// stream mixer (timing of hits, loudness, limit, determinism, no allocation).
#include "click_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace ravek {
namespace {

constexpr uint32_t kRate = 22050;
constexpr uint32_t kBlock = kRate * 10 / 1000;  // 220

// [SECTION] fixtures

struct Play {
  int voice;
  const int16_t* samples;
  uint32_t count;
  float volume, ratio;
};

// An audio device that records what it is asked; a voice stays busy once played until the
// test frees it.
class FakeDevice final : public SoundDevice {
 public:
  bool opens = true, stream_opens = true, drains = true;
  bool gone = false;  // the device was lost (set by the test, cleared by a good open)
  int opened = 0, closed = 0, sleeps = 0, waits = 0, queued = 0;
  std::array<bool, kVoices> busy{};
  std::vector<Play> plays;
  std::vector<std::vector<float>> blocks;
  // The blocks the device still holds: where they are and what they held when submitted.
  std::vector<std::pair<const float*, std::vector<float>>> held;

  bool open(uint32_t) override {
    ++opened;
    if (opens) gone = false;
    return opens;
  }
  bool lost() override { return gone; }
  void close() override {
    ++closed;
    busy.fill(false);
    queued = 0;
    held.clear();
  }
  bool open_stream(uint32_t) override { return stream_opens; }
  bool voice_free(int v) override { return !busy[static_cast<size_t>(v)]; }
  void voice_play(int v, const int16_t* s, uint32_t n, float volume, float ratio) override {
    busy[static_cast<size_t>(v)] = true;
    plays.push_back({v, s, n, volume, ratio});
  }
  int stream_queued() override { return queued; }
  void stream_wait(int) override {
    ++waits;
    if (drains && queued > 0) {
      --queued;
      if (!held.empty()) held.erase(held.begin());
    }
  }
  void stream_submit(const float* s, uint32_t n) override {
    blocks.emplace_back(s, s + n);
    held.emplace_back(s, blocks.back());
    ++queued;
  }
  // Whether every block the device holds still reads as it did when submitted.
  bool held_intact() const {
    for (const auto& [at, copy] : held)
      if (!std::equal(copy.begin(), copy.end(), at)) return false;
    return true;
  }
  void sleep_ms(int ms) override { sleeps += ms; }
  void free_all() { busy.fill(false); }
};

Samples constant(size_t n, int16_t v) { return Samples(n, v); }

// A resource with these records, at `rate`.
struct Rec {
  int pack, kind;
  uint16_t key;
  Samples samples;
};
std::vector<uint8_t> resource(const std::vector<Rec>& recs, uint32_t rate = kRate) {
  std::vector<uint8_t> out;
  pack_begin(out, rate);
  for (const Rec& r : recs) pack_record(out, r.pack, r.kind, r.key, r.samples);
  return out;
}

// Every pack and kind with two variants of distinct levels; pack 0 also with per-key
// recordings of A (twice: the last one counts) and B.
struct Packs {
  std::vector<uint8_t> variants, keys;
  Packs() {
    std::vector<Rec> v;
    for (int p = 0; p < kSoundPacks; ++p)
      for (int k = 0; k < kSoundKinds; ++k)
        for (int i = 0; i < 2; ++i) v.push_back({p, k, 0, constant(50, static_cast<int16_t>(100 * (k + 1) + i))});
    variants = resource(v);
    keys = resource({{0, 0, 'A', constant(40, 1)}, {0, 0, 'A', constant(41, 2)}, {0, 0, 'B', constant(42, 3)},
                     {0, 1, 'A', constant(43, 4)}});
  }
  SoundResources res() const { return {variants.data(), variants.size(), keys.data(), keys.size()}; }
};

struct Player {
  FakeDevice* dev;
  ClickSounds sounds;
  explicit Player(FakeDevice* d) : dev(d), sounds(std::unique_ptr<SoundDevice>(d)) {}
};

// [SECTION] sound-pack reader

TEST(SoundPack, ReadsGoodAndRefusesDamagedResources) {
  const std::vector<uint8_t> good =
      resource({{0, 0, 0, constant(3, 7)}, {9, 7, 0, constant(2, -7)}, {10, 0, 0, constant(2, 1)},
                {0, 8, 0, constant(2, 1)}, {0, 0, 0, {}}, {0, 0, 0, constant(1, 9)}});
  auto with = [](std::vector<uint8_t> b, size_t at, std::vector<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  std::vector<uint8_t> trailing = good;
  trailing.insert(trailing.end(), {1, 2, 3, 4, 5, 6, 7});
  std::vector<uint8_t> cut = good;
  cut.pop_back();

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    PackRead result;
    size_t first_variants;  // pack 0, kind 0
  };
  const Case cases[] = {
      {"good: packs >= 10 and kinds >= 8 and empty records skipped", good, PackRead::ok, 2},
      {"fewer than 8 bytes after the last record are ignored", trailing, PackRead::ok, 2},
      {"header alone holds no records", resource({}), PackRead::ok, 0},
      {"header and a partial record header hold none", with(resource({}), 0, {}), PackRead::ok, 0},
      {"short header", {'R', 'V', 'K', 'S', 0x22, 0x56, 0}, PackRead::bad_header, 0},
      {"empty", {}, PackRead::bad_header, 0},
      {"bad magic", with(good, 0, {'R', 'V', 'K', 'X'}), PackRead::bad_header, 0},
      {"last record one byte past the end", cut, PackRead::bad_record, 0},
      {"huge count", with(good, 12, {0xff, 0xff, 0xff, 0xff}), PackRead::bad_record, 0},
      {"count of half the address space", with(good, 12, {0, 0, 0, 0x80}), PackRead::bad_record, 0},
      {"zero sample rate", with(good, 4, {0, 0, 0, 0}), PackRead::bad_rate, 0},
      {"sample rate past what a voice takes", with(good, 4, {0x41, 0x0d, 0x03, 0}), PackRead::bad_rate, 0},
      {"largest sample rate a voice takes", with(good, 4, {0x40, 0x0d, 0x03, 0}), PackRead::ok, 2},
  };
  for (const Case& c : cases) {
    SoundPacks packs;
    EXPECT_EQ(read_variants(c.bytes.data(), c.bytes.size(), packs), c.result) << c.what;
    EXPECT_EQ(packs.variants[0][0].size(), c.first_variants) << c.what;
    if (c.result != PackRead::ok) {
      EXPECT_EQ(packs.rate, 0u) << c.what;
    }
  }
  SoundPacks packs;
  ASSERT_EQ(read_variants(good.data(), good.size(), packs), PackRead::ok);
  EXPECT_EQ(packs.rate, kRate);
  EXPECT_EQ(packs.variants[9][7][0], Samples({-7, -7}));
  EXPECT_EQ(packs.variants[0][0][1], Samples({9}));  // order of the records is the order of variants
}

TEST(SoundPack, PerKeyRecordingsNeedAWholeResourceAtTheSameRate) {
  const Packs p;
  SoundPacks packs;
  ASSERT_EQ(read_variants(p.variants.data(), p.variants.size(), packs), PackRead::ok);
  EXPECT_EQ(read_real_keys(p.keys.data(), p.keys.size(), packs), PackRead::ok);
  ASSERT_EQ(packs.real_keys[0][0].size(), 3u);
  EXPECT_EQ(packs.real_keys[0][0][2].key, 'B');

  const std::vector<uint8_t> other = resource({{0, 0, 'A', constant(4, 1)}}, 44100);
  EXPECT_EQ(read_real_keys(other.data(), other.size(), packs), PackRead::other_rate);
  EXPECT_TRUE(packs.real_keys[0][0].empty());
  std::vector<uint8_t> cut = p.keys;
  cut.resize(cut.size() - 1);
  EXPECT_EQ(read_real_keys(cut.data(), cut.size(), packs), PackRead::bad_record);
  EXPECT_TRUE(packs.real_keys[0][0].empty()) << "a damaged set is dropped whole";
  EXPECT_EQ(read_real_keys(nullptr, 0, packs), PackRead::bad_header);
  EXPECT_EQ(packs.variants[0][0].size(), 2u) << "variants stay";
}

// [SECTION] kinds, voices, recordings

TEST(ClickSounds, KindOfKey) {
  struct Case {
    uint16_t key;
    bool pressed;
    int kind;
  };
  const Case cases[] = {
      {160, true, 6}, {160, false, 7}, {65, true, 0}, {13, false, 5}, {32, true, 2},  {32, false, 3},
      {8, true, 6},   {9, true, 6},    {16, true, 6}, {17, true, 6},  {20, false, 7}, {161, true, 6},
      {162, true, 6}, {163, true, 6},  {164, true, 0}, {0, true, 0},  {1, false, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ClickSounds::key_kind(c.key, c.pressed), c.kind) << c.key;
}

TEST(ClickSounds, SeventeenthSoundAtOnceIsDroppedNotQueued) {
  const Packs p;
  Player pl(new FakeDevice);
  ASSERT_TRUE(pl.sounds.init(p.res()));
  for (int i = 0; i < 17; ++i) pl.sounds.play(3, ClickSounds::key_down, 0.5f);
  ASSERT_EQ(pl.dev->plays.size(), 16u);
  std::set<int> voices;
  for (const Play& x : pl.dev->plays) voices.insert(x.voice);
  EXPECT_EQ(voices.size(), 16u) << "each on its own voice";
  pl.dev->busy[5] = false;  // one voice finished
  pl.sounds.play(3, ClickSounds::key_down, 0.5f);
  ASSERT_EQ(pl.dev->plays.size(), 17u);
  EXPECT_EQ(pl.dev->plays.back().voice, 5);
}

TEST(ClickSounds, PlayTakesAVariantOfThatPackAndKindAtASlightlyVariedPitch) {
  const Packs p;
  Player pl(new FakeDevice);
  ASSERT_TRUE(pl.sounds.init(p.res()));
  const auto& list = pl.sounds.packs().variants[4][ClickSounds::enter_up];
  std::set<const int16_t*> seen;
  for (int i = 0; i < 40; ++i) {
    pl.sounds.play(4, ClickSounds::enter_up, 0.25f);
    const Play& x = pl.dev->plays.back();
    EXPECT_TRUE(x.samples == list[0].data() || x.samples == list[1].data());
    EXPECT_FLOAT_EQ(x.volume, 0.25f);
    EXPECT_GE(x.ratio, 0.97f);
    EXPECT_LE(x.ratio, 1.03f);
    seen.insert(x.samples);
    pl.dev->free_all();
  }
  EXPECT_EQ(seen.size(), 2u) << "both variants come up";
  pl.sounds.play(10, ClickSounds::key_down, 1);
  pl.sounds.play(-1, ClickSounds::key_down, 1);
  EXPECT_EQ(pl.dev->plays.size(), 40u) << "packs out of range are silent";
}

TEST(ClickSounds, PlayKeyUsesTheKeysOwnRecordingElseTheSameOneEveryTime) {
  const Packs p;
  Player pl(new FakeDevice);
  ASSERT_TRUE(pl.sounds.init(p.res()));
  const auto& keys = pl.sounds.packs().real_keys[0][0];
  for (int i = 0; i < 10; ++i) {
    pl.sounds.play_key(0, 'A', true, 1);
    const Play& x = pl.dev->plays.back();
    EXPECT_EQ(x.samples, keys[1].samples.data()) << "the last recording of A";
    EXPECT_GE(x.ratio, 0.992f) << "pitch factor 1";
    EXPECT_LE(x.ratio, 1.008f);
    EXPECT_GE(x.volume, 0.85f);
    EXPECT_LE(x.volume, 1.0f);
    pl.dev->free_all();
  }
  // Z has no recording: one of the three, always the same, at its own fixed pitch factor.
  std::set<const int16_t*> chosen;
  float lo = 9, hi = 0;
  for (int i = 0; i < 30; ++i) {
    pl.sounds.play_key(0, 'Z', true, 1);
    chosen.insert(pl.dev->plays.back().samples);
    lo = std::min(lo, pl.dev->plays.back().ratio);
    hi = std::max(hi, pl.dev->plays.back().ratio);
    pl.dev->free_all();
  }
  EXPECT_EQ(chosen.size(), 1u);
  EXPECT_LE(hi / lo, 1.0162f) << "only the small per-press wobble varies";
  // A kind without recordings in this pack falls back to the variants.
  pl.sounds.play_key(0, 32, true, 1);
  const auto& space = pl.sounds.packs().variants[0][ClickSounds::space_down];
  EXPECT_TRUE(pl.dev->plays.back().samples == space[0].data() || pl.dev->plays.back().samples == space[1].data());
}

// No packs, or no device: init fails, every play call does nothing, the stream keeps pace.
TEST(ClickSounds, SilentWithoutDeviceOrPacks) {
  const Packs p;
  const std::vector<uint8_t> damaged(p.variants.begin(), p.variants.begin() + 20);
  struct Case {
    const char* what;
    SoundResources res;
    bool device_opens;
    int opened;
  };
  const Case cases[] = {
      {"no device", p.res(), false, 1},
      {"no packs", {}, true, 0},
      {"damaged packs", {damaged.data(), damaged.size(), nullptr, 0}, true, 0},
  };
  for (const Case& c : cases) {
    auto* dev = new FakeDevice;
    dev->opens = c.device_opens;
    ClickSounds sounds{std::unique_ptr<SoundDevice>(dev)};
    EXPECT_FALSE(sounds.init(c.res)) << c.what;
    EXPECT_EQ(dev->opened, c.opened) << c.what;
    sounds.play(0, ClickSounds::key_down, 1);
    sounds.play_key(0, 'A', true, 1);
    sounds.submit(Samples(10, 1), 1, 1);
    EXPECT_FALSE(sounds.stream(0, ClickSounds::key_down, 1, 5)) << c.what;
    EXPECT_TRUE(dev->plays.empty()) << c.what;
    EXPECT_TRUE(dev->blocks.empty()) << c.what;
    EXPECT_EQ(dev->sleeps, 10) << c.what << ": one 10 ms pause per stream call";
  }
}

TEST(ClickSounds, StreamWithoutItsVoiceLeavesOneShotsWorking) {
  const Packs p;
  auto* dev = new FakeDevice;
  dev->stream_opens = false;
  ClickSounds sounds{std::unique_ptr<SoundDevice>(dev)};
  EXPECT_TRUE(sounds.init(p.res()));
  EXPECT_FALSE(sounds.stream(0, ClickSounds::key_down, 1, 3));
  EXPECT_EQ(dev->sleeps, 10);
  sounds.play(0, ClickSounds::key_down, 1);
  EXPECT_EQ(dev->plays.size(), 1u);
}

// [SECTION] stream

TEST(ClickSounds, StreamKeepsAtMostThreeBlocksQueued) {
  const Packs p;
  Player pl(new FakeDevice);
  ASSERT_TRUE(pl.sounds.init(p.res()));
  for (int i = 0; i < 10; ++i) pl.sounds.stream(0, ClickSounds::key_down, 1, 2);
  EXPECT_EQ(pl.dev->blocks.size(), 10u);
  EXPECT_EQ(pl.dev->queued, 3);
  EXPECT_GT(pl.dev->waits, 0);
  for (const auto& b : pl.dev->blocks) EXPECT_EQ(b.size(), kBlock);
  // A device that never drains costs blocks, never the caller's thread.
  pl.dev->drains = false;
  pl.sounds.stream(0, ClickSounds::key_down, 1, 2);
  EXPECT_EQ(pl.dev->blocks.size(), 10u);
}

// A device that stops draining (a stalled stream) keeps the blocks it holds as they were:
// nothing is mixed into them meanwhile, and the stream goes on once the device drains.
TEST(ClickSounds, StalledStreamLeavesTheDevicesBlocksAlone) {
  const Packs p;
  Player pl(new FakeDevice);
  ASSERT_TRUE(pl.sounds.init(p.res()));
  for (int i = 0; i < 3; ++i) pl.sounds.stream(0, ClickSounds::key_down, 1, 4);
  ASSERT_EQ(pl.dev->queued, 3);
  pl.dev->drains = false;
  for (int i = 0; i < 6; ++i) pl.sounds.stream(0, ClickSounds::key_down, 1, 4);
  EXPECT_EQ(pl.dev->blocks.size(), 3u);
  EXPECT_TRUE(pl.dev->held_intact()) << "a block the device holds was mixed over";
  pl.dev->drains = true;
  pl.sounds.stream(0, ClickSounds::key_down, 1, 4);
  EXPECT_EQ(pl.dev->blocks.size(), 4u);
  EXPECT_TRUE(pl.dev->held_intact());
}

// A lost device (headphones unplugged) is opened again on the next sound, one-shots and
// stream alike; while no device can be had, it is tried again no more than once a second.
TEST(ClickSounds, LostDeviceIsOpenedAgain) {
  const Packs p;
  Player pl(new FakeDevice);
  ASSERT_TRUE(pl.sounds.init(p.res()));
  pl.sounds.play(0, ClickSounds::key_down, 1);
  ASSERT_EQ(pl.dev->plays.size(), 1u);
  pl.dev->gone = true;
  pl.dev->busy.fill(true);  // a lost engine never finishes its buffers
  pl.sounds.play(0, ClickSounds::key_down, 1);
  EXPECT_EQ(pl.dev->closed, 1);
  EXPECT_EQ(pl.dev->opened, 2);
  EXPECT_EQ(pl.dev->plays.size(), 2u) << "nothing plays after the device was lost";
  EXPECT_TRUE(pl.sounds.ready());
  EXPECT_TRUE(pl.sounds.streaming());
  const size_t blocks = pl.dev->blocks.size();
  pl.sounds.stream(0, ClickSounds::key_down, 1, 2);
  EXPECT_EQ(pl.dev->blocks.size(), blocks + 1);

  // No device to take: silent, and the next try waits its second.
  pl.dev->gone = true;
  pl.dev->opens = false;
  pl.sounds.play(0, ClickSounds::key_down, 1);
  pl.sounds.play(0, ClickSounds::key_down, 1);
  EXPECT_EQ(pl.dev->opened, 2) << "tried again within the second";
}

// The index of the first sample matching `pred` across the submitted blocks, -1 when none.
template <class Pred>
long first_sample(const std::vector<std::vector<float>>& blocks, Pred pred) {
  long at = 0;
  for (const auto& b : blocks)
    for (float v : b) {
      if (pred(v)) return at;
      ++at;
    }
  return -1;
}

// Presses (+) and releases (-) told apart by sign.
struct SignedPacks {
  std::vector<uint8_t> variants;
  SignedPacks() {
    variants = resource({{0, 0, 0, constant(30, 8000)}, {0, 1, 0, constant(30, -8000)}});
  }
  SoundResources res() const { return {variants.data(), variants.size(), nullptr, 0}; }
};

TEST(ClickSounds, HitsStartAtTheirDelayAndReleasesWaitAcrossBlocks) {
  const SignedPacks p;
  Player pl(new FakeDevice);
  ASSERT_TRUE(pl.sounds.init(p.res()));
  pl.sounds.stream(0, ClickSounds::key_down, 1, 1);  // 4 presses/s: release 0.06 s later
  for (int i = 0; i < 8; ++i) pl.sounds.stream(0, ClickSounds::key_down, 1, 0);
  const long press = first_sample(pl.dev->blocks, [](float v) { return v > 0; });
  const long release = first_sample(pl.dev->blocks, [](float v) { return v < 0; });
  EXPECT_EQ(press, kBlock / 2) << "a single press sits in the middle of its block";
  EXPECT_EQ(release, kBlock / 2 + static_cast<long>(kRate * 0.06)) << "0.06 s after, 6 blocks on";
}

TEST(ClickSounds, ReleasesOnlyBelowTwentyFivePressesPerSecond) {
  {
    StreamMixer m;
    m.setup(kRate);
    const std::vector<Samples> press{constant(30000, 1000)}, release{constant(30000, -1000)};
    for (int i = 0; i < 25; ++i) m.add_presses(press, release, 1, 7);  // 28/s from the first block on
    EXPECT_EQ(m.long_rate(), 700);
    EXPECT_EQ(m.hits().size(), 25u * 7) << "presses only";
  }
  StreamMixer m;
  m.setup(kRate);
  const std::vector<Samples> press{constant(300, 1000)}, release{constant(300, -1000)};
  m.add_presses(press, release, 1, 2);  // 8/s over the long window
  EXPECT_EQ(m.long_rate(), 8);
  EXPECT_EQ(m.short_rate(), 40);
  ASSERT_EQ(m.hits().size(), 4u);
  EXPECT_EQ(m.hits()[1].delay, static_cast<int>(kRate * 0.06 + 0.25 * static_cast<double>(kBlock))) << "min(0.06, 0.5/8) s";
}

TEST(ClickSounds, LoudnessFallsAsTheDensityRises) {
  StreamMixer m;
  m.setup(kRate);
  const std::vector<Samples> press{constant(30000, 1000)}, none;
  m.add_presses(press, none, 1, 1);
  const float quiet = m.hits().back().gain;
  EXPECT_GE(quiet, 0.8f / std::sqrt(1.2f) / 32768) << "a lone press: 20 per second over the short window";
  for (int i = 0; i < 25; ++i) m.add_presses(press, none, 1, 10);  // 1000 per second
  const float dense = m.hits().back().gain;
  EXPECT_LE(dense, 1.0f / std::sqrt(1000 * 0.06f) / 32768 * 1.0001f);
  EXPECT_EQ(m.long_rate(), 1000);
}

TEST(ClickSounds, MixIsDeterministicAndSoftLimitedBelowFullScale) {
  auto run = [] {
    StreamMixer m;
    m.setup(kRate);
    std::vector<Samples> press, release;
    for (int i = 0; i < 3; ++i) {
      Samples s(2000);
      for (size_t j = 0; j < s.size(); ++j) s[j] = static_cast<int16_t>(32767 * std::sin(0.05 * (i + 1) * static_cast<double>(j)));
      press.push_back(s);
      release.push_back(s);
    }
    std::vector<float> out;
    for (int b = 0; b < 60; ++b) {
      m.add_presses(press, release, 1, b < 30 ? 40 : 0);
      const float* block = m.mix_next();
      out.insert(out.end(), block, block + m.block_length());
    }
    return out;
  };
  const std::vector<float> a = run(), b = run();
  EXPECT_EQ(a, b);
  float peak = 0;
  for (float v : a) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.8f) << "loud enough to reach the limiter";
  EXPECT_LE(peak, 1.0f);
  EXPECT_FLOAT_EQ(soft_limit(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(soft_limit(-0.8f), -0.8f);
  EXPECT_LE(soft_limit(50), 1.0f);
  EXPECT_GE(soft_limit(-50), -1.0f);
  EXPECT_GT(soft_limit(0.9f), soft_limit(0.85f)) << "still rising";
}

TEST(ClickSounds, SteadyStateMixingAllocatesNothing) {
  StreamMixer m;
  m.setup(kRate);
  const std::vector<Samples> press{constant(500, 1000)}, release{constant(500, -1000)};
  const Hit* hits = m.hits().data();
  std::set<const float*> blocks;
  for (int b = 0; b < 300; ++b) {
    m.add_presses(press, release, 1, 80);
    blocks.insert(m.mix_next());
  }
  EXPECT_EQ(m.hits().data(), hits);
  EXPECT_EQ(m.hits().capacity(), StreamMixer::kReserveHits);
  EXPECT_EQ(blocks.size(), 4u) << "four fixed blocks in turn";
  for (int b = 0; b < 20; ++b) m.add_presses(press, release, 1, 0), m.mix_next();
  EXPECT_FALSE(m.sounding()) << "tails end";
}

#ifdef RAVEK_SOUND_PACKS_DIR
std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// What the build carries: every pack and kind has several variants, some keys their own.
TEST(ClickSounds, BuiltPacksAreWhole) {
  const std::vector<uint8_t> v = file_bytes(RAVEK_SOUND_PACKS_DIR "/variants.rvks");
  const std::vector<uint8_t> k = file_bytes(RAVEK_SOUND_PACKS_DIR "/keys.rvks");
  Player pl(new FakeDevice);
  ASSERT_TRUE(pl.sounds.init({v.data(), v.size(), k.data(), k.size()}));
  for (int p = 0; p < kSoundPacks; ++p) {
    for (int kind = 0; kind < kSoundKinds; ++kind)
      EXPECT_GE(pl.sounds.packs().variants[static_cast<size_t>(p)][static_cast<size_t>(kind)].size(), 3u);
    EXPECT_FALSE(pl.sounds.packs().real_keys[static_cast<size_t>(p)][0].empty());
  }
  pl.sounds.play_key(7, 'W', true, 1);
  EXPECT_EQ(pl.dev->plays.size(), 1u);
}
#endif

}  // namespace
}  // namespace ravek
