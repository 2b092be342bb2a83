# The roaster panel against the simulated roaster.
target_sources(ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/roaster_panel_test.cpp)
