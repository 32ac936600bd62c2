# System configuration: INI, registry, programs, extension calls and the built-in functions.
list(APPEND VASK_ENGINE_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/builtin_rules.cpp
)
