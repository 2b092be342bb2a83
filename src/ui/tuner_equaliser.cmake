# The equaliser and tuner panels, opened by the item dispatcher.
target_sources(ferlo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tuner_equaliser_models.cpp ${CMAKE_CURRENT_LIST_DIR}/tuner_equaliser_models.h
)
qt_target_qml_sources(ferlo_ui QML_FILES
  qml/EqNBandsDrawer.qml
  qml/TunerDrawer.qml
)
