// The diagnostics report: the trail the edges write (paths, the error ring, from many
// threads), the report built from fake facts (every fallback with its code, each section),
// nothing personal in it whatever path carries the user's name, and the facts the
// application gathers (settings, calibrations, the service's answers).
#include "diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "calibration.h"
#include "report.h"
#include "trail.h"

namespace rvapp {
namespace {

using diag::Edge;
namespace fs = std::filesystem;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
bool has_any_case(const std::string& text, const std::string& what) { return has(lower(text), lower(what)); }
int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class Trail : public ::testing::Test {
 protected:
  void SetUp() override { diag::reset(); }
  void TearDown() override { diag::reset(); }
};

// [The trail]

// A path retried every second (the media session) is one note and one error, and a change
// of path is noted again.
TEST_F(Trail, RepeatsChangeNothingAndEachFallBackEntersTheRingOnce) {
  for (int i = 0; i < 5; ++i) diag::note_path(Edge::media, "none", "media session", 0x80040154u);
  EXPECT_EQ(diag::errors().size(), 1u);
  diag::note_path(Edge::media, "media session");
  EXPECT_EQ(diag::errors().size(), 1u) << "taking the path is no error";
  EXPECT_FALSE(diag::fell_back(Edge::media, "none", "media session", 0x80040154u));
  const auto errors = diag::errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1].where, "media session");
  EXPECT_EQ(errors[1].code, 0x80040154u);
  const diag::PathNote note = diag::paths()[static_cast<size_t>(Edge::media)];
  EXPECT_TRUE(note.seen);
  EXPECT_EQ(note.path, "none");
  EXPECT_EQ(note.fell_from, "media session");
  EXPECT_FALSE(diag::paths()[static_cast<size_t>(Edge::graphics)].seen);
}

TEST_F(Trail, TheRingKeepsTheLastErrorsOldestFirst) {
  for (int i = 0; i < 20; ++i) diag::note_error("test", "error " + std::to_string(i), static_cast<uint32_t>(i));
  const auto errors = diag::errors();
  ASSERT_EQ(errors.size(), diag::kErrorRing);
  for (size_t k = 0; k < errors.size(); ++k) EXPECT_EQ(errors[k].what, "error " + std::to_string(20 - diag::kErrorRing + k));
  EXPECT_LE(errors.front().at_s, errors.back().at_s);
}

// Edges note from their own threads (the engine, sounds, the media reader) while the UI
// thread reads.
TEST_F(Trail, ManyThreadsWriteWhileOneReads) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) {
        diag::note_path(static_cast<Edge>(t), i % 2 ? "a" : "b", i % 2 ? "c" : "", static_cast<uint32_t>(i));
        if (i % 7 == 0) diag::note_error("thread", "error", static_cast<uint32_t>(t));
      }
    });
  }
  size_t seen = 0;
  for (int i = 0; i < 200; ++i) seen = std::max(seen, diag::errors().size() + (diag::paths()[0].seen ? 1 : 0));
  for (std::thread& w : writers) w.join();
  EXPECT_EQ(diag::errors().size(), diag::kErrorRing);
  for (int t = 0; t < 4; ++t) EXPECT_TRUE(diag::paths()[static_cast<size_t>(t)].seen);
  EXPECT_GT(seen, 0u);
}

// [The report from fake facts]

diag::PathNote fell(const char* path, const char* from, uint32_t code, const char* detail = "") {
  return {true, path, from, code, detail, 0.5};
}

