# The value controls' decisions, against trees built from browse rows.
ferlo_unit_test(value_controls_tests value_controls_rules_test.cpp)
target_include_directories(value_controls_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../tree)
target_link_libraries(value_controls_tests PRIVATE ferlo_ui_rules)
