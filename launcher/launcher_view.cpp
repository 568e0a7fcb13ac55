// [SECTION] index: helpers, brand panel, bottom bar, right column, the frame.
#include "launcher_view.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "background.h"
#include "draw.h"
#include "imgui.h"
#include "motion.h"
#include "scale.h"
#include "theme.h"
#include "tunables.h"
#include "widgets.h"

namespace rvlaunch {

namespace {

// [SECTION] helpers

ImVec2 at(ImVec2 o, float x, float y) {
  const float s = ui::scale();
  return {o.x + x * s, o.y + y * s};
}

float wrapped_height(ImFont* font, float size, float wrap, const std::string& text) {
  return font->CalcTextSizeA(size * ui::scale(), FLT_MAX, wrap, text.data(), text.data() + text.size()).y;
}

// Plain text, wrapped to `wrap` pixels: never read as a format.
void wrapped(ImDrawList* list, ImFont* font, float size, ImVec2 pos, ImU32 colour, float wrap,
             const std::string& text) {
  list->AddText(font, size * ui::scale(), pos, colour, text.data(), text.data() + text.size(), wrap);
}

void live_dot(ImDrawList* list, ImVec2 centre, bool live) {
  const float s = ui::scale();
  if (live) {
    ui::radial(list, centre, (4 * ui::pulse(1.1f) + 6) * s, ui::white(0x8c), 48);
    list->AddCircleFilled(centre, 2.5f * s, ui::white(255));
  } else {
    list->AddCircleFilled(centre, 2.5f * s, ui::kDim);
  }
}

// [SECTION] brand panel

void brand_panel(ImVec2 o, float height, int max_kps) {
  const float s = ui::scale();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 a = at(o, 0, kTitleH), b = at(o, kBrandW, height - kBottomH);
  list->AddRectFilled(a, b, 0xaa050505);
  list->AddLine({b.x - 1, a.y}, {b.x - 1, b.y}, ui::kHairline);
  ui::logo(list, at(o, 36, kTitleH + 40), 56 * s, ui::kFg, true);
  list->AddText(ui::face(ui::Face::display), 32 * s, at(o, 36, kTitleH + 110), ui::kFg, "ravek");
  list->AddText(ui::face(ui::Face::body), 13.5f * s, at(o, 36, kTitleH + 156), ui::kMute,
                ui::tr("Key spam macro for Windows", "Макрос спама клавиш для Windows"));

  const float y = kTitleH + 204;
  const std::string title = max_kps >= 1 ? ui::tr("Your PC: up to ", "Ваш ПК: до ") +
                                               ui::fmt_int(max_kps) + " KPS"
                                         : ui::tr("Speed of your PC", "Скорость под ваш ПК");
  ui::spaced(list, ui::face(ui::Face::mono), 11, at(o, 36, y + 2), ui::kDim, "01");
  list->AddText(ui::face(ui::Face::bold), 13.5f * s, at(o, 66, y), ui::kFg, title.data(), title.data() + title.size());
  list->AddText(ui::face(ui::Face::body), 12.5f * s, at(o, 66, y + 20), ui::kMute,
                ui::tr("Calibration finds what your PC can send",
                       "Калибровка находит предел вашего ПК"));
}

// [SECTION] bottom bar

void bottom_bar(const Model& m, const ViewInput& in, ImVec2 o, ImVec2 size, ViewResult& out) {
  const float s = ui::scale();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const auto [a, b, cy] = ui::bottom_strip(o, size, kBottomH);

  ImFont* mono = ui::face(ui::Face::mono);
  const VersionLine v = version_line(m, in.download_running);
  const ImVec2 text_pos{a.x + 24 * s, cy - 11 * s / 2};
  const ImVec2 tsize = mono->CalcTextSizeA(11 * s, FLT_MAX, 0, v.text.data(), v.text.data() + v.text.size());
  list->AddText(mono, 11 * s, text_pos, v.bright ? ui::kFg : ui::kDim, v.text.data(),
                v.text.data() + v.text.size());
  if (v.link) {
    ImGui::SetCursorScreenPos(text_pos);
    if (ImGui::InvisibleButton("##update_link", {std::max(tsize.x, 1.0f), std::max(tsize.y, 1.0f)}))
      out.open_page = true;
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }

  const char* badge = badge_text(m.net);
  const bool online = m.net == Net::online;
  const float bw = ui::spaced(nullptr, mono, 10, {}, ui::kFg, badge);
  const float bx = o.x + size.x / 2 + 60 * s - bw / 2;
  ui::spaced(list, mono, 10, {bx, cy - 10 * s / 2}, online ? ui::kFg : ui::kDim, badge);
  live_dot(list, {bx - 10 * s, cy}, online);

  static const char* const kLangs[] = {"EN", "RU"};
  ImGui::SetCursorScreenPos({b.x - (24 + 88) * s, cy - 16 * s});
  int lang = ui::lang ? 1 : 0;
  if (ui::segmented("lang", kLangs, 2, &lang, 0, 88 * s)) {
    ui::lang = lang;
    out.lang_changed = true;
  }
}

// [SECTION] right column

float switch_off_card(const Model& m, ImVec2 pos, float w) {
  const float s = ui::scale();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const std::string reason = reason_text(m);
  // The button below still opens ravek: the card says what works and what does not.
  const std::string opens = ui::tr("ravek still opens: settings and profiles work, the macro does not run.",
                                   "ravek откроется: настройки и профили работают, макрос — нет.");
  const float wrap = w - 36 * s;
  const float reason_h = wrapped_height(ui::face(ui::Face::body), 13, wrap, reason);
  const float h = reason_h + 8 * s + wrapped_height(ui::face(ui::Face::body), 12.5f, wrap, opens) + 58 * s;
  const ImVec2 b{pos.x + w, pos.y + h};
  list->AddRectFilled(pos, b, 0xe6101010, 12 * s);
  list->PushClipRect(pos, {pos.x + 5 * s, b.y}, true);
  list->AddRectFilled(pos, {pos.x + 12 * s, b.y}, ui::white(0xe5), 12 * s);
  list->PopClipRect();
  ui::border_rect(list, pos, b, 12 * s, 0.35f);
  live_dot(list, {pos.x + 22 * s, pos.y + 21 * s}, true);
  const float tw = ui::spaced(list, ui::face(ui::Face::mono), 10.5f, {pos.x + 32 * s, pos.y + 15 * s}, ui::kFg,
                              ui::tr("MACRO IS OFF", "МАКРОС ОТКЛЮЧЁН"));
  list->AddText(ui::face(ui::Face::body), 12 * s, {pos.x + 32 * s + tw + 10 * s, pos.y + 14 * s}, ui::kMute,
                ui::tr("by the ravek team", "администрацией ravek"));
  wrapped(list, ui::face(ui::Face::body), 13, {pos.x + 20 * s, pos.y + 38 * s}, ui::kFg, wrap, reason);
  wrapped(list, ui::face(ui::Face::body), 12.5f, {pos.x + 20 * s, pos.y + 38 * s + reason_h + 8 * s}, ui::kMute, wrap, opens);
  return h;
}

float notice_card(const std::string& notice, ImVec2 pos, float w) {
  const float s = ui::scale();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float wrap = w - 40 * s;
  const float h = wrapped_height(ui::face(ui::Face::body), 13, wrap, notice) + 44 * s;
  ui::panel(pos, {pos.x + w, pos.y + h}, 12 * s);
  ui::spaced(list, ui::face(ui::Face::mono), 10, {pos.x + 20 * s, pos.y + 14 * s}, ui::kDim,
             ui::tr("NOTICE", "ОБЪЯВЛЕНИЕ"));
  wrapped(list, ui::face(ui::Face::body), 13, {pos.x + 20 * s, pos.y + 32 * s}, ui::kFg, wrap, notice);
  return h;
}

// Returns the bottom of the last element drawn.
float right_column(const Model& m, const ViewInput& in, ImVec2 o, ImVec2 size, ViewResult& out) {
  const float s = ui::scale();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float x0 = o.x + (kBrandW + 32) * s, w = o.x + size.x - 32 * s - x0;
  float y = o.y + (kTitleH + 26) * s;
  const bool offered = update_offered(m);
  const bool busy = in.check_running || in.download_running;

  if (offered) {
    const std::string note = update_note(m);
    wrapped(list, ui::face(ui::Face::bold), 13, {x0, y}, ui::kFg, w, note);
    y += wrapped_height(ui::face(ui::Face::bold), 13, w, note) + 12 * s;
  } else if (switch_off_card(m)) {
    y += switch_off_card(m, {x0, y}, w) + 12 * s;
  }

  const std::string label = std::string(action_label(m, in.check_running, in.download_running)) + "##action";
  ImGui::SetCursorScreenPos({x0, y});
  const float card_h = 80 * s;
  ui::begin_card("##action_card", {w, card_h});
  if (offered && start_beside_update(m)) {
    // Both ways on: try the update again, or start the version that is here.
    const float half = (ImGui::GetContentRegionAvail().x - 10 * s) / 2;
    if (ui::button(label.c_str(), {half, 44 * s}, true, !busy)) out.update = true;
    ImGui::SameLine(0, 10 * s);
    const std::string start = std::string(ui::tr("Start ravek", "Запустить ravek")) + "##start";
    if (ui::button(start.c_str(), {half, 44 * s}, false, !busy)) out.start_app = true;
  } else {
    // While the macro is off the start is no call to action: a plain button, not the bright one.
    const bool primary = !switch_off_card(m);
    if (ui::button(label.c_str(), {0, 44 * s}, primary, !busy)) (offered ? out.update : out.start_app) = true;
  }
  ui::end_card();
  y += card_h + 10 * s;

  if (in.download_running) {
    // The download's share as a bar too; the line below keeps the figure.
    const float p = std::isfinite(in.progress) ? std::clamp(in.progress, 0.0f, 1.0f) : 0.0f;
    const float shown = ui::anim(ImGui::GetID("##dl_bar"), p, 10);
    list->AddRectFilled({x0, y}, {x0 + w, y + 4 * s}, ui::white(0x1e), 2 * s);
    if (shown > 0) list->AddRectFilled({x0, y}, {x0 + w * shown, y + 4 * s}, ui::white(235), 2 * s);
    y += 4 * s + 10 * s;
  }
  const std::string line = message_line(m, in.download_running, in.progress);
  if (!line.empty()) {
    const ImU32 colour = in.download_running ? ui::kMute : (m.status_ok ? ui::kFg : ui::kMute);
    wrapped(list, ui::face(ui::Face::body), 12.5f, {x0 + 2 * s, y}, colour, w - 2 * s, line);
    y += wrapped_height(ui::face(ui::Face::body), 12.5f, w - 2 * s, line) + 12 * s;
  }

  if (m.have_conf && !m.conf.notice.empty()) y += notice_card(m.conf.notice, {x0, y}, w) + 12 * s;
  return y;
}

}  // namespace

// [SECTION] the frame

int needed_height(float content_bottom, float scale) {
  if (!(scale > 0)) scale = 1;
  const float h = std::ceil((content_bottom + (8 + kBottomH) * scale) / scale);
  return std::max(kWindowH, static_cast<int>(std::min(h, 100000.0f)));
}

ViewResult draw_launcher(const Model& m, const ViewInput& in) {
  ViewResult out;
  // The souls of ui::look (start-up forces the kind), answering this frame's clicks and keys.
  ui::react_imgui_input();
  ui::draw_background();
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImVec2 o = vp->Pos, size = vp->Size;
  ui::begin_root_window();
  ui::title_bar(kTitleH);
  brand_panel(o, size.y / ui::scale(), in.max_kps);
  const float bottom = right_column(m, in, o, size, out);
  bottom_bar(m, in, o, size, out);
  ImGui::End();
  out.height = needed_height(bottom - o.y, ui::scale());
  return out;
}

}  // namespace rvlaunch
