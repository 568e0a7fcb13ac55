# The theme: palette, fonts and style, motion helpers and drawing primitives. Portable but
# for where the fonts come from: the program's resources on Windows, files natively.
add_library(ravek_ui_theme STATIC
  theme.cpp
  motion.cpp
  draw.cpp
)
target_include_directories(ravek_ui_theme PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ravek_ui_theme PUBLIC ravek_ui_core ravek_imgui)
ravek_warnings(ravek_ui_theme)
if(WIN32)
  target_sources(ravek_ui_theme PRIVATE font_source_win32.cpp)
else()
  target_sources(ravek_ui_theme PRIVATE font_source_null.cpp)
endif()
