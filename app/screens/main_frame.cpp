// The main window's frame: housekeeping first, then the whole window - title bar, header
// with the live figures, sidebar with the navigation and the profile card, the current
// page, the status bar - and the two layers above it: the calibration toast and the
// service's switch-off notice.
#include "main_frame.h"

#include <cfloat>
#include <cmath>
#include <ctime>
#include <string>

#include "app.h"
#include "app_settings.h"
#include "background.h"
#include "draw.h"
#include "hotkeys.h"
#include "macro_sounds.h"
#include "imgui.h"
#include "keys.h"
#include "motion.h"
#include "motion_script.h"
#include "overlay.h"
#include "profiles.h"
#include "scale.h"
#include "screens.h"
#include "service_update.h"
#include "theme.h"
#include "tunables.h"
#include "widgets.h"

namespace rvapp {

namespace {

constexpr float kHeaderH = 46, kSideW = 206, kStatusH = 30;

struct NavEntry {
  ui::Icon icon;
  int page;
  const char* en;
  const char* ru;
};
constexpr NavEntry kNav[] = {
    {ui::Icon::macro, kPageMacro, "Macro", "Макрос"},
    {ui::Icon::ball, kPageBall, "Ball Curve", "Ball Curve"},
    {ui::Icon::engine, kPageEngine, "Engine", "Движок"},
    {ui::Icon::look, kPageLook, "Look", "Вид"},
    {ui::Icon::tools, kPageTools, "Tools", "Функции"},
    {ui::Icon::overlay, kPageOverlay, "Overlay", "Оверлей"},
    {ui::Icon::profiles, kPageProfiles, "Profiles", "Профили"},
    {ui::Icon::account, kPageAbout, "Account", "Аккаунт"},
};

// Clicks send ripples through the background, except those the macro itself presses.
void background() {
  const bool own_clicks = g->engine.running && ravek::is_mouse(g->spam_key.load());
  if (!own_clicks && (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right)))
    ui::react_click(ImGui::GetIO().MousePos);
  ui::draw_background();
}

void header(ImVec2 o, float w) {
  const float s = ui::scale();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float cy = o.y + kHeaderH * s / 2;
  const ImVec2 dot{o.x + (kSideW + 16 + 3) * s, cy};
  if (g->engine.running && !g->calibrating) {
    ui::radial(list, dot, (6 + 5 * ui::pulse(1.1f)) * s, ui::white(0x99), 48);
    list->AddCircleFilled(dot, 3 * s, ui::white(255));
  } else {
    list->AddCircleFilled(dot, 3 * s, ui::kDim);
  }
  ImFont* mono = ui::face(ui::Face::mono);
  const float cap_y = cy - 10.5f * s / 2, fig_y = cy - 13 * s / 2;
  float x = dot.x + 14 * s;
  x += ui::spaced(list, mono, 10.5f, {x, cap_y}, ui::kDim, ui::tr("LIVE", "СЕЙЧАС")) + 10 * s;
  const std::string live = kps_str(shown_accepted());
  list->AddText(mono, 13 * s, {x, fig_y}, ui::kFg, live.c_str());
  x += mono->CalcTextSizeA(13 * s, FLT_MAX, 0, live.c_str()).x + 26 * s;
  x += ui::spaced(list, mono, 10.5f, {x, cap_y}, ui::kDim, ui::tr("LIMIT", "ЛИМИТ")) + 10 * s;
  list->AddText(mono, 13 * s, {x, fig_y}, ui::kMute, limit_text(g->calibrating, limit()).c_str());

  const std::string version = "v" + std::string(ravek::kBuildVersion);
  const float vw = mono->CalcTextSizeA(11.5f * s, FLT_MAX, 0, version.c_str()).x;
  list->AddText(mono, 11.5f * s, {o.x + w - (92 + 14) * s - vw, cy - 11.5f * s / 2}, ui::kDim,
                version.c_str());
}

struct StatusText {
  const char* en;
  const char* ru;
  bool bright;
};
StatusText status_text(Status st) {
  switch (st) {
    case Status::calibrating: return {"CALIBRATING", "КАЛИБРОВКА", true};
    case Status::macro_off: return {"MACRO OFF BY ADMIN", "МАКРОС ОТКЛЮЧЁН АДМИНИСТРАТОРОМ", true};
    case Status::running: return {"MACRO RUNNING", "МАКРОС РАБОТАЕТ", true};
    case Status::mouse_locked: return {"MOUSE LOCKED", "МЫШЬ ЗАФИКСИРОВАНА", false};
    case Status::roblox_running: return {"ROBLOX RUNNING", "ROBLOX ЗАПУЩЕН", false};
    case Status::waiting_for_roblox: return {"WAITING FOR ROBLOX", "ЖДЁМ ROBLOX", false};
    case Status::any_window: break;
  }
  return {"READY · ANY WINDOW", "ГОТОВ · ЛЮБОЕ ОКНО", false};
}

void status_bar(ImVec2 o, ImVec2 size) {
  const float s = ui::scale();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const auto [a, b, cy] = ui::bottom_strip(o, size, kStatusH);
  list->AddCircleFilled({a.x + 18 * s, cy}, 2.5f * s, ui::kMute);
  const StatusText st = status_text(status_of({g->calibrating, g->macro_off, g->engine.running,
                                               g->mouse_locked, g->only_roblox, g->roblox_running}));
  ImFont* mono = ui::face(ui::Face::mono);
  const char* text = ui::tr(st.en, st.ru);
  const float tw = ui::spaced(nullptr, mono, 10.5f, {}, ui::kFg, text);
  ui::spaced(list, mono, 10.5f, {(a.x + b.x - tw) / 2, cy - 10.5f * s / 2},
             st.bright ? ui::kFg : ui::kMute, text);
  const std::string build = "build " + std::string(ravek::kBuildVersion);
  const float bw = ui::spaced(nullptr, mono, 10.5f, {}, ui::kDim, build);
  ui::spaced(list, mono, 10.5f, {b.x - 18 * s - bw, cy - 10.5f * s / 2}, ui::kDim, build);
}

void profile_card(ImVec2 side_min, ImVec2 side_max) {
  const float s = ui::scale();
  const ImVec2 a{side_min.x + 10 * s, side_max.y - 68 * s}, b{side_max.x - 12 * s, side_max.y - 10 * s};
  ImGui::SetCursorScreenPos(a);
  if (ImGui::InvisibleButton("##foot", {b.x - a.x, b.y - a.y})) g->page = kPageProfiles;
  const float hv = ui::anim(ImGui::GetItemID(), ImGui::IsItemHovered() ? 1.0f : 0.0f, 14);
  ImDrawList* list = ImGui::GetWindowDrawList();
  if (ui::volume)
    ui::slab(list, a, b, 10 * s, 2.5f * s);
  else
    list->AddLine({side_min.x + 14 * s, a.y - 2 * s}, {side_max.x - 14 * s, a.y - 2 * s}, ui::white(0x11));
  list->AddRectFilled(a, b, ui::white(static_cast<int>(10 * hv)), 10 * s);
  ui::spaced(list, ui::face(ui::Face::mono), 10, {a.x + 18 * s, a.y + 14 * s}, ui::kDim, ui::tr("PROFILE", "ПРОФИЛЬ"));
  const std::string& name = current_profile_name();
  list->PushClipRect(a, {b.x - 26 * s, b.y}, true);
  list->AddText(ui::face(ui::Face::bold), 15 * s, {a.x + 18 * s, a.y + 32 * s}, ui::kFg, name.c_str());
  list->PopClipRect();
  const float tip_x = b.x - 15 * s + 2 * s * hv, cy = (a.y + b.y) / 2;
  const ImU32 c = ui::white(static_cast<int>((0.4f + 0.5f * hv) * 255));
  list->AddLine({tip_x - 4 * s, cy - 4 * s}, {tip_x, cy}, c, 1.5f * s);
  list->AddLine({tip_x, cy}, {tip_x - 4 * s, cy + 4 * s}, c, 1.5f * s);
}

void sidebar(ImVec2 o, ImVec2 size) {
  const float s = ui::scale();
  const ImVec2 a{o.x, o.y + kHeaderH * s}, b{o.x + kSideW * s, o.y + size.y - kStatusH * s};
  ImGui::SetCursorScreenPos(a);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {4 * s, 4 * s});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {10 * s, 10 * s});
  ImGui::BeginChild("side", {b.x - a.x, b.y - a.y}, ImGuiChildFlags_AlwaysUseWindowPadding,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(a, b, 0xbe060606);
  list->AddLine({b.x - 1, a.y}, {b.x - 1, b.y}, ui::kHairline);
  for (const NavEntry& e : kNav) {
    const bool selected = nav_shows_selected(e.page, g->page);
    const std::string label = std::string(ui::tr(e.en, e.ru)) + "##nav";
    if (ui::nav_item(e.icon, label.c_str(), selected)) g->page = e.page;
  }
  profile_card(a, b);
  ImGui::EndChild();
  ImGui::PopStyleVar(2);
}

