// What the system's media session is playing, for the overlay's music card, and the card's
// buttons sent back to the player. A worker thread reads the session through a
// MediaSource (the system's media-transport interfaces on Windows, nothing natively, a
// fake in tests) and hands the UI thread a consistent Track under a mutex. The worker
// starts on the first set_active(true) and idles while inactive.
#pragma once

#include <atomic>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace rvapp {

inline constexpr int kCoverSide = 128;

// A snapshot; texts UTF-8.
struct Track {
  std::string title, artist;
  std::string app;  // the player's name (see app_name)
  bool playing = false;
  int shuffle = -1;  // 1 on, 0 off, -1 unknown
  int repeat = -1;   // 0 none, 1 track, 2 list, -1 unknown
  double position = 0;  // seconds at `stamp`
  double duration = 0;  // seconds, 0 unknown
  double stamp = 0;     // clock seconds at which `position` held
  uint32_t version = 0; // counts cover changes
  std::vector<uint8_t> cover;  // BGRA rows of kCoverSide², or empty
  int cover_w = 0, cover_h = 0;

  // The position now (clock seconds): running on while playing, never past a known end.
  double now_pos(double now) const;
};

// The player's name from a session's application id: the part after the last "\" or "!",
// without a trailing ".exe" in any case.
std::string app_name(const std::string& app_id);
// Which session to show: the first whose id contains "spotify" (any case), else -1 for the
// system's current session.
int choose_session(const std::vector<std::string>& app_ids);

// The session's timeline in 100-ns ticks, as the system reports it.
struct Timeline {
  int64_t start = 0, end = 0, position = 0;
  int64_t updated = 0;  // system time (FILETIME ticks) of `position`; 0 when not set
};
// Seconds: the duration and the position now (`now_ticks`, FILETIME), moved on by the time
// since the last update while playing, never below 0 nor past a known duration.
std::pair<double, double> timeline_seconds(const Timeline& t, bool playing, int64_t now_ticks);

enum class Cmd : int { toggle_play = 0, next = 1, previous = 2, shuffle = 3, repeat = 4, seek = 5 };

// The system's media sessions, one pass at a time, all on the worker thread. Every call may
// fail (false), which leaves that part of the snapshot as it was.
class MediaSource {
 public:
  virtual ~MediaSource() = default;
  // Reaches the session manager; false while the system has none.
  virtual bool connect() = 0;
  // The application ids of the sessions there are now; false when the session manager can
  // no longer be reached (its connection broke), and the reader connects again.
  virtual bool session_ids(std::vector<std::string>& ids) = 0;
  // Takes session `index` of the last session_ids, or the current session for -1, for the
  // calls below; false when there is none.
  virtual bool pick(int index) = 0;
  virtual std::string app_id() = 0;
  // Sends a command with its argument (see command_arg); true when the player took it.
  virtual bool send(Cmd cmd, int64_t arg) = 0;
  // Playback status (4 is playing), shuffle (-1 unknown) and repeat (-1 unknown).
  virtual bool playback(int& status, int& shuffle, int& repeat) = 0;
  virtual bool timeline(Timeline& t) = 0;
  virtual bool properties(std::string& title, std::string& artist) = 0;
  // The centre square of the cover, kCoverSide² BGRA pixels.
  virtual bool cover(std::vector<uint8_t>& bgra) = 0;
  // System time, FILETIME ticks.
  virtual int64_t system_ticks() = 0;
};

// The source of the platform: the media-transport sessions on Windows, none natively.
std::unique_ptr<MediaSource> make_media_source();
// A stand-in player with one fixed track and a cover ("--fake-player"): it takes the card's
// commands as a player would and appends each, as "name argument", to `log_path` (none
// when empty).
std::unique_ptr<MediaSource> make_fake_player(const std::filesystem::path& log_path);

// The argument a command carries to the player: shuffle on or off as now wanted, the
// repeat mode now wanted (unknown as 0), a seek in 100-ns units, else 0.
int64_t command_arg(Cmd cmd, double value, int shuffle, int repeat);
// What a command changes in the snapshot at once, before the player answers.
void apply_local(Track& t, Cmd cmd, double value, double now);

class NowPlaying {
 public:
  using SourceFactory = std::function<std::unique_ptr<MediaSource>()>;
  using Clock = std::function<double()>;  // seconds

  // Null factory: the platform's source; null clock: a steady clock.
  explicit NowPlaying(SourceFactory factory = nullptr, Clock clock = nullptr);
  ~NowPlaying();
  NowPlaying(const NowPlaying&) = delete;
  NowPlaying& operator=(const NowPlaying&) = delete;

  // Replaces the source the worker will make; only before the first set_active(true).
  void use_source(SourceFactory factory) {
    if (!started_) factory_ = std::move(factory);
  }
  // Whether the reader should work; the first true starts the worker. Going inactive
  // empties the snapshot and drops what is queued: a reader that no longer looks cannot
  // tell which player a command would reach.
  void set_active(bool on);
  bool active() const { return active_; }
  // Queues a command for the player and applies its local effect at once; ignored while the
  // reader is off. A command no session takes on the next pass is dropped, never kept for
  // a player that appears later.
  void command(Cmd cmd, double value = 0);
  // Commands waiting for the next pass.
  size_t queued() const;
  // A copy of the snapshot; the cover bytes only when their version differs from `have`.
  Track get(uint32_t have) const;
  void stop();
  double now() const;
  // Passes the worker has completed.
  uint64_t passes() const { return passes_; }
  // One pass of the worker over the sessions: commands out, the snapshot in. The worker
  // calls it about once a second; tests call it directly on a source of their own.
  void pass(MediaSource& src);

 private:
  void run();
  // Waits up to a second for the next pass; a queued command ends the wait early only while
  // there is a session to take it.
  void wait_for_next_pass();
  // No session this pass: the snapshot empties and the queue is dropped.
  void publish_empty();
  void fetch_cover(MediaSource& src, const std::string& title, const std::string& artist);
  void sleep_ms(int ms);

  SourceFactory factory_;
  Clock clock_;
  mutable std::mutex mutex_;
  Track track_;
  std::vector<std::pair<Cmd, double>> queue_;
  std::atomic<bool> active_{false}, stop_{false}, started_{false};
  std::atomic<uint64_t> passes_{0};
  std::atomic<bool> forget_cover_{false};  // the snapshot was emptied: fetch the cover again
  // Worker only.
  bool connected_ = false;
  std::atomic<bool> had_session_{false};  // the last pass found a session
  double retry_at_ = 0;
  std::string cover_key_;
  bool cover_key_set_ = false;
  std::thread thread_;
};

}  // namespace rvapp
