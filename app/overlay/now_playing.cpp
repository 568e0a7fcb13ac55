// The now-playing reader's worker and the snapshot rules; the system's side is a
// MediaSource (now_playing_win32.cpp).
#include "now_playing.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <tuple>

namespace rvapp {

namespace {

constexpr double kTicksPerSecond = 10'000'000.0;
constexpr int kPlaying = 4;  // the system's playback status "playing"

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

double Track::now_pos(double now) const {
  double p = playing ? position + (now - stamp) : position;
  if (duration > 0) p = std::min(p, duration);
  return p;
}

std::string app_name(const std::string& app_id) {
  const size_t cut = app_id.find_last_of("\\!");
  std::string name = cut == std::string::npos ? app_id : app_id.substr(cut + 1);
  if (name.size() >= 4 && lower(name.substr(name.size() - 4)) == ".exe") name.resize(name.size() - 4);
  return name;
}

int choose_session(const std::vector<std::string>& app_ids) {
  for (size_t i = 0; i < app_ids.size(); ++i)
    if (lower(app_ids[i]).find("spotify") != std::string::npos) return static_cast<int>(i);
  return -1;
}

std::pair<double, double> timeline_seconds(const Timeline& t, bool playing, int64_t now_ticks) {
  const double duration = static_cast<double>(t.end - t.start) / kTicksPerSecond;
  double pos = static_cast<double>(t.position - t.start) / kTicksPerSecond;
  if (playing && t.updated != 0 && t.updated < now_ticks) pos += static_cast<double>(now_ticks - t.updated) / kTicksPerSecond;
  if (pos < 0) pos = 0;
  if (duration > 0) pos = std::min(pos, duration);
  return {duration, pos};
}

int64_t command_arg(Cmd cmd, double value, int shuffle, int repeat) {
  switch (cmd) {
    case Cmd::shuffle: return shuffle == 1 ? 1 : 0;
    case Cmd::repeat: return std::max(repeat, 0);
    case Cmd::seek: return std::llround(value * kTicksPerSecond);
    default: return 0;
  }
}

void apply_local(Track& t, Cmd cmd, double value, double now) {
  switch (cmd) {
    case Cmd::toggle_play:
      t.position = t.now_pos(now);
      t.stamp = now;
      t.playing = !t.playing;
      return;
    case Cmd::shuffle: t.shuffle = t.shuffle != 1 ? 1 : 0; return;
    case Cmd::repeat: t.repeat = t.repeat == 0 ? 2 : t.repeat == 2 ? 1 : 0; return;
    case Cmd::seek:
      t.position = value;
      t.stamp = now;
      return;
    default: return;
  }
}

NowPlaying::NowPlaying(SourceFactory factory, Clock clock) : factory_(std::move(factory)), clock_(std::move(clock)) {}

NowPlaying::~NowPlaying() { stop(); }

double NowPlaying::now() const { return clock_ ? clock_() : steady_seconds(); }

void NowPlaying::set_active(bool on) {
  const bool was = active_.exchange(on);
  if (on && !started_.exchange(true)) thread_ = std::thread([this] { run(); });
  if (on || !was) return;
  std::lock_guard lock(mutex_);
  queue_.clear();
  const uint32_t version = track_.version + (track_.cover.empty() ? 0 : 1);
  track_ = Track{};
  track_.version = version;
  forget_cover_ = true;  // the next pass fetches the cover again
}

void NowPlaying::command(Cmd cmd, double value) {
  if (started_ && !active_) return;
  const double t = now();
  std::lock_guard lock(mutex_);
  queue_.emplace_back(cmd, value);
  apply_local(track_, cmd, value, t);
}

size_t NowPlaying::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

Track NowPlaying::get(uint32_t have) const {
  std::lock_guard lock(mutex_);
  if (have != track_.version) return track_;
  Track t;
  t.title = track_.title, t.artist = track_.artist, t.app = track_.app;
  t.playing = track_.playing, t.shuffle = track_.shuffle, t.repeat = track_.repeat;
  t.position = track_.position, t.duration = track_.duration, t.stamp = track_.stamp;
  t.version = track_.version, t.cover_w = track_.cover_w, t.cover_h = track_.cover_h;
  return t;
}

void NowPlaying::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void NowPlaying::sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void NowPlaying::run() {
  // The source lives on this thread: the system's runtime is set up and torn down here.
  std::unique_ptr<MediaSource> src;
  bool made = false;
  while (!stop_) {
    if (!active_) {
      sleep_ms(200);
      continue;
    }
    if (!made) {
      src = factory_ ? factory_() : make_media_source();
      made = true;
    }
    if (src)
      pass(*src);
    else
      publish_empty();
    ++passes_;
    wait_for_next_pass();
  }
}

void NowPlaying::wait_for_next_pass() {
  for (int i = 0; i < 20 && !stop_ && active_; ++i) {
    if (had_session_) {
      std::lock_guard lock(mutex_);
      if (!queue_.empty()) break;
    }
    sleep_ms(50);
  }
}

void NowPlaying::publish_empty() {
  std::lock_guard lock(mutex_);
  had_session_ = false;
  queue_.clear();
  if (started_ && !active_) return;  // gone inactive meanwhile: set_active emptied it
  const uint32_t version = track_.version + (track_.cover.empty() ? 0 : 1);
  track_ = Track{};
  track_.version = version;
  track_.stamp = now();
  cover_key_set_ = false;
}

void NowPlaying::pass(MediaSource& src) {
  if (forget_cover_.exchange(false)) cover_key_set_ = false;
  if (!connected_ && now() >= retry_at_) {
    connected_ = src.connect();
    if (!connected_) retry_at_ = now() + 10;
  }
  std::vector<std::string> ids;
  if (connected_ && !src.session_ids(ids)) {
    // The manager's connection broke (its service restarted): reach it again next pass.
    connected_ = false;
    retry_at_ = now();
  }
  if (!connected_ || !src.pick(choose_session(ids))) {
    publish_empty();  // nothing plays, and nothing queued reaches a player found later
    return;
  }
  const std::string app = app_name(src.app_id());

  std::vector<std::pair<Cmd, double>> cmds;
  Track t;
  {
    std::lock_guard lock(mutex_);
    cmds.swap(queue_);
    // Commands made while the card showed nothing were meant for no player.
    if (!had_session_) cmds.clear();
    had_session_ = true;
    t.title = track_.title, t.artist = track_.artist, t.playing = track_.playing;
    t.shuffle = track_.shuffle, t.repeat = track_.repeat;
    t.position = track_.position, t.duration = track_.duration;
  }
  for (const auto& [cmd, value] : cmds) src.send(cmd, command_arg(cmd, value, t.shuffle, t.repeat));
  if (!cmds.empty()) sleep_ms(150);  // let the player's new state be read back

  int status = 0, shuffle = -1, repeat = -1;
  if (src.playback(status, shuffle, repeat)) {
    t.playing = status == kPlaying;
    t.shuffle = shuffle;
    t.repeat = repeat;
  }
  Timeline tl;
  if (src.timeline(tl)) std::tie(t.duration, t.position) = timeline_seconds(tl, t.playing, src.system_ticks());
  t.stamp = now();
  std::string title, artist;
  if (src.properties(title, artist)) {
    t.title = title, t.artist = artist;
    fetch_cover(src, title, artist);
  }

  std::lock_guard lock(mutex_);
  if (started_ && !active_) return;  // gone inactive meanwhile: set_active emptied it
  track_.title = t.title, track_.artist = t.artist, track_.app = app;
  track_.playing = t.playing, track_.shuffle = t.shuffle, track_.repeat = t.repeat;
  track_.position = t.position, track_.duration = t.duration, track_.stamp = t.stamp;
}

void NowPlaying::fetch_cover(MediaSource& src, const std::string& title, const std::string& artist) {
  const std::string key = title + "\n" + artist;
  if (cover_key_set_ && key == cover_key_) return;
  std::vector<uint8_t> px;
  const bool ok = src.cover(px) && px.size() == size_t{kCoverSide} * kCoverSide * 4;
  // A failed cover is tried again on the next pass, unless there is no title to tell by.
  if (ok || title.empty()) {
    cover_key_ = key;
    cover_key_set_ = true;
  }
  std::lock_guard lock(mutex_);
  if (started_ && !active_) return;
  track_.cover = ok ? std::move(px) : std::vector<uint8_t>{};
  track_.cover_w = track_.cover_h = ok ? kCoverSide : 0;
  ++track_.version;
}

}  // namespace rvapp
