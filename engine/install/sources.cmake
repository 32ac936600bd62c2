# The file layer and, later, installing files.
list(APPEND VASK_ENGINE_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/path_forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_prefixes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_names.cpp
)
list(APPEND VASK_ENGINE_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_directories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_missing.cpp
)
