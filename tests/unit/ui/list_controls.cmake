# The list selector, preset, colour and tempo controls' decisions.
ferlo_unit_test(list_controls_tests
  ${CMAKE_CURRENT_LIST_DIR}/color_tempo_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_selector_rules_test.cpp
)
target_include_directories(list_controls_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../devices)
target_link_libraries(list_controls_tests PRIVATE ferlo_ui_rules)
