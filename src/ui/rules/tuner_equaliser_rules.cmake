# The equaliser and tuner panels' decisions: rows, note names, the dial's geometry.
target_sources(ferlo_ui_rules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/eq_bands_rules.cpp ${CMAKE_CURRENT_LIST_DIR}/eq_bands_rules.h
  ${CMAKE_CURRENT_LIST_DIR}/tuner_rules.cpp ${CMAKE_CURRENT_LIST_DIR}/tuner_rules.h
  ${CMAKE_CURRENT_LIST_DIR}/span_fraction.h
)
