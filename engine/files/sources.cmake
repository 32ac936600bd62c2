# The file layer: opening, reading and writing files, paths and their forms, directories, temporary
# names, directory searches and walks, the copy routine, executables, drives and volumes.
list(APPEND VASK_ENGINE_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/backup_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_prefixes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_name_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/volume_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/matching_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guard_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wildcard_match.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_joins.cpp
  ${CMAKE_CURRENT_LIST_DIR}/attribute_rules.cpp
)
list(APPEND VASK_ENGINE_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/access_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/copy_file_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/executable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_missing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/find_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_directories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_too_long.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rename_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replace_in_one_step.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_walk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/delete_guard.cpp
)
