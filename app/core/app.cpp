// The application's state record: construction and the global pointer.
#include "app.h"

namespace rvapp {

App* g = nullptr;

App::App() : engine(ravek::make_platform_host()) {}

App::App(std::filesystem::path settings_path, std::unique_ptr<ravek::EngineHost> host)
    : engine(host ? std::move(host) : ravek::make_platform_host()), settings(std::move(settings_path)) {}

}  // namespace rvapp
