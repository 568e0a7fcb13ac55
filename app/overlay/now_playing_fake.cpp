// A stand-in player for tests and pictures ("--fake-player"): one fixed track with a cover
// drawn here, which answers the card's buttons as a player would and writes each command
// it receives to a log, so that a test in another process can see what the card sent.
#include <chrono>
#include <cmath>
#include <fstream>

#include "now_playing.h"

namespace rvapp {

namespace {

constexpr int64_t kTicks = 10'000'000;  // 100-ns units a second
constexpr int kPlaying = 4, kPaused = 5;

const char* cmd_name(Cmd c) {
  switch (c) {
    case Cmd::toggle_play: return "toggle_play";
    case Cmd::next: return "next";
    case Cmd::previous: return "previous";
    case Cmd::shuffle: return "shuffle";
    case Cmd::repeat: return "repeat";
    case Cmd::seek: return "seek";
  }
  return "?";
}

// A dusk gradient with a pale sun, so that the art is told apart from the placeholder.
std::vector<uint8_t> cover_picture() {
  std::vector<uint8_t> px(size_t{kCoverSide} * kCoverSide * 4);
  for (int y = 0; y < kCoverSide; ++y)
    for (int x = 0; x < kCoverSide; ++x) {
      const float t = static_cast<float>(x + y) / (2.0f * kCoverSide);
      const float dx = static_cast<float>(x) - 84, dy = static_cast<float>(y) - 44;
      const bool sun = dx * dx + dy * dy < 22 * 22;
      uint8_t* p = &px[(size_t{static_cast<size_t>(y)} * kCoverSide + static_cast<size_t>(x)) * 4];
      p[0] = sun ? 200 : static_cast<uint8_t>(150 - 110 * t);  // B
      p[1] = sun ? 235 : static_cast<uint8_t>(40 + 60 * t);    // G
      p[2] = sun ? 255 : static_cast<uint8_t>(90 + 160 * t);   // R
      p[3] = 255;
    }
  return px;
}

class FakePlayer final : public MediaSource {
 public:
  explicit FakePlayer(std::filesystem::path log) : log_(std::move(log)), updated_(system_ticks()) {}

  bool connect() override { return true; }
  bool session_ids(std::vector<std::string>& ids) override {
    ids = {"Spotify.exe"};
    return true;
  }
  bool pick(int index) override { return index == 0 || index == -1; }
  std::string app_id() override { return "Spotify.exe"; }

  bool send(Cmd cmd, int64_t arg) override {
    const int64_t now = system_ticks();
    switch (cmd) {
      case Cmd::toggle_play:
        position_ = position_at(now);
        updated_ = now;
        status_ = status_ == kPlaying ? kPaused : kPlaying;
        break;
      case Cmd::shuffle: shuffle_ = arg != 0 ? 1 : 0; break;
      case Cmd::repeat: repeat_ = static_cast<int>(arg); break;
      case Cmd::seek:
        position_ = arg;
        updated_ = now;
        break;
      default: break;  // one track only: skipping starts it again
    }
    if (!log_.empty()) std::ofstream(log_, std::ios::app) << cmd_name(cmd) << ' ' << arg << '\n';
    return true;
  }

  bool playback(int& status, int& shuffle, int& repeat) override {
    status = status_, shuffle = shuffle_, repeat = repeat_;
    return true;
  }
  bool timeline(Timeline& t) override {
    t = {0, kDuration, position_, updated_};
    return true;
  }
  bool properties(std::string& title, std::string& artist) override {
    title = "Midnight Drive";
    artist = "Neon Coast";
    return true;
  }
  bool cover(std::vector<uint8_t>& bgra) override {
    bgra = cover_picture();
    return true;
  }
  int64_t system_ticks() override {
    // FILETIME counts from 1601, the system clock from 1970.
    const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, kTicks>>>(since_1970).count() +
           116444736000000000LL;
  }

 private:
  static constexpr int64_t kDuration = 213 * kTicks;
  int64_t position_at(int64_t now) const {
    return status_ == kPlaying ? std::min(kDuration, position_ + (now - updated_)) : position_;
  }

  std::filesystem::path log_;
  int status_ = kPlaying, shuffle_ = 0, repeat_ = 2;
  int64_t position_ = 42 * kTicks;
  int64_t updated_;
};

}  // namespace

std::unique_ptr<MediaSource> make_fake_player(const std::filesystem::path& log_path) {
  return std::make_unique<FakePlayer>(log_path);
}

}  // namespace rvapp
