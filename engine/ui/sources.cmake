# The message box, the shared dialog helpers, the language, path and extraction dialogs, the
# progress display, the screen refresh and the wizard frame, sounds and video, the busy dialog, the billboards.
list(APPEND VASK_ENGINE_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dialog_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box_flow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shorten_path_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_math.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/busy_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/billboard_rules.cpp
)
list(APPEND VASK_ENGINE_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dialog_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extract_list_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/language_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/directory_prompt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shorten_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wizard_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media.cpp
  ${CMAKE_CURRENT_LIST_DIR}/busy_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/billboards.cpp
  ${CMAKE_CURRENT_LIST_DIR}/billboard_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_palette.cpp
)
