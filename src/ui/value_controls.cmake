# The value controls: float, enumeration (full and compact), power switch,
# action and the item dispatcher.
target_sources(ferlo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/value_control_models.cpp ${CMAKE_CURRENT_LIST_DIR}/value_control_models.h
)
qt_target_qml_sources(ferlo_ui QML_FILES
  qml/EnumOptionsPopup.qml
  qml/EnumRestrictedDrawer.qml
  qml/NodeActionDrawer.qml
  qml/NodeEnumDrawer.qml
  qml/NodeFloatDrawer.qml
  qml/NodeItemDrawer.qml
)
