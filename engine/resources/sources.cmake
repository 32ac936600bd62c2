# The engine's dialog templates and bitmaps. The bitmaps are found beside the .rc file.
set(VASK_RESOURCE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine.rc)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/engine.rc PROPERTIES
  INCLUDE_DIRECTORIES ${CMAKE_CURRENT_LIST_DIR}
  OBJECT_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/resource_ids.h;${CMAKE_CURRENT_LIST_DIR}/drive_removable.bmp;${CMAKE_CURRENT_LIST_DIR}/drive_fixed.bmp;${CMAKE_CURRENT_LIST_DIR}/drive_network.bmp;${CMAKE_CURRENT_LIST_DIR}/drive_cdrom.bmp;${CMAKE_CURRENT_LIST_DIR}/drive_ram.bmp;${CMAKE_CURRENT_LIST_DIR}/folder_closed.bmp;${CMAKE_CURRENT_LIST_DIR}/folder_open.bmp;${CMAKE_CURRENT_LIST_DIR}/folder_current.bmp")