// A PC on which every platform path fell back, with a calibration, a refused poll and errors.
diag::Facts fallen_facts() {
  diag::Facts f;
  f.version = "0.2.4";
  f.build = "64-bit, GCC 12, release";
  f.written_unix_s = 1700000000;  // 2023-11-14 22:13:20 UTC
  f.uptime_s = 42;
  f.program_dir = "C:\\Users\\ivan\\AppData\\Local\\Programs\\ravek";
  f.data_dir = "C:\\Users\\ivan\\AppData\\Roaming\\ravek";
  f.processors = 8;
  f.os = {10, 0, 22631, 2861, "23H2", ""};
  f.display = {2560, 1440, 144, 1.5f, 2};
  f.paths[static_cast<size_t>(Edge::graphics)] = fell("plain swap chain", "DirectComposition", 0x80004001u, "Intel UHD");
  f.paths[static_cast<size_t>(Edge::media)] = fell("none", "media session", 0x80040154u);
  f.paths[static_cast<size_t>(Edge::audio)] = fell("silence", "XAudio2", 0x88890008u);
  f.paths[static_cast<size_t>(Edge::isolation)] = fell("affinity masks", "CPU sets", 0x8007007Fu);
  f.paths[static_cast<size_t>(Edge::timer)] = fell("plain timer at 1 ms", "high-resolution timer", 0x80070057u);
  f.engine = {100, 930, 930, true, false, false, true, true, true, "Adaptive Flow", "E", "F"};
  diag::CalibrationNote cal;
  cal.unix_s = 1700000000 - 30;
  cal.at_s = 12;
  cal.limit = 930;
  cal.steps = 14;
  cal.passed = 9;
  cal.pass_target = 1000, cal.pass_sent = 998, cal.pass_accepted = 0.998;
  cal.fail_target = 2000, cal.fail_sent = 1500, cal.fail_accepted = 0.8;
  f.calibrations = {cal};
  f.poll = {3, 40, "refused", "version_blocked", false, true};
  f.errors = {{0.5, "graphics", "DirectComposition unavailable, plain swap chain used", 0x80004001u}};
  f.privacy.user_names = {"ivan"};
  f.privacy.computer_name = "IVAN-PC";
  f.privacy.folders = {{"%APPDATA%", "C:\\Users\\ivan\\AppData\\Roaming"},
                       {"%LOCALAPPDATA%", "C:\\Users\\ivan\\AppData\\Local"},
                       {"%USERPROFILE%", "C:\\Users\\ivan"}};
  return f;
}

// Each path taken is named with the one it fell back from and the failing call's code.
TEST(Report, EveryFallbackIsWrittenWithItsCode) {
  const std::string r = diag::build_report(fallen_facts());
  const char* expected[] = {
      "graphics       plain swap chain (fell back from DirectComposition: 0x80004001); Intel UHD\n",
      "media session  none (fell back from media session: 0x80040154)\n",
      "sound          silence (fell back from XAudio2: 0x88890008)\n",
      "core pinning   affinity masks (fell back from CPU sets: 0x8007007F)\n",
      "engine timer   plain timer at 1 ms (fell back from high-resolution timer: 0x80070057)\n",
  };
  for (const char* line : expected) EXPECT_TRUE(has(r, line)) << line << "\nin\n" << r;
}

TEST(Report, PathsTakenAndPathsNotTried) {
  diag::Facts f = fallen_facts();
  f.paths = {};
  f.paths[static_cast<size_t>(Edge::graphics)] = {true, "DirectComposition", "", 0, "NVIDIA GeForce RTX 3060", 0};
  f.paths[static_cast<size_t>(Edge::audio)] = {true, "XAudio2 2.9", "", 0, "default device, 2 channels at 48000 Hz", 0};
  std::string r = diag::build_report(f);
  EXPECT_TRUE(has(r, "graphics       DirectComposition; NVIDIA GeForce RTX 3060\n")) << r;
  EXPECT_TRUE(has(r, "sound          XAudio2 2.9; default device, 2 channels at 48000 Hz\n")) << r;
  EXPECT_TRUE(has(r, "media session  not used in this run\n")) << r;
  f.headless = true;
  r = diag::build_report(f);
  EXPECT_TRUE(has(r, "media session  not tried\n")) << r;
  EXPECT_TRUE(has(r, "by --diagnostics (no window shown)")) << r;
}

TEST(Report, EachSectionSaysWhatItKnows) {
  const std::string r = diag::build_report(fallen_facts());
  const char* expected[] = {
      "ravek diagnostics\nwritten 2023-11-14 22:13:20 UTC, +42.0 s after start\n",
      "version        0.2.4\n",
      "program folder %LOCALAPPDATA%\\Programs\\ravek\n",
      "data folder    %APPDATA%\\ravek\n",
      "windows        Windows 11 (10.0 build 22631.2861, 23H2)\n",
      "display        2560 x 1440, 144 Hz, scale 150% (primary of 2)\n",
      "processors     8 logical\n",
      "speed          100 KPS (limit 930, overdrive on)\n",
      "mode           toggle, start key E, spam key F\n",
      "delivery       Adaptive Flow\n",
      "stored limit   930 KPS\n",
      "2023-11-14 22:12:50 UTC (+12.0 s)  limit 930 KPS, 14 steps, 9 passed\n",
      "  highest passed 1000 KPS (sent 998/s, 99.8% accepted)\n",
      "  first failed   2000 KPS (sent 1500/s, 80.0% accepted)\n",
      "last poll      refused (version_blocked), +40.0 s, 3 this run, no verified document\n",
      "macro          switched off by the service\n",
      "+0.5 s  graphics: DirectComposition unavailable, plain swap chain used (0x80004001)\n",
  };
  for (const char* line : expected) EXPECT_TRUE(has(r, line)) << line << "\nin\n" << r;
  EXPECT_FALSE(has(r, "wine")) << "a line only under Wine";
  EXPECT_LE(lines(r), 60) << "a few dozen lines";
}

