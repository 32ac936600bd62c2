# The instruction stream as the engine walks it: stepping over instructions, matching blocks, the
# loop stack, and what running one instruction gives back. Portable; it builds on format/ alone.
list(APPEND VASK_ENGINE_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/walk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decoded.cpp
)
