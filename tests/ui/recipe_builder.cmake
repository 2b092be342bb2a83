# The recipe builder against the simulated roaster.
target_sources(ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/recipe_builder_test.cpp)
