// Natively there is no Windows to describe or probe: the facts of the system stay empty.
#include "diagnostics.h"

namespace rvapp {

diag::Facts platform_facts() { return {}; }
void probe_platform_paths() {}

}  // namespace rvapp
