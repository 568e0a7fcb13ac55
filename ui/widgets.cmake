# The widget set the screens are built from. Portable; the title bar's buttons call the
# window host's ui::minimize and ui::close, which programs get from ravek_ui_host (tests
# from a stub).
add_library(ravek_ui_widgets STATIC
  widget_math.cpp
  widgets_buttons.cpp
  widgets_sliders.cpp
  widgets_layout.cpp
  widgets_title.cpp
  icons.cpp
)
target_include_directories(ravek_ui_widgets PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ravek_ui_widgets PUBLIC ravek_ui_theme)
ravek_warnings(ravek_ui_widgets)
