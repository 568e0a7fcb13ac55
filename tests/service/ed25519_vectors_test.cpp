// Every case of the Wycheproof Ed25519 vectors gives its expected result through the
// verifier of the service document (malleable and non-canonical signatures, small-order
// points, wrong lengths).
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "service_config.h"

namespace ravek {
namespace {

struct VectorCase {
  int id;
  const char* pk;
  const char* msg;
  const char* sig;
  bool valid;
};

#include "ed25519_cases.inc"

std::string unhex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(Ed25519Vectors, EveryCase) {
  if (kVectorCount == 0) GTEST_SKIP() << "vector file not found: " << kVectorFile;
  int valid = 0;
  for (size_t i = 0; i < kVectorCount; ++i) {
    const VectorCase& c = kVectorCases[i];
    std::optional<PublicKey> key = parse_key_hex(c.pk);
    ASSERT_TRUE(key.has_value()) << c.id;
    const std::string msg = unhex(c.msg), sig = unhex(c.sig);
    EXPECT_EQ(signature_ok(*key, msg, sig), c.valid) << "tcId " << c.id;
    // The same through the document form (which has no room for an empty payload).
    if (!msg.empty()) {
      const std::string doc = b64url_encode(msg) + "." + b64url_encode(sig);
      EXPECT_EQ(verified(doc, *key), c.valid ? msg : "") << "tcId " << c.id;
    }
    valid += c.valid;
  }
  EXPECT_GT(valid, 0);
  EXPECT_LT(valid, static_cast<int>(kVectorCount));
}

}  // namespace
}  // namespace ravek