TEST(Report, WindowsNames) {
  const struct {
    diag::OsFacts os;
    const char* name;
  } cases[] = {
      {{10, 0, 22000, 0, "", ""}, "Windows 11"},  {{10, 0, 19045, 0, "", ""}, "Windows 10"},
      {{6, 3, 9600, 0, "", ""}, "Windows 8.1"},   {{6, 1, 7601, 0, "", ""}, "Windows 7"},
      {{0, 0, 0, 0, "", ""}, "Windows (version unknown)"},
  };
  for (const auto& c : cases) EXPECT_EQ(diag::windows_name(c.os), c.name) << c.os.build;
}

// [Nothing personal]

// Every path the facts carry holds the user's name in some spelling; none of it, nor the
// PC's name or a network address, reaches the report, and the data folder reads as its
// variable.
TEST(Report, NothingPersonalWhateverThePathsHold) {
  struct Case {
    const char* what;
    std::vector<std::string> names;  // the account's, the profile folder's
    std::string profile;             // %USERPROFILE%
    std::string data_dir, program_dir;
    bool override_data;
    const char* data_line;
    const char* program_line;
  };
  const Case cases[] = {
      {"plain account", {"ivan"}, "C:\\Users\\ivan", "C:\\Users\\ivan\\AppData\\Roaming\\ravek",
       "C:\\Users\\ivan\\AppData\\Local\\Programs\\ravek", false, "%APPDATA%\\ravek", "%LOCALAPPDATA%\\Programs\\ravek"},
      {"name with a space, Cyrillic", {"Иван Петров"}, "C:\\Users\\Иван Петров",
       "C:\\Users\\Иван Петров\\AppData\\Roaming\\ravek", "C:\\Users\\Иван Петров\\Desktop\\ravek", false,
       "%APPDATA%\\ravek", "%USERPROFILE%\\Desktop\\ravek"},
      {"other case and slashes", {"Ivan"}, "C:\\Users\\Ivan", "c:/users/IVAN/appdata/roaming/ravek",
       "C:/USERS/ivan/Downloads/ravek", false, "%APPDATA%\\ravek", "%USERPROFILE%\\Downloads\\ravek"},
      {"profile folder not the account", {"ivan.petrov", "IVANP_000"}, "C:\\Users\\IVANP_000",
       "C:\\Users\\IVANP_000\\AppData\\Roaming\\ravek", "D:\\Games\\ivan.petrov\\ravek", false, "%APPDATA%\\ravek",
       "elsewhere"},
      {"profile on another drive", {"ivan"}, "D:\\Profiles\\ivan", "D:\\Profiles\\ivan\\AppData\\Roaming\\ravek",
       "E:\\ivan\\ravek", false, "%APPDATA%\\ravek", "elsewhere"},
      {"data folder chosen by the variable", {"ivan"}, "C:\\Users\\ivan", "C:\\Users\\ivan\\test data",
       "C:\\Users\\ivan\\AppData\\Local\\Programs\\ravek", true, "set by RAVEK_DATA_DIR",
       "%LOCALAPPDATA%\\Programs\\ravek"},
  };
  for (const Case& c : cases) {
    diag::Facts f = fallen_facts();
    f.privacy.user_names = c.names;
    f.privacy.computer_name = "DESKTOP-IVAN7";
    f.privacy.folders = {{"%APPDATA%", c.profile + "\\AppData\\Roaming"},
                         {"%LOCALAPPDATA%", c.profile + "\\AppData\\Local"},
                         {"%USERPROFILE%", c.profile},
                         {"%TEMP%", c.profile + "\\AppData\\Local\\Temp\\"}};
    f.data_dir = c.data_dir;
    f.data_dir_override = c.override_data;
    f.program_dir = c.program_dir;
    // Texts that edges and the service wrote, each with something of the user's.
    const std::string temp = c.profile + "\\AppData\\Local\\Temp\\rv1.tmp";
    f.paths[static_cast<size_t>(Edge::audio)].detail = "device of " + c.names[0] + ", " + temp;
    f.paths[static_cast<size_t>(Edge::graphics)].detail = "on DESKTOP-IVAN7 at 192.168.1.20";
    f.errors.push_back({1, "sound", "cannot open " + temp, 0x80070005u});
    std::string host = c.names[0];  // a host name has no spaces
    host.erase(std::remove(host.begin(), host.end(), ' '), host.end());
    f.errors.push_back({2, "service", "no answer from https://" + host + ".example/v1/config", 0});
    f.errors.push_back({3, "service", "peer fe80::1ff:fe23:4567:890a and 10.0.0.7 refused", 0});
    f.poll.error = "blocked for " + c.names[0];

    const std::string r = diag::build_report(f);
    for (const std::string& name : c.names) {
      EXPECT_FALSE(has_any_case(r, name)) << c.what << "\n" << r;
      EXPECT_FALSE(has_any_case(r, name.substr(name.rfind(' ') + 1))) << c.what << ": a part of the name\n" << r;
    }
    for (const char* never : {"DESKTOP-IVAN7", "Users", "Profiles", "192.168", "10.0.0.7", "fe80", "https", ".example"})
      EXPECT_FALSE(has_any_case(r, never)) << c.what << ": " << never << "\n" << r;
    EXPECT_TRUE(has(r, std::string("data folder    ") + c.data_line + "\n")) << c.what << "\n" << r;
    EXPECT_TRUE(has(r, std::string("program folder ") + c.program_line + "\n")) << c.what << "\n" << r;
    EXPECT_TRUE(has(r, "%TEMP%\\rv1.tmp")) << c.what << ": the folder's variable stays readable\n" << r;
  }
}

