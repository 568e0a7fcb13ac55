# The widgets: their arithmetic, and widgets driven with a simulated mouse through a
# headless Dear ImGui context. Natively the fonts are read from ${RAVEK_FONTS_DIR}; under
# Wine they come from the resources linked in, as the programs carry them.
set(_widgets_sources
  widgets_test.cpp
  support/headless_imgui.cpp
  support/scale_stub.cpp
  support/host_stub.cpp)
if(WIN32)
  ravek_test(ui_widgets_test SOURCES ${_widgets_sources} LIBS ravek_ui_widgets LABELS wine)
  ravek_add_app_resources(ui_widgets_test VERSION_INFO "ravek widgets test")
else()
  ravek_test(ui_widgets_test SOURCES ${_widgets_sources} LIBS ravek_ui_widgets)
  set_tests_properties(ui_widgets_test PROPERTIES ENVIRONMENT "RAVEK_FONT_DIR=${RAVEK_FONTS_DIR}")
endif()
