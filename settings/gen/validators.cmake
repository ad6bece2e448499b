# The built-in validator table: settings/data/validators.tsv (checked against
# the item names of items.tsv) becomes validators_table.cpp in the build folder.
set(ZELP_VALIDATORS_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/validators_table.cpp)
add_custom_command(
  OUTPUT ${ZELP_VALIDATORS_OUTPUT}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/gen/validators.py
          --data ${CMAKE_CURRENT_SOURCE_DIR}/data --out ${ZELP_VALIDATORS_OUTPUT}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/validators.tsv ${CMAKE_CURRENT_SOURCE_DIR}/data/items.tsv
          ${CMAKE_CURRENT_SOURCE_DIR}/gen/validators.py ${CMAKE_CURRENT_SOURCE_DIR}/gen/items.py
          ${CMAKE_CURRENT_SOURCE_DIR}/gen/table_reader.py
  COMMENT "Generating the validator table"
  VERBATIM)
list(APPEND ZELP_SETTINGS_GENERATED ${ZELP_VALIDATORS_OUTPUT})
