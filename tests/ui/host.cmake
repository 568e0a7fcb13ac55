ravek_test(ui_host_test SOURCES placement_test.cpp LIBS ravek_ui_placement)
