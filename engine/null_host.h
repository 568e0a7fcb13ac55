// An engine host that keeps real time and wakes like the Windows one, but injects nothing:
// every keystroke counts as inserted and goes nowhere. The platform host of native builds,
// and, in both builds, the host of tests that run an engine without pressing real keys.
#pragma once

#include <memory>

#include "spam_engine.h"

namespace ravek {

std::unique_ptr<EngineHost> make_null_host();

}  // namespace ravek
