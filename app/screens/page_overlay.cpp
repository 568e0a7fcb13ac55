// The Overlay page: a live preview of the bar and the music card on a mock desktop, the
// overlay's options (hide key, hide/show animation and its pace, capture, transparency,
// corners) and the items the bar shows. Every change is saved at once; sliders save on
// the next frame, and the overlay follows through apply_overlay on the next frame.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app.h"
#include "app_settings.h"
#include "draw.h"
#include "host.h"
#include "hotkeys.h"
#include "imgui_internal.h"  // ImGui::ShadeVertsLinearColorGradientKeepAlpha
#include "keys.h"
#include "layer.h"
#include "motion.h"
#include "overlay.h"
#include "scale.h"
#include "screens.h"
#include "theme.h"
#include "tunables.h"
#include "widgets.h"

namespace rvapp {

namespace {

struct Text {
  const char* en;
  const char* ru;
  const char* operator()() const { return ui::tr(en, ru); }
};

struct Tile {
  int bit;
  Text name, help;
};
constexpr Tile kTiles[] = {
    {kItemMacro, {"Macro", "Макрос"}, {"KPS, a dot while it runs", "KPS, точка — пока работает"}},
    {kItemRoblox, {"Roblox", "Roblox"}, {"Whether Roblox is running", "Запущен ли Roblox"}},
    {kItemLock, {"Lock mouse", "Lock mouse"}, {"On or off, and its key", "Вкл или выкл и клавиша"}},
    {kItemEngine, {"Engine", "Движок"}, {"The delivery mode", "Режим доставки"}},
    {kItemKeys, {"Keys", "Клавиши"}, {"Start key → spam key", "Старт → спам"}},
    {kItemShowKey, {"Show key", "Клавиша показа"}, {"Brings the window back", "Возвращает окно"}},
    {kItemMusic, {"Music", "Музыка"}, {"A card with what's playing", "Карточка: что играет"}},
    {kItemBall, {"Ball Curve", "Ball Curve"}, {"Its key and preset, lit after a shot", "Клавиша и пресет, вспыхивает после удара"}},
};

bool music_on() { return item_on(g->overlay_items, kItemMusic); }

// An animation or pace change: the overlay takes it now, and the window shows it once.
void apply_change() {
  ui::overlay_options(g->overlay, g->overlay_hide, g->overlay_round, g->overlay_alpha, g->overlay_anim,
                      g->overlay_pace);
  g->now_playing.set_active(g->overlay && music_on());
  save_settings();
  ui::preview_hide();
}

// The real bar and card, faded by the opacity, at their own size when the panel has room
// (shrunk text blurs and loses its hairlines); shrunk toward the panel's top centre only
// as far as it must to fit.
void preview_layers(ImDrawList* list, ImVec2 a, ImVec2 b) {
  static float bar_w = 0;  // the bar's width on the previous frame
  const float s = ui::scale();
  const ImVec2 c{std::floor((a.x + b.x) / 2), a.y};
  list->PushClipRect({a.x - 400 * s, a.y}, {b.x + 400 * s, b.y + 400 * s}, false);
  const int vtx0 = list->VtxBuffer.Size;
  const float top = a.y + 12 * s;
  bar_w = overlay_bar(list, {std::floor(c.x - bar_w / 2), top}).x;
  if (music_on()) music_card(list, {c.x - 116 * s, top + 36 * s + 6 * s}, true);
  ImVec2 lo{FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX};
  for (int i = vtx0; i < list->VtxBuffer.Size; ++i) {
    const ImVec2 v = list->VtxBuffer[i].pos;
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
  }
  float k = 1;
  if (hi.x > lo.x) k = std::min(k, (b.x - a.x - 16 * s) / std::max(hi.x - c.x, c.x - lo.x) / 2);
  if (hi.y > c.y) k = std::min(k, (b.y - a.y - 8 * s) / (hi.y - c.y));
  k = std::max(k, 0.5f);
  g_prev_c = c;
  g_prev_k = k;
  for (int i = vtx0; i < list->VtxBuffer.Size; ++i) {
    ImDrawVert& v = list->VtxBuffer[i];
    if (k < 1) v.pos = {c.x + (v.pos.x - c.x) * k, c.y + (v.pos.y - c.y) * k};
    v.col = ui::mul_alpha(v.col, g->overlay_alpha);
  }
  list->PopClipRect();
}

void mock_desktop(ImDrawList* list, ImVec2 a, ImVec2 b) {
  const float s = ui::scale();
  const int vtx0 = list->VtxBuffer.Size;
  list->AddRectFilled(a, b, IM_COL32(0x28, 0x20, 0x1e, 0xff), 8 * s);
  ImGui::ShadeVertsLinearColorGradientKeepAlpha(list, vtx0, list->VtxBuffer.Size, a, {a.x, b.y},
                                                IM_COL32(0x34, 0x28, 0x24, 0xff), IM_COL32(0x12, 0x0f, 0x0e, 0xff));
  list->AddRect(a, b, ui::kHairline, 8 * s);
  list->PushClipRect(a, b, true);
  // The product at the desktop's top right, as a wallpaper would carry it.
  ImFont* brand = ui::face(ui::Face::display);
  const float lh = 16 * s, lw = lh * 557 / 497;
  const float nw = brand->CalcTextSizeA(15.5f * s, FLT_MAX, 0, "ravek").x;
  const float x = b.x - 10 * s - nw - 6 * s - lw;
  ui::logo(list, {x, a.y + 10 * s}, lh, ui::white(0xbe), false);
  list->AddText(brand, 15.5f * s, {x + lw + 6 * s, a.y + 10 * s + (lh - 15.5f * s) / 2}, ui::white(0xbe), "ravek");
  list->PopClipRect();
}

void preview_card(ImVec2 size) {
  const float s = ui::scale();
  const ImVec2 p = ImGui::GetCursorScreenPos();
  if (ui::begin_section(
          "ovlprev", ui::tr("PREVIEW", "ПРЕДПРОСМОТР"), size, "", false,
          ui::tr("While ravek is hidden (hide key or tray), this bar stays on top of every window at the top centre "
                 "of the screen, the music card under it. When the window is open or only minimized, there is no "
                 "bar. It can't be moved, and clicks go through it to the game.",
                 "Пока ravek скрыт (клавишей скрытия или через трей), эта полоса висит поверх всех окон сверху по "
                 "центру экрана, карточка музыки — под ней. Когда окно открыто или просто свёрнуто, полосы нет. Её "
                 "нельзя сдвинуть, клики проходят сквозь неё в игру."))) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const ImVec2 a{o.x, o.y + 4 * s}, b{o.x + ImGui::GetContentRegionAvail().x, p.y + size.y - 16 * s};
    mock_desktop(list, a, b);
    preview_layers(list, a, b);
    if (!g->overlay) {
      list->PushClipRect(a, b, true);
      list->AddRectFilled(a, b, 0x96000000, 8 * s);
      list->PopClipRect();
    }
    const char* state = g->overlay ? ui::tr("ON", "ВКЛ") : ui::tr("OFF", "ВЫКЛ");
    ImFont* mono = ui::face(ui::Face::mono);
    const float right = p.x + size.x - 68 * s;
    const float tw = ui::spaced(nullptr, mono, 10.5f, {}, ui::kFg, state);
    ui::spaced(list, mono, 10.5f, {right - tw, p.y + 16 * s}, g->overlay ? ui::kFg : ui::kMute, state);
    ImGui::SetCursorScreenPos({right + 10 * s, p.y + 10 * s});
    if (ui::toggle("##ovl", &g->overlay)) save_settings();
  }
  ui::end_section();
}

void hide_key_row() {
  const float s = ui::scale();
  const std::string name = ravek::key_name(g->hide_key.load());
  ui::begin_row(ui::tr("Hide key", "Клавиша скрытия"), key_box_width(name.c_str()), 36 * s,
                ui::tr("Hides and shows ravek from anywhere, even in game. A hidden window goes to the tray: click "
                       "the icon to bring it back.",
                       "Скрывает и показывает ravek откуда угодно, даже в игре. Скрытое окно уходит в трей — клик "
                       "по значку возвращает его."));
  if (ui::key_box("##hide", name.c_str(), g->rebinding == kRebindHide)) rebind(kRebindHide);
  ui::end_row();
}

void animation_rows() {
  const float s = ui::scale();
  if (g->overlay) {
    const char* anims[] = {ui::tr("Morph", "Морф"), ui::tr("Island", "Остров")};
    ui::begin_row(ui::tr("Animation", "Анимация"), seg_width(anims, 2), 32 * s,
                  ui::tr("Morph: the bar turns straight into the window. Island: it stretches across, then drops "
                         "open, like Dynamic Island. Pick one to see it once.",
                         "Морф: полоса сразу перетекает в окно. Остров: растягивается в ширину, потом раскрывается "
                         "вниз, как Dynamic Island. Выберите — окно покажет её один раз."));
    if (ui::segmented("ovlanim", anims, 2, &g->overlay_anim)) apply_change();
    ui::end_row();
  } else {
    const char* anims[] = {ui::tr("Fade", "Плавно"), ui::tr("Zoom", "Зум"), ui::tr("Slide", "Сдвиг"),
                           ui::tr("Old TV", "Старый ТВ")};
    ui::begin_row(ui::tr("Animation", "Анимация"), seg_width(anims, 4), 32 * s,
                  ui::tr("How the window hides and shows without the overlay. Pick one to see it once.",
                         "Как окно скрывается и появляется без оверлея. Выберите — окно покажет один раз."));
    if (ui::segmented("anim", anims, 4, &ui::hide_anim)) apply_change();
    ui::end_row();
  }
  const char* paces[] = {ui::tr("Very smooth", "Очень плавно"), ui::tr("Smooth", "Плавно"), ui::tr("Fast", "Быстро")};
  ui::begin_row(ui::tr("Smoothness", "Плавность"), seg_width(paces, 3), 32 * s,
                ui::tr("How long the window takes to come out of the bar and go back. Pick one to see it once.",
                       "Сколько длится выход окна из полосы и возврат в неё. Выберите — окно покажет один раз."));
  ImGui::BeginDisabled(!g->overlay);
  if (ui::segmented("ovlpace", paces, 3, &g->overlay_pace)) apply_change();
  ImGui::EndDisabled();
  ui::end_row();
}

void options_card(ImVec2 size) {
  if (ui::begin_section("ovl", ui::tr("OVERLAY", "ОВЕРЛЕЙ"), size)) {
    const float s = ui::scale();
    hide_key_row();
    animation_rows();
    ui::begin_row(ui::tr("Hide from capture", "Скрыть от записи"), 40 * s, 22 * s,
                  ui::tr("OBS, Discord and screenshots don't see the overlay; it stays on your screen.",
                         "OBS, Discord и скриншоты не видят оверлей, на вашем экране он остаётся."));
    if (ui::toggle("##ovlsp", &g->overlay_hide)) save_settings();
    ui::end_row();
    float see_through = 1 - g->overlay_alpha;
    if (num_slider(ui::tr("Transparency", "Прозрачность"),
                   ui::tr("How see-through the bar and the card are: 0% is solid.",
                          "Насколько просвечивают полоса и карточка: 0% — непрозрачные."),
                   "##alpha", &see_through, 0, 0.8f, 0, "%", 100, false, 170))
      g->overlay_alpha = std::clamp(1 - see_through, 0.2f, 1.0f);
    num_slider(ui::tr("Corners", "Углы"),
               ui::tr("From sharp to a full pill.", "От острых до полностью круглых, как таблетка."), "##round",
               &g->overlay_round, 0, 1, 1, "%", 100, false, 170);
  }
  ui::end_section();
}

void item_tile(int index, ImVec2 a, ImVec2 b) {
  const float s = ui::scale();
  const Tile& t = kTiles[index];
  ImDrawList* list = ImGui::GetWindowDrawList();
  const bool set = item_on(g->overlay_items, t.bit);
  const float on = ui::anim(7100 + static_cast<unsigned>(index), set ? 1.0f : 0.0f, 14);
  list->AddRectFilled(a, b, ui::white_f(0.025f + 0.035f * on), 8 * s);
  list->AddRect(a, b, ui::white_f(0.06f + 0.08f * on), 8 * s);

  ImFont* bold = ui::face(ui::Face::bold);
  ImFont* body = ui::face(ui::Face::body);
  const float wrap = b.x - a.x - 72 * s;
  const char* help = t.help();
  const ImVec2 ns = bold->CalcTextSizeA(13.5f * s, FLT_MAX, 0, t.name());
  const ImVec2 hs = body->CalcTextSizeA(12 * s, FLT_MAX, wrap, help);
  const float top = (a.y + b.y - (ns.y + 4 * s + hs.y)) / 2;
  const ImU32 name_col = ImGui::GetColorU32(ImLerp(ImGui::ColorConvertU32ToFloat4(ui::kMute),
                                                   ImGui::ColorConvertU32ToFloat4(ui::kFg), on));
  list->AddText(bold, 13.5f * s, {a.x + 12 * s, top}, name_col, t.name());
  list->AddText(body, 12 * s, {a.x + 12 * s, top + ns.y + 4 * s}, ui::kDim, help, nullptr, wrap);

  bool value = set;
  ImGui::PushID(index);
  ImGui::SetCursorScreenPos({b.x - 50 * s, (a.y + b.y) / 2 - 11 * s});
  if (ui::toggle("##item", &value)) {
    g->overlay_items ^= 1 << t.bit;
    save_settings();
  }
  ImGui::PopID();
}

void items_card(ImVec2 size) {
  if (ui::begin_section(
          "ovlitems", ui::tr("WHAT IT SHOWS", "ЧТО ПОКАЗЫВАТЬ"), size, "", false,
          ui::tr("The logo is always there. Macro: KPS and a dot lit while it runs. Ball Curve: its key and preset, "
                 "lit after a shot; it shows while Ball Curve is on. Music: a card under the bar with what Spotify "
                 "or another player is playing.",
                 "Логотип есть всегда. Макрос: KPS и точка, которая горит, пока он работает. Ball Curve: клавиша и "
                 "пресет, вспыхивает после удара; видна, пока Ball Curve включён. Музыка: карточка под полосой — "
                 "что играет в Spotify или другом плеере."))) {
    const float s = ui::scale();
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    constexpr int kCount = static_cast<int>(std::size(kTiles)), kRows = (kCount + 1) / 2;
    const float tw = (avail.x - 8 * s) / 2;
    const float th = std::min((avail.y - 16 * s - 8 * s * (kRows - 1)) / kRows, 76 * s);
    for (int i = 0; i < kCount; ++i) {
      const float x = o.x + static_cast<float>(i % 2) * (tw + 8 * s);
      const float y = o.y + static_cast<float>(i / 2) * (th + 8 * s);
      item_tile(i, {x, y}, {x + tw, y + th});
    }
  }
  ui::end_section();
}

}  // namespace

void page_overlay() {
  if (music_on()) refresh_track();
  const float s = ui::scale();
  const float gap = 12 * s;
  const float w = C1.x - C0.x, h = C1.y - C0.y;
  const float prev_h = (176 + 54 + 16) * s;  // the bar and the card at their own size
  const float left = std::floor((w - gap) / 2), right = w - left - gap;
  const float rest = std::max(h - prev_h - gap, 60 * s);
  at(C0.x, C0.y);
  preview_card({w, prev_h});
  at(C0.x, C0.y + prev_h + gap);
  options_card({left, rest});
  at(C0.x + left + gap, C0.y + prev_h + gap);
  items_card({right, rest});
}

}  // namespace rvapp
