// Without a desktop the guard and the lock see no windows and clip nothing.
#include "game_guard.h"

namespace rvapp {

std::unique_ptr<Desktop> make_platform_desktop() { return nullptr; }

}  // namespace rvapp
