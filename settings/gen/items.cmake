# The built-in item table: the setting records (settings/data/items.tsv) and
# their value lists become items_table.cpp in the build folder.
set(ZELP_ITEMS_DATA ${PROJECT_SOURCE_DIR}/settings/data)
set(ZELP_ITEMS_INPUTS
  ${ZELP_ITEMS_DATA}/items.tsv
  ${ZELP_ITEMS_DATA}/item_value_maps.tsv
  ${ZELP_ITEMS_DATA}/item_allowed_values.tsv)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/items_table.cpp
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/gen/items.py
          --data ${ZELP_ITEMS_DATA} --out ${CMAKE_CURRENT_BINARY_DIR}/items_table.cpp
  DEPENDS ${ZELP_ITEMS_INPUTS} ${CMAKE_CURRENT_SOURCE_DIR}/gen/items.py
          ${CMAKE_CURRENT_SOURCE_DIR}/gen/table_reader.py
  COMMENT "Generating the item table"
  VERBATIM)
list(APPEND ZELP_SETTINGS_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/items_table.cpp)
