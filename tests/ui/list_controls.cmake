# The list controls against the simulated amplifier.
target_sources(ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/list_controls_test.cpp)
