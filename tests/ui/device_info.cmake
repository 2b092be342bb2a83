# The device information panel, the firmware card and the lock-password form
# against the simulated amplifier.
target_sources(ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/device_info_test.cpp)
