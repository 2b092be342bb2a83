# Charts drawn with QPainter, on screen or into a picture: the window's chart
# item and ferloctl's roast pictures share it (Qt Gui only, no Qt Quick).
add_library(ferlo_chart_image STATIC
  ${CMAKE_CURRENT_LIST_DIR}/chart_painter.cpp ${CMAKE_CURRENT_LIST_DIR}/chart_painter.h
  ${CMAKE_CURRENT_LIST_DIR}/roast_chart_image.cpp ${CMAKE_CURRENT_LIST_DIR}/roast_chart_image.h
)
target_include_directories(ferlo_chart_image PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(ferlo_chart_image PUBLIC ferlo_ui_rules ferlo_theme ferlo_roast Qt6::Gui PRIVATE ferlo_warnings)
