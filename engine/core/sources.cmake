# What every subsystem uses: the Engine aggregate and each subsystem's state, the host parameters, the
# run mode, the work buffer, the call blocks, the error path and the message lookup.
list(APPEND VASK_ENGINE_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/work_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/variable_table.cpp
)
list(APPEND VASK_ENGINE_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/admin_rights.cpp
  ${CMAKE_CURRENT_LIST_DIR}/call_block.cpp
  ${CMAKE_CURRENT_LIST_DIR}/errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messages.cpp
)
