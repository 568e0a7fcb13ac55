// Turns a key code into the press and release INPUT records that SendInput injects.
#pragma once

#include <windows.h>

#include <cstdint>

namespace ravek {

// Clears both records, then fills them as keystroke_plan decides, tagged with tag_spam.
void make_keystroke(uint16_t key, INPUT& down, INPUT& up);

}  // namespace ravek
