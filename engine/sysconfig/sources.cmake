# System configuration: INI, registry, programs, extension calls and the built-in functions.
list(APPEND VASK_ENGINE_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/builtin_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disk_space_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_info_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_file_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ini_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progman_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registration_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wizard_rules.cpp
)
list(APPEND VASK_ENGINE_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/builtins.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disk_space.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/function_call.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ini_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ini_profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progman.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wizard_sequence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/odbc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/directx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/self_register.cpp
)
