// The launcher's decisions and its whole flow with a fake system: what the first check and
// the polls change, when the update starts by itself, what the Update button does, the
// installer start, the cached document, and the texts the window shows in both languages.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "launcher_app.h"
#include "launcher_fakes.h"
#include "launcher_model.h"
#include "look.h"
#include "signing.h"
#include "tunables.h"

namespace rvlaunch {
namespace {

namespace fs = std::filesystem;
using ravek::Reply;
using ravek::ReplyStatus;
using ravek::testing::build_key;
using ravek::testing::other_key;

const std::string kInstaller = std::string(5000, 'I');
const char* const kCurrent = ravek::kBuildVersionText;  // this build's version

std::string payload(const std::string& latest, int off = 0, int required = 0, const std::string& extra = "") {
  return R"({"v":1,"latest":")" + latest + R"(","url":"https://example.invalid/ravek-setup.exe","sha256":")" +
         testing::hex_sha256(kInstaller) + R"(","macro_off":)" + std::to_string(off) +
         R"(,"update_required":)" + std::to_string(required) + extra + "}";
}
Reply ok(const std::string& document) { return {ReplyStatus::ok, document, {}}; }
Reply status(ReplyStatus s) { return {s, {}, {}}; }

struct Lang {
  explicit Lang(int l) { ui::lang = l; }
  ~Lang() { ui::lang = 0; }
};

// [Model]

TEST(Model, ServerStateFollowsChecksButNotConfiguredPollsLeaveIt) {
  Model m;
  EXPECT_TRUE(take_check(m, ok(build_key().document(payload("0.3.0")))));
  EXPECT_EQ(m.net, Net::online);
  EXPECT_FALSE(take_poll(m, status(ReplyStatus::not_configured)));
  EXPECT_EQ(m.net, Net::online);
  EXPECT_FALSE(take_poll(m, status(ReplyStatus::refused)));
  EXPECT_EQ(m.net, Net::offline);
  EXPECT_FALSE(take_check(m, status(ReplyStatus::not_configured)));
  EXPECT_EQ(m.net, Net::not_set_up);
  // A document signed with another key changes nothing but the state.
  EXPECT_FALSE(take_poll(m, ok(other_key().document(payload("9.0.0", 1)))));
  EXPECT_EQ(m.net, Net::online);
  EXPECT_EQ(m.conf.latest, "0.3.0");
  EXPECT_FALSE(m.conf.macro_off);
}

TEST(Model, WhenTheUpdateStartsByItself) {
  Model m;
  ASSERT_TRUE(take_check(m, ok(build_key().document(payload("0.3.0")))));
  EXPECT_TRUE(auto_update(m, true, false));
  EXPECT_FALSE(auto_update(m, false, false));  // a portable copy
  EXPECT_FALSE(auto_update(m, true, true));    // the application runs
  m.started = true;
  EXPECT_FALSE(auto_update(m, true, false));
  m.started = false;
  m.net = Net::offline;  // a cached newer version alone does not download
  EXPECT_FALSE(auto_update(m, true, false));
  EXPECT_TRUE(update_known(m));
  ASSERT_TRUE(take_check(m, ok(build_key().document(payload(kCurrent)))));
  EXPECT_FALSE(auto_update(m, true, false));
}

TEST(Model, UpdateButton) {
  EXPECT_EQ(update_action(true, false), UpdateAction::download);
  EXPECT_EQ(update_action(true, true), UpdateAction::still_running);
  EXPECT_EQ(update_action(false, false), UpdateAction::open_page);
  EXPECT_EQ(update_action(false, true), UpdateAction::open_page);
}

TEST(Model, SwitchOffCardGivesWayToTheUpdate) {
  struct Case {
    const char* latest;
    int off, required;
    Net net;
    bool card;
  } const cases[] = {
      {kCurrent, 1, 0, Net::online, true},
      {kCurrent, 1, 1, Net::online, false},  // a required update hides it
      {kCurrent, 0, 0, Net::online, false},
      {"0.3.0", 1, 0, Net::online, false},  // the update note shows instead
      {"0.3.0", 1, 0, Net::offline, true},  // no offer offline: the card shows
  };
  for (const Case& c : cases) {
    Model m;
    ASSERT_TRUE(take_check(m, ok(build_key().document(payload(c.latest, c.off, c.required)))));
    m.net = c.net;
    EXPECT_EQ(switch_off_card(m), c.card) << c.latest << " " << c.off << c.required;
  }
}

TEST(Model, TextsInBothLanguages) {
  Model m;
  const std::string v = "v" + std::string(ravek::kBuildVersion) + "  ·  ";  // the line's start
  struct Case {
    Net net;
    const char* latest;  // nullptr: no document
    bool downloading;
    std::string en;
    std::string ru;
    bool bright;
  } const cases[] = {
      {Net::connecting, nullptr, false, v + "checking for updates…", v + "проверка обновлений…", false},
      {Net::offline, nullptr, false, v + "updates: no connection", v + "обновления: нет связи", false},
      {Net::not_set_up, nullptr, false, v + "updates: server not connected",
       v + "обновления: сервер не подключён", false},
      {Net::online, ravek::kBuildVersionText, false, v + "up to date", v + "актуальная версия", false},
      {Net::online, "0.3.0", false, v + "update available: v0.3.0  ↗",
       v + "доступна версия v0.3.0  ↗", true},
      // A cached newer version shows offline too, with the start button.
      {Net::offline, "0.3.0", false, v + "update available: v0.3.0  ↗",
       v + "доступна версия v0.3.0  ↗", true},
      {Net::online, "0.3.0", true, v + "updating to v0.3.0…", v + "обновление до v0.3.0…", false},
  };
  for (const Case& c : cases) {
    m = Model{};
    if (c.latest) {
      ASSERT_TRUE(adopt_document(m, build_key().document(payload(c.latest))));
    }
    m.net = c.net;
    for (int lang : {0, 1}) {
      Lang l(lang);
      const VersionLine line = version_line(m, c.downloading);
      EXPECT_EQ(line.text, lang ? c.ru : c.en);
      EXPECT_EQ(line.bright, c.bright);
      EXPECT_EQ(line.link, c.bright);
    }
  }
  {
    Lang l(1);
    EXPECT_STREQ(badge_text(Net::online), "СЕРВЕР НА СВЯЗИ");
    EXPECT_STREQ(action_label(m, false, true), "Обновляем…");
    m.net = Net::offline;
    EXPECT_STREQ(action_label(m, false, false), "Запустить ravek");
    EXPECT_STREQ(action_label(m, true, false), "Проверка обновлений…");
    EXPECT_EQ(message_line(m, true, 0.456f), "Загружаем обновление v0.3.0…  45%");
  }
  EXPECT_STREQ(badge_text(Net::not_set_up), "SERVER NOT SET UP");
  EXPECT_EQ(message_text(Msg::download_failed, "0.3.0"),
            "Couldn't download update v0.3.0. Press Update to try again, or download it with the link below.");
  EXPECT_EQ(message_line(m, true, 7.0f), "Downloading update v0.3.0…  100%");
  EXPECT_STREQ(reason_text(m), "No reason given.");
}

// [Flow]

class Flow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::scratch_dir("flow");
    sys_.target = dir_ / "ravek-setup-7.exe";
    sys_.server.body = kInstaller;
  }
  void TearDown() override {
    ui::Settings::before_replace = nullptr;
    ui::lang = 0;
    fs::remove_all(dir_);
  }
  Launcher& make() {
    launcher_ = std::make_unique<Launcher>(sys_.env(), ui::Settings(dir_ / "settings.ini"), open_cache(dir_));
    launcher_->start();
    return *launcher_;
  }
  // Frames until the job is idle; the process id a result handed the window to.
  unsigned long settle(Launcher& l) {
    unsigned long pid = 0;
    for (int i = 0; i < 2000; ++i) {
      pid = pid ? pid : l.take_results();
      if (!l.job().busy && !l.job().done) return pid ? pid : l.take_results();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "the job did not end";
    return pid;
  }
  std::string cached() { return ui::Settings(dir_ / kCacheFile).str("config", ""); }

  fs::path dir_;
  testing::FakeSystem sys_;
  std::unique_ptr<Launcher> launcher_;
};

