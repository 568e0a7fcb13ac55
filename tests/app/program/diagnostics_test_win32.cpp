// "ravek-core --diagnostics FILE" under Wine: the report names the platform paths Wine
// lacks as fallen back from (no DirectComposition, no media session; with XAudio2 taken
// away, silence), shows no window, leaves the settings alone and carries nothing of the
// user's; and the About page with its "Copy diagnostics" button in both languages, in
// shots/ beside the test.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app_files_win32.h"
#include "png_win32.h"
#include "process_win32.h"
#include "utf16_win32.h"

namespace ravek {
namespace {

namespace fs = std::filesystem;
using testing::Process;
using testing::quoted;

// The About page's buttons at scale 1 (client pixels), and a stretch of the card beside
// them where nothing is drawn.
constexpr RECT kCopyButton{448, 300, 672, 330};
constexpr RECT kCardBlank{700, 300, 900, 330};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

std::string known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) out = utf8(path);
  CoTaskMemFree(path);
  return out;
}

// The program's report, written by "--diagnostics" into the test's data folder.
std::string diagnostics_report() {
  const fs::path file = testing::test_data_dir() / "report.txt";
  fs::remove(file);
  Process app(quoted(testing::core_program()) + L" --diagnostics " + quoted(file));
  EXPECT_TRUE(app.ok());
  // No window shows while it works.
  EXPECT_EQ(testing::find_main_window(app.pid(), 2000), nullptr);
  EXPECT_EQ(app.wait(60000), 0);
  return read_file(file);
}

TEST(AppDiagnostics, TheReportNamesWhatWineLacks) {
  ASSERT_TRUE(testing::write_app_settings({{"max_kps", "930"}, {"kps", "200"}, {"mode", "toggle"}}));
  const std::string settings_before = read_file(testing::app_settings_file());
  const std::string r = diagnostics_report();
  ASSERT_FALSE(r.empty());
  std::printf("%s\n", r.c_str());

  // Text mode: a report a player opens in Notepad.
  EXPECT_TRUE(has(r, "ravek diagnostics\r\n")) << r;
  EXPECT_TRUE(has(r, "by --diagnostics (no window shown)")) << r;
  // What Wine lacks is fallen back from, with the code of the call that failed.
  EXPECT_TRUE(has(r, "graphics       plain swap chain (fell back from DirectComposition: 0x")) << r;
  EXPECT_TRUE(has(r, "media session  none (fell back from media session: 0x")) << r;
  // What it has is taken.
  EXPECT_TRUE(has(r, "engine timer   ")) << r;
  EXPECT_FALSE(has(r, "engine timer   not tried")) << r;
  EXPECT_FALSE(has(r, "core pinning   not tried")) << r;
  if (GetEnvironmentVariableW(L"RAVEK_EXPECT_NO_SOUND", nullptr, 0) > 0)
    EXPECT_TRUE(has(r, "sound          silence (fell back from XAudio2: 0x")) << r;
  else
    EXPECT_TRUE(has(r, "sound          XAudio2 2.")) << r;
  EXPECT_TRUE(has(r, "wine           ")) << r;
  EXPECT_TRUE(has(r, "windows        Windows")) << r;
  EXPECT_TRUE(has(r, "display        ")) << r;
  // The settings as read, and the file left as it was.
  EXPECT_TRUE(has(r, "speed          200 KPS (limit 930, overdrive off)")) << r;
  EXPECT_TRUE(has(r, "mode           toggle, start key E, spam key F")) << r;
  EXPECT_TRUE(has(r, "stored limit   930 KPS")) << r;
  EXPECT_EQ(read_file(testing::app_settings_file()), settings_before);

  // Nothing of the user's: not the folders, not the names.
  EXPECT_TRUE(has(r, "data folder    set by RAVEK_DATA_DIR")) << r;
  EXPECT_FALSE(has(lower(r), lower(testing::test_data_dir().string()))) << r;
  for (REFKNOWNFOLDERID id : {FOLDERID_Profile, FOLDERID_RoamingAppData, FOLDERID_LocalAppData}) {
    const std::string folder = known_folder(id);
    ASSERT_FALSE(folder.empty());
    EXPECT_FALSE(has(lower(r), lower(folder))) << folder << "\n" << r;
  }
  wchar_t name[256];
  DWORD n = 256;
  ASSERT_TRUE(GetComputerNameW(name, &n));
  EXPECT_FALSE(has(lower(r), lower(utf8(std::wstring(name, n))))) << r;
}

// The About page with its new button, in both languages.
TEST(AppDiagnostics, AboutPageShots) {
  ASSERT_TRUE(testing::write_app_settings({{"max_kps", "150"}}));
  const fs::path dir = testing::exe_dir() / "shots";
  fs::create_directories(dir);
  for (const char* lang : {"en", "ru"}) {
    for (const char* scale : {"1", "1.5"}) {
      const fs::path png = dir / (std::string("about-") + lang + "-" + scale + "x.png");
      fs::remove(png);
      Process app(quoted(testing::core_program()) + L" --shot " + quoted(png) +
                  L" --frames 40 --page 8 --lang " + utf16(lang) + L" --motion-scale " + utf16(scale));
      ASSERT_TRUE(app.ok());
      ASSERT_EQ(app.wait(60000), 0) << png;
      const auto pic = testing::read_png(png);
      ASSERT_TRUE(pic) << png;
      if (std::string(scale) != "1") continue;
      // The button stands out of its card.
      const double button = pic->mean_level(kCopyButton.left, kCopyButton.top, kCopyButton.right, kCopyButton.bottom);
      const double blank = pic->mean_level(kCardBlank.left, kCardBlank.top, kCardBlank.right, kCardBlank.bottom);
      EXPECT_GT(button, blank + 3) << png;
    }
  }
}

}  // namespace
}  // namespace ravek
