// A fresh application record for each test: its settings file in a temporary folder
// (empty, or a copy of a named fixture from tests/app/fixtures), rvapp::g pointing at it,
// the hooks cleared and a UI clock the test moves. The engine runs on a host that injects
// nothing, so starting it is harmless also under Wine.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app.h"
#include "hotkeys.h"
#include "look.h"
#include "null_host.h"
#include "settings.h"
#include "tunables.h"

namespace rvapp::testing {

namespace fs = std::filesystem;

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           (std::string("ravek_app_") + info->test_suite_name() + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "settings.ini";
    g_hooks = Hooks{};
    g_hooks.ui_time = [this] { return now_; };
    // The UI framework's globals outlive each App; start every test from their defaults.
    ui::lang = 0, ui::fps_cap = 60, ui::hide_anim = 0, ui::volume = true;
    ui::look = ui::Look{};
    open_app();
  }
  void TearDown() override {
    g_hooks = Hooks{};
    if (app_) app_->engine.stop();
    app_.reset();
    g = nullptr;
    fs::remove_all(dir_);
  }

  // Replaces the settings file with a fixture's bytes and builds a new App over it.
  void use_fixture(const char* name) {
    fs::copy_file(fs::path(RAVEK_APP_FIXTURES) / name, path_, fs::copy_options::overwrite_existing);
    open_app();
  }
  // The App has one profile, as a running program always has (nothing is saved without
  // one); load_profiles, where a test calls it, lists the folder afresh.
  void open_app() {
    app_.reset();
    app_ = std::make_unique<App>(path_, ravek::make_null_host());
    g = app_.get();
    app_->profiles.push_back({dir_ / "profiles" / "p1.ini", "Main", {}});
  }
  // What is on disk now, as a fresh store reads it.
  ui::Settings on_disk() const { return ui::Settings(path_); }
  std::string file_bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  App& app() { return *app_; }

  fs::path dir_, path_;
  double now_ = 100.0;
  std::unique_ptr<App> app_;
};

}  // namespace rvapp::testing
