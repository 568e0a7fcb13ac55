// The Look page: which background runs behind the interface, its effect parameters with a
// live preview, how it answers the user, and the interface options (3D cards, language,
// frame-rate cap). Every change is saved at once; sliders save on the next frame.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app.h"
#include "app_settings.h"
#include "draw.h"
#include "look.h"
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

constexpr Text kBgNames[] = {{"Grid", "Сетка"}, {"Cubes", "Кубики"}, {"Waves", "Волны"}, {"Dust", "Пыль"},
                             {"Snow", "Снег"},  {"Comets", "Кометы"}, {"Off", "Выкл"}};
constexpr Text kBgCaps[] = {{"GRID", "СЕТКА"}, {"CUBES", "КУБИКИ"}, {"WAVES", "ВОЛНЫ"}, {"DUST", "ПЫЛЬ"},
                            {"SNOW", "СНЕГ"},  {"COMETS", "КОМЕТЫ"}, {"OFF", "ВЫКЛ"}};

constexpr Text kIntensityTip[] = {
    {"How brightly the squares light up by themselves.", "Насколько ярко сами по себе вспыхивают клетки."},
    {"How fast the cubes spin.", "Как быстро вращаются кубики."},
    {"Brightness of the glint that runs along the lines.", "Яркость блика, который бежит по линиям."},
    {"How strongly the dust twinkles.", "Насколько сильно мерцает пыль."},
    {"How strongly the wind sways the snow.", "Насколько сильно ветер качает снег."},
    {"How bright the tails are.", "Насколько ярко светятся хвосты."},
};

constexpr int kFpsChoices[] = {30, 60, 120, 144, 0};

int bg_index() { return static_cast<int>(ui::look.bg); }
bool background_drawn() { return ui::look.bg != ui::Bg::Off; }

// The label and help of one effect parameter for the current kind.
void fx_texts(ui::Fx fx, const char** label, const char** help) {
  const ui::Bg bg = ui::look.bg;
  switch (fx) {
    case ui::Fx::Bright:
      *label = ui::tr("Brightness", "Яркость");
      *help = ui::tr("How bright the whole effect is.", "Насколько ярок весь эффект.");
      return;
    case ui::Fx::Intensity:
      *label = ui::tr("Intensity", "Интенсивность");
      *help = kIntensityTip[std::min(bg_index(), 5)]();
      return;
    case ui::Fx::Count:
      *label = ui::tr("Count", "Количество");
      *help = ui::tr("Number of elements; capped so the effect stays light on the PC.",
                     "Сколько элементов; есть верхний предел, чтобы эффект не грузил ПК.");
      return;
    case ui::Fx::Speed:
      *label = ui::tr("Speed", "Скорость");
      *help = ui::tr("How fast the effect moves.", "Как быстро движется эффект.");
      return;
    case ui::Fx::Size:
      *label = ui::tr("Size", "Размер");
      *help = bg == ui::Bg::Grid    ? ui::tr("Square size.", "Размер клеток.")
              : bg == ui::Bg::Waves ? ui::tr("Wave height.", "Высота волн.")
                                    : ui::tr("Size of each element.", "Размер каждого элемента.");
      return;
    case ui::Fx::Glow:
      if (bg == ui::Bg::Grid) {
        *label = ui::tr("Lamp brightness", "Яркость лампы");
        *help = ui::tr("The cursor is a lamp: how brightly it lights the squares and how high they rise. 0 turns it off.",
                       "Курсор — лампа: насколько ярко она освещает клетки и как высоко они поднимаются. 0 — выключить.");
      } else {
        *label = ui::tr("Glow", "Свечение");
        *help = ui::tr("Soft halo around each light.", "Мягкий ореол вокруг каждого огонька.");
      }
      return;
    case ui::Fx::Tail:
      *label = ui::tr("Tail length", "Длина хвоста");
      *help = ui::tr("How long the comets' tails are.", "Насколько длинные хвосты у комет.");
      return;
    case ui::Fx::Reach:
      *label = ui::tr("Lamp reach", "Дальность лампы");
      *help = ui::tr("How far the lamp's light reaches.", "Как далеко достаёт свет лампы.");
      return;
  }
}

// A percentage slider on one look value; its id is "##fx" and a number.
void fx_slider(int number, const char* label, const char* help, float* value, float lo, float hi, float def) {
  char id[16];
  std::snprintf(id, sizeof id, "##fx%d", number);
  num_slider(label, help, id, value, lo, hi, def, "%", 100, false, 170);
}

