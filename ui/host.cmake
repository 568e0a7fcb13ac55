# The window host: window, Direct3D 11, swap chain, tray, frame loop and PNG capture. Its
# decisions (placement, pacing, the simulated mouse) are portable and tested natively.
add_library(ravek_ui_placement STATIC placement.cpp transition.cpp)
target_include_directories(ravek_ui_placement PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ravek_ui_placement PUBLIC ravek_ui_core)
ravek_warnings(ravek_ui_placement)

if(WIN32)
  add_library(ravek_ui_host STATIC host_win32.cpp gfx_win32.cpp layer_win32.cpp transition_win32.cpp)
  target_link_libraries(ravek_ui_host PUBLIC ravek_ui_placement ravek_ui_layer ravek_ui_theme ravek_ui_background ravek_imgui_win32 ravek_platform ravek_diagnostics
    d3d11 dxgi dwmapi windowscodecs ole32 shell32 uuid psapi)
  ravek_warnings(ravek_ui_host)
endif()
