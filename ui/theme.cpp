// Fonts and style of the theme (see theme.h).
#include "theme.h"

namespace ui {

std::array<ImFont*, kFontCount> fonts{};

ImFont* face(Face f) {
  ImFont* font = fonts[static_cast<size_t>(f)];
  return font ? font : ImGui::GetFont();
}

namespace {

ImVec4 rgba(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }
ImVec4 white_f(float a) { return {1, 1, 1, a}; }

void load_fonts() {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  for (int i = 0; i < kFontCount; ++i) {
    fonts[i] = nullptr;
    std::span<const unsigned char> bytes = font_bytes(i);
    if (bytes.empty()) continue;
    ImFontConfig cfg;
    // The bytes belong to the program image (or the font source); the atlas only reads them.
    cfg.FontDataOwnedByAtlas = false;
    // NOTE: the body face is Manrope's thinnest cut. Its stems are about half a pixel wide
    //       at the 12-15 px of labels, so plain coverage leaves small text at a third of its
    //       colour (a grey-139 label measured #404040 on #121212, black on white at #919191).
    //       Raising the coverage lets thin strokes reach their colour while edges stay soft.
    if (i == 0) cfg.RasterizerMultiply = kThinFaceGain;
    fonts[i] = atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()), kFontBase, &cfg);
  }
  ImGui::GetIO().FontDefault = fonts[0];
}

void set_style(ImGuiStyle& s) {
  s.FontSizeBase = kFontBase;
  s.WindowPadding = {0, 0};
  s.WindowBorderSize = 0;
  s.ChildBorderSize = 0;
  s.FramePadding = {12, 9};
  s.FrameRounding = 10;
  s.FrameBorderSize = 1;
  s.ItemSpacing = {10, 10};
  s.ScrollbarSize = 6;
  s.ScrollbarRounding = 3;

  ImVec4* c = s.Colors;
  c[ImGuiCol_Text] = rgba(kFg);
  c[ImGuiCol_TextDisabled] = rgba(kDim);
  c[ImGuiCol_WindowBg] = {0, 0, 0, 0};
  c[ImGuiCol_ChildBg] = {0, 0, 0, 0};
  c[ImGuiCol_PopupBg] = {0.04f, 0.04f, 0.04f, 0.96f};
  c[ImGuiCol_Border] = white_f(0.12f);
  c[ImGuiCol_FrameBg] = white_f(0.03f);
  c[ImGuiCol_FrameBgHovered] = white_f(0.05f);
  c[ImGuiCol_FrameBgActive] = white_f(0.07f);
  c[ImGuiCol_ScrollbarBg] = {0, 0, 0, 0};
  c[ImGuiCol_ScrollbarGrab] = white_f(0.15f);
  c[ImGuiCol_ScrollbarGrabHovered] = white_f(0.25f);
  c[ImGuiCol_ScrollbarGrabActive] = white_f(0.35f);
  c[ImGuiCol_InputTextCursor] = white_f(1.0f);
  c[ImGuiCol_TextSelectedBg] = white_f(0.25f);
  c[ImGuiCol_NavCursor] = white_f(0.5f);
}

}  // namespace

void setup_theme() {
  load_fonts();
  ImGuiStyle style;  // the library's defaults, dark colours included
  set_style(style);
  ImGui::GetStyle() = style;
}

}  // namespace ui
