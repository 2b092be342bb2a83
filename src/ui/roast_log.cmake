# The roast log as the roaster panel shows it: past roasts, figures, exports.
target_sources(ferlo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/roast_log_model.cpp ${CMAKE_CURRENT_LIST_DIR}/roast_log_model.h
)
target_link_libraries(ferlo_ui PUBLIC ferlo_roast)
qt_target_qml_sources(ferlo_ui QML_FILES qml/RoastLogCard.qml)
