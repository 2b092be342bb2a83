# The roaster panel and the time-curve charts.
target_sources(ferlo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/chart_item.cpp ${CMAKE_CURRENT_LIST_DIR}/chart_item.h
  ${CMAKE_CURRENT_LIST_DIR}/roaster_models.cpp ${CMAKE_CURRENT_LIST_DIR}/roaster_models.h
)
target_link_libraries(ferlo_ui PUBLIC ferlo_chart_image)
qt_target_qml_sources(ferlo_ui QML_FILES
  qml/ChartLegendaItem.qml
  qml/LoadingPanel.qml
  qml/PreheatPanel.qml
  qml/QorNodeManualAutoDrawer.qml
  qml/QorRoasterDrawer.qml
  qml/RoasterTextButton.qml
  qml/SubChartsValueGauge.qml
)
