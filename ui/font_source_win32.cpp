// The faces from the program's own RCDATA resources 101-104 (see app/res/resources.cmake).
#include <windows.h>

#include "font_source.h"

namespace ui {

std::span<const unsigned char> font_bytes(int index) {
  if (index < 0 || index >= kFontCount) return {};
  // NOTE: a loaded resource is mapped with the module and never needs freeing, so the
  //       pointer stays good for the life of the program.
  HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(101 + index), RT_RCDATA);
  if (!res) return {};
  HGLOBAL mem = LoadResource(nullptr, res);
  const void* data = mem ? LockResource(mem) : nullptr;
  if (!data) return {};
  return {static_cast<const unsigned char*>(data), SizeofResource(nullptr, res)};
}

}  // namespace ui