// [bg] The kind, in two rows of choices; only the row holding it shows a selection.
void background_card(ImVec2 size) {
  if (ui::begin_section("bg", ui::tr("BACKGROUND", "ФОН"), size, "", false,
                        ui::tr("The effect behind the interface. Off: plain black, nothing is drawn.",
                               "Эффект за интерфейсом. «Выкл» — чистый чёрный фон, ничего не рисуется."))) {
    const float s = ui::scale();
    const float w = ImGui::GetContentRegionAvail().x;
    const char* row1[] = {kBgNames[0](), kBgNames[1](), kBgNames[2](), kBgNames[3]()};
    const char* row2[] = {kBgNames[4](), kBgNames[5](), kBgNames[6]()};
    const int kind = bg_index();
    int v1 = kind <= 3 ? kind : -1, v2 = kind >= 4 ? kind - 4 : -1;
    const ImVec2 o = ImGui::GetCursorScreenPos();
    if (ui::segmented("bg", row1, 4, &v1, 0, w)) {
      ui::look.bg = static_cast<ui::Bg>(v1);
      save_settings();
    }
    at(o.x, o.y + 40 * s);
    if (ui::segmented("bg2", row2, 3, &v2, 0, w)) {
      ui::look.bg = static_cast<ui::Bg>(v2 + 4);
      save_settings();
    }
  }
  ui::end_section();
}

// [fx] The current kind's parameters and a reset to their defaults.
void effect_card(ImVec2 size) {
  const int kind = bg_index();
  if (ui::begin_section("fx", ui::tr("EFFECT SETTINGS", "НАСТРОЙКИ ЭФФЕКТА"), size, kBgCaps[kind](), false)) {
    const float s = ui::scale();
    if (!background_drawn()) {
      para(ui::tr("The background is off: plain black, nothing is drawn or computed, the lowest load on the PC. "
                  "Reactions need a background.",
                  "Фон выключен: чистый чёрный, ничего не рисуется и не считается — минимальная нагрузка на ПК. "
                  "Реакциям нужен фон."),
           ui::kMute, 12.5f);
    } else {
      for (int f = 0; f < ui::kFxCount; ++f) {
        const auto fx = static_cast<ui::Fx>(f);
        if (!ui::fx_has(ui::look.bg, fx)) continue;
        const ui::FxRange r = ui::fx_range(fx);
        const char *label, *help;
        fx_texts(fx, &label, &help);
        fx_slider(f, label, help, &ui::look.param(ui::look.bg, fx), r.min, r.max, r.def);
      }
      const ImVec2 p = ImGui::GetCursorScreenPos();
      at(p.x + ImGui::GetContentRegionAvail().x - 120 * s, p.y + 10 * s);
      if (ui::button(ui::tr("Reset", "Сбросить"), {120 * s, 34 * s})) {
        ui::look.reset(ui::look.bg);
        save_settings();
      }
    }
  }
  ui::end_section();
}

// [react] Whether and how strongly the background answers clicks, keys and the cursor.
void reactions_card(ImVec2 size) {
  const bool on = ui::look.react && background_drawn();
  if (ui::begin_section(
          "react", ui::tr("REACTIONS", "РЕАКЦИИ"), size, on ? ui::tr("ON", "ВКЛ") : ui::tr("OFF", "ВЫКЛ"), on,
          ui::tr("Each background answers in its own way. Grid: the cursor is a lamp, a click springs the squares "
                 "apart. Waves: the cursor lifts the lines, a click ripples them. Comets: the cursor pushes them "
                 "aside; hold the button to pull them in, let go to blow them apart.",
                 "Каждый фон отвечает по-своему. Сетка: курсор — лампа, клик раздвигает клетки. Волны: курсор "
                 "приподнимает линии, клик пускает рябь. Кометы: курсор их отталкивает; зажмите кнопку — "
                 "притянутся, отпустите — разлетятся."))) {
    const float s = ui::scale();
    ui::begin_row(ui::tr("React to actions", "Реакции на действия"), 40 * s, 22 * s,
                  ui::tr("The background answers your clicks, keys and cursor. Needs a background.",
                         "Фон отвечает на клики, клавиши и курсор. Нужен фон."));
    if (ui::toggle("##react", &ui::look.react)) save_settings();
    ui::end_row();

    const char* sources[] = {ui::tr("Clicks", "Клики"), ui::tr("Keys", "Клавиши"), ui::tr("Cursor", "Курсор")};
    bool* const flags[] = {&ui::look.react_clicks, &ui::look.react_keys, &ui::look.react_cursor};
    ui::begin_row(ui::tr("Sources", "Источники"), ui::chips_width(sources, 3), 32 * s,
                  ui::tr("Keys start where they sit on a keyboard; the macro's own keystrokes never count.",
                         "Клавиша — волна из её места на клавиатуре; нажатия самого макроса не считаются."));
    if (ui::chips("src", sources, 3, flags)) save_settings();
    ui::end_row();

    fx_slider(100, ui::tr("Strength", "Сила"),
              ui::tr("How strongly the background answers.", "Насколько сильно отвечает фон."),
              &ui::look.react_strength, 0.25f, 2.0f, 1.0f);
    fx_slider(101, ui::tr("Reach", "Радиус"),
              ui::tr("How far a wave travels and how wide the cursor stirs.",
                     "Как далеко идёт волна и насколько широко действует курсор."),
              &ui::look.react_size, 0.5f, 1.5f, 1.0f);
  }
  ui::end_section();
}

