# The multi-control card, the link editor in a float's menu and the
# program-change screen.
target_sources(ferlo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/multi_control_models.cpp ${CMAKE_CURRENT_LIST_DIR}/multi_control_models.h
)
qt_target_qml_sources(ferlo_ui QML_FILES
  qml/MidiPCRow.qml
  qml/MidiPCScreen.qml
  qml/MidiPcScreenRequest.qml
  qml/MultiControlDrawer.qml
  qml/MultiControlLinkWidget.qml
)
