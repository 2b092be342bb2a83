# The device information panel's rows, the firmware card's heading and the
# password form's rules, against trees built from browse rows.
ferlo_unit_test(device_info_tests ${CMAKE_CURRENT_LIST_DIR}/device_info_rules_test.cpp)
target_include_directories(device_info_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../tree)
target_link_libraries(device_info_tests PRIVATE ferlo_ui_rules)
