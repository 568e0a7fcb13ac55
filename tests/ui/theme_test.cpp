// The theme: the style over the library's dark defaults, and the four faces.
#include "theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "headless_imgui.h"

namespace ui {
namespace {

TEST(Theme, StyleSizes) {
  ui_test::HeadlessImGui gui;
  const ImGuiStyle& s = ImGui::GetStyle();
  const struct {
    const char* what;
    float actual, expected;
  } cases[] = {
      {"font base size", s.FontSizeBase, 15},
      {"window padding x", s.WindowPadding.x, 0},
      {"window padding y", s.WindowPadding.y, 0},
      {"window border", s.WindowBorderSize, 0},
      {"child border", s.ChildBorderSize, 0},
      {"frame padding x", s.FramePadding.x, 12},
      {"frame padding y", s.FramePadding.y, 9},
      {"frame rounding", s.FrameRounding, 10},
      {"frame border", s.FrameBorderSize, 1},
      {"item spacing x", s.ItemSpacing.x, 10},
      {"item spacing y", s.ItemSpacing.y, 10},
      {"scrollbar size", s.ScrollbarSize, 6},
      {"scrollbar rounding", s.ScrollbarRounding, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(Theme, ColoursOverDarkDefaults) {
  ui_test::HeadlessImGui gui;
  const float g244 = 244 / 255.0f, g140 = 140 / 255.0f;
  const struct {
    ImGuiCol slot;
    ImVec4 expected;
  } cases[] = {
      {ImGuiCol_Text, {g244, g244, g244, 1}},
      {ImGuiCol_TextDisabled, {g140, g140, g140, 1}},
      {ImGuiCol_WindowBg, {0, 0, 0, 0}},
      {ImGuiCol_ChildBg, {0, 0, 0, 0}},
      {ImGuiCol_PopupBg, {0.04f, 0.04f, 0.04f, 0.96f}},
      {ImGuiCol_Border, {1, 1, 1, 0.12f}},
      {ImGuiCol_FrameBg, {1, 1, 1, 0.03f}},
      {ImGuiCol_FrameBgHovered, {1, 1, 1, 0.05f}},
      {ImGuiCol_FrameBgActive, {1, 1, 1, 0.07f}},
      {ImGuiCol_ScrollbarBg, {0, 0, 0, 0}},
      {ImGuiCol_ScrollbarGrab, {1, 1, 1, 0.15f}},
      {ImGuiCol_ScrollbarGrabHovered, {1, 1, 1, 0.25f}},
      {ImGuiCol_ScrollbarGrabActive, {1, 1, 1, 0.35f}},
      {ImGuiCol_InputTextCursor, {1, 1, 1, 1}},
      {ImGuiCol_TextSelectedBg, {1, 1, 1, 0.25f}},
      {ImGuiCol_NavCursor, {1, 1, 1, 0.5f}},
  };
  const ImVec4* colours = ImGui::GetStyle().Colors;
  std::set<ImGuiCol> set;
  for (const auto& c : cases) {
    const ImVec4 v = colours[c.slot], e = c.expected;
    const float eps = 1e-6f;  // packed greys come back as n * (1/255)
    EXPECT_TRUE(std::fabs(v.x - e.x) < eps && std::fabs(v.y - e.y) < eps &&
                std::fabs(v.z - e.z) < eps && std::fabs(v.w - e.w) < eps)
        << ImGui::GetStyleColorName(c.slot);
    set.insert(c.slot);
  }
  // Every other slot keeps the dark default.
  ImGuiStyle dark;
  ImGui::StyleColorsDark(&dark);
  for (ImGuiCol i = 0; i < ImGuiCol_COUNT; ++i) {
    if (set.count(i)) continue;
    const ImVec4 v = colours[i], d = dark.Colors[i];
    EXPECT_TRUE(v.x == d.x && v.y == d.y && v.z == d.z && v.w == d.w)
        << ImGui::GetStyleColorName(i);
  }
}

TEST(Theme, FourFacesLoadInOrderWithCyrillic) {
  ui_test::HeadlessImGui gui;
  gui.frame();
  for (int i = 0; i < kFontCount; ++i) {
    SCOPED_TRACE(i);
    ImFont* f = fonts[i];
    ASSERT_NE(f, nullptr);
    // From the font source's bytes. NOTE: since 1.92 the atlas copies data it is not to
    // own, so the source's memory is never freed by it.
    const auto bytes = font_bytes(i);
    ASSERT_EQ(f->Sources.Size, 1);
    ASSERT_EQ(f->Sources[0]->FontDataSize, static_cast<int>(bytes.size()));
    EXPECT_EQ(std::memcmp(f->Sources[0]->FontData, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(f->LegacySize, 15);
    for (ImWchar c : {u'A', u'Ж', u'я', u'ё'}) EXPECT_TRUE(f->IsGlyphInFont(c)) << c;
  }
  EXPECT_EQ(ImGui::GetIO().FontDefault, fonts[0]);
  // Only the last face is monospaced.
  for (int i = 0; i < kFontCount; ++i) {
    const float narrow = fonts[i]->CalcTextSizeA(15, FLT_MAX, 0, "i").x;
    const float wide = fonts[i]->CalcTextSizeA(15, FLT_MAX, 0, "W").x;
    EXPECT_EQ(narrow == wide, i == 3) << i;
  }
}

}  // namespace
}  // namespace ui
