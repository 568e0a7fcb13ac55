// Keeping a window out of screen capture (recordings, streams, screenshots).
#pragma once

#include <windows.h>

namespace ravek {

// WDA_EXCLUDEFROMCAPTURE, which older SDK headers lack.
inline constexpr DWORD kWdaExcludeFromCapture = 0x11;

// Keeps `hwnd` out of captures, or lets captures show it again. True when the system did.
// NOTE: WDA_EXCLUDEFROMCAPTURE needs Windows 10 2004; older systems refuse it and take
//       WDA_MONITOR, which shows the window black in captures. Wine refuses both, and the
//       window simply stays capturable there.
inline bool exclude_from_capture(HWND hwnd, bool exclude) {
  if (!hwnd) return false;
  if (!exclude) return SetWindowDisplayAffinity(hwnd, WDA_NONE) != FALSE;
  return SetWindowDisplayAffinity(hwnd, kWdaExcludeFromCapture) || SetWindowDisplayAffinity(hwnd, WDA_MONITOR);
}

}  // namespace ravek
