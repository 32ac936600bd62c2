# The interpreter, the engine's program counter, blocks and conditions, and the script header.
list(APPEND VASK_ENGINE_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/conditions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interpreter.cpp
)
list(APPEND VASK_ENGINE_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/block_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/header.cpp
)
