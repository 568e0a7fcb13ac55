// Without Windows raw input there is no source of device events: start() fails, as the
// Windows monitor does when its registration fails.
#include "input_monitor.h"

namespace ravek {

bool InputMonitor::start(Callback cb) {
  callback = std::move(cb);
  return false;
}

void InputMonitor::stop() {}

void InputMonitor::loop() {}

}  // namespace ravek
