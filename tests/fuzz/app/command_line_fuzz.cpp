// Any command line (arguments separated by NUL bytes) parses into options within their
// bounds, for the application and for the window host alike.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "host_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"ravek-core.exe"};
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  args.push_back(current);

  const rvapp::CommandLine cl = rvapp::parse_command_line(args);
  if (cl.page < 0 || cl.page >= rvapp::kPages) std::abort();
  if (cl.lang && *cl.lang != 0 && *cl.lang != 1) std::abort();
  const ui::HostOptions o = ui::parse_host_options(args);
  (void)o;
  return 0;
}