// A page not built yet: its title only.
void page_title_only(int page) {
  for (const NavEntry& e : kNav)
    if (e.page == page) label_at(C0, ui::tr(e.en, e.ru), ui::kDim, 21, ui::face(ui::Face::display));
}

void draw_page() {
  switch (g->page) {
    case kPageMacro: page_macro(); return;
    case kPageCurve: page_curve(); return;
    case kPageEngine: page_engine(); return;
    case kPageProfiles: page_profiles(); return;
    case kPageLook: page_look(); return;
    case kPageBall: page_ball(); return;
    case kPageTools: page_tools(); return;
    case kPageInputLab: page_lab(); return;
    case kPageAbout: page_account(); return;
    case kPageOverlay: page_overlay(); return;
    default: page_title_only(g->page); return;
  }
}

void calibration_toast(ImVec2 o, ImVec2 size) {
  if (!calibration_toast_shown(g->calibrating, g->page)) return;
  const float s = ui::scale();
  const char* text = ui::tr("Calibrating your PC… ~5 s", "Калибровка ПК… ~5 с");
  ImFont* body = ui::face(ui::Face::body);
  const float tw = body->CalcTextSizeA(13.5f * s, FLT_MAX, 0, text).x;
  const ImVec2 b{o.x + size.x - 28 * s, o.y + size.y - (kStatusH + 28) * s};
  const ImVec2 a{b.x - tw - 28 * s, b.y - 36 * s};
  ImDrawList* list = ImGui::GetForegroundDrawList();
  list->AddRectFilled(a, b, 0xf00c0c0c, 10 * s);
  ui::border_rect(list, a, b, 10 * s, 0.2f);
  list->AddText(body, 13.5f * s, {a.x + 14 * s, (a.y + b.y - 13.5f * s) / 2 - s}, ui::kFg, text);
}

