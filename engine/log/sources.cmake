# The installation log and the texts it shares with the status file.
list(APPEND VASK_ENGINE_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/log_records.cpp
)
list(APPEND VASK_ENGINE_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/install_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/undo_journal.cpp
)
