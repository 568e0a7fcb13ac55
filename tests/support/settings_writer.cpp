// Test helper: saves a settings file over and over until killed. The kill test stops it at
// random moments and checks that the file is always whole.
#include <string>

#include "settings.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  ui::Settings s{std::filesystem::path(argv[1])};
  for (int round = 0;; ++round) {
    for (int k = 0; k < 200; ++k) s.set("key" + std::to_string(k), std::string(40, static_cast<char>('a' + round % 26)));
    s.set("round", std::to_string(round));
    s.save();
  }
}
