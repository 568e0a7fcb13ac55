// Any text gives a key code or 0, and a code parse_key returns names itself again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  uint16_t code = ravek::parse_key(text);
  if (code != 0 && ravek::parse_key(ravek::key_name(code)) != code) std::abort();
  return 0;
}
