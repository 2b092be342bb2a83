# The device information panel's decisions: its rows, the firmware card's
# heading and the password form's rules.
target_sources(ferlo_ui_rules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/device_info_rules.cpp ${CMAKE_CURRENT_LIST_DIR}/device_info_rules.h
)
