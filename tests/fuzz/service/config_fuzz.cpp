// Any input as a signed document and as a payload: nothing crashes or reads past the input,
// a rejected input leaves the configuration untouched, and parse_config accepts exactly what
// verifies and then parses. The seeds hold documents signed with the fuzzer's own key, so
// mutations start from documents that verify.
#include <sodium.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service_config.h"

namespace {

const ravek::PublicKey& fuzz_key() {
  static const ravek::PublicKey key = [] {
    // The seed of the key the committed seed documents are signed with; fuzzing only.
    unsigned char seed[32], sk[64];
    for (unsigned char& b : seed) b = 7;
    ravek::PublicKey pk{};
    if (sodium_init() < 0) std::abort();
    crypto_sign_seed_keypair(pk.data(), sk, seed);
    return pk;
  }();
  return key;
}

ravek::Config sentinel() {
  ravek::Config c;
  c.notice = "sentinel";
  c.macro_off_at = -1;
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string payload = ravek::verified(text, fuzz_key());
  ravek::Config from_payload = sentinel();
  bool payload_ok = !payload.empty() && ravek::parse_payload(payload, from_payload);
  ravek::Config conf = sentinel();
  bool ok = ravek::parse_config(text, conf, fuzz_key());
  if (ok != payload_ok || !(conf == from_payload)) std::abort();
  if (payload.size() > size) std::abort();

  // The input read directly as a payload, past any signature.
  ravek::Config direct = sentinel();
  if (!ravek::parse_payload(text, direct)) {
    if (!(direct == sentinel())) std::abort();
    return 0;
  }
  for (const std::string* s : {&direct.latest, &direct.url, &direct.notice, &direct.macro_reason,
                               &direct.sha256})
    if (s->size() > size) std::abort();
  return 0;
}
