// The settings store's Windows edge, under Wine: the roaming data folder, CR LF on disk,
// and paths outside the ANSI code page.
#include "settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ui {
namespace {

namespace fs = std::filesystem;

TEST(SettingsWin, DataFolderIsRoamingAppDataRavek) {
  const fs::path dir = Settings::dir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.filename(), "ravek");
  EXPECT_EQ(dir.parent_path().filename(), "Roaming");
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(Settings().path(), dir / "settings.ini");
}

TEST(SettingsWin, WidePathsAndCrLfOnDisk) {
  // Cyrillic and a CJK character: neither fits one ANSI code page.
  const fs::path dir = fs::temp_directory_path() / L"ravek_\u043f\u0440\u043e\u0444\u5b57";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path path = dir / L"\u043f1.ini";
  Settings s(path);
  s.set("name", "\xD0\x9E\xD1\x81\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xBD\xD0\xBE\xD0\xB9");  // UTF-8 value
  s.set("a", "1");
  ASSERT_TRUE(s.save());

  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  in.close();
  EXPECT_EQ(bytes, "a=1\r\nname=" + s.str("name", "") + "\r\n");
  EXPECT_EQ(Settings(path).values, s.values);

  // Saving again replaces the existing file.
  s.set("a", "2");
  ASSERT_TRUE(s.save());
  EXPECT_EQ(Settings(path).str("a", ""), "2");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ui
