# The variables by name, %NAME% and whole-string expansion, the predefined variables and the DDE
# variable service.
list(APPEND VASK_ENGINE_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/expand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/predefined_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dde_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/whole_expansion.cpp
)
list(APPEND VASK_ENGINE_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/variables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/predefined.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dde_server.cpp
)
