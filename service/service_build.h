// Build settings of the service client: the service base address and the service's Ed25519
// public key. Their values come from the CMake cache variables RAVEK_SERVICE_URL and
// RAVEK_SERVICE_PUBKEY through a generated source file (service_build.cpp.in), so a test
// library can carry a test key while the shipped programs carry the production one.
#pragma once

#include <optional>
#include <string_view>

#include "service_config.h"

namespace ravek {

// Absolute http:// or https:// address; empty when the build names no service.
std::string_view service_url();

// The key documents must be signed with; nullopt when the build has none, and then no
// document verifies.
std::optional<PublicKey> service_public_key();

}  // namespace ravek
