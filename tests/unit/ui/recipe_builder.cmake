# The recipe builder's curves and the writing of a recipe, in virtual time.
ferlo_unit_test(recipe_builder_tests
  ${CMAKE_CURRENT_LIST_DIR}/recipe_builder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recipe_writer_test.cpp
)
target_link_libraries(recipe_builder_tests PRIVATE ferlo_ui_rules)
