// The fixture of the page tests that draw one page in a 1080 × 700 window's content area
// and save the settings as the frame function does at its end.
#pragma once

#include <gtest/gtest.h>

#include "app_settings.h"
#include "curve_edit.h"
#include "profiles.h"
#include "screen_driver.h"
#include "screens.h"

namespace rvapp {

class PageTest : public testing::ScreenTest {
 protected:
  PageTest() : ScreenTest(false) {}
  void SetUp() override {
    ScreenTest::SetUp();
    app().settings.set("max_kps", "1000");
    load_settings();
    load_profiles();
    apply_curve();
  }
  void TearDown() override {
    join_dialog();
    app().engine.stop();
    ScreenTest::TearDown();
  }

  // Frames until the page's cards have slid in, so that items stay where they are found.
  void settle() {
    for (int i = 0; i < 90; ++i) step();
  }
  // The page in a 1080 × 700 window's content area, then what the frame function does at
  // its end.
  void draw_frame() override {
    C0 = {234, 74};
    C1 = {1066, 656};
    draw();
    if (g_save_later) {
      g_save_later = false;
      save_settings();
      ++saves_;
    }
  }

  void (*draw)() = page_curve;
  int saves_ = 0;
};

}  // namespace rvapp
