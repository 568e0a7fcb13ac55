// The application's single state record. Everything ravek-core knows at run time - the
// settings, the hotkeys, the workers and their shared flags - lives in one App, created
// first by main and reached from every thread through rvapp::g.
//
// Threads: fields that a worker (input monitor, game guard, ball worker, sound threads)
// reads while the UI thread writes them are atomics; compound data sits behind a named
// mutex: event_mutex (events, calibration log), lock_mutex (mouse lock), ball_mutex (ball
// presets, the selection and rng); the engine guards its own curve. Everything else
// belongs to the UI thread.
//
// Members are constructed in declaration order and destroyed in reverse, so the spam
// engine, first, is destroyed last. Threads held here must be joined before App goes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ball_curve.h"
#include "ball_preset.h"
#include "calibration.h"
#include "default_bindings.h"
#include "click_sounds.h"
#include "curve.h"
#include "discord_rpc.h"
#include "input_monitor.h"
#include "macro_sounds.h"
#include "now_playing.h"
#include "profiles.h"
#include "settings.h"
#include "spam_engine.h"

namespace rvapp {

// The mouse lock's clip rectangle, screen pixels.
struct LockRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// What handle_events keeps from one frame to the next (per App, so that every App,
// a test's too, starts afresh).
struct EventMemory {
  bool was_calibrating = false;
  bool lab_primed = false;  // a first Input Lab sample was taken
  double lab_time = 0;      // UI time of the last sample
  double lab_sent = 0;      // counters at the last sample
  double lab_seen = 0;
  // The limit watch's open episode of falling behind.
  uint64_t overruns = 0;     // the engine's stall count seen last frame
  double over_since = -1;    // UI time the episode opened, < 0: none open
  double over_last = 0;      // UI time of the last change of the stall count
  // handle_events calls so far, and that count at the last idle_tick (lifecycle.h): the
  // tick does the frames' housekeeping only when no frame did.
  uint64_t handled = 0;
  uint64_t handled_at_tick = 0;
};

// Input events waiting for the UI thread at most: a window that draws no frame for a long
// time must not make the queue grow without end. Later events are dropped; the hotkeys
// themselves act on the monitor thread and lose nothing.
inline constexpr size_t kMaxQueuedEvents = 256;

inline constexpr int kLabSamples = 100;

struct App {
  // Binds the settings to settings.ini in the per-user folder.
  App();
  // Binds the settings to another file, and, for tests, lets the engine run on a host
  // that injects nothing (null: the platform's own).
  explicit App(std::filesystem::path settings_path, std::unique_ptr<ravek::EngineHost> host = nullptr);
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // [Engine and input]
  ravek::SpamEngine engine;
  // The key-sound player and the values the sound threads read: before the monitor, whose
  // thread voices the user's keys until it stops.
  ravek::ClickSounds click_sounds;
  SoundShare sound_share;
  ravek::InputMonitor monitor;
  ravek::BallCurve ball;  // the ball curve's worker and its settings
  std::atomic<uint16_t> ball_key{kDefaultBallKey};
  std::atomic<bool> ball_on{false};
  std::mutex ball_mutex;
  int ball_preset = kBallDefaultPreset;  // selected preset; user presets from kBallBuiltins
  std::vector<BallPreset> ball_presets;  // the user's own
  uint64_t ball_turn = 0;                // presets taken in turn
  std::mt19937 rng{std::random_device{}()};

  // [Persistent settings and services]
  ui::Settings settings;
  bool discord_rpc = true;
  DiscordRpc discord;  // the presence client: its thread runs from start-up to shut-down
  std::atomic<bool> macro_off{false};  // the service switched the macro off
  std::string macro_reason;
  int64_t macro_off_at = 0;            // seconds since 1970, 0 = not given
  int64_t config_seq = 0;              // the highest service document number accepted
  bool macro_off_popup = false;

  // [Hotkeys and game guard]
  std::atomic<uint16_t> start_key{kDefaultStartKey};
  std::atomic<bool> toggle_mode{false};   // false: hold, true: toggle
  std::atomic<bool> keys_blocked{false};
  std::atomic<uint16_t> hide_key{kDefaultHideKey};
  std::atomic<uint16_t> lock_key{kDefaultLockKey};
  std::atomic<bool> only_roblox{true};
  std::atomic<bool> roblox_front{false};
  std::atomic<bool> roblox_running{false};
  std::atomic<bool> ui_started{false};    // the run was started from our own window
  std::atomic<bool> mouse_locked{false};
  std::atomic<bool> quit{false};  // the program is closing: hotkeys do nothing, threads end
  std::mutex lock_mutex;
  LockRect lock_rect;
  std::thread guard_thread;
  std::thread typing_thread;
  std::atomic<bool> lock_on{true};

