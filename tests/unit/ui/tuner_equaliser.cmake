# The equaliser and tuner panels' decisions.
ferlo_unit_test(tuner_equaliser_tests ${CMAKE_CURRENT_LIST_DIR}/tuner_equaliser_rules_test.cpp)
target_include_directories(tuner_equaliser_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../tree)
target_link_libraries(tuner_equaliser_tests PRIVATE ferlo_ui_rules)