TEST_F(Flow, ANewerVersionUpdatesTheInstalledCopyAtOnce) {
  sys_.reply = ok(build_key().document(payload("0.3.0")));
  sys_.installer_pid = 99;
  Launcher& l = make();
  EXPECT_EQ(settle(l), 99u);  // the check, the download it started, then the installer
  ASSERT_EQ(sys_.installers.size(), 1u);
  EXPECT_EQ(sys_.installers[0], sys_.target);
  EXPECT_TRUE(sys_.installer_present[0]);
  EXPECT_TRUE(l.model().started);
  EXPECT_EQ(l.model().status, Msg::none);
  EXPECT_EQ(cached(), sys_.reply.value);
  EXPECT_EQ(sys_.server.opened, std::vector<std::string>{"https://example.invalid/ravek-setup.exe"});
}

TEST_F(Flow, NoAutomaticUpdateWhileTheApplicationRunsOrForAPortableCopy) {
  sys_.reply = ok(build_key().document(payload("0.3.0")));
  for (bool running : {true, false}) {
    sys_.core_running = running;  // the installed copy while the application runs
    sys_.installed = running;     // else a portable copy
    Launcher& l = make();
    settle(l);
    EXPECT_TRUE(update_offered(l.model()));
    EXPECT_TRUE(sys_.server.opened.empty());
    l.update_now();
    if (running) {
      EXPECT_EQ(l.model().status, Msg::still_running);
    } else {
      EXPECT_EQ(l.model().status, Msg::not_installed);
      EXPECT_EQ(sys_.pages, std::vector<std::string>{"https://example.invalid/ravek-setup.exe"});
    }
    EXPECT_FALSE(l.job().busy);
    EXPECT_TRUE(sys_.server.opened.empty());
  }
}