// "Since 14:05 · 03.11.2026  ·  ", or nothing when the service gave no time.
std::string since_text() {
  if (g->macro_off_at == 0) return {};
  const std::time_t t = static_cast<std::time_t>(g->macro_off_at);
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &t) != 0) return {};
#else
  if (!localtime_r(&t, &local)) return {};
#endif
  // NOTE: the separator is kept out of the strftime pattern, which is read as bytes of
  //       the C runtime's locale, not as UTF-8.
  char clock[16], date[16];
  if (std::strftime(clock, sizeof clock, "%H:%M", &local) == 0 ||
      std::strftime(date, sizeof date, "%d.%m.%Y", &local) == 0)
    return {};
  return std::string(ui::tr("Since ", "С ")) + clock + " · " + date + "  ·  ";
}

// The service's switch-off notice: a modal layer below the title bar until dismissed with
// the button, Escape or Enter. The status bar keeps the state while it lasts.
void macro_off_notice() {
  if (!g->macro_off_popup || !g->macro_off) return;
  const float s = ui::scale();
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float top = 46 * s;
  const float in = ui::anim(ImGui::GetID("##mo_in"), 1, 10);
  ImGui::SetNextWindowPos({vp->Pos.x, vp->Pos.y + top});
  ImGui::SetNextWindowSize({vp->Size.x, vp->Size.y - top});
  ImGui::SetNextWindowFocus();
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, static_cast<int>(170 * in)));
  ImGui::Begin("##macro_off", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  ImGui::PopStyleColor();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float card_w = 470 * s, pad = 26 * s, inner = card_w - 2 * pad;
  const float x = vp->Pos.x + (vp->Size.x - card_w) / 2;
  const float y = vp->Pos.y + top + (vp->Size.y - top) * 0.18f + 12 * s * (1 - in);
  const int vtx0 = list->VtxBuffer.Size;

  // Content first (to learn its height), the card behind it afterwards.
  list->ChannelsSplit(2);
  list->ChannelsSetCurrent(1);
  ImGui::SetCursorScreenPos({x + pad, y + pad});
  ImGui::BeginGroup();
  const ImVec2 dot{x + pad + 4 * s, y + pad + 6 * s};
  ui::radial(list, dot, (6 + 4 * ui::pulse(1.1f)) * s, ui::white(140), 32);
  list->AddCircleFilled(dot, 3 * s, ui::white(255));
  ui::spaced(list, ui::face(ui::Face::mono), 10.5f, {dot.x + 12 * s, y + pad}, ui::kMute,
             ui::tr("NOTICE FROM RAVEK", "УВЕДОМЛЕНИЕ RAVEK"));
  ImGui::Dummy({inner, 22 * s});
  ui::text(ui::face(ui::Face::display), 21, ui::kFg, ui::tr("The macro is turned off", "Макрос временно отключён"));
  ImGui::Dummy({inner, 8 * s});
  const ImVec2 rp = ImGui::GetCursorScreenPos();
  ui::spaced(list, ui::face(ui::Face::mono), 10, rp, ui::kDim, ui::tr("REASON", "ПРИЧИНА"));
  ImGui::Dummy({inner, 16 * s});
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + inner);
  ui::text(ui::face(ui::Face::body), 14.5f, ui::kFg,
           g->macro_reason.empty() ? ui::tr("No reason given.", "Причина не указана.") : g->macro_reason);
  ImGui::Dummy({inner, 4 * s});
  const std::string line = since_text() + ui::tr("Spam and Lock mouse are off until it is turned back on.",
                                                 "Спам и Lock mouse не работают, пока его не включат.");
  ui::text(ui::face(ui::Face::body), 12.5f, ui::kMute, line);
  ImGui::PopTextWrapPos();
  ImGui::Dummy({inner, 14 * s});
  ImGui::SetCursorScreenPos({x + card_w - pad - 150 * s, ImGui::GetCursorScreenPos().y});
  const bool dismiss = ui::button(ui::tr("Got it", "Понятно"), {150 * s, 40 * s}, true) ||
                       ImGui::IsKeyPressed(ImGuiKey_Escape) || ImGui::IsKeyPressed(ImGuiKey_Enter) ||
                       ImGui::IsKeyPressed(ImGuiKey_KeypadEnter);
  ImGui::EndGroup();
  const float bottom = ImGui::GetItemRectMax().y + pad;

  list->ChannelsSetCurrent(0);
  const ImVec2 a{x, y}, b{x + card_w, bottom};
  ui::radial(list, {(a.x + b.x) / 2, (a.y + b.y) / 2}, card_w * 0.75f, ui::white(18), 64);
  list->AddRectFilled(a, b, 0xf50a0a0a, 16 * s);
  ui::border_rect(list, a, b, 16 * s, 0.2f);
  list->ChannelsMerge();
  // Fade the card with the veil.
  for (int i = vtx0; i < list->VtxBuffer.Size; ++i) {
    ImU32& c = list->VtxBuffer[i].col;
    c = ui::mul_alpha(c, in);
  }
  ImGui::End();
  if (dismiss) g->macro_off_popup = false;
}

}  // namespace

