# The multi-control card, the link editor and the program-change screen
# against the simulated amplifier.
target_sources(ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/multi_control_midi_test.cpp)
