# The backgrounds: reactions and scenes driven with a fake clock and a seeded generator,
# natively (the drawing through a headless Dear ImGui context with its built-in font).
ravek_test(ui_background_test
  SOURCES
    react_test.cpp
    scenes_test.cpp
    support/headless_imgui.cpp
    support/scale_stub.cpp
  LIBS ravek_ui_background)
if(WIN32)
  set_tests_properties(ui_background_test PROPERTIES LABELS wine)
endif()
