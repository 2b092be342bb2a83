# The multi-control panel's and the program-change screen's decisions.
ferlo_unit_test(multi_control_midi_tests multi_control_midi_rules_test.cpp)
target_include_directories(multi_control_midi_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../tree)
target_link_libraries(multi_control_midi_tests PRIVATE ferlo_ui_rules)
