// The installer's portable decisions: folders typed or picked, options, the "Apps" values,
// the command lines of the uninstaller's restart and of its self-deletion.
#include "install_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rvsetup {
namespace {

TEST(InstallRules, TypedFolderIsTrimmedAndMustBeFull) {
  struct Case {
    const char* typed;
    const char* trimmed;
    bool full;
  };
  const Case cases[] = {
      {"  C:\\Games\\ravek\\  ", "C:\\Games\\ravek", true},  // spaces both sides, trailing backslash
      {"C:\\Games\\ravek/ \\", "C:\\Games\\ravek", true},    // mixed trailing separators and spaces
      {"D:/x", "D:/x", true},                                // forward slash after the drive
      {"\\\\server\\share\\ravek", "\\\\server\\share\\ravek", true},  // UNC
      {"Games\\ravek", "Games\\ravek", false},               // relative
      {"C:", "C:", false},                                   // bare drive
      {"C:\\", "C:", false},                                 // drive root trims to a bare drive
      {"C:ravek", "C:ravek", false},                         // drive-relative
      {"\\ravek", "\\ravek", false},                       // rooted without a drive
      {"   ", "", false},                                    // blank
      {"", "", false},
      {" C:\\Игры\\ravek ", "C:\\Игры\\ravek", true},       // non-ASCII kept intact
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim_folder(c.typed), c.trimmed) << "[" << c.typed << "]";
    EXPECT_EQ(is_full_path(trim_folder(c.typed)), c.full) << "[" << c.typed << "]";
  }
}

