# The item list screen against the simulated amplifier.
target_sources(ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/item_list_test.cpp)
# Every file and folder chooser of the window, opened and cancelled.
target_sources(ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/file_choosers_test.cpp)
# Model files go through the stand-in converter.
target_compile_definitions(ui_tests PRIVATE FERLO_CONVERTER_DIR="$<TARGET_FILE_DIR:ostrel_standin>")
add_dependencies(ui_tests ostrel_standin)