void main_frame() {
  motion_step();
  handle_events();
  play_ui_sounds();
  finish_dialog();
  apply_overlay();
  background();

  const float s = ui::scale();
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImVec2 o = vp->Pos, size = vp->Size;
  ui::begin_root_window();
  ui::title_bar(kHeaderH);
  header(o, size.x);
  status_bar(o, size);
  sidebar(o, size);

  C0 = {o.x + (kSideW + 14) * s, o.y + (kHeaderH + 14) * s};
  C1 = {o.x + size.x - 14 * s, o.y + size.y - (kStatusH + 14) * s};
  ui::page_transition(g->page);
  if (g->page == kPageCurve)
    subpage_back(ui::tr("SPEED CURVE", "КРИВАЯ СКОРОСТИ"), kPageMacro, "Macro", "Макрос");
  else if (g->page == kPageInputLab)
    subpage_back("INPUT LAB", kPageMacro, "Macro", "Макрос");
  draw_page();
  calibration_toast(o, size);
  ImGui::End();

  macro_off_notice();
  if (g_save_later) {
    g_save_later = false;
    save_settings();
  }
  g->keys_blocked = g->rebinding != kRebindNone || calibration_owns_engine() || ImGui::GetIO().WantTextInput;
}

}  // namespace rvapp
