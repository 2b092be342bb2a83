# The recipe builder's state, edited curves and the writing of a recipe.
target_sources(ferlo_ui_rules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/recipe_builder.cpp ${CMAKE_CURRENT_LIST_DIR}/recipe_builder.h
  ${CMAKE_CURRENT_LIST_DIR}/recipe_writer.cpp ${CMAKE_CURRENT_LIST_DIR}/recipe_writer.h
)
