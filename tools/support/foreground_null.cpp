#include "foreground.h"

namespace ravek {

void hold_foreground() {}

}  // namespace ravek
