ravek_test(ui_host_test SOURCES placement_test.cpp transition_test.cpp LIBS ravek_ui_placement)
# The overlay layers' decisions: the picture's digest, places, uploads and pacing.
if(WIN32)
  ravek_test(ui_layer_test SOURCES layer_test.cpp LIBS ravek_ui_layer LABELS wine)
else()
  ravek_test(ui_layer_test SOURCES layer_test.cpp LIBS ravek_ui_layer)
endif()
