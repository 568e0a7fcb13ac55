// The key-sound player on XAudio2 under Wine, with the packs the build synthesised: the
// device opens on the ALSA null device, one-shot sounds and the stream play, the stream
// paces its caller by the device's buffers, and the program carries those very packs. Run a second time with XAudio2 taken
// away (ctest sets RAVEK_EXPECT_NO_SOUND): init fails and every call is a silent no-op that
// still keeps the stream's 10 ms pace.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "click_sounds.h"

namespace ravek {
namespace {

std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

bool expect_no_sound() { return std::getenv("RAVEK_EXPECT_NO_SOUND") != nullptr; }

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

TEST(ClickSoundsWin, PlaysAndStreamsAtTheDevicesPace) {
  // NOTE: Wine maps the build machine's root to drive Z:.
  const std::vector<uint8_t> v = file_bytes("Z:" RAVEK_SOUND_PACKS_DIR "/variants.rvks");
  const std::vector<uint8_t> k = file_bytes("Z:" RAVEK_SOUND_PACKS_DIR "/keys.rvks");
  ASSERT_GT(v.size(), 16u);
  ClickSounds sounds;
  const bool ok = sounds.init({v.data(), v.size(), k.data(), k.size()});
  EXPECT_EQ(ok, !expect_no_sound());
  EXPECT_EQ(sounds.ready(), ok);

  for (int i = 0; i < 40; ++i) {  // more than the 16 voices: the rest are dropped
    sounds.play(i % kSoundPacks, static_cast<ClickSounds::Kind>(i % kSoundKinds), 0.5f);
    sounds.play_key(i % kSoundPacks, static_cast<uint16_t>('A' + i % 26), i % 2 == 0, 0.5f);
  }
  const auto start = std::chrono::steady_clock::now();
  constexpr int kBlocks = 60;  // 600 ms of sound
  for (int i = 0; i < kBlocks; ++i) sounds.stream(2, ClickSounds::key_down, 0.5f, i < 40 ? 3 : 0);
  const double took = seconds_since(start);
  // Without a device each call sleeps 10 ms; with one, three blocks queue ahead of playback.
  EXPECT_GT(took, expect_no_sound() ? 0.55 : 0.25) << "the stream keeps its caller's pace";
  EXPECT_LT(took, 3.0);
  EXPECT_EQ(sounds.streaming(), ok);
}

#ifdef RAVEK_CORE_EXE
// The program's resource `id` as bytes, the module kept loaded as data.
std::vector<uint8_t> program_resource(HMODULE exe, int id) {
  HRSRC r = FindResourceW(exe, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL h = r ? LoadResource(exe, r) : nullptr;
  const auto* p = h ? static_cast<const uint8_t*>(LockResource(h)) : nullptr;
  return p ? std::vector<uint8_t>(p, p + SizeofResource(exe, r)) : std::vector<uint8_t>{};
}

// What the Tools page previews: a key of the chosen pack, from the program's own resources,
// which are the packs the build synthesised, at their rate.
TEST(ClickSoundsWin, TheProgramCarriesThePacks) {
  HMODULE exe = LoadLibraryExA("Z:" RAVEK_CORE_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(exe, nullptr);
  const std::vector<uint8_t> v = program_resource(exe, 201), k = program_resource(exe, 202);
  EXPECT_EQ(v, file_bytes("Z:" RAVEK_SOUND_PACKS_DIR "/variants.rvks"));
  EXPECT_EQ(k, file_bytes("Z:" RAVEK_SOUND_PACKS_DIR "/keys.rvks"));
  SoundPacks packs;
  ASSERT_EQ(read_variants(v.data(), v.size(), packs), PackRead::ok);
  EXPECT_EQ(read_real_keys(k.data(), k.size(), packs), PackRead::ok);
  EXPECT_EQ(packs.rate, 44100u);
  ClickSounds sounds;
  EXPECT_EQ(sounds.init({v.data(), v.size(), k.data(), k.size()}), !expect_no_sound());
  for (int pack = 0; pack < kSoundPacks; ++pack) sounds.play_key(pack, 0, true, 0.5f);
  FreeLibrary(exe);
}
#endif

// After a device loss the player closes the engine and opens a new one on the default
// device: XAudio2 takes a second engine in the same process, and it plays.
TEST(ClickSoundsWin, DeviceOpensAgainAfterClose) {
  if (expect_no_sound()) GTEST_SKIP() << "no XAudio2 here";
  const std::unique_ptr<SoundDevice> dev = make_platform_sound_device();
  ASSERT_TRUE(dev->open(22050));
  ASSERT_TRUE(dev->open_stream(22050));
  EXPECT_FALSE(dev->lost());
  dev->close();
  EXPECT_TRUE(dev->lost()) << "closed and not opened again: nothing would play";
  ASSERT_TRUE(dev->open(22050));
  ASSERT_TRUE(dev->open_stream(22050));
  EXPECT_FALSE(dev->lost());
  static const std::vector<int16_t> tone(2205, 1000);
  ASSERT_TRUE(dev->voice_free(0));
  dev->voice_play(0, tone.data(), static_cast<uint32_t>(tone.size()), 0.2f, 1.0f);
  const auto start = std::chrono::steady_clock::now();
  while (!dev->voice_free(0) && seconds_since(start) < 3) Sleep(10);
  EXPECT_TRUE(dev->voice_free(0)) << "the new engine did not play its buffer through";
  static const std::vector<float> block(220, 0.0f);
  dev->stream_submit(block.data(), 220);
  EXPECT_LE(dev->stream_queued(), 1);
}

}  // namespace
}  // namespace ravek
