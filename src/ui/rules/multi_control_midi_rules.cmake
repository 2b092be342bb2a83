# The multi-control panel's and the program-change screen's decisions.
target_sources(ferlo_ui_rules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/midi_pc_rules.cpp ${CMAKE_CURRENT_LIST_DIR}/midi_pc_rules.h
  ${CMAKE_CURRENT_LIST_DIR}/multi_control_rules.cpp ${CMAKE_CURRENT_LIST_DIR}/multi_control_rules.h
)
