# The decisions of the list selector, the preset, colour and tempo controls.
target_sources(ferlo_ui_rules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/color_control_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_selector_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tempo_control_rules.cpp
)