  // [Sounds] The settings; the player and the values shared with the sound threads sit
  // before the monitor (above).
  bool sounds = true;        // in the window
  bool macro_sounds = true;  // while the macro runs
  bool key_sounds = false;   // the physical keyboard
  int macro_sound_mode = 0;  // 0 Typing, 1 Real speed
  int sound_pack = 0;        // 0..9
  float sound_vol = 0.5f;    // 0..1

  // [Events and calibration] event_mutex also guards cal_log: the calibration thread
  // appends each step, the Engine page copies them.
  std::mutex event_mutex;
  std::vector<std::pair<uint16_t, bool>> events;  // (key, down), monitor -> UI thread
  std::vector<ravek::CalStep> cal_log;            // steps of the running or last calibration
  std::thread cal_thread;
  std::atomic<bool> calibrating{false};
  std::atomic<int> cal_result{0};  // limit found by a calibration, until handle_events takes it
  // Set when a calibration starts and cleared once the UI thread has handed the engine
  // back (after `calibrating` fell): while set, nothing but the calibration thread changes
  // the engine's key, settings or running state. engine_mutex makes "is it owned? then
  // start/stop" one step against start_calibration taking it.
  std::atomic<bool> cal_owns_engine{false};
  std::mutex engine_mutex;
  EventMemory event_memory;

  // [Speed]
  std::atomic<uint16_t> spam_key{kDefaultSpamKey};
  // A scripted run presses this key (F24) for its whole run, whatever spam_key says; 0 =
  // none. apply_key hands the engine this key while it is set.
  std::atomic<uint16_t> pinned_key{0};
  bool overdrive = false;
  bool isolation = false;
  int max_kps = 0;  // calibrated stable maximum; 0 = not calibrated
  float kps = 100;
  ravek::Curve curve;                         // disabled, no points, span 1500
  std::array<float, 2> curve_len{1500, 300};  // span per axis: ms, presses
  int curve_preset = 0;                       // -1 = custom points
  ravek::Delivery delivery = ravek::Delivery::Classic;
  bool smart_ramp = false;

  // [Modes and screens]
  bool shot_mode = false;  // "--shot" or "--motion": never touch the user's files
  bool scripted = false;   // a motion script runs
  double sim_sent = 0, sim_seen = 0;
  int page = 0;
  int rebinding = 0;       // pending RebindTarget, 0 = none
  bool run_held = false;   // the run button was held last frame (hold mode)
  bool topmost = false;
  bool stream_proof = false;
  std::string notice;
  double notice_until = 0;  // UI time
  std::array<float, kLabSamples> lab_sent{}, lab_seen{};  // KPS per 0.1 s
  int lab_index = 0;
  uint64_t lab_base_sent = 0, lab_base_seen = 0;

  // [Overlay] The bar and music card that show while the window is hidden.
  bool overlay = true;
  bool overlay_hide = false;  // hidden from screen capture
  int overlay_items = 485;    // bit set of items
  float overlay_round = 1;    // 0..1
  float overlay_alpha = 1;    // 0.2..1
  int overlay_anim = 1;       // 0 Morph, 1 Island
  int overlay_pace = 1;       // 0..2

  // [Profiles] The list and the current one (profiles.h). The file dialog's thread shares
  // three fields with the UI thread: dialog_state (0 idle, 1 open, 2 finished with its
  // result waiting), dialog_export (set before the thread starts) and dialog_path (the
  // chosen file, empty for a cancel: written by the thread before it sets 2, read by the UI
  // thread only after it saw 2 and joined the thread).
  std::vector<Profile> profiles;
  int profile_index = 0;
  std::atomic<int> dialog_state{0};
  bool dialog_export = false;
  std::filesystem::path dialog_path;
  std::thread dialog_thread;

  // [Now playing] The music card's reader; its thread runs only once the card was on, and
  // is joined first when App goes (last member).
  NowPlaying now_playing;
};

// The one App, set by main (and by each test) right after constructing it.
extern App* g;

}  // namespace rvapp
