// A Dear ImGui context for tests (see headless_imgui.h).
#include "headless_imgui.h"

#include "theme.h"

namespace ui_test {

HeadlessImGui::HeadlessImGui(bool theme, bool own_window) : own_window_(own_window) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = {1080, 700};
  // Glyphs are then rasterised on demand at any size, as with the DX11 back end.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
  if (theme) ui::setup_theme();
}

HeadlessImGui::~HeadlessImGui() {
  end_frame();
  ImGui::DestroyContext();
}

void HeadlessImGui::frame(float dt) {
  end_frame();
  ImGui::GetIO().DeltaTime = dt;
  ImGui::NewFrame();
  open_ = true;
  if (!own_window_) return;
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
}

void HeadlessImGui::end_frame() {
  if (!open_) return;
  open_ = false;
  if (own_window_) ImGui::End();
  ImGui::Render();
  // Play the renderer: every texture request is done at once.
  for (ImTextureData* tex : ImGui::GetPlatformIO().Textures) {
    if (tex->Status == ImTextureStatus_WantCreate || tex->Status == ImTextureStatus_WantUpdates) {
      tex->SetTexID(static_cast<ImTextureID>(1));
      tex->SetStatus(ImTextureStatus_OK);
    } else if (tex->Status == ImTextureStatus_WantDestroy) {
      tex->SetTexID(ImTextureID_Invalid);
      tex->SetStatus(ImTextureStatus_Destroyed);
    }
  }
}

}  // namespace ui_test
