# The charts' arithmetic and the roaster panel's decisions.
ferlo_unit_test(roaster_rules_tests
  ${CMAKE_CURRENT_LIST_DIR}/chart_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/roaster_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/roast_chart_test.cpp
)
target_link_libraries(roaster_rules_tests PRIVATE ferlo_ui_rules)
target_compile_definitions(roaster_rules_tests PRIVATE
  FERLO_DEVSIM_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tools/devsim/fixtures")
