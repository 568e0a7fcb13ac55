# Dear ImGui from the sources scripts/setup put into ${RAVEK_IMGUI_DIR}: the core (portable,
# also built natively so UI logic can be tested on the host) and, for Windows, the Win32
# platform and Direct3D 11 renderer back ends.
set(_imgui ${RAVEK_IMGUI_DIR})
if(NOT EXISTS ${_imgui}/imgui.cpp)
  message(FATAL_ERROR "Dear ImGui sources are missing in ${_imgui}: run scripts/setup")
endif()

add_library(ravek_imgui STATIC
  ${_imgui}/imgui.cpp
  ${_imgui}/imgui_draw.cpp
  ${_imgui}/imgui_tables.cpp
  ${_imgui}/imgui_widgets.cpp
)
# SYSTEM: third-party headers do not take part in our warnings.
target_include_directories(ravek_imgui SYSTEM PUBLIC ${_imgui})
target_compile_definitions(ravek_imgui PUBLIC IMGUI_DISABLE_OBSOLETE_FUNCTIONS)

if(WIN32)
  add_library(ravek_imgui_win32 STATIC
    ${_imgui}/backends/imgui_impl_win32.cpp
    ${_imgui}/backends/imgui_impl_dx11.cpp
  )
  target_include_directories(ravek_imgui_win32 SYSTEM PUBLIC ${_imgui}/backends)
  target_link_libraries(ravek_imgui_win32 PUBLIC ravek_imgui d3d11 dxgi d3dcompiler dwmapi)
endif()
