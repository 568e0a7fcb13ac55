// Natively there is no launcher to start.
#include "launcher_link.h"

namespace rvapp {

unsigned long open_launcher() { return 0; }

}  // namespace rvapp
