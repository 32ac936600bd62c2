# The modules an installer carries: support items, the hook, progress and download modules and
# the 3-D controls library.
list(APPEND VASK_ENGINE_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/support_rules.cpp
)
list(APPEND VASK_ENGINE_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/support_items.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_modules.cpp
)
