# The charts' arithmetic, the roaster panel's decisions and a kept roast as a chart.
target_sources(ferlo_ui_rules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/chart_rules.cpp ${CMAKE_CURRENT_LIST_DIR}/chart_rules.h
  ${CMAKE_CURRENT_LIST_DIR}/roaster_rules.cpp ${CMAKE_CURRENT_LIST_DIR}/roaster_rules.h
  ${CMAKE_CURRENT_LIST_DIR}/roast_chart.cpp ${CMAKE_CURRENT_LIST_DIR}/roast_chart.h
)
target_link_libraries(ferlo_ui_rules PUBLIC ferlo_theme ferlo_roast)
