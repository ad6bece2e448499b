# Static vocabulary tables (symbols, constants, messages, pages and controls,
# model record and the small code tables) from settings/data/.
file(GLOB ZELP_VOCAB_DATA CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/*.tsv)
set(ZELP_VOCAB_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/vocab_tables_generated.cpp)
add_custom_command(
  OUTPUT ${ZELP_VOCAB_OUTPUT}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/gen/vocab.py
          ${CMAKE_CURRENT_SOURCE_DIR}/data ${ZELP_VOCAB_OUTPUT}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/vocab.py ${CMAKE_CURRENT_SOURCE_DIR}/gen/items.py
          ${CMAKE_CURRENT_SOURCE_DIR}/gen/table_reader.py ${ZELP_VOCAB_DATA}
  COMMENT "Generating the vocabulary tables"
  VERBATIM)
list(APPEND ZELP_SETTINGS_GENERATED ${ZELP_VOCAB_OUTPUT})
