# The value controls' decisions: slider arithmetic, steps, link mark, menus,
# option stepping, switch, action and item dispatch.
target_sources(ferlo_ui_rules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/float_control_rules.cpp ${CMAKE_CURRENT_LIST_DIR}/float_control_rules.h
  ${CMAKE_CURRENT_LIST_DIR}/enum_control_rules.cpp ${CMAKE_CURRENT_LIST_DIR}/enum_control_rules.h
)