// However typed, a folder that resolves to a drive's or a share's root is refused.
TEST(InstallRules, RootsAreNeverInstallFolders) {
  struct Case {
    const char* normalised;
    bool root;
  } const cases[] = {
      {"C:\\", true},           {"C:", true},
      {"d:/", true},             {"\\\\server\\share", true},
      {"\\\\server\\share\\", true}, {"\\\\server", true},
      {"\\\\?\\C:\\", true},       {"\\\\.\\D:", true},
      {"\\\\?\\UNC\\srv\\sh", true}, {"", true},
      {"C:\\Games", false},     {"C:\\Games\\ravek", false},
      {"\\\\server\\share\\ravek", false}, {"\\\\?\\C:\\ravek", false},
      {"\\\\?\\UNC\\srv\\sh\\ravek", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_root_folder(c.normalised), c.root) << c.normalised;
}

TEST(InstallRules, PickedFolderEndsInRavek) {
  const std::pair<const char*, const char*> cases[] = {
      {"D:\\Games", "D:\\Games\\ravek"},          // a parent gets ravek appended
      {"D:\\Games\\RaVeK", "D:\\Games\\RaVeK"},   // already ravek, any case
      {"D:\\Games\\ravek\\\\", "D:\\Games\\ravek"},
      {"D:\\", "D:\\ravek"},                      // drive root keeps its backslash
      {"", ""},                                   // cancelled
      {"D:\\ravekx", "D:\\ravekx\\ravek"},        // only a whole last part counts
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(picked_folder(in), out) << in;
}

TEST(InstallRules, OptionsAreComparedExactly) {
  SetupArgs a = parse_setup_args({"--update", "--dir", "C:\\a b\\ravek"});
  EXPECT_TRUE(a.update);
  EXPECT_FALSE(a.uninstall);
  ASSERT_TRUE(a.dir);
  EXPECT_EQ(*a.dir, "C:\\a b\\ravek");
  a = parse_setup_args({"--UNINSTALL", "--temp", "--dir"});  // wrong case; --dir without a value
  EXPECT_FALSE(a.uninstall);
  EXPECT_TRUE(a.temp);
  EXPECT_FALSE(a.dir);
  a = parse_setup_args({"--uninstall", "--temp", "--dir", "--update"});  // a value that looks like an option
  EXPECT_TRUE(a.uninstall);
  EXPECT_FALSE(a.update);
  EXPECT_EQ(a.dir.value_or(""), "--update");
}

TEST(InstallRules, AppsEntryValues) {
  const auto v = apps_values("C:\\Users\\Ann\\AppData\\Local\\Programs\\ravek", 5000, true);
  ASSERT_EQ(v.size(), 10u);
  auto find = [&](const char* name) {
    for (const RegValue& r : v)
      if (std::string(r.name) == name) return r;
    ADD_FAILURE() << name;
    return RegValue{};
  };
  EXPECT_EQ(find("DisplayName").text, "ravek");
  EXPECT_EQ(find("DisplayVersion").text, ravek::kBuildVersion);
  EXPECT_EQ(find("Publisher").text, "ravek");
  EXPECT_EQ(find("DisplayIcon").text, "C:\\Users\\Ann\\AppData\\Local\\Programs\\ravek\\ravek.exe,0");
  EXPECT_EQ(find("InstallLocation").text, "C:\\Users\\Ann\\AppData\\Local\\Programs\\ravek");
  EXPECT_EQ(find("UninstallString").text,
            "\"C:\\Users\\Ann\\AppData\\Local\\Programs\\ravek\\uninstall.exe\" --uninstall");
  for (const char* name : {"NoModify", "NoRepair"}) {
    EXPECT_TRUE(find(name).dword);
    EXPECT_EQ(find(name).number, 1u);
  }
  EXPECT_TRUE(find("EstimatedSize").dword);
  EXPECT_EQ(find("EstimatedSize").number, 5000u);
  EXPECT_EQ(find("RavekMadeFolder").number, 1u);
  EXPECT_EQ(apps_values("C:\\Docs", 1, false).back().number, 0u);
  EXPECT_EQ(install_mb(5000), 5u);  // 4.88 MiB shows as 5
  EXPECT_EQ(install_mb(1024), 1u);
  EXPECT_EQ(install_mb(0), 0u);
}

TEST(InstallRules, ArgumentsSurviveQuoting) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\a b\\ravek", "\"C:\\a b\\ravek\""},  // inner backslashes stay single
      {"D:\\", "\"D:\\\\\""},                    // a trailing backslash is doubled before the quote
      {"C:\\x & y (1) %T% ^!", "\"C:\\x & y (1) %T% ^!\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},              // backslashes before a quote double, the quote escapes
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(quote_arg(in), out) << in;

  EXPECT_EQ(args_after_program("\"C:\\my dir\\uninstall.exe\" --uninstall"), " --uninstall");
  EXPECT_EQ(args_after_program("uninstall.exe --uninstall --x"), " --uninstall --x");
  EXPECT_EQ(args_after_program("\"C:\\no close"), "");
  EXPECT_EQ(args_after_program("prog"), "");
  EXPECT_EQ(relaunch_command("C:\\T\\ravek-uninstall-7.exe", " --uninstall", "D:\\"),
            "\"C:\\T\\ravek-uninstall-7.exe\" --uninstall --temp --dir \"D:\\\\\"");
  EXPECT_EQ(temp_copy_name(4242), "ravek-uninstall-4242.exe");
}

// The self-deletion command holds nothing of the folder: only cmd's path and a plain name.
TEST(InstallRules, SelfDeleteCommandNamesOnlyThePlainFile) {
  const std::string cmd = self_delete_command("C:\\windows\\system32\\cmd.exe", "ravek-uninstall-12.exe");
  EXPECT_EQ(cmd.rfind("\"C:\\windows\\system32\\cmd.exe\" /d /c ping -n 3 127.0.0.1 >nul & del /f /q "
                      "\"ravek-uninstall-12.exe\"",
                      0),
            0u)
      << cmd;
  EXPECT_EQ(cmd.find('%'), std::string::npos);
  EXPECT_EQ(cmd.find('!'), std::string::npos);
  const std::pair<const char*, bool> names[] = {
      {"ravek-uninstall-12.exe", true}, {"ravek-setup_0.2.5.exe", true}, {"a b.exe", false},
      {"a&b.exe", false}, {"a%b%.exe", false}, {"a^b.exe", false}, {"a!b.exe", false},
      {"(a).exe", false}, {"Ж.exe", false}, {"", false},
  };
  for (const auto& [name, plain] : names) EXPECT_EQ(plain_file_name(name), plain) << name;
}

TEST(InstallRules, LanguageFromSettingsOrSystem) {
  EXPECT_EQ(initial_lang(std::string("ru"), 0x09), 1);  // stored choice wins over the system
  EXPECT_EQ(initial_lang(std::string("en"), 0x19), 0);
  EXPECT_EQ(initial_lang(std::string("xx"), 0x19), 0);  // anything but "ru" is English
  EXPECT_EQ(initial_lang(std::nullopt, 0x19), 1);       // Russian
  EXPECT_EQ(initial_lang(std::nullopt, 0x22), 1);       // Ukrainian
  EXPECT_EQ(initial_lang(std::nullopt, 0x23), 1);       // Belarusian
  EXPECT_EQ(initial_lang(std::nullopt, 0x07), 0);       // German
}

}  // namespace
}  // namespace rvsetup
