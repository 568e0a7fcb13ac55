// The installer's command-line and folder handling over arbitrary text: nothing reads out
// of bounds, and every argument quoted for the uninstaller's restart comes back whole when
// split as CommandLineToArgvW splits (the rules are restated here, independently).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "install_rules.h"

namespace {

// CommandLineToArgvW's rules for arguments after the program name: 2n backslashes and a
// quote give n backslashes and toggle quoting, 2n+1 give n and a literal quote; other
// backslashes are literal; blanks outside quotes separate; "" inside quotes is one quote.
std::vector<std::string> split(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < s.size() && (quoted || (s[i] != ' ' && s[i] != '\t'))) {
      size_t slashes = 0;
      while (i < s.size() && s[i] == '\\') ++slashes, ++i;
      if (i < s.size() && s[i] == '"') {
        arg.append(slashes / 2, '\\');
        if (slashes % 2) {
          arg += '"';
        } else if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(slashes, '\\');
        if (i < s.size() && (quoted || (s[i] != ' ' && s[i] != '\t'))) arg += s[i++];
      }
    }
    out.push_back(arg);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string_view rest = rvsetup::args_after_program(text);
  if (rest.size() > text.size()) std::abort();

  // No NUL inside a Windows argument.
  const std::string arg = text.substr(0, text.find('\0'));
  const std::string cmd = rvsetup::relaunch_command("C:\\Temp\\ravek-uninstall-1.exe", "", arg);
  const std::vector<std::string> args = split(rvsetup::args_after_program(cmd));
  if (args.size() != 3 || args[0] != "--temp" || args[1] != "--dir" || args[2] != arg) std::abort();

  const std::string trimmed = rvsetup::trim_folder(text);
  if (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\\' || trimmed.front() == ' ')) std::abort();
  (void)rvsetup::is_full_path(trimmed);
  (void)rvsetup::picked_folder(text);
  std::vector<std::string> words;
  for (size_t i = 0; i < text.size();) {
    const size_t j = text.find(' ', i);
    words.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  (void)rvsetup::parse_setup_args(words);
  return 0;
}
