# The item list screen against the simulated amplifier.
target_sources(ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/item_list_test.cpp)
