# The overlay layers' state and decisions, portable and tested natively; their windows are
# part of the window host (layer_win32.cpp).
add_library(ravek_ui_layer STATIC layer.cpp)
target_include_directories(ravek_ui_layer PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ravek_ui_layer PUBLIC ravek_ui_placement ravek_imgui)
ravek_warnings(ravek_ui_layer)
