// Releasing COM interfaces held in plain pointers, for the Windows edges that keep them in
// their module state rather than in smart pointers.
#pragma once

namespace ravek {

// Releases `p` once and forgets it, so a second call (or a late shut-down) does nothing.
template <class T>
void release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace ravek
