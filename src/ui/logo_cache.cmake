# The device-logo cache, for the application's UI library to include().
# Downloads go through Qt Network.
include_guard(GLOBAL)

find_package(Qt6 REQUIRED COMPONENTS Core Network Gui Quick)

add_library(ferlo_logo_cache STATIC
  ${CMAKE_CURRENT_LIST_DIR}/logo_image_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logo_image_cache.h
)
set_target_properties(ferlo_logo_cache PROPERTIES AUTOMOC ON)
target_include_directories(ferlo_logo_cache PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(ferlo_logo_cache PUBLIC ferlo_base Qt6::Core Qt6::Network Qt6::Gui Qt6::Quick
                      PRIVATE ferlo_warnings)
