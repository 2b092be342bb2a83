# The item list screen's decisions.
target_sources(ferlo_ui_rules PRIVATE ${CMAKE_CURRENT_LIST_DIR}/item_list_rules.cpp)
# The item list screen's questions and messages, naming device and element.
target_sources(ferlo_ui_rules PRIVATE ${CMAKE_CURRENT_LIST_DIR}/item_list_messages.cpp)
target_link_libraries(ferlo_ui_rules PUBLIC ferlo_memory)