TEST_F(Flow, ARefusedDownloadShowsTheMessageAndLeavesNoFile) {
  sys_.reply = ok(build_key().document(payload("0.3.0")));
  sys_.server.body = kInstaller + "tampered";
  sys_.installer_pid = 99;
  Launcher& l = make();
  settle(l);
  EXPECT_EQ(settle(l), 0u);
  EXPECT_TRUE(sys_.installers.empty());
  EXPECT_EQ(l.model().status, Msg::download_failed);
  EXPECT_TRUE(l.model().status_ok);
  EXPECT_FALSE(l.model().started);
  EXPECT_FALSE(fs::exists(sys_.target));
  // Update again, with the right file now.
  sys_.server.body = kInstaller;
  sys_.server.served = 0;
  sys_.server.opened.clear();
  l.update_now();
  EXPECT_EQ(settle(l), 99u);
}

// A download refused on every try (here: the file never matches its checksum) must not
// lock the user out: the start button stands beside Update and the line says why, unless
// the service requires the update.
TEST_F(Flow, ARefusedUpdateStillLetsTheUserStartUnlessItIsRequired) {
  sys_.server.body = kInstaller + "tampered";
  sys_.core_pid = 5;
  for (int required : {0, 1}) {
    SCOPED_TRACE(required ? "required" : "optional");
    sys_.reply = ok(build_key().document(payload("0.3.0", 0, required)));
    sys_.server.served = 0;
    sys_.core_starts = 0;
    Launcher& l = make();
    settle(l);
    settle(l);
    ASSERT_EQ(l.model().status, Msg::download_failed);
    EXPECT_EQ(l.model().refusal, Refusal::digest);
    EXPECT_EQ(start_beside_update(l.model()), required == 0);
    for (int lang : {0, 1}) {
      Lang in(lang);
      const std::string line = message_line(l.model(), false, 0);
      EXPECT_NE(line.find(lang ? "контрольной суммой" : "checksum"), std::string::npos) << line;
      EXPECT_EQ(line.find(lang ? "Пока можно запустить" : "start this version") != std::string::npos, required == 0);
    }
    ViewResult r;
    r.start_app = true;
    l.act(r);
    EXPECT_EQ(sys_.core_starts, 1);
  }
  // The reason for each refusal reads as a sentence in both languages.
  for (int lang : {0, 1}) {
    Lang in(lang);
    for (int r = 0; r <= static_cast<int>(Refusal::too_slow); ++r)
      EXPECT_EQ(refusal_text(static_cast<Refusal>(r)).back(), '.') << r;
  }
}