// A short name is taken out only as a whole word: the report's own words stay.
TEST(Report, ANameInsideAWordStays) {
  diag::PrivacyFacts p;
  p.user_names = {"and"};
  EXPECT_EQ(diag::scrub("standard and Android AND", p), "standard <user> Android <user>");
  EXPECT_EQ(diag::scrub_free_text("build 10.0.22631 at 1.2.3.4:80", p), "build 10.0.22631 at <address>:80");
}

// [The application's facts]

class Gathered : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    reset_diagnostics_notes();
    diag::reset();
  }
  void TearDown() override {
    reset_diagnostics_notes();
    AppTest::TearDown();
  }
};

TEST_F(Gathered, SettingsCalibrationsAndPollsReachTheReport) {
  app().kps = 250;
  app().max_kps = 500;
  app().toggle_mode = true;
  app().start_key = 0x70;  // F1
  app().spam_key = 0x02;   // right button
  app().delivery = ravek::Delivery::FrameSync;
  app().isolation = true;

  ravek::CalResult cal;
  cal.limit = 1230;
  for (const double target : {250.0, 500.0, 1000.0, 2000.0, 1500.0, 1250.0})
    cal.steps.push_back(ravek::make_step(target, target <= 1250 ? target : target * 0.6, target <= 1250 ? target : 0, 1));
  note_calibration(cal);
  note_limit_lowered(450);
  note_poll({ravek::ReplyStatus::no_connection, {}, {}}, false);

  const diag::Facts f = gather_facts(false);
  EXPECT_EQ(f.engine.start_key, "F1");
  EXPECT_EQ(f.engine.spam_key, "RMB");
  EXPECT_EQ(f.engine.limit, 500);
  ASSERT_EQ(f.calibrations.size(), 2u);
  EXPECT_EQ(f.calibrations[0].passed, 4);
  EXPECT_EQ(f.calibrations[0].pass_target, 1250);
  EXPECT_EQ(f.calibrations[0].fail_target, 1500) << "the lowest failure above the highest pass";
  EXPECT_TRUE(f.calibrations[1].watch);
  EXPECT_EQ(f.poll.polls, 1);

  const std::string r = diag::build_report(f);
  for (const char* line : {"speed          250 KPS (limit 500, overdrive off)\n",
                           "mode           toggle, start key F1, spam key RMB\n", "delivery       Frame Sync\n",
                           "isolation      on\n", "limit 1230 KPS, 6 steps, 4 passed\n",
                           "  highest passed 1250 KPS (sent 1250/s, 100.0% accepted)\n",
                           "limit watch lowered the limit to 450 KPS\n",
                           "last poll      no connection, "})
    EXPECT_TRUE(has(r, line)) << line << "\nin\n" << r;
}

// The report is written as text; a folder that does not exist is a failure, not a crash.
TEST_F(Gathered, WrittenToAFile) {
  const fs::path file = dir_ / "report.txt";
  ASSERT_TRUE(write_diagnostics(file));
  std::ifstream in(file);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(has(text, "ravek diagnostics\n"));
  EXPECT_TRUE(has(text, "by --diagnostics (no window shown)"));
  EXPECT_FALSE(write_diagnostics(dir_ / "missing" / "report.txt"));
}

}  // namespace
}  // namespace rvapp
