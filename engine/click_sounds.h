// The key-sound player: short one-shot sounds for single key presses and releases, and a
// software-mixed stream for the dense sound of the macro in the Real speed mode, from the
// sound packs the program carries (click_sounds_pack.h).
//
// The decisions - which recording, which voice, what pitch and loudness, the stream's
// mixing and pacing - are here and portable. The audio output is a SoundDevice: XAudio2 on
// Windows (click_sounds_win32.cpp), none elsewhere. Without packs or without a device
// every play call does nothing, and `stream` only keeps its caller's pace.
//
// Threads: play, play_key and submit may be called from any thread (they take turns on a
// mutex); stream only from the one macro-sound thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "click_sounds_mix.h"
#include "click_sounds_pack.h"

namespace ravek {

// The platform's audio output, as the player sees it.
class SoundDevice {
 public:
  static constexpr int kVoices = 16;
  virtual ~SoundDevice() = default;
  // Opens the device and kVoices one-shot voices of 16-bit mono at `rate`. False: no sound.
  virtual bool open(uint32_t rate) = 0;
  // Opens the float stream voice at `rate`; false leaves the stream absent.
  virtual bool open_stream(uint32_t rate) = 0;
  // Whether the voice has no buffer queued.
  virtual bool voice_free(int voice) = 0;
  // Plays `count` samples on the voice; they stay valid for the player's lifetime.
  virtual void voice_play(int voice, const int16_t* samples, uint32_t count, float volume, float ratio) = 0;
  // Buffers queued on the stream voice.
  virtual int stream_queued() = 0;
  // Waits until a stream buffer ends, at most `ms`.
  virtual void stream_wait(int ms) = 0;
  // Queues one block; the samples stay valid until three more blocks were queued.
  virtual void stream_submit(const float* samples, uint32_t count) = 0;
  virtual void sleep_ms(int ms) = 0;
  // Whether the device went away since it opened (headphones unplugged, the endpoint
  // removed): nothing plays on it again. Cheap; asked before every sound.
  virtual bool lost() { return false; }
  // Closes what open and open_stream made, so that they may be called again.
  virtual void close() {}
};

// XAudio2 on Windows; a device that never opens elsewhere.
std::unique_ptr<SoundDevice> make_platform_sound_device();

// The program's own sound-pack bytes (RCDATA 201 and 202 on Windows); empty where none.
struct SoundResources {
  const uint8_t* variants = nullptr;
  size_t variants_size = 0;
  const uint8_t* keys = nullptr;
  size_t keys_size = 0;
};
SoundResources platform_sound_resources();

class ClickSounds {
 public:
  // The low bit is the direction (0 press, 1 release), the rest the key class.
  enum Kind : int {
    key_down = 0,
    key_up = 1,
    space_down = 2,
    space_up = 3,
    enter_down = 4,
    enter_up = 5,
    big_down = 6,
    big_up = 7,
  };

  // Without a device the platform's is made by init.
  explicit ClickSounds(std::unique_ptr<SoundDevice> device = nullptr);
  ClickSounds(const ClickSounds&) = delete;
  ClickSounds& operator=(const ClickSounds&) = delete;
  ~ClickSounds();

  // Loads the program's packs and opens the device; once, at start-up.
  bool init();
  // The same over given bytes (tests, tools).
  bool init(const SoundResources& res);

  // One random variant of (pack, kind) on a free voice; dropped when none is free.
  void play(int pack, Kind kind, float volume);
  // That key's own recording when the pack has one, else a variant chosen by the key code.
  void play_key(int pack, uint16_t key, bool pressed, float volume);
  // Mixes and queues one 10 ms block with `presses` new press sounds; true while sounds
  // are still sounding.
  bool stream(int pack, Kind kind, float volume, int presses);
  // Plays samples on the first free voice.
  void submit(const Samples& samples, float volume, float ratio);

  static Kind key_kind(uint16_t key, bool pressed);

  // Whether the device is open (a mastering voice exists).
  bool ready() const { return ready_; }
  bool streaming() const { return stream_ready_; }
  const SoundPacks& packs() const { return packs_; }

 private:
  void submit_locked(const Samples& samples, float volume, float ratio);
  // A lost device is opened again, on the system's default, at most once a second.
  void recover();

  std::unique_ptr<SoundDevice> device_;
  SoundPacks packs_;
  // Set by init after the packs are in place; other threads read them before anything else.
  std::atomic<bool> ready_{false};
  std::atomic<bool> stream_ready_{false};
  uint32_t seed_ = 0;  // one-shot sounds; the stream has its own in the mixer
  std::mutex mutex_;
  // Held by stream while it uses the stream voice; a recovery waits for neither lock.
  std::mutex stream_mutex_;
  std::chrono::steady_clock::time_point retry_at_{};
  StreamMixer mixer_;
};

}  // namespace ravek
