// The settings store: its file rules, the crash-safe save and the number helpers. Runs
// natively and, in the Windows build, under Wine, where files are in text mode (CR LF).
#include "settings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ui {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kEol = "\r\n";
#else
constexpr const char* kEol = "\n";
#endif

// A fresh folder per test, removed afterwards.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("ravek_settings_") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "settings.ini";
  }
  void TearDown() override {
    Settings::before_replace = nullptr;
    fs::remove_all(dir_);
  }

  void write_bytes(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  std::string read_bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<fs::path> files() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename());
    return out;
  }

  fs::path dir_, path_;
};

struct FileCase {
  const char* what;
  std::string bytes;
  Settings::Values expected;
};

TEST_F(SettingsFile, LineRules) {
  const std::string long_value(3000, 'v');
  const FileCase cases[] = {
      {"LF line ends", "a=1\nb=2\n", {{"a", "1"}, {"b", "2"}}},
      {"CR LF line ends read the same", "a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
      {"last line without a line feed", "a=1\nb=2", {{"a", "1"}, {"b", "2"}}},
      {"split at the first =", "a=b=c\n", {{"a", "b=c"}}},
      {"empty key", "=x\n", {{"", "x"}}},
      {"empty value", "k=\n", {{"k", ""}}},
      {"blanks belong to key and value", "kps = 5\n", {{"kps ", " 5"}}},
      {"lines without = are skipped", "# note\n;x\n\nk=v\n", {{"k", "v"}}},
      {"a comment-looking line with = is an entry", "#a=b\n", {{"#a", "b"}}},
      {"the last of repeated keys wins", "k=1\nk=2\n", {{"k", "2"}}},
      {"every trailing CR goes", "k=v\r\r\n", {{"k", "v"}}},
      {"a long line is one entry", "long=" + long_value + "\nz=1\n", {{"long", long_value}, {"z", "1"}}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    write_bytes(c.bytes);
    EXPECT_EQ(Settings(path_).values, c.expected) << c.what;
  }
}

TEST_F(SettingsFile, MissingFileIsEmptyAndStrFallsBack) {
  Settings s(dir_ / "absent.ini");
  EXPECT_TRUE(s.values.empty());
  EXPECT_EQ(s.str("lang", "en"), "en");
  EXPECT_FALSE(s.has("lang"));

  write_bytes("k=\n");
  Settings t(path_);
  EXPECT_TRUE(t.has("k"));
  EXPECT_EQ(t.str("k", "default"), "");  // present and empty is not absent
}

TEST_F(SettingsFile, SaveWritesSortedLinesOnce) {
  write_bytes("k=1\nk=2\nzz=9\n");
  Settings s(path_);
  s.set("b", "2");
  s.set("a", "1");
  s.set("zz", "10");
  ASSERT_TRUE(s.save());
  const std::string nl = kEol;
  EXPECT_EQ(read_bytes(), "a=1" + nl + "b=2" + nl + "k=2" + nl + "zz=10" + nl);
  EXPECT_EQ(Settings(path_).values, s.values);
  EXPECT_EQ(files(), std::vector<fs::path>{"settings.ini"});  // no temporary file left
}

TEST_F(SettingsFile, ByteOrderOfKeys) {
  Settings s(path_);
  s.set("b", "");
  s.set("B", "");
  s.set("\xC3\xA9", "");  // UTF-8 bytes sort after ASCII
  s.set("ab", "");
  s.set("a", "");
  std::vector<std::string> keys;
  for (const auto& [k, v] : s.values) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "b", "\xC3\xA9"}));
}

TEST_F(SettingsFile, CopiesAreIndependentAndDestructionDoesNotWrite) {
  write_bytes("k=1\n");
  {
    Settings s(path_);
    Settings copy = s;
    copy.set("k", "2");
    EXPECT_EQ(s.str("k", ""), "1");
  }
  EXPECT_EQ(read_bytes(), "k=1\n");
}

