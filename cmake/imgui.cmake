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
# Natively the library only serves tests: it reports every item it adds to the item locator
# (ui/item_locator.*), which finds widgets by label for a headless driver's simulated mouse.
if(NOT WIN32)
  target_compile_definitions(ravek_imgui PUBLIC IMGUI_ENABLE_TEST_ENGINE)
  target_sources(ravek_imgui PRIVATE ${CMAKE_SOURCE_DIR}/ui/item_locator.cpp)
endif()

if(WIN32)
  add_library(ravek_imgui_win32 STATIC
    ${_imgui}/backends/imgui_impl_win32.cpp
    ${_imgui}/backends/imgui_impl_dx11.cpp
  )
  target_include_directories(ravek_imgui_win32 SYSTEM PUBLIC ${_imgui}/backends)
  # No gamepads: the back end would load XInput, and Wine's XInput keeps a thread running in
  # the DLL that the back end's shutdown unloads - the process then crashed at exit.
  target_compile_definitions(ravek_imgui_win32 PRIVATE IMGUI_IMPL_WIN32_DISABLE_GAMEPAD)
  target_link_libraries(ravek_imgui_win32 PUBLIC ravek_imgui d3d11 dxgi d3dcompiler dwmapi)
endif()
