// Texts from outside (the service's error code, an edge's words) go into the diagnostics
// report: whatever they hold, the report is built and no spelling of the user's name or
// folder survives it. The input is split at the first NUL: the user's name, then the text.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "report.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  // A name of letters only, so that "the name is gone" has one meaning.
  std::string name = cut == std::string::npos ? "ivan" : input.substr(0, cut);
  for (char& c : name)
    if (!std::isalpha(static_cast<unsigned char>(c))) c = 'x';
  if (name.size() < 3) name = "ivan";
  const std::string text = cut == std::string::npos ? input : input.substr(cut + 1);

  diag::Facts f;
  f.privacy.user_names = {name};
  f.privacy.folders = {{"%USERPROFILE%", "C:\\Users\\" + name}};
  f.poll.polls = 1;
  f.poll.error = text;
  f.errors.push_back({1, "service", text, 0x80004005u});
  f.paths[0] = {true, "plain swap chain", "DirectComposition", 1, text + " C:\\Users\\" + name, 0};
  std::string l = lower(diag::build_report(f));
  // The stand-ins themselves ("<user>", "%USERPROFILE%") are words too: they do not count.
  for (const std::string token : {"<user>", "<pc>", "<address>", "%userprofile%"})
    for (size_t at = l.find(token); at != std::string::npos; at = l.find(token, at)) l.replace(at, token.size(), " ");
  // A name inside a longer word may stay (it is no longer the name); as a word it must go.
  const std::string n = lower(name);
  for (size_t at = l.find(n); at != std::string::npos; at = l.find(n, at + 1)) {
    const bool before = at > 0 && (std::isalnum(static_cast<unsigned char>(l[at - 1])) || l[at - 1] == '_' ||
                                   static_cast<unsigned char>(l[at - 1]) >= 0x80);
    const size_t end = at + n.size();
    const bool after = end < l.size() && (std::isalnum(static_cast<unsigned char>(l[end])) || l[end] == '_' ||
                                         static_cast<unsigned char>(l[end]) >= 0x80);
    if (!before && !after) std::abort();
  }
  return 0;
}
