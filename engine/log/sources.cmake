# The installation log.
list(APPEND VASK_ENGINE_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/install_log_pending.cpp
)
