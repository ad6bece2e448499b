# The whole-degree sine and cosine tables of the interface's previews.
set(ZELP_TRIG_TABLES_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/trig_tables_generated.cpp)
add_custom_command(
  OUTPUT ${ZELP_TRIG_TABLES_OUTPUT}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/gen/trig_tables.py
          ${ZELP_TRIG_TABLES_OUTPUT}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/trig_tables.py
  COMMENT "Generating the sine and cosine tables"
  VERBATIM)
list(APPEND ZELP_SETTINGS_GENERATED ${ZELP_TRIG_TABLES_OUTPUT})
