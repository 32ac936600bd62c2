# The host's archive: reading stored items through the host's reader.
list(APPEND VASK_ENGINE_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/archive_reader.cpp
)
