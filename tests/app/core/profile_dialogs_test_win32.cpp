// The profile file dialogs under Wine, driven without a person: open_dialog starts the
// dialog thread, which fills the common dialog's description as for a user; the test
// answers in the user's place at the seam where GetSaveFileNameW / GetOpenFileNameW would
// be called, and finish_dialog completes the export or import on the UI thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "app_fixture.h"
#include "app_settings.h"
#include "profile_dialogs_win32.h"
#include "profiles.h"

namespace rvapp {
namespace {

namespace fs = std::filesystem;
using testing::AppTest;

// What the dialog thread showed the "user".
struct Shown {
  bool save = false;
  std::wstring file, filter, extension;
  DWORD flags = 0, thread = 0;
  int calls = 0;
};

class ProfileDialogs : public AppTest {
 protected:
  void TearDown() override {
    join_dialog();
    dialogs::show_file_dialog = nullptr;
    AppTest::TearDown();
  }

  // The user picks `answer` (an empty path cancels).
  void answer_with(const fs::path& answer) {
    dialogs::show_file_dialog = [this, answer](OPENFILENAMEW& d, bool save) -> BOOL {
      shown_.save = save;
      shown_.file = d.lpstrFile;
      // The filter is a list of zero-terminated strings ended by an empty one.
      const wchar_t* f = d.lpstrFilter;
      for (shown_.filter.clear(); *f; f += std::wcslen(f) + 1) shown_.filter += std::wstring(f) + L"|";
      shown_.extension = d.lpstrDefExt;
      shown_.flags = d.Flags;
      shown_.thread = GetCurrentThreadId();
      ++shown_.calls;
      if (answer.empty()) return FALSE;
      wcsncpy(d.lpstrFile, answer.c_str(), d.nMaxFile - 1);
      return TRUE;
    };
  }

  // Calls finish_dialog every frame until the dialog has been completed.
  bool run_frames_until_done() {
    for (int frame = 0; frame < 1000; ++frame) {
      finish_dialog();
      if (app().dialog_state == 0 && !app().dialog_thread.joinable()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  Shown shown_;
};

TEST_F(ProfileDialogs, ExportAndImportRoundTrip) {
  app().settings.set("max_kps", "1000");
  load_profiles();
  rename_profile("A/B:C");
  app().kps = 140, app().toggle_mode = true;
  const fs::path exported = dir_ / L"\u0434\u0440\u0443\u0433.ravek";  // a non-ANSI name

  answer_with(exported);
  open_dialog(true);
  EXPECT_EQ(app().dialog_state, 1);
  ASSERT_TRUE(run_frames_until_done());
  EXPECT_EQ(shown_.calls, 1);
  EXPECT_TRUE(shown_.save);
  EXPECT_NE(shown_.thread, GetCurrentThreadId()) << "the dialog ran on the UI thread";
  EXPECT_EQ(shown_.file, L"A_B_C.ravek");
  EXPECT_EQ(shown_.filter, L"ravek profile (*.ravek)|*.ravek|All files|*.*|");
  EXPECT_EQ(shown_.extension, L"ravek");
  EXPECT_EQ(shown_.flags, DWORD{OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR});
  EXPECT_EQ(app().notice, "Profile exported.");
  ASSERT_TRUE(fs::exists(exported));

  // The current profile moves on; the import brings the exported one back beside it.
  app().kps = 300, app().toggle_mode = false;
  save_settings();
  answer_with(exported);
  open_dialog(false);
  ASSERT_TRUE(run_frames_until_done());
  EXPECT_FALSE(shown_.save);
  EXPECT_EQ(shown_.file, L"") << "an import proposes no name";
  EXPECT_EQ(shown_.flags, DWORD{OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR});
  EXPECT_EQ(app().notice, "Profile imported.");
  ASSERT_EQ(app().profiles.size(), 2u);
  EXPECT_EQ(app().profile_index, 1);
  EXPECT_EQ(current_profile_name(), "A/B:C");
  EXPECT_EQ(app().kps, 140);
  EXPECT_TRUE(app().toggle_mode);
  EXPECT_EQ(ui::Settings(app().profiles[0].path).str("kps", ""), "300");
}

// A cancelled dialog ends silently and changes nothing; a second request while one is
// open is ignored.
TEST_F(ProfileDialogs, CancelChangesNothing) {
  load_profiles();
  answer_with({});
  open_dialog(false);
  open_dialog(true);
  ASSERT_TRUE(run_frames_until_done());
  EXPECT_EQ(shown_.calls, 1);
  EXPECT_FALSE(shown_.save);
  EXPECT_TRUE(app().notice.empty());
  EXPECT_EQ(app().profiles.size(), 1u);
}

// A long profile name is cut so that it and ".ravek" fit the 260-character buffer, never
// between the halves of a surrogate pair.
TEST_F(ProfileDialogs, LongNameFitsTheBuffer) {
  load_profiles();
  std::string name;
  for (int i = 0; i < 252; ++i) name += "x";
  for (int i = 0; i < 300; ++i) name += "\xF0\x9F\x99\x82";  // U+1F642, two UTF-16 units
  rename_profile(name);
  answer_with({});
  open_dialog(true);
  ASSERT_TRUE(run_frames_until_done());
  ASSERT_EQ(shown_.calls, 1);
  EXPECT_EQ(shown_.file.size(), 252u + 6) << "the cut pair is dropped whole";
  EXPECT_EQ(shown_.file.substr(shown_.file.size() - 6), L".ravek");
  EXPECT_EQ(shown_.file.substr(0, 252), std::wstring(252, L'x'));
}

// A profile file another program holds open (a sync tool, a virus scanner) cannot be
// read. With settings.ini gone the store does not hold the current profile's values, so
// start-up would have loaded defaults and the next save written them over the file. It is
// left as it is, the user is told, and once it can be read again a switch back loads it.
using UnreadableProfile = AppTest;

TEST_F(UnreadableProfile, LockedAtStartIsNeverOverwritten) {
  const fs::path folder = dir_ / "profiles";
  fs::create_directories(folder);
  const std::string p1 = "name=Main\nkps=321\nravek_profile=1\nspam=71\n";
  { std::ofstream(folder / "p1.ini", std::ios::binary) << p1; }
  { std::ofstream(folder / "p2.ini", std::ios::binary) << "name=Two\nkps=200\nravek_profile=1\n"; }
  fs::remove(path_);
  open_app();
  app().settings.set("max_kps", "1000");
  load_settings();

  HANDLE lock = CreateFileW((folder / "p1.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  load_profiles();
  CloseHandle(lock);
  EXPECT_EQ(app().notice, "Could not read the profile file p1.ini: it was left as it is.");
  EXPECT_EQ(current_profile_name(), "Profile") << "listed, unread";

  app().kps = 999;
  save_settings();  // what the first-start calibration does ~5 s in
  std::ifstream in(folder / "p1.ini", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), p1) << "the profile was written over";
  EXPECT_EQ(ui::Settings(path_).str("kps", ""), "999") << "settings.ini is saved as usual";
  EXPECT_FALSE(ui::Settings(path_).has("profile")) << "the next start must read p1.ini again";

  ASSERT_TRUE(switch_profile(1));
  ASSERT_TRUE(switch_profile(0));
  EXPECT_EQ(app().kps, 321.0f);
  EXPECT_EQ(app().spam_key, 71);
}

}  // namespace
}  // namespace rvapp
