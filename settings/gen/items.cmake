# The built-in item table: settings/data/items.tsv and its companion files
# become items_table.cpp in the build folder.
set(ZELP_ITEMS_DATA ${PROJECT_SOURCE_DIR}/settings/data)
set(ZELP_ITEMS_INPUTS
  ${ZELP_ITEMS_DATA}/items.tsv
  ${ZELP_ITEMS_DATA}/item_value_maps.tsv
  ${ZELP_ITEMS_DATA}/item_allowed_values.tsv
  ${ZELP_ITEMS_DATA}/item_symbols.tsv)
# The control bindings are optional; re-run the configure step when the file appears.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZELP_ITEMS_DATA})
if(EXISTS ${ZELP_ITEMS_DATA}/control_bindings.tsv)
  list(APPEND ZELP_ITEMS_INPUTS ${ZELP_ITEMS_DATA}/control_bindings.tsv)
endif()
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/items_table.cpp
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/gen/items.py
          --data ${ZELP_ITEMS_DATA} --out ${CMAKE_CURRENT_BINARY_DIR}/items_table.cpp
  DEPENDS ${ZELP_ITEMS_INPUTS} ${CMAKE_CURRENT_SOURCE_DIR}/gen/items.py
  COMMENT "Generating the item table"
  VERBATIM)
list(APPEND ZELP_SETTINGS_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/items_table.cpp)