TEST_F(Flow, AnInstallerThatDoesNotStartIsDeleted) {
  sys_.reply = ok(build_key().document(payload("0.3.0")));
  Launcher& l = make();
  settle(l);
  EXPECT_EQ(settle(l), 0u);
  EXPECT_EQ(sys_.installers.size(), 1u);
  EXPECT_EQ(l.model().status, Msg::download_failed);
  EXPECT_FALSE(fs::exists(sys_.target));
}

// Closing the launcher while the download runs, or before the verified file was started,
// leaves nothing in the temporary folder: what was downloaded is never run later.
TEST_F(Flow, ClosingBeforeTheInstallerStartsLeavesNoFile) {
  sys_.reply = ok(build_key().document(payload("0.3.0")));
  sys_.installer_pid = 99;
  for (bool cut_short : {true, false}) {
    SCOPED_TRACE(cut_short ? "download running" : "verified, not yet started");
    auto stall = std::make_shared<testing::FakeServer::Stall>();
    sys_.server.stall = cut_short ? stall : nullptr;
    sys_.server.served = 0;
    Launcher& l = make();
    for (int i = 0; i < 2000 && l.job().op() != Op::download_update; ++i) {
      l.take_results();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(l.job().op(), Op::download_update);
    for (int i = 0; i < 2000 && (cut_short ? !stall->waiting : !l.job().done); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(fs::exists(sys_.target));
    EXPECT_EQ(l.stop(), cut_short);  // a running job: the process would end at once
    EXPECT_FALSE(fs::exists(sys_.target));
    stall->release = true;
    l.job().join();
    EXPECT_FALSE(fs::exists(sys_.target));
  }
  EXPECT_TRUE(sys_.installers.empty());
}

// The signed address is not HTTPS: the download is never fetched from it.
TEST_F(Flow, AnAddressThatIsNotHttpsIsNeverFetched) {
  std::string p = payload("0.3.0");
  p.replace(p.find("https://example.invalid"), 23, "http://example.invalid");
  sys_.reply = ok(build_key().document(p));
  Launcher& l = make();
  settle(l);
  settle(l);
  for (const std::string& url : sys_.server.opened) EXPECT_EQ(url.rfind("https://downloads.invalid/", 0), 0u) << url;
}

TEST_F(Flow, StartButton) {
  sys_.reply = status(ReplyStatus::no_connection);
  Launcher& l = make();
  settle(l);
  EXPECT_EQ(l.start_app(), 0u);
  EXPECT_EQ(l.model().status, Msg::core_missing);
  EXPECT_FALSE(l.model().started);
  sys_.core_pid = 5;
  EXPECT_EQ(l.start_app(), 5u);
  EXPECT_EQ(l.model().status, Msg::none);
  EXPECT_TRUE(l.model().started);
}

TEST_F(Flow, TheCachedDocumentShowsBeforeTheNetworkAnswers) {
  const std::string doc = build_key().document(payload(kCurrent, 1, 0, R"(,"notice":"hello")"));
  ui::Settings cache(dir_ / kCacheFile);
  cache.set("config", doc);
  ASSERT_TRUE(cache.save());
  sys_.reply = status(ReplyStatus::no_connection);
  Launcher& l = make();
  EXPECT_TRUE(l.model().have_conf);
  EXPECT_EQ(l.model().conf.notice, "hello");
  settle(l);
  EXPECT_EQ(l.model().net, Net::offline);
  EXPECT_EQ(l.model().conf.notice, "hello");  // kept
  EXPECT_EQ(cached(), doc);
}

// An older signed document - answered by the network or put back into the cache file -
// is refused once a newer one was accepted: the switch-off stays in force, and the
// highest number is kept with the cached document for the next start.
TEST_F(Flow, AnOlderDocumentIsRefusedFromAnySource) {
  auto numbered = [](int seq, int off) {
    return build_key().document(R"({"v":1,"seq":)" + std::to_string(seq) + R"(,"latest":")" + std::string(kCurrent) + R"(","macro_off":)" +
                                std::to_string(off) + "}");
  };
  const std::string off7 = numbered(7, 1), on6 = numbered(6, 0);
  sys_.reply = ok(off7);
  {
    Launcher& l = make();
    settle(l);
    EXPECT_TRUE(l.model().conf.macro_off);
    EXPECT_EQ(cached(), off7);
    EXPECT_EQ(ui::Settings(dir_ / kCacheFile).str("seq", ""), "7");
  }
  // Next start: the network replays the older document.
  sys_.reply = ok(on6);
  {
    Launcher& l = make();
    settle(l);
    EXPECT_EQ(l.model().net, Net::online);
    EXPECT_TRUE(l.model().conf.macro_off) << "an older document switched the macro back on";
    EXPECT_EQ(cached(), off7);
  }
  // The cache file holds the older document (put back from a copy): refused too, and
  // the newer one, answered again, is accepted.
  {
    ui::Settings cache(dir_ / kCacheFile);
    cache.set("config", on6);
    ASSERT_TRUE(cache.save());
  }
  sys_.reply = ok(off7);
  {
    Launcher& l = make();
    EXPECT_FALSE(l.model().have_conf);
    settle(l);
    EXPECT_TRUE(l.model().conf.macro_off);
    EXPECT_EQ(cached(), off7);
  }
}

// A failed write of the cache is tried again with the next answer, even when it is the
// same document.
TEST_F(Flow, AFailedCacheWriteIsRetried) {
  sys_.reply = ok(build_key().document(payload(kCurrent, 1)));
  ui::Settings::before_replace = [](const fs::path&) { return false; };
  Launcher& l = make();
  settle(l);
  EXPECT_EQ(cached(), "");
  ui::Settings::before_replace = nullptr;
  l.job().start(Op::check, {}, [this](Op, const JobArg&) { return JobResult{sys_.reply, {}}; });
  settle(l);
  EXPECT_EQ(cached(), sys_.reply.value);
}

TEST_F(Flow, LanguageSwitchWritesOnlyLang) {
  Launcher& l = make();
  ui::lang = 1;
  ViewResult r;
  r.lang_changed = true;
  l.act(r);
  ui::Settings s(dir_ / "settings.ini");
  EXPECT_EQ(s.str("lang", ""), "ru");
  EXPECT_EQ(s.values.size(), 1u);
  settle(l);
}

// The switch writes "lang" into the file as it is at that moment: a file that could not be
// read at start-up (here a folder stands in its place, as a lock would on Windows) is not
// replaced by "lang" alone, a value saved after the launcher started stays, and a file
// that cannot be read at the moment of the switch is left alone.
TEST_F(Flow, LanguageSwitchKeepsWhatOthersSaved) {
  const fs::path ini = dir_ / "settings.ini";
  auto write = [&](std::vector<std::pair<std::string, std::string>> values) {
    ui::Settings s(ini);
    s.values.clear();
    for (auto& [k, v] : values) s.set(k, v);
    ASSERT_TRUE(s.save());
  };
  auto switch_to_ru = [](Launcher& l) {
    ui::lang = 1;
    ViewResult r;
    r.lang_changed = true;
    l.act(r);
  };
  {
    SCOPED_TRACE("unreadable at start");
    fs::create_directories(ini);
    Launcher& l = make();
    fs::remove(ini);
    write({{"kps", "77"}, {"start_key", "69"}});
    switch_to_ru(l);
    ui::Settings s(ini);
    EXPECT_EQ(s.str("lang", ""), "ru");
    EXPECT_EQ(s.str("kps", ""), "77");
    EXPECT_EQ(s.str("start_key", ""), "69");
    settle(l);
  }
  {
    SCOPED_TRACE("changed after start");
    write({{"kps", "77"}, {"lang", "en"}});
    Launcher& l = make();
    write({{"kps", "120"}, {"lang", "en"}, {"spam_key", "70"}});
    switch_to_ru(l);
    ui::Settings s(ini);
    EXPECT_EQ(s.str("kps", ""), "120");
    EXPECT_EQ(s.str("spam_key", ""), "70");
    EXPECT_EQ(s.str("lang", ""), "ru");
    settle(l);
  }
  {
    SCOPED_TRACE("unreadable at the switch");
    write({{"kps", "77"}});
    Launcher& l = make();
    fs::remove(ini);
    fs::create_directories(ini);
    switch_to_ru(l);
    EXPECT_TRUE(fs::is_directory(ini));
    EXPECT_TRUE(fs::is_empty(ini));
    fs::remove(ini);
    settle(l);
  }
}

TEST_F(Flow, TheLanguageAndTheLimitComeFromSettings) {
  ui::Settings s(dir_ / "settings.ini");
  s.set("lang", "ru");
  s.set("max_kps", "4321.9");
  ASSERT_TRUE(s.save());
  Launcher& l = make();
  EXPECT_EQ(ui::lang, 1);
  EXPECT_EQ(l.view_input().max_kps, 4321);
  settle(l);
}

// The window's look and stacking come from settings.ini too: any saved background gives
// way to the souls, and "topmost" keeps the window on top when it reads as a non-zero number.
TEST_F(Flow, TheLookAndTopmostComeFromSettings) {
  struct Case {
    const char* topmost;  // nullptr: no key
    bool on;
  };
  const Case cases[] = {{nullptr, false}, {"0", false}, {"1", true}, {"0.5", true},
                        {"-1", true},     {"yes", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topmost ? c.topmost : "(none)");
    ui::Settings s(dir_ / "settings.ini");
    s.values.clear();
    s.set("fx", "waves");
    if (c.topmost) s.set("topmost", c.topmost);
    ASSERT_TRUE(s.save());
    Launcher& l = make();
    EXPECT_EQ(l.topmost(), c.on);
    EXPECT_EQ(ui::look.bg, ui::Bg::Souls);
    settle(l);
  }
}

TEST(Cache, NoDataFolderMeansNoCacheFile) { EXPECT_FALSE(open_cache({}).has_value()); }

// [Job]

TEST(JobRunner, OneJobAtATime) {
  std::atomic<bool> release{false};
  Job job;  // joined before `release` goes
  auto slow = [&release](Op, const JobArg&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return JobResult{{ReplyStatus::ok, "first", {}}, {}};
  };
  ASSERT_TRUE(job.start(Op::check, {}, slow));
  EXPECT_FALSE(job.start(Op::download_update, {}, slow));
  EXPECT_EQ(job.op(), Op::check);
  Op op;
  JobResult r;
  EXPECT_FALSE(job.take(op, r));
  release = true;
  while (!job.take(op, r)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(op, Op::check);
  EXPECT_EQ(r.reply.value, "first");
  EXPECT_FALSE(job.take(op, r));
  job.join();
  EXPECT_TRUE(job.start(Op::download_update, {}, slow));
}

}  // namespace
}  // namespace rvlaunch
