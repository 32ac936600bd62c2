# The engine's dialog templates and bitmaps. The bitmaps are found beside the .rc file.
set(VASK_ENGINE_BITMAPS drive_removable drive_fixed drive_network drive_cdrom drive_ram
    folder_closed folder_open folder_current)
list(TRANSFORM VASK_ENGINE_BITMAPS PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM VASK_ENGINE_BITMAPS APPEND .bmp)
list(APPEND VASK_ENGINE_WIN32_SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine.rc)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/engine.rc PROPERTIES
  INCLUDE_DIRECTORIES ${CMAKE_CURRENT_LIST_DIR}
  OBJECT_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/resource_ids.h;${VASK_ENGINE_BITMAPS}")
