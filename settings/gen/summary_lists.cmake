# The summary lists of the settings summaries.
set(ZELP_SUMMARY_LISTS_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/summary_lists_generated.cpp)
add_custom_command(
  OUTPUT ${ZELP_SUMMARY_LISTS_OUTPUT}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/gen/summary_lists.py
          ${CMAKE_CURRENT_SOURCE_DIR}/data ${ZELP_SUMMARY_LISTS_OUTPUT}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/summary_lists.py ${CMAKE_CURRENT_SOURCE_DIR}/gen/items.py
          ${CMAKE_CURRENT_SOURCE_DIR}/gen/table_reader.py
          ${CMAKE_CURRENT_SOURCE_DIR}/data/summary_lists.tsv
          ${CMAKE_CURRENT_SOURCE_DIR}/data/symbols.tsv
  COMMENT "Generating the settings summary lists"
  VERBATIM)
list(APPEND ZELP_SETTINGS_GENERATED ${ZELP_SUMMARY_LISTS_OUTPUT})
