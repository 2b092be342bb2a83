# The item list screen: the slots of a list in device memory, with their transfers.
target_sources(ferlo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/item_list_screen_model.cpp ${CMAKE_CURRENT_LIST_DIR}/item_list_screen_model.h
)
qt_target_qml_sources(ferlo_ui QML_FILES
  qml/InspectListScreen.qml
  qml/ItemListDrawer.qml
  qml/ItemListPage.qml
)
target_link_libraries(ferlo_ui PUBLIC ferlo_memory)
