# The command table: description/data/command_table.tsv (checked against the
# item names and types of items.tsv) becomes command_table_data.cpp in the
# build folder.
set(ZELP_COMMAND_TABLE_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/command_table_data.cpp)
add_custom_command(
  OUTPUT ${ZELP_COMMAND_TABLE_OUTPUT}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/gen/command_table.py
          --table ${PROJECT_SOURCE_DIR}/description/data/command_table.tsv
          --items ${CMAKE_CURRENT_SOURCE_DIR}/data/items.tsv --out ${ZELP_COMMAND_TABLE_OUTPUT}
  DEPENDS ${PROJECT_SOURCE_DIR}/description/data/command_table.tsv
          ${CMAKE_CURRENT_SOURCE_DIR}/data/items.tsv
          ${CMAKE_CURRENT_SOURCE_DIR}/gen/command_table.py ${CMAKE_CURRENT_SOURCE_DIR}/gen/items.py
          ${CMAKE_CURRENT_SOURCE_DIR}/gen/table_reader.py
  COMMENT "Generating the command table"
  VERBATIM)
list(APPEND ZELP_SETTINGS_GENERATED ${ZELP_COMMAND_TABLE_OUTPUT})
