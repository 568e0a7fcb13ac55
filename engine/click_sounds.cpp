// The key-sound player's decisions: recordings, voices, pitch, loudness and the stream.
#include "click_sounds.h"

#include <chrono>
#include <thread>
#include <utility>

namespace ravek {

namespace {
constexpr int kMaxStreamWaits = 8;
}  // namespace

ClickSounds::ClickSounds(std::unique_ptr<SoundDevice> device) : device_(std::move(device)) {}

// The device goes first: its voices may still be reading the packs' samples.
ClickSounds::~ClickSounds() { device_.reset(); }

bool ClickSounds::init() {
  if (!device_) device_ = make_platform_sound_device();
  return init(platform_sound_resources());
}

bool ClickSounds::init(const SoundResources& res) {
  if (!device_) device_ = make_platform_sound_device();
  if (read_variants(res.variants, res.variants_size, packs_) != PackRead::ok) return false;
  // Per-key recordings are optional: a missing or damaged set only leaves them out.
  read_real_keys(res.keys, res.keys_size, packs_);
  if (!device_ || !device_->open(packs_.rate)) return false;
  ready_ = true;
  if (device_->open_stream(packs_.rate)) {
    stream_ready_ = true;
    mixer_.setup(packs_.rate);
  }
  return true;
}

ClickSounds::Kind ClickSounds::key_kind(uint16_t key, bool pressed) {
  int kind = key_down;
  switch (key) {
    case 32: kind = space_down; break;
    case 13: kind = enter_down; break;
    case 8: case 9: case 16: case 17: case 20: case 160: case 161: case 162: case 163: kind = big_down; break;
    default: break;
  }
  return static_cast<Kind>(kind + (pressed ? 0 : 1));
}

void ClickSounds::submit_locked(const Samples& samples, float volume, float ratio) {
  if (!ready_ || samples.empty()) return;
  for (int v = 0; v < SoundDevice::kVoices; ++v) {
    if (!device_->voice_free(v)) continue;
    device_->voice_play(v, samples.data(), static_cast<uint32_t>(samples.size()), volume, ratio);
    return;
  }
  // Every voice busy: the sound is dropped, never queued.
}

void ClickSounds::recover() {
  if (!device_ || !device_->lost()) return;
  // Never waits: a sound thread that holds a lock keeps going, and a later call recovers.
  std::unique_lock stream_lock(stream_mutex_, std::try_to_lock);
  if (!stream_lock) return;
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock || !device_->lost()) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < retry_at_) return;
  retry_at_ = now + std::chrono::seconds(1);
  ready_ = false;
  stream_ready_ = false;
  device_->close();
  if (!device_->open(packs_.rate)) return;  // still lost: tried again in a second
  ready_ = true;
  if (device_->open_stream(packs_.rate)) {
    stream_ready_ = true;
    mixer_.setup(packs_.rate);
  }
}

void ClickSounds::submit(const Samples& samples, float volume, float ratio) {
  recover();
  std::lock_guard lock(mutex_);
  submit_locked(samples, volume, ratio);
}

void ClickSounds::play(int pack, Kind kind, float volume) {
  recover();
  if (pack < 0 || pack >= kSoundPacks || kind < 0 || kind >= kSoundKinds || !ready_) return;
  std::lock_guard lock(mutex_);
  const auto& list = packs_.variants[static_cast<size_t>(pack)][static_cast<size_t>(kind)];
  if (list.empty()) return;
  const uint32_t x = lcg_next(seed_);
  const float ratio = 0.97f + static_cast<float>(lcg_r8(x)) * 0.06f / 255.0f;
  submit_locked(list[lcg_index(x, list.size())], volume, ratio);
}

void ClickSounds::play_key(int pack, uint16_t key, bool pressed, float volume) {
  recover();
  if (pack < 0 || pack >= kSoundPacks || !ready_) return;
  const Kind kind = key_kind(key, pressed);
  const auto& keys = packs_.real_keys[static_cast<size_t>(pack)][static_cast<size_t>(kind)];
  if (keys.empty()) {
    play(pack, kind, volume);
    return;
  }
  std::lock_guard lock(mutex_);
  const uint32_t g = lcg_next(seed_);
  const RealKey* take = nullptr;
  float h = 1;
  if (key != 0)
    for (const RealKey& k : keys)
      if (k.key == key) take = &k;  // the last one when several match
  if (!take) {
    // The same key always gets the same recording and pitch.
    const uint32_t c = (key != 0 ? key : g >> 16) * 0x9E3779B1u;
    take = &keys[(c >> 16) % keys.size()];
    h = 0.97f + static_cast<float>((c >> 8) & 255) * 0.06f / 255.0f;
  }
  const float vol = volume * (0.85f + static_cast<float>((g >> 4) & 15) * 0.15f / 15.0f);
  const float ratio = (0.992f + static_cast<float>((g >> 8) & 255) * 0.016f / 255.0f) * h;
  submit_locked(take->samples, vol, ratio);
}

bool ClickSounds::stream(int pack, Kind kind, float volume, int presses) {
  recover();
  std::unique_lock stream_lock(stream_mutex_);
  if (!stream_ready_ || pack < 0 || pack >= kSoundPacks || kind < 0 || kind >= kSoundKinds) {
    stream_lock.unlock();
    // Silent, but the caller keeps its pace of one call per 10 ms block.
    if (device_)
      device_->sleep_ms(10);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return false;
  }
  // At most three blocks (30 ms) are ever queued. A device that stops draining costs this
  // block, not the thread: its caller must still see the application's quit flag.
  int waits = 0;
  while (device_->stream_queued() > 2 && waits < kMaxStreamWaits) {
    device_->stream_wait(50);
    ++waits;
  }
  // Stalled: the next block of the ring is one the device still holds, so nothing is mixed
  // into it; the presses of this block go unheard rather than late.
  if (device_->stream_queued() > 2) return mixer_.sounding();
  const auto& lists = packs_.variants[static_cast<size_t>(pack)];
  mixer_.add_presses(lists[static_cast<size_t>(kind)], lists[static_cast<size_t>(kind | 1)], volume, presses);
  const float* block = mixer_.mix_next();
  if (mixer_.block_length() > 0) device_->stream_submit(block, mixer_.block_length());
  return mixer_.sounding();
}

}  // namespace ravek
