# The list controls: the list selector, preset, parameter list, colour and tempo.
target_sources(ferlo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/list_control_models.cpp ${CMAKE_CURRENT_LIST_DIR}/list_control_models.h
)
qt_target_qml_sources(ferlo_ui QML_FILES
  qml/ListSelector.qml
  qml/NodeParListDrawer.qml
  qml/NodePresetDrawer.qml
  qml/ParameterColorDrawer.qml
  qml/ParameterTempoDrawer.qml
)
