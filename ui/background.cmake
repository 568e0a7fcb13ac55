# The animated backgrounds: the reactions to the user and the six scenes (ui/scenes/).
# Portable ImGui drawing; natively the scenes are driven with a fake clock in the tests.
add_library(ravek_ui_background STATIC
  background.cpp
  react.cpp
  scenes/scenes.cpp
  scenes/grid.cpp
  scenes/cubes.cpp
  scenes/waves.cpp
  scenes/particles.cpp
  scenes/souls.cpp
)
target_include_directories(ravek_ui_background PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ravek_ui_background PUBLIC ravek_ui_theme)
ravek_warnings(ravek_ui_background)
