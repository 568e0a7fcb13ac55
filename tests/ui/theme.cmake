# The theme's tests. Natively the fonts are read from ${RAVEK_FONTS_DIR}; under Wine they
# come from the resources linked in as the programs carry them, which the resource test
# also checks along with the icon and the version block.
set(_theme_sources
  theme_test.cpp
  motion_test.cpp
  draw_test.cpp
  support/headless_imgui.cpp
  support/scale_stub.cpp)

include(${PROJECT_SOURCE_DIR}/app/res/resources.cmake)
if(WIN32)
  ravek_test(ui_theme_test SOURCES ${_theme_sources} resources_test_win32.cpp
    LIBS ravek_ui_theme LABELS wine)
  ravek_add_app_resources(ui_theme_test VERSION_INFO "ravek theme test")
  target_link_libraries(ui_theme_test PRIVATE version)
  set(_sizes "")
  foreach(file IN LISTS RAVEK_FONT_FILES)
    file(SIZE ${RAVEK_FONTS_DIR}/${file} _size)
    list(APPEND _sizes ${_size})
  endforeach()
  string(REPLACE ";" "," _sizes "${_sizes}")
  target_compile_definitions(ui_theme_test PRIVATE RAVEK_FONT_SIZES=${_sizes})
else()
  ravek_test(ui_theme_test SOURCES ${_theme_sources} LIBS ravek_ui_theme)
  set_tests_properties(ui_theme_test PROPERTIES ENVIRONMENT "RAVEK_FONT_DIR=${RAVEK_FONTS_DIR}")
  # The icon script reads the mark's tables from ui/mark.h; it fails when they change shape.
  add_test(NAME make_icon
    COMMAND ${RAVEK_PYTHON3} ${PROJECT_SOURCE_DIR}/app/res/make_icon.py
      ${PROJECT_SOURCE_DIR}/ui/mark.h ${CMAKE_CURRENT_BINARY_DIR}/make_icon_test.ico)
endif()
