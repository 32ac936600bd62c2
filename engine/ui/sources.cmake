# Message box, error reports, the shared dialog helpers and the language dialog.
# Portable parts (layout arithmetic, message formats, the answer rule) are also built natively.
set(VASK_UI_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dialog_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box_flow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_format.cpp
)
set(VASK_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dialog_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/language_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
)
