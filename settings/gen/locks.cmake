# The administrator lock table: settings/data/locks.tsv (checked against the
# item names of items.tsv) becomes lock_table_data.cpp in the build folder.
set(ZELP_LOCKS_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/lock_table_data.cpp)
add_custom_command(
  OUTPUT ${ZELP_LOCKS_OUTPUT}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/gen/locks.py
          --data ${CMAKE_CURRENT_SOURCE_DIR}/data --out ${ZELP_LOCKS_OUTPUT}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/locks.tsv ${CMAKE_CURRENT_SOURCE_DIR}/data/items.tsv
          ${CMAKE_CURRENT_SOURCE_DIR}/gen/locks.py ${CMAKE_CURRENT_SOURCE_DIR}/gen/items.py
          ${CMAKE_CURRENT_SOURCE_DIR}/gen/table_reader.py
  COMMENT "Generating the administrator lock table"
  VERBATIM)
list(APPEND ZELP_SETTINGS_GENERATED ${ZELP_LOCKS_OUTPUT})
