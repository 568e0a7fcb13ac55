// The service configuration in the application: what a document does to the App, the
// cache that carries a switch-off across runs, and the hand-over from the poll thread.
// Documents are signed with this test build's key (signing.h); the engine runs on a
// quiet host and the hooks record what would reach Windows.
#include "service_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "diagnostics.h"
#include "fake_desktop.h"
#include "game_guard.h"
#include "mouse_lock.h"
#include "signing.h"
#include "tunables.h"

namespace rvapp {
namespace {

using ravek::testing::build_key;
using ravek::testing::other_key;
namespace fs = std::filesystem;

constexpr uint16_t kE = 0x45;
const std::string kBackOn = "The macro is back on.";

std::string payload(int off, const std::string& reason = "maintenance", long long at = 1700000000) {
  return R"({"v":1,"latest":"0.2.4","macro_off":)" + std::to_string(off) + R"(,"macro_reason":")" + reason +
         R"(","macro_off_at":)" + std::to_string(at) + "}";
}
std::string off_doc(const std::string& reason = "maintenance", long long at = 1700000000) {
  return build_key().document(payload(1, reason, at));
}
std::string on_doc() { return build_key().document(payload(0, "", 0)); }

class ServiceLink : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    g_hooks.release_mouse = [this] { ++releases; };
    app().only_roblox = false;
  }
  void TearDown() override {
    ui::Settings::before_replace = nullptr;
    AppTest::TearDown();
    set_desktop(nullptr);
  }
  fs::path cache_path() const { return dir_ / "service.ini"; }
  bool running() { return app().engine.running; }

  int releases = 0;
};

// [apply_config]

TEST_F(ServiceLink, SwitchOffStopsTheMacroReleasesTheMouseAndRaisesTheDialog) {
  app().engine.start();
  app().mouse_locked = true;
  ASSERT_TRUE(apply_config(off_doc("server move", 1700000123)));
  EXPECT_FALSE(running());
  EXPECT_FALSE(app().mouse_locked);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(app().macro_off);
  EXPECT_TRUE(app().macro_off_popup);
  EXPECT_EQ(app().macro_reason, "server move");
  EXPECT_EQ(app().macro_off_at, 1700000123);
  EXPECT_TRUE(app().notice.empty());
}

// The switch-off through the real lock: the right button goes up and the cursor is freed,
// and no new lock is taken while the macro is off.
TEST_F(ServiceLink, SwitchOffLetsTheLockedRightButtonUp) {
  auto d = std::make_unique<testing::FakeDesktop>();
  testing::FakeDesktop& desk = *d;
  set_desktop(std::move(d));
  bind_mouse_lock_hooks();
  desk.front(desk.add("robloxplayerbeta.exe", "Roblox"));
  app().roblox_front = true;
  lock_mouse(true);
  ASSERT_TRUE(app().mouse_locked);
  ASSERT_TRUE(desk.right_down());
  desk.take_log();
  ASSERT_TRUE(apply_config(off_doc()));
  EXPECT_FALSE(app().mouse_locked);
  EXPECT_FALSE(desk.right_down());
  EXPECT_EQ(desk.take_log(), (std::vector<std::string>{"right up", "unclip"}));
  lock_mouse(true);
  EXPECT_FALSE(app().mouse_locked);
  EXPECT_FALSE(desk.right_down());
}

TEST_F(ServiceLink, SwitchOffLeavesACalibrationItsEngine) {
  app().calibrating = true;
  app().engine.start();
  ASSERT_TRUE(apply_config(off_doc()));
  EXPECT_TRUE(running());
  EXPECT_TRUE(app().macro_off_popup);
  app().calibrating = false;
}

TEST_F(ServiceLink, AnUnlockedMouseIsLeftAlone) {
  ASSERT_TRUE(apply_config(off_doc()));
  EXPECT_EQ(releases, 0);
}

