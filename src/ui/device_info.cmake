# The device information panel, the firmware-update card and the lock-password form.
target_sources(ferlo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/device_info_models.cpp ${CMAKE_CURRENT_LIST_DIR}/device_info_models.h
)
qt_target_qml_sources(ferlo_ui QML_FILES
  qml/ChangePasswordPopup.qml
  qml/DeviceInfoModule.qml
  qml/FWUpdateWidget.qml
  qml/SystemInfoElement.qml
  qml/SystemInfoTitle.qml
)
target_link_libraries(ferlo_ui PUBLIC ferlo_memory)
