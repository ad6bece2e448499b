# The interface's picture tables (control image sizes, bitmap placements,
# tray hot spots) from settings/data/.
set(ZELP_PICTURE_TABLES_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/picture_tables_generated.cpp)
add_custom_command(
  OUTPUT ${ZELP_PICTURE_TABLES_OUTPUT}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/gen/picture_tables.py
          ${CMAKE_CURRENT_SOURCE_DIR}/data ${ZELP_PICTURE_TABLES_OUTPUT}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/picture_tables.py ${CMAKE_CURRENT_SOURCE_DIR}/gen/vocab.py
          ${CMAKE_CURRENT_SOURCE_DIR}/gen/table_reader.py
          ${CMAKE_CURRENT_SOURCE_DIR}/data/control_image_sizes.tsv
          ${CMAKE_CURRENT_SOURCE_DIR}/data/bitmap_placements.tsv
          ${CMAKE_CURRENT_SOURCE_DIR}/data/tray_hotspots.tsv
  COMMENT "Generating the picture tables"
  VERBATIM)
list(APPEND ZELP_SETTINGS_GENERATED ${ZELP_PICTURE_TABLES_OUTPUT})