// Only a change of the switch acts; the reason and the time follow every document.
TEST_F(ServiceLink, TheSwitchActsOnChangesOnly) {
  ASSERT_TRUE(apply_config(off_doc("first")));
  app().macro_off_popup = false;  // the user dismissed the dialog
  ASSERT_TRUE(apply_config(off_doc("second", 1700000999)));
  EXPECT_FALSE(app().macro_off_popup) << "the same switch-off raised the dialog again";
  EXPECT_EQ(app().macro_reason, "second");
  EXPECT_EQ(app().macro_off_at, 1700000999);

  ASSERT_TRUE(apply_config(on_doc()));
  EXPECT_FALSE(app().macro_off);
  EXPECT_FALSE(app().macro_off_popup);
  EXPECT_EQ(app().notice, kBackOn);
  EXPECT_EQ(app().notice_until, now_ + 2.5);
  EXPECT_EQ(app().macro_reason, "");
  EXPECT_EQ(app().macro_off_at, 0);

  app().notice.clear();
  ASSERT_TRUE(apply_config(on_doc()));
  EXPECT_TRUE(app().notice.empty()) << "\"back on\" without having been off";
}

TEST_F(ServiceLink, SwitchingBackOnLowersAnOpenDialog) {
  ui::lang = 1;
  ASSERT_TRUE(apply_config(off_doc()));
  ASSERT_TRUE(app().macro_off_popup);
  ASSERT_TRUE(apply_config(on_doc()));
  EXPECT_FALSE(app().macro_off_popup);
  EXPECT_EQ(app().notice, "Макрос снова включён.");
}

