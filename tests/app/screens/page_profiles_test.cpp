// The Profiles page, driven by a simulated mouse and keyboard through a headless Dear ImGui
// context: naming, adding, switching and resetting profiles.
#include <gtest/gtest.h>

#include <string>

#include "page_fixture.h"
#include "scale_stub.h"

namespace rvapp {
namespace {

class ProfilesPage : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    draw = page_profiles;
    settle();
  }
};

// An emptied name field commits as "Profile".
TEST_F(ProfilesPage, EmptyNameBecomesProfile) {
  type_into(centre("##pname"), "");
  EXPECT_EQ(current_profile_name(), "Profile");
  type_into(centre("##pname"), "Tower");
  EXPECT_EQ(current_profile_name(), "Tower");
  EXPECT_EQ(ui::Settings(app().profiles[0].path).str("name", ""), "Tower");
}

// Delete needs a second profile and an idle macro; new names count the profiles.
TEST_F(ProfilesPage, NewAndDelete) {
  click(centre("Delete"));
  EXPECT_EQ(app().profiles.size(), 1u) << "the last profile went";
  click(centre("+ New profile"));
  click(centre("+ New profile"));
  ASSERT_EQ(app().profiles.size(), 3u);
  rename_profile("Profile 4");
  click(centre("+ New profile"));
  EXPECT_EQ(current_profile_name(), "Profile 4") << "named from the count, even when taken";
  EXPECT_EQ(app().profiles.size(), 4u);
  app().engine.running = true;
  click(centre("Delete"));
  EXPECT_EQ(app().profiles.size(), 4u);
  app().engine.running = false;
  click(centre("Delete"));
  EXPECT_EQ(app().profiles.size(), 3u);
}

// A click on a row switches to that profile.
TEST_F(ProfilesPage, RowClickSwitches) {
  add_profile("Second");
  load_profile(0);
  step();
  step();
  click(centre("##p", 1));
  EXPECT_EQ(app().profile_index, 1);
}

// The reset asks first; the macro starting closes the question; Reset resets.
TEST_F(ProfilesPage, ResetAsksFirst) {
  app().kps = 500;
  save_settings();
  click(centre("Reset profile…"));
  EXPECT_TRUE(ui_test::find_item("Cancel"));
  app().engine.running = true;
  step();
  step();
  step();
  EXPECT_FALSE(ui_test::find_item("Cancel")) << "the question stayed while the macro ran";
  app().engine.running = false;
  step();
  click(centre("Reset profile…"));
  click(centre("Reset"));
  EXPECT_EQ(app().kps, 100);
  EXPECT_EQ(app().notice, "Profile reset.");
}

// The page draws in both languages at two scales, with a name far too long for its row.
TEST_F(ProfilesPage, DrawsEverywhere) {
  add_profile(std::string(300, 'x'));
  for (float scale : {1.0f, 1.5f})
    for (int lang : {0, 1}) {
      const ui_test::ScopedScale scaled(scale);
      ui::lang = lang;
      step();
      step();
    }
  ui::lang = 0;
  SUCCEED() << "no assertion of Dear ImGui fired";
}

}  // namespace
}  // namespace rvapp