// A save that dies after writing the temporary file but before the replace leaves the
// old settings whole; the next save goes through and the old stray file does no harm.
TEST_F(SettingsFile, SaveInterruptedBeforeReplaceKeepsTheOldFile) {
  write_bytes("kps=100\nlang=ru\n");
  const std::string before = read_bytes();
  Settings s(path_);
  s.set("kps", "250");
  fs::path seen_temp;
  Settings::before_replace = [&](const fs::path& temp) {
    seen_temp = temp;
    EXPECT_EQ(temp.parent_path(), dir_);                         // same folder: the rename is atomic
    EXPECT_EQ(Settings(temp).values, s.values);                  // complete before the replace
    EXPECT_EQ(read_bytes(), before);                              // target untouched so far
    return false;                                                 // the process "dies" here
  };
  EXPECT_FALSE(s.save());
  EXPECT_EQ(read_bytes(), before);
  EXPECT_EQ(Settings(path_).str("kps", ""), "100");
  EXPECT_TRUE(fs::exists(seen_temp));  // what a crash leaves behind

  Settings::before_replace = nullptr;
  ASSERT_TRUE(s.save());
  EXPECT_EQ(Settings(path_).str("kps", ""), "250");
  EXPECT_EQ(files(), std::vector<fs::path>{"settings.ini"});
}

// When the replace itself fails (here: a folder stands where the file should be), save
// reports it, cleans up its temporary file and leaves the place as it was.
TEST_F(SettingsFile, FailedReplaceReportsAndCleansUp) {
  fs::create_directories(path_);
  Settings s(path_);
  s.set("a", "1");
  EXPECT_FALSE(s.save());
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_EQ(files(), std::vector<fs::path>{"settings.ini"});
}

TEST_F(SettingsFile, SaveIntoMissingFolderFails) {
  Settings s(dir_ / "no" / "such" / "settings.ini");
  s.set("a", "1");
  EXPECT_FALSE(s.save());
}

#ifndef _WIN32
// Natively the per-user folder follows XDG; the default store lives in it.
TEST_F(SettingsFile, NativeDataFolder) {
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir_.c_str(), 1);
  EXPECT_EQ(Settings::dir(), dir_ / "ravek");
  EXPECT_TRUE(fs::is_directory(dir_ / "ravek"));
  Settings s;
  EXPECT_EQ(s.path(), dir_ / "ravek" / "settings.ini");
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}
#endif

TEST(SettingsText, ParseAndFormatRoundTrip) {
  Settings::Values v;
  parse_settings("b=2\na=x=y\n=e\nk=\n", v);
  const std::string text = format_settings(v);
  EXPECT_EQ(text, "=e\na=x=y\nb=2\nk=\n");
  Settings::Values again;
  parse_settings(text, again);
  EXPECT_EQ(again, v);
}

TEST(SettingsNumbers, ReadNumber) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"5", 5},         {"  -3.75", -3.75}, {"+2", 2},         {"1.5x", 1.5},
      {".5", 0.5},      {"5.", 5},          {"1e3", 1000},     {"2E-1", 0.2},
      {"1e", 1},        {"1e+", 1},         {"abc", 0},        {"", 0},
      {"-", 0},         {".", 0},           {"nan", 0},        {"inf", 0},
      {"-infinity", 0}, {"0x10", 0},        {"1e999", DBL_MAX}, {"-1e999", -DBL_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(read_number(c.text), c.expected) << '"' << c.text << '"';
}

TEST(SettingsNumbers, FormatAndTruncate) {
  EXPECT_EQ(format_number(100), "100");
  EXPECT_EQ(format_number(0.5f), "0.5");
  EXPECT_EQ(format_number(0.2f), "0.2");  // "%g" hides the float's tail
  EXPECT_EQ(format_number(-1), "-1");
  EXPECT_EQ(format_number(1e7), "1e+07");
  EXPECT_EQ(read_number(format_number(1e7)), 1e7);

  EXPECT_EQ(to_int(2.9), 2);
  EXPECT_EQ(to_int(-2.9), -2);
  EXPECT_EQ(to_int(DBL_MAX), INT_MAX);
  EXPECT_EQ(to_int(-DBL_MAX), INT_MIN);
}

}  // namespace
}  // namespace ui
