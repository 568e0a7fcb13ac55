// The now-playing reader over a fake media source and a fake clock: which session is shown,
// the player's name, where the position stands, what the card's buttons do at once and
// send to the player, the cover's refetch rules and the empty snapshot without sessions.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "now_playing.h"

namespace rvapp {
namespace {

struct Session {
  std::string id, title, artist;
  int status = 4, shuffle = 0, repeat = 0;
  Timeline timeline{0, 200 * 10'000'000LL, 30 * 10'000'000LL, 0};
};

// Sessions as a test lays them out; `current` is the system's current one.
struct FakeSource : MediaSource {
  bool available = true;
  bool broken = false;  // the manager's connection is gone until connect() again
  int connects = 0;
  std::vector<Session> sessions;
  int current = 0;
  int picked = -2;
  std::vector<std::pair<Cmd, int64_t>> sent;
  int cover_calls = 0;
  bool cover_ok = true;
  int64_t ticks = 1000 * 10'000'000LL;

  bool connect() override {
    ++connects;
    if (available) broken = false;
    return available;
  }
  bool session_ids(std::vector<std::string>& ids) override {
    ids.clear();
    if (broken) return false;
    for (const Session& s : sessions) ids.push_back(s.id);
    return true;
  }
  bool pick(int index) override {
    picked = index < 0 ? current : index;
    return picked >= 0 && picked < static_cast<int>(sessions.size());
  }
  const Session& s() const { return sessions[static_cast<size_t>(picked)]; }
  std::string app_id() override { return s().id; }
  bool send(Cmd cmd, int64_t arg) override {
    sent.emplace_back(cmd, arg);
    return true;
  }
  bool playback(int& status, int& shuffle, int& repeat) override {
    status = s().status, shuffle = s().shuffle, repeat = s().repeat;
    return true;
  }
  bool timeline(Timeline& t) override {
    t = s().timeline;
    return true;
  }
  bool properties(std::string& title, std::string& artist) override {
    title = s().title, artist = s().artist;
    return true;
  }
  bool cover(std::vector<uint8_t>& bgra) override {
    ++cover_calls;
    if (cover_ok) bgra.assign(size_t{kCoverSide} * kCoverSide * 4, 0x7f);
    return cover_ok;
  }
  int64_t system_ticks() override { return ticks; }
};

class NowPlayingTest : public ::testing::Test {
 protected:
  double clock_ = 100;
  NowPlaying np_{nullptr, [this] { return clock_; }};
  FakeSource src_;
};

// The player's name: after the last "\" or "!", without ".exe" in any case.
TEST(NowPlayingRules, AppNames) {
  const struct {
    const char* id;
    const char* name;
  } cases[] = {
      {"SpotifyAB.SpotifyMusic_zpdnekdrzrea0!Spotify", "Spotify"},
      {"C:\\Program Files\\Mozilla Firefox\\firefox.EXE", "firefox"},
      {"Chrome", "Chrome"},
      {"foo\\bar!baz.exe", "baz"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(app_name(c.id), c.name) << c.id;
}

// Spotify wins wherever it is in the list; without it the current session is shown.
TEST(NowPlayingRules, SessionChoice) {
  EXPECT_EQ(choose_session({"msedge.exe", "SpotifyAB.SpotifyMusic!Spotify"}), 1);
  EXPECT_EQ(choose_session({"C:\\x\\SPOTIFY.exe"}), 0);
  EXPECT_EQ(choose_session({"msedge.exe", "vlc.exe"}), -1);
  EXPECT_EQ(choose_session({}), -1);
}

// Playing, the position runs with the clock up to the end; paused, it stands.
TEST(NowPlayingRules, PositionNow) {
  Track t;
  t.position = 10, t.stamp = 50, t.duration = 12, t.playing = true;
  EXPECT_DOUBLE_EQ(t.now_pos(51), 11);
  EXPECT_DOUBLE_EQ(t.now_pos(60), 12);
  t.duration = 0;  // unknown: no cap
  EXPECT_DOUBLE_EQ(t.now_pos(60), 20);
  t.playing = false;
  EXPECT_DOUBLE_EQ(t.now_pos(60), 10);
}

// The reported timeline: moved on by the time since its update only while playing, never
// negative, capped at a known end.
TEST(NowPlayingRules, TimelineSeconds) {
  const int64_t s = 10'000'000;
  EXPECT_EQ(timeline_seconds({5 * s, 65 * s, 15 * s, 100 * s}, true, 102 * s), std::make_pair(60.0, 12.0));
  EXPECT_EQ(timeline_seconds({5 * s, 65 * s, 15 * s, 100 * s}, false, 102 * s), std::make_pair(60.0, 10.0));
  EXPECT_EQ(timeline_seconds({5 * s, 65 * s, 15 * s, 0}, true, 102 * s), std::make_pair(60.0, 10.0));
  EXPECT_EQ(timeline_seconds({5 * s, 65 * s, 64 * s, 100 * s}, true, 200 * s), std::make_pair(60.0, 60.0));
  EXPECT_EQ(timeline_seconds({5 * s, 5 * s, 2 * s, 0}, false, 0), std::make_pair(0.0, 0.0));
}

// Repeat goes none -> list -> track -> none, shuffle flips; each sends the state wanted now.
TEST(NowPlayingRules, ButtonsLocallyAndToThePlayer) {
  Track t;
  t.repeat = 0, t.shuffle = -1;
  const int expected_repeat[] = {2, 1, 0};
  for (int r : expected_repeat) {
    apply_local(t, Cmd::repeat, 0, 0);
    EXPECT_EQ(t.repeat, r);
    EXPECT_EQ(command_arg(Cmd::repeat, 0, t.shuffle, t.repeat), r);
  }
  t.repeat = -1;  // unknown: the next press asks for none
  apply_local(t, Cmd::repeat, 0, 0);
  EXPECT_EQ(t.repeat, 0);
  apply_local(t, Cmd::shuffle, 0, 0);
  EXPECT_EQ(t.shuffle, 1);
  EXPECT_EQ(command_arg(Cmd::shuffle, 0, t.shuffle, t.repeat), 1);
  apply_local(t, Cmd::shuffle, 0, 0);
  EXPECT_EQ(t.shuffle, 0);
  EXPECT_EQ(command_arg(Cmd::seek, 61.25, 0, 0), 612'500'000);
  EXPECT_EQ(command_arg(Cmd::next, 5, 1, 2), 0);

  t.playing = true, t.position = 4, t.stamp = 10, t.duration = 100;
  apply_local(t, Cmd::toggle_play, 0, 13);  // pause: the position stops where it is
  EXPECT_FALSE(t.playing);
  EXPECT_DOUBLE_EQ(t.position, 7);
  EXPECT_DOUBLE_EQ(t.now_pos(50), 7);
  apply_local(t, Cmd::seek, 42, 20);
  EXPECT_DOUBLE_EQ(t.now_pos(20), 42);
}

// With a browser current and Spotify playing too, Spotify is shown, with its name, state
// and position; the commands queued meanwhile reach that session with their arguments.
TEST_F(NowPlayingTest, SpotifyIsShownAndCommandsReachIt) {
  src_.sessions = {{"msedge.exe", "Video", "Site"}, {"SpotifyAB.SpotifyMusic_zpd!Spotify", "Song", "Band"}};
  src_.sessions[1].shuffle = 1;
  src_.sessions[1].timeline.updated = src_.ticks - 2 * 10'000'000LL;
  src_.current = 0;
  np_.pass(src_);
  Track t = np_.get(0);
  EXPECT_EQ(t.title, "Song");
  EXPECT_EQ(t.artist, "Band");
  EXPECT_EQ(t.app, "Spotify");
  EXPECT_TRUE(t.playing);
  EXPECT_EQ(t.shuffle, 1);
  EXPECT_DOUBLE_EQ(t.duration, 200);
  EXPECT_DOUBLE_EQ(t.position, 32);  // 30 s two seconds ago, playing
  EXPECT_DOUBLE_EQ(t.stamp, 100);

  np_.command(Cmd::shuffle);
  np_.command(Cmd::seek, 90);
  np_.command(Cmd::next);
  t = np_.get(t.version);
  EXPECT_EQ(t.shuffle, 0);  // at once, before the player answers
  EXPECT_DOUBLE_EQ(t.position, 90);
  np_.pass(src_);
  ASSERT_EQ(src_.sent.size(), 3u);
  EXPECT_EQ(src_.sent[0], std::make_pair(Cmd::shuffle, int64_t{0}));
  EXPECT_EQ(src_.sent[1], std::make_pair(Cmd::seek, int64_t{900'000'000}));
  EXPECT_EQ(src_.sent[2], std::make_pair(Cmd::next, int64_t{0}));
  np_.pass(src_);
  EXPECT_EQ(src_.sent.size(), 3u) << "each command is sent once";
}

// The cover is fetched once per title and artist; a failed one is tried on the next pass;
// the bytes are copied out only to a caller whose version is older.
TEST_F(NowPlayingTest, CoverFetchedOncePerTitleAndRetriedAfterFailure) {
  src_.sessions = {{"vlc.exe", "One", "A"}};
  src_.cover_ok = false;
  np_.pass(src_);
  Track t = np_.get(0);
  EXPECT_TRUE(t.cover.empty());
  EXPECT_EQ(t.cover_w, 0);
  src_.cover_ok = true;
  np_.pass(src_);
  EXPECT_EQ(src_.cover_calls, 2);
  t = np_.get(0);
  const uint32_t v = t.version;
  EXPECT_EQ(t.cover.size(), size_t{kCoverSide} * kCoverSide * 4);
  EXPECT_EQ(t.cover_w, kCoverSide);
  np_.pass(src_);
  EXPECT_EQ(src_.cover_calls, 2) << "same title and artist: no new fetch";
  EXPECT_EQ(np_.get(0).version, v);
  EXPECT_TRUE(np_.get(v).cover.empty()) << "the caller already has this cover";
  EXPECT_EQ(np_.get(v).cover_w, kCoverSide);
  src_.sessions[0].title = "Two";
  np_.pass(src_);
  EXPECT_EQ(src_.cover_calls, 3);
  EXPECT_EQ(np_.get(0).version, v + 1);
}

// Without the session manager the snapshot stays empty, and the manager is asked again
// only after ten seconds; once sessions go away the old track and cover go too.
TEST_F(NowPlayingTest, EmptyWithoutManagerOrSession) {
  src_.available = false;
  src_.sessions = {{"vlc.exe", "One", "A"}};
  np_.pass(src_);
  np_.pass(src_);
  EXPECT_EQ(src_.connects, 1);
  EXPECT_TRUE(np_.get(0).title.empty());
  clock_ += 10;
  src_.available = true;
  np_.pass(src_);
  EXPECT_EQ(src_.connects, 2);
  EXPECT_EQ(np_.get(0).title, "One");
  const uint32_t v = np_.get(0).version;

  src_.sessions.clear();
  np_.pass(src_);
  const Track t = np_.get(0);
  EXPECT_TRUE(t.title.empty() && t.app.empty() && t.cover.empty());
  EXPECT_FALSE(t.playing);
  EXPECT_EQ(t.version, v + 1) << "the card must drop the old cover";
}

// A manager whose connection broke is asked for again at once, and the card fills again
// without a restart.
TEST_F(NowPlayingTest, BrokenManagerIsAcquiredAgain) {
  src_.sessions = {{"vlc.exe", "One", "A"}};
  np_.pass(src_);
  ASSERT_EQ(np_.get(0).title, "One");
  src_.broken = true;
  np_.pass(src_);
  EXPECT_TRUE(np_.get(0).title.empty()) << "nothing can be read through a broken manager";
  np_.pass(src_);
  EXPECT_EQ(src_.connects, 2);
  EXPECT_EQ(np_.get(0).title, "One");
}

// Commands with no session to take them are dropped, whether the session went away after
// the click or nothing played when it was made: a player found later receives none.
TEST_F(NowPlayingTest, CommandsWithoutASessionAreDropped) {
  src_.sessions = {{"vlc.exe", "One", "A"}};
  np_.pass(src_);
  np_.command(Cmd::toggle_play);  // the click just before the session goes
  src_.sessions.clear();
  np_.pass(src_);
  EXPECT_EQ(np_.queued(), 0u);
  np_.command(Cmd::seek, 0);  // a stale drag released with nothing shown
  src_.sessions = {{"chrome.exe", "Video", "Site"}};
  np_.pass(src_);
  np_.pass(src_);
  EXPECT_TRUE(src_.sent.empty()) << "the new player got an old command";
  EXPECT_EQ(np_.get(0).title, "Video");
}

// The worker starts on the first activation, reads the platform's source (none natively,
// so the snapshot stays empty) and stops promptly when the reader goes.
TEST(NowPlayingWorker, StartsWhenActiveAndStopsPromptly) {
  int made = 0;
  auto np = std::make_unique<NowPlaying>([&made] {
    ++made;
    return make_media_source();
  });
  np->set_active(false);
  np->set_active(true);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (np->passes() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(np->passes(), 1u);
  EXPECT_TRUE(np->get(0).title.empty());
  const auto t0 = std::chrono::steady_clock::now();
  np.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(600));
  EXPECT_EQ(made, 1);
}

// A fake the worker's source and the test share: every use under one lock.
struct SharedSource {
  std::mutex m;
  FakeSource fake;
  template <class F>
  auto with(F f) {
    std::lock_guard lock(m);
    return f();
  }
};

// The worker over a shared source (made by its factory, still reachable by the test).
class NowPlayingWorkerTest : public ::testing::Test {
 protected:
  NowPlayingWorkerTest() {
    np_ = std::make_unique<NowPlaying>([this]() -> std::unique_ptr<MediaSource> {
      return made_source_ ? std::make_unique<Forward>(src_) : nullptr;
    });
  }
  ~NowPlayingWorkerTest() override { np_.reset(); }
  // The worker's source forwards to the test's.
  struct Forward : MediaSource {
    SharedSource& s;
    explicit Forward(SharedSource& src) : s(src) {}
    FakeSource& f() { return s.fake; }
    bool connect() override { return s.with([&] { return f().connect(); }); }
    bool session_ids(std::vector<std::string>& ids) override { return s.with([&] { return f().session_ids(ids); }); }
    bool pick(int i) override { return s.with([&] { return f().pick(i); }); }
    std::string app_id() override { return s.with([&] { return f().app_id(); }); }
    bool send(Cmd c, int64_t a) override { return s.with([&] { return f().send(c, a); }); }
    bool playback(int& st, int& sh, int& r) override { return s.with([&] { return f().playback(st, sh, r); }); }
    bool timeline(Timeline& t) override { return s.with([&] { return f().timeline(t); }); }
    bool properties(std::string& t, std::string& a) override { return s.with([&] { return f().properties(t, a); }); }
    bool cover(std::vector<uint8_t>& px) override { return s.with([&] { return f().cover(px); }); }
    int64_t system_ticks() override { return s.with([&] { return f().system_ticks(); }); }
  };
  template <class Pred>
  bool wait_until(Pred pred, int ms = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return pred();
  }
  // Passes made over `seconds` while `keep_queued` is true keeps a command waiting.
  uint64_t passes_over(double seconds, bool keep_queued) {
    const uint64_t p0 = np_->passes();
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (keep_queued && np_->queued() == 0) np_->command(Cmd::toggle_play);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return np_->passes() - p0;
  }

  bool made_source_ = true;
  SharedSource src_;
  std::unique_ptr<NowPlaying> np_;
};

// With no media session (or no source at all) and a command queued, the worker keeps its
// pace of about a pass a second instead of asking the system back to back; the player that
// appears later receives nothing old.
TEST_F(NowPlayingWorkerTest, NoSessionKeepsThePaceAndSendsNothingOld) {
  np_->set_active(true);
  ASSERT_TRUE(wait_until([&] { return np_->passes() >= 1; }));
  EXPECT_LE(passes_over(1.5, true), 3u) << "the worker spins with a command queued and no session";
  src_.with([&] { src_.fake.sessions = {{"Spotify.exe", "Song", "Band"}}; });
  ASSERT_TRUE(wait_until([&] { return np_->get(0).title == "Song"; }));
  src_.with([&] { EXPECT_TRUE(src_.fake.sent.empty()) << "an old command reached the new player"; });
  np_->command(Cmd::next);  // now there is a session: sent promptly
  EXPECT_TRUE(wait_until([&] { return src_.with([&] { return !src_.fake.sent.empty(); }); }, 800));
}

TEST_F(NowPlayingWorkerTest, NoSourceKeepsThePace) {
  made_source_ = false;
  np_->set_active(true);
  ASSERT_TRUE(wait_until([&] { return np_->passes() >= 1; }));
  EXPECT_LE(passes_over(1.5, true), 3u);
}

// Turned off, the reader forgets its track and takes no commands: the veiled preview shows
// nothing playing, and nothing its buttons did is sent when the reader wakes.
TEST_F(NowPlayingWorkerTest, OffForgetsTheTrackAndTakesNoCommands) {
  src_.with([&] { src_.fake.sessions = {{"Spotify.exe", "Song", "Band"}}; });
  np_->set_active(true);
  ASSERT_TRUE(wait_until([&] { return np_->get(0).title == "Song" && np_->get(0).cover_w > 0; }));
  np_->set_active(false);
  const Track off = np_->get(0);
  EXPECT_TRUE(off.title.empty());
  EXPECT_TRUE(off.cover.empty());
  np_->command(Cmd::toggle_play);
  np_->command(Cmd::seek, 10);
  EXPECT_EQ(np_->queued(), 0u);
  EXPECT_FALSE(np_->get(0).playing);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(np_->get(0).title.empty()) << "a pass under way published after the reader went off";
  np_->set_active(true);
  ASSERT_TRUE(wait_until([&] { return np_->get(0).title == "Song"; }));
  EXPECT_TRUE(wait_until([&] { return np_->get(0).cover_w > 0; })) << "the cover comes back with the track";
  src_.with([&] { EXPECT_TRUE(src_.fake.sent.empty()); });
}

}  // namespace
}  // namespace rvapp

namespace rvapp {
namespace {

// The stand-in player of "--fake-player" read through the reader: its track with a cover,
// and the card's buttons answered as a player answers them, each written to its log in
// the order sent (what a test in another process checks).
TEST(FakePlayer, ShowsItsTrackAndLogsWhatTheCardSends) {
  const std::filesystem::path log = std::filesystem::path(::testing::TempDir()) / "fake-player-test.log";
  std::filesystem::remove(log);
  double clock = 100;
  NowPlaying np(nullptr, [&clock] { return clock; });
  const std::unique_ptr<MediaSource> src = make_fake_player(log);
  np.pass(*src);
  Track t = np.get(0);
  EXPECT_EQ(t.title, "Midnight Drive");
  EXPECT_EQ(t.artist, "Neon Coast");
  EXPECT_EQ(t.app, "Spotify");
  EXPECT_TRUE(t.playing);
  EXPECT_EQ(t.shuffle, 0);
  EXPECT_EQ(t.repeat, 2);
  EXPECT_EQ(t.duration, 213);
  EXPECT_GE(t.position, 42);
  EXPECT_LT(t.position, 60);
  ASSERT_EQ(t.cover.size(), size_t{kCoverSide} * kCoverSide * 4);
  EXPECT_NE(t.cover[0], t.cover[t.cover.size() - 4]) << "a picture, not a flat fill";

  np.command(Cmd::toggle_play);
  np.command(Cmd::shuffle);
  np.command(Cmd::seek, 100);
  np.pass(*src);
  t = np.get(t.version);
  EXPECT_FALSE(t.playing) << "the player paused";
  EXPECT_EQ(t.shuffle, 1);
  EXPECT_NEAR(t.position, 100, 1e-6) << "paused where the seek put it";

  std::ifstream in(log);
  std::string lines, line;
  while (std::getline(in, line)) lines += line + "|";
  EXPECT_EQ(lines, "toggle_play 0|shuffle 1|seek 1000000000|");
  in.close();
  std::filesystem::remove(log);
}

}  // namespace
}  // namespace rvapp
