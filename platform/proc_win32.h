// Run-time lookup of functions that older Windows versions or Wine may lack. A static
// import of a missing function stops the program before main; a lookup returns null and
// the caller falls back.
#pragma once

#include <windows.h>

namespace ravek {

template <class Fn>
Fn find_proc(HMODULE module, const char* name) {
  if (!module) return nullptr;
  // Through void* because FARPROC's type differs from every real signature.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

template <class Fn>
Fn find_proc(const wchar_t* loaded_module, const char* name) {
  return find_proc<Fn>(GetModuleHandleW(loaded_module), name);
}

}  // namespace ravek
