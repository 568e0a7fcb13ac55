// Any text and member name: field points inside the text or nowhere, jstr never grows the
// text (every escape is at least as long as what it stands for), and base64url decodes what
// it encodes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte gives the length of the member name that follows; the rest is the text.
  size_t name_size = std::min<size_t>(data[0] % 16, size - 1);
  std::string_view name(reinterpret_cast<const char*>(data + 1), name_size);
  std::string_view text(reinterpret_cast<const char*>(data + 1 + name_size), size - 1 - name_size);

  size_t at = ravek::field(text, name);
  if (at != ravek::kNoField && at > text.size()) std::abort();
  if (ravek::jstr(text, name).size() > text.size()) std::abort();
  (void)ravek::jnum(text, name);

  std::string decoded = ravek::b64url_decode(text);
  if (decoded.size() > text.size()) std::abort();
  if (ravek::b64url_decode(ravek::b64url_encode(text)) != text) std::abort();
  return 0;
}
