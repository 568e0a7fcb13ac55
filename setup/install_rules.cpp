#include "install_rules.h"

#include <cctype>

namespace rvsetup {

SetupArgs parse_setup_args(const std::vector<std::string>& args) {
  SetupArgs a;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& s = args[i];
    if (s == "--uninstall") {
      a.uninstall = true;
    } else if (s == "--update") {
      a.update = true;
    } else if (s == "--temp") {
      a.temp = true;
    } else if (s == "--dir" && i + 1 < args.size()) {
      a.dir = args[++i];
    }
  }
  return a;
}

std::string trim_folder(std::string_view typed) {
  size_t end = typed.size();
  while (end > 0 && (typed[end - 1] == ' ' || typed[end - 1] == '/' || typed[end - 1] == '\\')) --end;
  size_t begin = 0;
  while (begin < end && typed[begin] == ' ') ++begin;
  return std::string(typed.substr(begin, end - begin));
}

bool is_full_path(std::string_view p) {
  if (p.size() >= 3 && p[1] == ':' && (p[2] == '\\' || p[2] == '/')) return true;
  return p.size() >= 2 && p[0] == '\\' && p[1] == '\\';
}

namespace {

bool separator(char c) { return c == '\\' || c == '/'; }

// "server" or "server\share": a share's root, no separator after the share's name.
bool share_root(std::string_view rest) {
  const size_t end = rest.find_first_of("\\/");
  return end == std::string_view::npos || rest.find_first_of("\\/", end + 1) == std::string_view::npos;
}

}  // namespace

bool is_root_folder(std::string_view p) {
  while (p.size() > 1 && separator(p.back())) p.remove_suffix(1);
  if (p.size() >= 4 && separator(p[0]) && separator(p[1]) && (p[2] == '?' || p[2] == '.') && separator(p[3])) {
    p.remove_prefix(4);  // a device path: "\\?\C:\" or "\\?\UNC\server\share"
    if (p.size() >= 4 && (p.substr(0, 3) == "UNC" || p.substr(0, 3) == "unc") && separator(p[3]))
      return share_root(p.substr(4));
  }
  if (p.size() < 2 || (p.size() == 2 && p[1] == ':')) return true;
  if (separator(p[0]) && separator(p[1])) return share_root(p.substr(2));
  return false;
}

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::string picked_folder(std::string p) {
  if (p.empty()) return p;
  while (p.size() > 3 && p.back() == '\\') p.pop_back();
  const size_t cut = p.find_last_of('\\');
  const std::string_view last = cut == std::string::npos ? std::string_view(p) : std::string_view(p).substr(cut + 1);
  if (equals_ignoring_case(last, "ravek")) return p;
  if (p.back() != '\\') p += '\\';
  return p + "ravek";
}

uint32_t install_mb(uint32_t kib) { return static_cast<uint32_t>((uint64_t{kib} + 1023) / 1024); }

std::vector<RegValue> apps_values(const std::string& dir, uint32_t kib, bool made_folder) {
  return {
      {"DisplayName", false, "ravek"},
      {"DisplayVersion", false, kVersion},
      {"Publisher", false, "ravek"},
      {"DisplayIcon", false, dir + "\\" + kLauncher + ",0"},
      {"InstallLocation", false, dir},
      {"UninstallString", false, "\"" + dir + "\\" + kUninstaller + "\" --uninstall"},
      {"NoModify", true, {}, 1},
      {"NoRepair", true, {}, 1},
      {"EstimatedSize", true, {}, kib},
      {kMadeFolderValue, true, {}, made_folder ? 1u : 0u},
  };
}

std::string quote_arg(std::string_view arg) {
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes count double only in front of a quote.
    out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, '\\');
  return out + "\"";
}

std::string_view args_after_program(std::string_view cl) {
  size_t i = 0;
  if (!cl.empty() && cl[0] == '"') {
    const size_t close = cl.find('"', 1);
    i = close == std::string_view::npos ? cl.size() : close + 1;
  } else {
    while (i < cl.size() && cl[i] != ' ' && cl[i] != '\t') ++i;
  }
  return cl.substr(i);
}

std::string relaunch_command(std::string_view copy, std::string_view rest, std::string_view dir) {
  return quote_arg(copy) + std::string(rest) + " --temp --dir " + quote_arg(dir);
}

std::string temp_copy_name(uint32_t pid) { return "ravek-uninstall-" + std::to_string(pid) + ".exe"; }

std::string self_delete_command(std::string_view cmd_exe, std::string_view name) {
  const std::string del = " & del /f /q \"" + std::string(name) + "\" >nul 2>&1";
  // NOTE: /d skips AutoRun commands of the registry. ping is the wait that needs no
  //       console (timeout refuses redirected input) and works the same under Wine.
  return quote_arg(cmd_exe) + " /d /c ping -n 3 127.0.0.1 >nul" + del + " & ping -n 4 127.0.0.1 >nul" + del +
         " & ping -n 6 127.0.0.1 >nul" + del;
}

bool plain_file_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

int initial_lang(const std::optional<std::string>& stored, unsigned primary_language) {
  if (stored) return *stored == "ru" ? 1 : 0;
  return primary_language == 0x19 || primary_language == 0x22 || primary_language == 0x23 ? 1 : 0;
}

}  // namespace rvsetup