// [ui] 3D cards, language and the frame-rate cap.
void interface_card(ImVec2 size) {
  char fps[24];
  std::snprintf(fps, sizeof fps, "%.0f FPS", static_cast<double>(ImGui::GetIO().Framerate));
  if (ui::begin_section("ui", ui::tr("INTERFACE", "ИНТЕРФЕЙС"), size, fps, false)) {
    const float s = ui::scale();
    ui::begin_row(ui::tr("3D cards", "Объёмные карточки"), 40 * s, 22 * s,
                  ui::tr("On: main cards and the active tab have depth. Off: flat cards with thin borders.",
                         "Вкл: главные карточки и активная вкладка объёмные. Выкл: плоские карточки с тонкими "
                         "границами."));
    if (ui::toggle("##3d", &ui::volume)) save_settings();
    ui::end_row();

    const char* langs[] = {"English", "Русский"};
    ui::begin_row(ui::tr("Language", "Язык"), seg_width(langs, 2), 32 * s);
    int lang = ui::lang ? 1 : 0;
    if (ui::segmented("lang", langs, 2, &lang)) {
      ui::lang = lang;
      save_settings();
    }
    ui::end_row();

    const char* choices[] = {"30", "60", "120", "144", ui::tr("Monitor", "Монитор")};
    int pick = 4;
    for (int i = 0; i < 4; ++i)
      if (ui::fps_cap == kFpsChoices[i]) pick = i;
    ui::begin_row(ui::tr("FPS limit", "Лимит FPS"), seg_width(choices, 5), 32 * s,
                  ui::tr("Also limits the background. 30 FPS in the background, paused when minimized. The macro "
                         "never waits for the interface.",
                         "Ограничивает и фон. 30 FPS в фоне, пауза при сворачивании. Макрос никогда не ждёт "
                         "интерфейс."));
    if (ui::segmented("fps", choices, 5, &pick)) ui::fps_cap = kFpsChoices[pick];  // saved with the next save
    ui::end_row();
  }
  ui::end_section();
}

// The frame the live background shows through.
void preview_frame(ImVec2 a, ImVec2 b) {
  const float s = ui::scale();
  ImDrawList* list = ImGui::GetWindowDrawList();
  ui::border_rect(list, a, b, 12 * s, 0.12f);
  list->AddRectFilled({a.x + 1, a.y + 1}, {b.x - 1, a.y + 40 * s}, 0xe1080808, 12 * s, ImDrawFlags_RoundCornersTop);
  ui::spaced(list, ui::face(ui::Face::mono), 11.5f, {a.x + 18 * s, a.y + 15 * s}, ui::kFg, ui::tr("PREVIEW", "ПРЕДПРОСМОТР"));
  list->AddLine({a.x + 14 * s, a.y + 40 * s}, {b.x - 14 * s, a.y + 40 * s}, ui::kHairline);
}

}  // namespace

void page_look() {
  const float s = ui::scale();
  const float gap = 12 * s;
  const float w = C1.x - C0.x, h = C1.y - C0.y;
  const float left = std::floor((w - gap) / 2), right = w - left - gap;
  const float bg_h = 150 * s, react_h = 244 * s, ui_h = 196 * s;

  at(C0.x, C0.y);
  background_card({left, bg_h});
  at(C0.x, C0.y + bg_h + gap);
  effect_card({left, std::max(h - bg_h - gap, 60 * s)});

  const float rx = C0.x + left + gap;
  at(rx, C0.y);
  reactions_card({right, react_h});
  at(rx, C0.y + react_h + gap);
  interface_card({right, ui_h});
  const float py = C0.y + react_h + gap + ui_h + gap;
  if (C1.y - py > 50 * s) preview_frame({rx, py}, {rx + right, C1.y});
}

}  // namespace rvapp
