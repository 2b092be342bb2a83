# The item list screen's decisions.
target_sources(ferlo_ui_rules PRIVATE ${CMAKE_CURRENT_LIST_DIR}/item_list_rules.cpp)
