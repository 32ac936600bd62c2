# Installing files: Install File, the replacement rules, data packages and downloads, volumes.
list(APPEND VASK_ENGINE_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/replace_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/install_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disk_prompt_rules.cpp
)
list(APPEND VASK_ENGINE_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/downloads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_function.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replace_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/place_versioned.cpp
  ${CMAKE_CURRENT_LIST_DIR}/install_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disk_prompt.cpp
)
