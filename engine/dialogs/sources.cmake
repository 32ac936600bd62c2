# Custom dialog sets: the pages, their controls, the navigation and the checks before a page is
# left. Above sysconfig: group lists come from the Program Manager conversation.
list(APPEND VASK_ENGINE_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/control_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/size_expression.cpp
  ${CMAKE_CURRENT_LIST_DIR}/directory_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/set_navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_list_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_geometry.cpp
)
list(APPEND VASK_ENGINE_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/custom_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_browser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drive_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ansi_case.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_pictures.cpp
)