// A document that does not parse changes nothing, above all not a switch-off in force.
TEST_F(ServiceLink, DocumentsThatDoNotParseChangeNothing) {
  ASSERT_TRUE(apply_config(off_doc("in force", 42)));
  std::string on = on_doc();
  std::string tampered = on;
  tampered[0] = tampered[0] == 'A' ? 'B' : 'A';
  const struct {
    const char* what;
    std::string document;
  } cases[] = {
      {"empty", ""},
      {"signed with another key", other_key().document(payload(0, "", 0))},
      {"payload changed after signing", tampered},
      {"version 2", build_key().document(R"({"v":2,"macro_off":0})")},
      {"no version", build_key().document(R"({"macro_off":0})")},
      {"not a document", "hello"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(apply_config(c.document)) << c.what;
    EXPECT_TRUE(app().macro_off) << c.what;
    EXPECT_EQ(app().macro_reason, "in force") << c.what;
    EXPECT_EQ(app().macro_off_at, 42) << c.what;
  }
}

// While the service has the macro off, the start key does nothing; once it is back on,
// the key starts the spam again.
TEST_F(ServiceLink, StartsAreRefusedWhileOff) {
  ASSERT_TRUE(apply_config(off_doc()));
  on_hotkey(kE, true);
  EXPECT_FALSE(running());
  app().toggle_mode = true;
  on_hotkey(kE, true);
  EXPECT_FALSE(running());
  app().toggle_mode = false;
  ASSERT_TRUE(apply_config(on_doc()));
  on_hotkey(kE, true);
  EXPECT_TRUE(running());
  on_hotkey(kE, false);
}

// A start on the monitor thread racing with a switch-off on the UI thread never leaves
// the macro running, nor the switch-off stuck in SpamEngine::stop behind that run.
TEST_F(ServiceLink, AStartRacingTheSwitchOffDoesNotSurviveIt) {
  const std::string off = off_doc(), on = on_doc();
  for (int round = 0; round < 300; ++round) {
    ASSERT_TRUE(apply_config(on));
    std::atomic<bool> applied{false};
    std::thread monitor([&] {
      // Held key: every press starts (key repeat), none releases.
      for (int after = 0; after < 20;) {
        on_hotkey(kE, true);
        if (applied) ++after;
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(50 + round % 7 * 30));
    std::atomic<bool> done{false};
    std::thread ui([&] {
      apply_config(off);
      done = true;
    });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool hung = !done;
    if (hung) app().engine.stop();  // frees the stuck stop() so the threads can end
    ui.join();
    applied = true;
    monitor.join();
    ASSERT_FALSE(hung) << "round " << round << ": the switch-off waited forever for a run it raced";
    ASSERT_FALSE(running()) << "round " << round;
  }
}

// [The cache and the frame hand-over]

TEST_F(ServiceLink, ADocumentThatParsedIsCachedAndAppliesAtTheNextStart) {
  ravek::ConfigPoll poll;
  {
    ui::Settings cache(cache_path());
    poll.publish(ravek::Reply{ravek::ReplyStatus::ok, off_doc("kept"), {}});
    EXPECT_TRUE(take_config(poll, cache));
    EXPECT_TRUE(app().macro_off);
  }
  // Next run, no network: the cached switch-off is in force before anything else.
  open_app();
  ASSERT_FALSE(app().macro_off);
  apply_cached_config(ui::Settings(cache_path()));
  EXPECT_TRUE(app().macro_off);
  EXPECT_TRUE(app().macro_off_popup);
  EXPECT_EQ(app().macro_reason, "kept");
}

TEST_F(ServiceLink, OnlyDocumentsThatParseReplaceTheCache) {
  ravek::ConfigPoll poll;
  ui::Settings cache(cache_path());
  const std::string kept = off_doc("kept");
  poll.publish(ravek::Reply{ravek::ReplyStatus::ok, kept, {}});
  ASSERT_TRUE(take_config(poll, cache));

  const struct {
    const char* what;
    ravek::Reply reply;
  } cases[] = {
      {"signed with another key", {ravek::ReplyStatus::ok, other_key().document(payload(0, "", 0)), {}}},
      {"version 2", {ravek::ReplyStatus::ok, build_key().document(R"({"v":2,"macro_off":0})"), {}}},
      {"refused", {ravek::ReplyStatus::refused, {}, "version_blocked"}},
      {"no connection", {ravek::ReplyStatus::no_connection, {}, {}}},
      {"not configured", {ravek::ReplyStatus::not_configured, {}, {}}},
  };
  for (const auto& c : cases) {
    poll.publish(c.reply);
    EXPECT_FALSE(take_config(poll, cache)) << c.what;
    EXPECT_TRUE(app().macro_off) << c.what;
    EXPECT_EQ(ui::Settings(cache_path()).str("config", ""), kept) << c.what;
  }
}

// Each answer the frames take is kept for the diagnostics: its state, whether its document
// verified, the service's error code.
TEST_F(ServiceLink, EachAnswerIsNotedForTheDiagnostics) {
  reset_diagnostics_notes();
  ravek::ConfigPoll poll;
  ui::Settings cache(cache_path());
  poll.publish(ravek::Reply{ravek::ReplyStatus::ok, off_doc("kept"), {}});
  ASSERT_TRUE(take_config(poll, cache));
  EXPECT_EQ(gather_facts(false).poll.status, "ok");
  EXPECT_TRUE(gather_facts(false).poll.verified);
  EXPECT_TRUE(gather_facts(false).poll.macro_off);
  poll.publish(ravek::Reply{ravek::ReplyStatus::refused, {}, "version_blocked"});
  EXPECT_FALSE(take_config(poll, cache));
  const diag::PollFacts p = gather_facts(false).poll;
  EXPECT_EQ(p.polls, 2);
  EXPECT_EQ(p.status, "refused");
  EXPECT_EQ(p.error, "version_blocked");
  EXPECT_FALSE(p.verified);
  EXPECT_FALSE(take_config(poll, cache));
  EXPECT_EQ(gather_facts(false).poll.polls, 2) << "nothing fresh, nothing noted";
  reset_diagnostics_notes();
}

// An older signed document - from the network or from a cache file put back - is refused
// once a newer one was accepted: the switch-off stays. The number is cached with the
// document and holds at the next start.
TEST_F(ServiceLink, AnOlderDocumentIsRefusedFromAnySource) {
  auto numbered = [](int seq, int off) {
    return build_key().document(R"({"v":1,"seq":)" + std::to_string(seq) + R"(,"macro_off":)" + std::to_string(off) +
                                R"(,"macro_reason":"r"})");
  };
  const std::string off7 = numbered(7, 1), on6 = numbered(6, 0);
  ravek::ConfigPoll poll;
  {
    ui::Settings cache(cache_path());
    poll.publish(ravek::Reply{ravek::ReplyStatus::ok, off7, {}});
    ASSERT_TRUE(take_config(poll, cache));
    for (const std::string& older : {on6, on_doc()}) {
      poll.publish(ravek::Reply{ravek::ReplyStatus::ok, older, {}});
      EXPECT_FALSE(take_config(poll, cache));
      EXPECT_TRUE(app().macro_off) << "an older document switched the macro back on";
    }
    EXPECT_EQ(ui::Settings(cache_path()).str("config", ""), off7);
    EXPECT_EQ(ui::Settings(cache_path()).str("seq", ""), "7");
  }
  // Next run: the cache file holds the older document again; the number stays.
  {
    ui::Settings cache(cache_path());
    cache.set("config", on6);
    ASSERT_TRUE(cache.save());
  }
  open_app();
  apply_cached_config(ui::Settings(cache_path()));
  EXPECT_EQ(app().config_seq, 7);
  EXPECT_FALSE(apply_config(on6));
  EXPECT_TRUE(apply_config(off7));
  EXPECT_TRUE(app().macro_off);
}

TEST_F(ServiceLink, NothingFreshNothingDone) {
  ravek::ConfigPoll poll;
  ui::Settings cache(cache_path());
  EXPECT_FALSE(take_config(poll, cache));
  EXPECT_FALSE(fs::exists(cache_path()));
}

// The same document every five minutes is not written again.
TEST_F(ServiceLink, AnUnchangedDocumentIsNotSavedAgain) {
  int saves = 0;
  ui::Settings::before_replace = [&](const fs::path&) {
    ++saves;
    return true;
  };
  ravek::ConfigPoll poll;
  ui::Settings cache(cache_path());
  const std::string doc = off_doc();
  for (int i = 0; i < 3; ++i) {
    poll.publish(ravek::Reply{ravek::ReplyStatus::ok, doc, {}});
    EXPECT_TRUE(take_config(poll, cache));
  }
  EXPECT_EQ(saves, 1);
  poll.publish(ravek::Reply{ravek::ReplyStatus::ok, on_doc(), {}});
  EXPECT_TRUE(take_config(poll, cache));
  EXPECT_EQ(saves, 2);
}

// What the start-up finds in the cache: the document is verified again before it counts.
TEST_F(ServiceLink, TheCachedDocumentIsVerifiedAgain) {
  std::string forged = off_doc();
  forged[0] = forged[0] == 'A' ? 'B' : 'A';
  const struct {
    const char* what;
    const char* value;  // nullptr: no key at all
    std::string document;
    bool off;
  } cases[] = {
      {"no cache", nullptr, "", false},
      {"empty value", "", "", false},
      {"switch-off", "doc", off_doc(), true},
      {"switched on", "doc", on_doc(), false},
      {"edited by hand", "doc", forged, false},
      {"signed with another key", "doc", other_key().document(payload(1)), false},
  };
  for (const auto& c : cases) {
    open_app();
    fs::remove(cache_path());
    if (c.value) {
      ui::Settings cache(cache_path());
      cache.set("config", c.document);
      ASSERT_TRUE(cache.save());
    }
    apply_cached_config(ui::Settings(cache_path()));
    EXPECT_EQ(app().macro_off.load(), c.off) << c.what;
    EXPECT_EQ(app().macro_off_popup, c.off) << c.what;
    EXPECT_TRUE(app().notice.empty()) << c.what;
  }
}

// [The poll thread]

// The detached thread fetches at once, the frame hand-over applies what it brought, and
// the stop flag ends it.
TEST_F(ServiceLink, ThePollThreadBringsTheSwitchOff) {
  // Detached: its fetch outlives the test.
  static std::atomic<int> fetches{0};
  static const std::string doc = off_doc("polled");
  const auto poll = std::make_shared<ravek::ConfigPoll>();
  start_config_poll(poll, [] {
    ++fetches;
    return ravek::Reply{ravek::ReplyStatus::ok, doc, {}};
  }, ravek::PollSchedule{0, 10, 2});
  ui::Settings cache(cache_path());
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!take_config(*poll, cache) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(app().macro_off);
  EXPECT_EQ(app().macro_reason, "polled");
  EXPECT_EQ(poll->server.load(), static_cast<int>(ravek::ServerState::online));

  poll->stop = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int after_stop = fetches;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(fetches.load(), after_stop) << "the poll went on after stop";
}

// The owner lets go of the record while a fetch is under way (as the end of the process
// destroys what main held): the fetch still publishes into a live record, and the record
// goes only when the thread has ended.
TEST_F(ServiceLink, AFetchEndingAfterItsOwnerLetGoWritesIntoALiveRecord) {
  static std::atomic<bool> release{false}, published{false};
  static const std::string doc = off_doc("late");
  auto poll = std::make_shared<ravek::ConfigPoll>();
  const std::weak_ptr<ravek::ConfigPoll> watch = poll;
  start_config_poll(poll, [] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    published = true;
    return ravek::Reply{ravek::ReplyStatus::ok, doc, {}};
  }, ravek::PollSchedule{0, 3600000, 1});
  while (!poll->fetching) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  poll.reset();
  ASSERT_FALSE(watch.expired());
  release = true;
  while (!published) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::shared_ptr<ravek::ConfigPoll> p = watch.lock();
    ASSERT_TRUE(p) << "the record went while its thread ran";
    if (p->fresh) {
      ui::Settings cache(cache_path());
      EXPECT_TRUE(take_config(*p, cache));
      EXPECT_EQ(app().macro_reason, "late");
      p->stop = true;
      break;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), give_up);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  while (!watch.expired() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(watch.expired()) << "the stopped thread kept the record";
}

// A cache that could not be written is written with the next answer, even when the
// service sends the same document again.
TEST_F(ServiceLink, AFailedCacheWriteIsTriedAgain) {
  ravek::ConfigPoll poll;
  ui::Settings cache(cache_path());
  const std::string doc = off_doc("remember me");
  ui::Settings::before_replace = [](const fs::path&) { return false; };
  poll.publish(ravek::Reply{ravek::ReplyStatus::ok, doc, {}});
  EXPECT_TRUE(take_config(poll, cache));
  EXPECT_TRUE(app().macro_off);
  EXPECT_EQ(ui::Settings(cache_path()).str("config", ""), "");
  ui::Settings::before_replace = nullptr;
  poll.publish(ravek::Reply{ravek::ReplyStatus::ok, doc, {}});
  EXPECT_TRUE(take_config(poll, cache));
  EXPECT_EQ(ui::Settings(cache_path()).str("config", ""), doc);
}

// Without a per-user folder the document is applied but kept nowhere, least of all in the
// current directory.
TEST_F(ServiceLink, NoDataFolderNoCacheFile) {
  struct Env {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Env> saved;
  for (const char* name : {"RAVEK_DATA_DIR", "XDG_DATA_HOME", "HOME", "APPDATA"}) {
    const char* v = std::getenv(name);
    saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
  }
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
#ifndef _WIN32
  // The test's own data folder too: the rule is about a system that names none.
  unsetenv("RAVEK_DATA_DIR");
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  const bool no_folder = ui::Settings::dir().empty();
  EXPECT_TRUE(no_folder) << "no data folder was expected with RAVEK_DATA_DIR, XDG_DATA_HOME and HOME unset";
#else
  const bool no_folder = false;  // Windows always names one; the rule is tested natively
#endif
  if (no_folder) {
    EXPECT_TRUE(config_cache_path().empty());
    ui::Settings cache(config_cache_path());
    ravek::ConfigPoll poll;
    poll.publish(ravek::Reply{ravek::ReplyStatus::ok, off_doc(), {}});
    EXPECT_TRUE(take_config(poll, cache));
    EXPECT_TRUE(app().macro_off);
    EXPECT_FALSE(fs::exists(dir_ / "service.ini"));
    EXPECT_FALSE(fs::exists(dir_ / "service.ini.tmp"));
  }
  fs::current_path(cwd);
#ifndef _WIN32
  for (const Env& e : saved)
    if (e.value) setenv(e.name.c_str(), e.value->c_str(), 1);
#endif
}

}  // namespace
}  // namespace rvapp
