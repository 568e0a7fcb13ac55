// Without Windows input injection the engine runs on the null host.
#include "null_host.h"

namespace ravek {

std::unique_ptr<EngineHost> make_platform_host() { return make_null_host(); }

}  // namespace ravek
