# The roaster panel's recipe builder.
target_sources(ferlo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/builder_session.cpp ${CMAKE_CURRENT_LIST_DIR}/builder_session.h
  ${CMAKE_CURRENT_LIST_DIR}/recipe_builder_model.cpp ${CMAKE_CURRENT_LIST_DIR}/recipe_builder_model.h
)
qt_target_qml_sources(ferlo_ui QML_FILES
  qml/BuilderCard.qml
  qml/BuilderProbeSelector.qml
  qml/BuilderView.qml
)
