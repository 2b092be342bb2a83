#The charts ' arithmetic and the roaster panel' s decisions.
target_sources(ferlo_ui_rules PRIVATE ${CMAKE_CURRENT_LIST_DIR} / chart_rules.cpp ${CMAKE_CURRENT_LIST_DIR} /
               chart_rules.h ${CMAKE_CURRENT_LIST_DIR} / roaster_rules.cpp ${CMAKE_CURRENT_LIST_DIR} / roaster_rules.h)
    target_link_libraries(ferlo_ui_rules PUBLIC ferlo_theme)
