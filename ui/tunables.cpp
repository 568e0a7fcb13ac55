// Initial values of the UI framework's global switches (see tunables.h).
#include "tunables.h"

namespace ui {

int lang = 0;
int fps_cap = 60;
int hide_anim = 0;
bool volume = true;

}  // namespace ui
