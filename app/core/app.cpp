// The application's state record: construction and the global pointer.
#include "app.h"

#include "quit_wait.h"

namespace rvapp {

App* g = nullptr;

// A record made after another one quit (tests make many) sleeps normally again.
App::App() : engine(ravek::make_platform_host()) { rearm_waits(); }

App::App(std::filesystem::path settings_path, std::unique_ptr<ravek::EngineHost> host)
    : engine(host ? std::move(host) : ravek::make_platform_host()), settings(std::move(settings_path)) {
  rearm_waits();
}

}  // namespace rvapp
