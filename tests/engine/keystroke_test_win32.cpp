// The INPUT records make_keystroke hands to SendInput.
#include "keystroke_win32.h"

#include <gtest/gtest.h>

#include "keys.h"

namespace ravek {
namespace {

TEST(MakeKeystroke, MouseButtons) {
  INPUT down, up;
  make_keystroke(1, down, up);
  EXPECT_EQ(down.type, static_cast<DWORD>(INPUT_MOUSE));
  EXPECT_EQ(up.type, static_cast<DWORD>(INPUT_MOUSE));
  EXPECT_EQ(down.mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_LEFTDOWN));
  EXPECT_EQ(up.mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_LEFTUP));
  EXPECT_EQ(down.mi.dx, 0);
  EXPECT_EQ(down.mi.dwExtraInfo, tag_spam);

  make_keystroke(5, down, up);
  EXPECT_EQ(down.mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_XDOWN));
  EXPECT_EQ(up.mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_XUP));
  EXPECT_EQ(down.mi.mouseData, static_cast<DWORD>(XBUTTON1));
  EXPECT_EQ(up.mi.mouseData, static_cast<DWORD>(XBUTTON1));
}

// Records are cleared first: nothing of a previous key survives in them.
TEST(MakeKeystroke, KeyboardRecordsAreCleanAndTagged) {
  INPUT down, up;
  make_keystroke(6, down, up);  // leaves mouse fields behind
  make_keystroke(0x45, down, up);
  EXPECT_EQ(down.type, static_cast<DWORD>(INPUT_KEYBOARD));
  EXPECT_EQ(down.ki.dwExtraInfo, tag_spam);
  EXPECT_EQ(down.ki.time, 0u);
  EXPECT_EQ(up.ki.dwFlags, down.ki.dwFlags | KEYEVENTF_KEYUP);
  EXPECT_EQ(up.ki.wScan, down.ki.wScan);
  if (down.ki.dwFlags & KEYEVENTF_SCANCODE) {
    EXPECT_EQ(down.ki.wVk, 0);
    EXPECT_EQ(down.ki.wScan, MapVirtualKeyW(0x45, MAPVK_VK_TO_VSC) & 0xFF);
  } else {
    EXPECT_EQ(down.ki.wVk, 0x45);
  }
}

// Keys whose scan code carries the E0 prefix are injected as extended keys.
TEST(MakeKeystroke, ExtendedKeys) {
  for (int code : {VK_RIGHT, VK_INSERT, VK_DELETE, VK_HOME, VK_RCONTROL}) {
    const auto vk = static_cast<uint16_t>(code);
    const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC_EX);
    if ((scan >> 8) != 0xE0) continue;  // this keyboard layout does not prefix it
    INPUT down, up;
    make_keystroke(vk, down, up);
    EXPECT_TRUE(down.ki.dwFlags & KEYEVENTF_EXTENDEDKEY) << vk;
    EXPECT_TRUE(up.ki.dwFlags & KEYEVENTF_EXTENDEDKEY) << vk;
  }
}

}  // namespace
}  // namespace ravek
