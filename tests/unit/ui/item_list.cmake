# The item list screen's decisions.
ferlo_unit_test(item_list_rules_tests ${CMAKE_CURRENT_LIST_DIR}/item_list_rules_test.cpp)
target_link_libraries(item_list_rules_tests PRIVATE ferlo_ui_rules)
