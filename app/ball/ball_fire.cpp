// The ball presets by index, the choice of a ray, and firing the selected preset.
#include "ball_fire.h"

#include <mutex>

#include "app.h"
#include "tunables.h"

namespace rvapp {

namespace {

struct Builtin {
  std::vector<int> angles;
  std::vector<int> strengths;
  const char* en;
  const char* ru;
};

// Index 6 ("Random") has no rays: each shot draws an angle of its own.
const Builtin& builtin(int index) {
  static const Builtin kBuiltins[kBallBuiltins] = {
      {{-90}, {}, "Left", "Влево"},
      {{-45}, {}, "Up-left", "Влево-вверх"},
      {{0}, {}, "Up", "Вверх"},
      {{45}, {}, "Up-right", "Вправо-вверх"},
      {{90}, {}, "Right", "Вправо"},
      {{90, -90}, {}, "Right + Left", "Вправо + Влево"},
      {{}, {}, "Random", "Случайно"},
      {{0, 90, 0, -90}, {}, "Regular", "Обычный"},
      {{0, 90, -90, 45, -45}, {}, "Mix", "Микс"},
      {{45, -45, 57, -57}, {}, "ZigZag", "Зигзаг"},
      {{0, 79, 43, -43}, {100, 100, 65, 65}, "Circle right", "Круг вправо"},
      {{0, -79, -43, 43}, {100, 100, 65, 65}, "Circle left", "Круг влево"},
  };
  return kBuiltins[index >= 0 && index < kBallBuiltins ? index : kBallDefaultPreset];
}

}  // namespace

BallPreset builtin_ball_preset(int index) {
  const Builtin& b = builtin(index);
  BallPreset p;
  p.angles = b.angles;
  p.strengths = b.strengths;
  p.random = b.angles.empty();
  return p;
}

BallPreset ball_preset(int index) {
  const auto& user = g->ball_presets;
  if (index >= kBallBuiltins && static_cast<size_t>(index - kBallBuiltins) < user.size())
    return user[static_cast<size_t>(index - kBallBuiltins)];
  return builtin_ball_preset(index);
}

BallAim ball_pick(const BallPreset& p, uint64_t& turn, std::mt19937& rng) {
  if (p.angles.empty()) return {std::uniform_int_distribution<int>(-90, 90)(rng), 100};
  const size_t n = p.angles.size();
  const size_t ray = p.random ? static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng))
                              : static_cast<size_t>(turn++ % n);
  return {p.angles[ray], ray < p.strengths.size() ? p.strengths[ray] : 100};
}

void ball_fire() {
  App& a = *g;
  if (a.ball.busy) return;
  // The turn moves on only when the worker takes the shot: a press dropped by its 100 ms
  // rule must not use up a ray ("Right + Left" would otherwise fire right twice).
  std::lock_guard lock(a.ball_mutex);
  uint64_t turn = a.ball_turn;
  const BallAim aim = ball_pick(ball_preset(a.ball_preset), turn, a.rng);
  if (a.ball.fire(aim.angle, aim.strength)) a.ball_turn = turn;
}

std::string ball_angle_name(int angle) {
  switch (angle) {
    case -90: return ui::tr("Left", "Влево");
    case -45: return ui::tr("Up-left", "Влево-вверх");
    case 0: return ui::tr("Up", "Вверх");
    case 45: return ui::tr("Up-right", "Вправо-вверх");
    case 90: return ui::tr("Right", "Вправо");
    default: return std::to_string(angle) + "°";
  }
}

std::string ball_preset_name(int index) {
  if (index >= kBallBuiltins) return ball_preset(index).name;
  const Builtin& b = builtin(index);
  return ui::tr(b.en, b.ru);
}

}  // namespace rvapp
