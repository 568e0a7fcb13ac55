// The profile operations over a temporary profiles folder: the first start, the order and
// numbering of files, switching, adding, deleting, resetting, export and import (with the
// files an import must refuse or survive), and what save_settings writes for them.
#include "profiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "app_settings.h"

namespace rvapp {
namespace {

using testing::AppTest;
using namespace std::string_literals;
namespace fs = std::filesystem;

class Profiles : public AppTest {
 protected:
  void TearDown() override {
    join_dialog();
    ui::Settings::before_replace = nullptr;
    AppTest::TearDown();
  }

  fs::path folder() const { return dir_ / "profiles"; }
  // Writes a file of "key=value" lines.
  static void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void write_profile_file(const char* file, const std::string& lines) {
    write_file(folder() / file, "ravek_profile=1\n" + lines);
  }
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (const Profile& p : app_->profiles) names.push_back(file_name(p.path));
    return names;
  }
  static std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Three profiles on disk (p1 Main, p2 Second with kps 200, p3 Third), p1 current.
  void three_profiles() {
    write_profile_file("p1.ini", "name=Main\nkps=100\n");
    write_profile_file("p2.ini", "name=Second\nkps=200\n");
    write_profile_file("p3.ini", "name=Third\nkps=300\n");
    app().settings.set("max_kps", "1000");  // calibrated: speeds up to 1000 stand
    load_profiles();
    ASSERT_EQ(app().profiles.size(), 3u);
  }
};

// The first start creates p1.ini, named in the language of that moment, holding the
// current settings, and settings.ini names it as current.
TEST_F(Profiles, FirstStartCreatesTheMainProfile) {
  struct Case {
    int lang;
    const char* name;
  };
  for (const Case c : {Case{0, "Main"}, Case{1, "Основной"}}) {
    fs::remove_all(folder());
    open_app();
    ui::lang = c.lang;
    app().kps = 123;
    load_profiles();
    ASSERT_EQ(listed(), std::vector<std::string>{"p1.ini"});
    EXPECT_EQ(current_profile_name(), c.name);
    const ui::Settings p1(folder() / "p1.ini");
    EXPECT_EQ(p1.str("ravek_profile", ""), "1");
    EXPECT_EQ(p1.str("name", ""), c.name);
    EXPECT_EQ(p1.str("kps", ""), "123");
    EXPECT_FALSE(p1.has("max_kps")) << "a shared key went into the profile";
    EXPECT_EQ(on_disk().str("profile", ""), "p1.ini");
    EXPECT_EQ(app().profiles[0].summary, ui::lang ? "E → F · Удержание · 123 KPS" : "E → F · Hold · 123 KPS");
  }
}

// When settings.ini did not hold the current profile's values (missing, unreadable, or
// naming a file that is gone), start-up reads them from the profile's file, so that the
// first save (the first-start calibration's, with no user action) cannot write defaults
// over it. When it does hold them, they stand.
TEST_F(Profiles, StartUpReadsTheCurrentProfileWhenSettingsDidNotHoldIt) {
  const struct {
    const char* what;
    const char* settings;  // settings.ini's bytes; null: no file
    int index;             // current afterwards
    float kps;
    uint16_t spam;
  } cases[] = {
      {"settings.ini deleted", nullptr, 0, 321, 0x47},
      {"settings.ini empty", "", 0, 321, 0x47},
      {"names a profile that is gone", "profile=p9.ini\nkps=555\n", 0, 321, 0x47},
      {"names the second", "profile=p2.ini\n", 1, 200, 0x46},
      {"holds the values", "profile=p1.ini\nkps=555\nspam=72\n", 0, 555, 0x48},
  };
  for (const auto& c : cases) {
    fs::remove_all(folder());
    fs::remove(path_);
    write_profile_file("p1.ini", "name=Main\nkps=321\nspam=71\n");
    write_profile_file("p2.ini", "name=Two\nkps=200\n");
    if (c.settings) write_file(path_, c.settings);
    open_app();
    app().settings.set("max_kps", "1000");
    ui::lang = 1;  // as "--lang ru" sets it before the profiles
    load_settings();
    ui::lang = 1;
    load_profiles();
    EXPECT_EQ(app().profile_index, c.index) << c.what;
    EXPECT_EQ(app().kps, c.kps) << c.what;
    EXPECT_EQ(app().spam_key, c.spam) << c.what;
    EXPECT_EQ(ui::lang, 1) << c.what << ": the command line's language was lost";
    save_settings();
    EXPECT_EQ(ui::Settings(folder() / "p1.ini").str("kps", ""), c.index == 0 ? ui::format_number(c.kps) : "321")
        << c.what;
    EXPECT_EQ(ui::Settings(folder() / "p2.ini").str("kps", ""), "200") << c.what;
  }
  ui::lang = 0;
}

// An imported profile's keys obey the rebinding rules: "start=1" would make every left
// click start the spam.
TEST_F(Profiles, ImportedKeysFollowTheRebindingRules) {
  three_profiles();
  const fs::path in = dir_ / "clicks.ravek";
  write_file(in, "ravek_profile=1\nname=Clicks\nstart=1\nspam=2\nball_key=69\n");
  import_profile(in);
  EXPECT_EQ(current_profile_name(), "Clicks");
  EXPECT_EQ(app().start_key, 0x45);
  EXPECT_EQ(app().spam_key, 2) << "the spam key may be a button";
  EXPECT_EQ(app().ball_key, 0x43) << "E is the start key's again";
  const ui::Settings saved(app().profiles.back().path);
  EXPECT_EQ(saved.str("start", ""), "69");
}

// A profile file that is there but cannot be read (here a folder in its place, read
// after the list was made) is never written over: a switch to it or a delete that would
// make it current is refused with a notice, and writing it fails.
TEST_F(Profiles, UnreadableProfileIsLeftAsItIs) {
  three_profiles();
  fs::remove(folder() / "p2.ini");
  fs::create_directories(folder() / "p2.ini" / "inside");
  for (int lang : {0, 1}) {
    ui::lang = lang;
    app().notice.clear();
    EXPECT_FALSE(switch_profile(1));
    EXPECT_EQ(app().profile_index, 0);
    EXPECT_EQ(app().notice, lang ? "Не удалось прочитать файл профиля p2.ini: он оставлен как есть."
                                 : "Could not read the profile file p2.ini: it was left as it is.");
  }
  ui::lang = 0;
  ASSERT_TRUE(switch_profile(2));
  app().notice.clear();
  delete_profile();  // would make p2 current
  EXPECT_EQ(listed(), (std::vector<std::string>{"p1.ini", "p2.ini", "p3.ini"}));
  EXPECT_TRUE(fs::exists(folder() / "p3.ini"));
  EXPECT_FALSE(app().notice.empty());
  EXPECT_FALSE(write_profile(app().profiles[1], folder() / "p2.ini"));
  EXPECT_TRUE(fs::is_directory(folder() / "p2.ini" / "inside"));
}

// Files are listed by their number, not their text; the one settings.ini names is
// current; the next new file is one past the highest number.
TEST_F(Profiles, NumericOrderAndTheNextNumber) {
  write_profile_file("p2.ini", "name=Two\n");
  write_profile_file("p10.ini", "name=Ten\n");
  write_profile_file("p1.ini", "name=One\n");
  write_file(folder() / "notes.txt", "name=x\n");
  fs::create_directories(folder() / "p7.ini");  // a folder, not a profile
  app().settings.set("profile", "p10.ini");
  load_profiles();
  EXPECT_EQ(listed(), (std::vector<std::string>{"p1.ini", "p2.ini", "p10.ini"}));
  EXPECT_EQ(app().profile_index, 2);
  EXPECT_EQ(current_profile_name(), "Ten");
  EXPECT_EQ(new_profile_path(), folder() / "p11.ini");
}

// Numbers from odd file names: no overflow, and a new file never takes a name in use.
TEST_F(Profiles, NumbersAtTheLimits) {
  struct Case {
    std::vector<const char*> files;
    const char* next;
  };
  const Case cases[] = {
      {{"p2147483647.ini"}, "p2147483648.ini"},               // past 32 bits
      {{"p1.ini", "p99999999999999999999999.ini"}, "p2.ini"},  // saturated: lowest free one
      {{"pmain.ini"}, "p1.ini"},                              // no digits: number 0
  };
  for (const Case& c : cases) {
    fs::remove_all(folder());
    for (const char* f : c.files) write_profile_file(f, "name=x\n");
    open_app();
    load_profiles();
    EXPECT_EQ(file_name(new_profile_path()), c.next) << c.files.back();
  }
}

// A profile file without a key gives that key's default when loaded; the profile being
// left keeps its last values; settings.ini then holds the new profile's values.
TEST_F(Profiles, SwitchLoadsDefaultsForMissingKeysAndKeepsTheOldValues) {
  write_profile_file("p1.ini", "name=Main\nkps=250\n");
  write_profile_file("p2.ini", "name=Bare\n");
  app().settings.set("profile", "p1.ini");
  app().settings.set("kps", "250");
  load_settings();
  load_profiles();
  app().kps = 140;
  ASSERT_TRUE(switch_profile(1));
  EXPECT_EQ(app().profile_index, 1);
  EXPECT_EQ(app().kps, 100);
  EXPECT_EQ(ui::Settings(folder() / "p1.ini").str("kps", ""), "140");
  EXPECT_EQ(ui::Settings(folder() / "p2.ini").str("kps", ""), "100");
  EXPECT_EQ(on_disk().str("profile", ""), "p2.ini");
  EXPECT_EQ(on_disk().str("kps", ""), "100");
}

// A profile's speed reaches the engine within the calibrated limit; the speed itself is
// the profile's and stays.
TEST_F(Profiles, LoadedSpeedStaysWithinTheLimit) {
  write_profile_file("p1.ini", "name=Main\n");
  write_profile_file("p2.ini", "name=Fast\nkps=1000000\n");
  app().settings.set("max_kps", "400");
  load_settings();
  load_profiles();
  ASSERT_TRUE(switch_profile(1));
  EXPECT_EQ(app().kps, 1000000);
  EXPECT_EQ(app().engine.kps.load(), 400);
}

// While the macro or a calibration runs, a switch is refused with a notice.
TEST_F(Profiles, SwitchRefusedWhileBusy) {
  three_profiles();
  for (int busy = 0; busy < 2; ++busy) {
    app().notice.clear();
    if (busy == 0) app().calibrating = true;
    if (busy == 1) app().engine.running = true;
    EXPECT_FALSE(switch_profile(2));
    EXPECT_EQ(app().profile_index, 0);
    EXPECT_EQ(app().notice, "Stop the macro to change the profile.");
    app().calibrating = false, app().engine.running = false;
  }
  EXPECT_TRUE(switch_profile(0)) << "the current profile needs no change";
}

// A new profile copies the current values into a new file and becomes current.
TEST_F(Profiles, AddCopiesTheCurrentProfile) {
  three_profiles();
  app().kps = 321;
  add_profile("Profile 4");
  EXPECT_EQ(listed().back(), "p4.ini");
  EXPECT_EQ(app().profile_index, 3);
  const ui::Settings p4(folder() / "p4.ini");
  EXPECT_EQ(p4.str("name", ""), "Profile 4");
  EXPECT_EQ(p4.str("kps", ""), "321");
  EXPECT_EQ(ui::Settings(folder() / "p1.ini").str("kps", ""), "321") << "the old one saved first";
}

// Deleting removes the file and loads the entry before it (or the new first one).
TEST_F(Profiles, DeleteMakesTheNeighbourCurrent) {
  struct Case {
    int deleted;
    std::vector<std::string> left;
    int current;
    float kps;
  };
  const Case cases[] = {
      {2, {"p1.ini", "p2.ini"}, 1, 200},  // the last: the one before
      {1, {"p1.ini", "p3.ini"}, 0, 100},  // a middle one: the one before
      {0, {"p2.ini", "p3.ini"}, 0, 200},  // the first: the former second
  };
  for (const Case& c : cases) {
    fs::remove_all(folder());
    open_app();
    three_profiles();
    load_profile(c.deleted);
    delete_profile();
    EXPECT_EQ(listed(), c.left) << c.deleted;
    EXPECT_EQ(app().profile_index, c.current);
    EXPECT_EQ(app().kps, c.kps);
    EXPECT_FALSE(fs::exists(folder() / ("p" + std::to_string(c.deleted + 1) + ".ini")));
  }
}

// The last profile cannot be deleted, nor any while the macro runs.
TEST_F(Profiles, DeleteRefused) {
  write_profile_file("p1.ini", "name=Only\n");
  load_profiles();
  delete_profile();
  EXPECT_EQ(listed(), std::vector<std::string>{"p1.ini"});
  add_profile("Second");
  app().engine.running = true;
  delete_profile();
  EXPECT_EQ(listed().size(), 2u);
  app().engine.running = false;
}

// A reset gives the keys, speed, mode, curve and delivery their defaults and keeps the
// ball curve's settings.
TEST_F(Profiles, ResetKeepsTheBallSettings) {
  write_profile_file("p1.ini", "name=Main\n");
  load_profiles();
  app().kps = 555, app().toggle_mode = true, app().start_key = 0x51, app().curve_preset = 2;
  app().ball_key = 0x58;
  app().ball_presets = {{"Mine", {10, 20}, false, {}}};
  save_settings();
  reset_profile();
  EXPECT_EQ(app().kps, 100);
  EXPECT_FALSE(app().toggle_mode);
  EXPECT_EQ(app().start_key, 0x45);
  EXPECT_EQ(app().curve_preset, 0);
  EXPECT_EQ(app().ball_key, 0x58);
  ASSERT_EQ(app().ball_presets.size(), 1u);
  const ui::Settings p1(folder() / "p1.ini");
  EXPECT_EQ(p1.str("kps", ""), "100");
  EXPECT_EQ(p1.str("ball_key", ""), "88");
  EXPECT_EQ(p1.str("ball_presets", ""), "0:10,20:Mine");
}

// An export over an existing file keeps its other keys ("exe" aside) and reports success;
// one that cannot be written says so.
TEST_F(Profiles, ExportKeepsForeignKeys) {
  write_profile_file("p1.ini", "name=Main\n");
  load_profiles();
  app().kps = 140;
  const fs::path out = dir_ / "shared.ravek";
  write_file(out, "foo=bar\nexe=C:\\x.exe\nkps=1\n");
  export_profile(out);
  EXPECT_EQ(app().notice, "Profile exported.");
  const ui::Settings file(out);
  EXPECT_EQ(file.str("foo", ""), "bar");
  EXPECT_FALSE(file.has("exe"));
  EXPECT_EQ(file.str("kps", ""), "140");
  EXPECT_EQ(file.str("name", ""), "Main");
  EXPECT_EQ(file.str("ravek_profile", ""), "1");

  export_profile(dir_ / "no such folder" / "x.ravek");
  EXPECT_EQ(app().notice, "Could not write the file.");
}

// An import needs the marker (any value); it adds a new profile with the file's values,
// defaults for the keys it lacks, and makes it current.
TEST_F(Profiles, ImportAddsTheFilesProfile) {
  write_profile_file("p1.ini", "name=Main\n");
  app().settings.set("max_kps", "1000");
  load_settings();
  load_profiles();
  app().kps = 300, app().toggle_mode = true;
  save_settings();
  const fs::path in = dir_ / "friend.ravek";
  write_file(in, "ravek_profile=0\nname=Friend\nkps=222\nmax_kps=9999\nfoo=bar\n");
  import_profile(in);
  EXPECT_EQ(app().notice, "Profile imported.");
  EXPECT_EQ(listed(), (std::vector<std::string>{"p1.ini", "p2.ini"}));
  EXPECT_EQ(app().profile_index, 1);
  EXPECT_EQ(current_profile_name(), "Friend");
  EXPECT_EQ(app().kps, 222);
  EXPECT_FALSE(app().toggle_mode) << "a key the file lacks takes its default";
  EXPECT_EQ(app().max_kps, 1000) << "a shared key came in with the profile";
  EXPECT_EQ(ui::Settings(folder() / "p2.ini").str("kps", ""), "222");
  EXPECT_EQ(ui::Settings(folder() / "p1.ini").str("kps", ""), "300");

  write_file(in, "ravek_profile=1\n");
  import_profile(in);
  EXPECT_EQ(current_profile_name(), "Imported");
}

// Whatever a refused file holds, nothing changes: the list, the store, both files.
TEST_F(Profiles, RefusedImportChangesNothing) {
  write_profile_file("p1.ini", "name=Main\n");
  load_profiles();
  const auto store = app().settings.values;
  const std::string settings_bytes = file_bytes(), p1_bytes = bytes_of(folder() / "p1.ini");
  const fs::path in = dir_ / "in.ravek";
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string huge = "ravek_profile=1\nname=Huge\n";
  huge.resize(kMaxProfileBytes + 1, 'x');
  const Case cases[] = {
      {"no marker", "name=Friend\nkps=5\n"},
      {"marker as a word, not a key", "# ravek_profile\nkps=5\n"},
      {"binary", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe"s},
      {"marker only after a Ctrl-Z", "kps=5\n\x1a" "ravek_profile=1\n"s},
      {"too large", huge},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    write_file(in, c.bytes);
    import_profile(in);
    EXPECT_EQ(app().notice, "Not an ravek profile.") << c.what;
    EXPECT_EQ(app().profiles.size(), 1u) << c.what;
    EXPECT_EQ(app().settings.values, store) << c.what;
    EXPECT_EQ(file_bytes(), settings_bytes) << c.what;
    EXPECT_EQ(bytes_of(folder() / "p1.ini"), p1_bytes) << c.what;
  }
  for (const fs::path& odd : {dir_ / "missing.ravek", dir_}) {
    import_profile(odd);
    EXPECT_EQ(app().notice, "Not an ravek profile.") << odd;
  }
  EXPECT_EQ(app().profiles.size(), 1u);

  app().engine.running = true;
  write_file(in, "ravek_profile=1\nkps=5\n");
  import_profile(in);
  EXPECT_EQ(app().notice, "Stop the macro to change the profile.");
  EXPECT_EQ(app().profiles.size(), 1u);
  app().engine.running = false;
}

// An import whose new file cannot be written is undone whole and reported.
TEST_F(Profiles, ImportThatCannotBeWrittenIsUndone) {
  write_profile_file("p1.ini", "name=Main\nkps=300\n");
  app().settings.set("kps", "300");
  load_settings();
  load_profiles();
  save_settings();
  const auto store = app().settings.values;
  const fs::path in = dir_ / "in.ravek";
  write_file(in, "ravek_profile=1\nname=Friend\nkps=5\n");
  ui::Settings::before_replace = [](const fs::path&) { return false; };
  import_profile(in);
  ui::Settings::before_replace = nullptr;
  EXPECT_EQ(app().notice, "Could not write the file.");
  EXPECT_EQ(app().profiles.size(), 1u);
  EXPECT_EQ(app().settings.values, store);
  EXPECT_EQ(app().kps, 300);
}

// Odd bytes in an accepted file: what the import keeps survives settings.ini being read
// again (under Wine as well, whose runtime stops reading text at a Ctrl-Z).
TEST_F(Profiles, ImportedBytesSurviveARestart) {
  write_profile_file("p1.ini", "name=Main\n");
  load_profiles();
  const fs::path in = dir_ / "odd.ravek";
  write_file(in, "ravek_profile=1\r\nname=N\0ame \xff\xfe\r\nball_presets=1:30:A\rB\n"
                 "ball_preset=7\x01\x1a" "9\nmode=toggle\r\r\n"s);
  import_profile(in);
  ASSERT_EQ(app().notice, "Profile imported.");
  EXPECT_EQ(current_profile_name(), "N\0ame \xff\xfe"s);
  EXPECT_EQ(app().settings.str("ball_presets", ""), "1:30:A\rB");
  EXPECT_EQ(app().settings.str("ball_preset", ""), "7\x01");
  EXPECT_FALSE(app().toggle_mode) << "a key after the Ctrl-Z was read";
  EXPECT_EQ(on_disk().values, app().settings.values);
  const ui::Settings p2(folder() / "p2.ini");
  EXPECT_EQ(p2.str("name", ""), current_profile_name());
  EXPECT_EQ(p2.str("ball_preset", ""), "7\x01");
}

// The name an export proposes has no character a Windows file name forbids.
TEST(ProfileNames, ProposedExportName) {
  struct Case {
    const char* name;
    const char* proposed;
  };
  const Case cases[] = {
      {"A/B:C", "A_B_C"},
      {"a\\b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
      {"Основной", "Основной"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(proposed_export_name(c.name), c.proposed) << c.name;
}

// The summary reads the store as it stands: no legacy key mapping, defaults for what is
// absent, the speed rounded and grouped.
TEST_F(Profiles, Summary) {
  struct Case {
    int lang;
    std::vector<std::pair<const char*, const char*>> keys;
    const char* summary;
  };
  const Case cases[] = {
      {0, {}, "E → F · Hold · 100 KPS"},
      {0, {{"start", "17"}, {"spam", "1"}, {"mode", "toggle"}, {"kps", "1234.6"}}, "CTRL → LMB · Toggle · 1 235 KPS"},
      {1, {{"mode", "Toggle"}, {"kps", "1e300"}}, "E → F · Удержание · 1 000 000 000 000 000 KPS"},
      {1, {{"mode", "toggle"}, {"kps", "x"}}, "E → F · Переключение · 0 KPS"},
  };
  for (const Case& c : cases) {
    ui::lang = c.lang;
    ui::Settings s(dir_ / "none.ini");
    for (const auto& [k, v] : c.keys) s.set(k, v);
    EXPECT_EQ(profile_summary(s), c.summary);
  }
}

// save_settings keeps the list's summary and the "profile" key in step, and in shot mode
// writes neither file.
TEST_F(Profiles, SaveNotesAndWritesTheCurrentProfile) {
  write_profile_file("p1.ini", "name=Main\nkps=100\n");
  load_profiles();
  app().kps = 150;
  save_settings();
  EXPECT_EQ(app().profiles[0].summary, "E → F · Hold · 150 KPS");
  EXPECT_EQ(on_disk().str("profile", ""), "p1.ini");
  EXPECT_EQ(ui::Settings(folder() / "p1.ini").str("kps", ""), "150");

  app().shot_mode = true;
  app().kps = 175;
  save_settings();
  EXPECT_EQ(ui::Settings(folder() / "p1.ini").str("kps", ""), "150");
  EXPECT_EQ(on_disk().str("kps", ""), "150");
}

// Renaming: the name goes into the file; an empty one becomes "Profile".
TEST_F(Profiles, Rename) {
  write_profile_file("p1.ini", "name=Main\n");
  load_profiles();
  for (const auto& [typed, name] : {std::pair{"Tower", "Tower"}, std::pair{"", "Profile"}}) {
    rename_profile(typed);
    EXPECT_EQ(current_profile_name(), name);
    EXPECT_EQ(ui::Settings(folder() / "p1.ini").str("name", ""), name);
  }
}

#ifndef _WIN32
// Natively there is no dialog: it ends as a cancel, and a second request while one is
// open is ignored. (Windows shows a real one; tests/app/core/profile_dialogs_test_win32.cpp drives it.)
TEST_F(Profiles, CancelledDialogChangesNothing) {
  write_profile_file("p1.ini", "name=Main\n");
  load_profiles();
  open_dialog(true);
  open_dialog(false);  // ignored: one is open or waiting
  for (int i = 0; i < 500 && app().dialog_state != 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(app().dialog_state, 2);
  EXPECT_TRUE(app().dialog_export);
  finish_dialog();
  EXPECT_EQ(app().dialog_state, 0);
  EXPECT_TRUE(app().notice.empty());
  EXPECT_EQ(app().profiles.size(), 1u);
}
#endif

}  // namespace
}  // namespace rvapp
