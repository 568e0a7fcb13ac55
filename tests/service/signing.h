// Signed documents for tests: the test-only key pair of this build (its seed comes from the
// build as RAVEK_TEST_SEED_HEX) or any other seed, signed with libsodium.
#pragma once

#include <sodium.h>

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service_config.h"

namespace ravek::testing {

struct KeyPair {
  PublicKey pub{};
  std::array<unsigned char, 64> secret{};

  explicit KeyPair(std::string_view seed_hex) {
    std::array<unsigned char, 32> seed{};
    if (sodium_init() < 0 ||
        sodium_hex2bin(seed.data(), seed.size(), seed_hex.data(), seed_hex.size(), nullptr,
                       nullptr, nullptr) != 0)
      std::abort();
    crypto_sign_seed_keypair(pub.data(), secret.data(), seed.data());
  }

  std::string signature(std::string_view payload) const {
    std::string sig(64, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(payload.data()), payload.size(),
                         secret.data());
    return sig;
  }

  std::string document(std::string_view payload) const {
    return b64url_encode(payload) + "." + b64url_encode(signature(payload));
  }
};

// The pair whose public key this build's test library carries.
inline const KeyPair& build_key() {
  static const KeyPair pair(RAVEK_TEST_SEED_HEX);
  return pair;
}

// Another pair, for documents the build must not trust.
inline const KeyPair& other_key() {
  static const KeyPair pair("0101010101010101010101010101010101010101010101010101010101010101");
  return pair;
}

}  // namespace ravek::testing
