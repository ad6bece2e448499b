# The device-query code maps: settings/data/device_answer_maps.tsv becomes
# device_answer_maps_data.cpp in the build folder.
set(ZELP_DEVICE_MAPS_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/device_answer_maps_data.cpp)
add_custom_command(
  OUTPUT ${ZELP_DEVICE_MAPS_OUTPUT}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/gen/device_answer_maps.py
          ${CMAKE_CURRENT_SOURCE_DIR}/data/device_answer_maps.tsv ${ZELP_DEVICE_MAPS_OUTPUT}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/device_answer_maps.tsv
          ${CMAKE_CURRENT_SOURCE_DIR}/gen/device_answer_maps.py
          ${CMAKE_CURRENT_SOURCE_DIR}/gen/table_reader.py
  COMMENT "Generating the device-query code maps"
  VERBATIM)
list(APPEND ZELP_SETTINGS_GENERATED ${ZELP_DEVICE_MAPS_OUTPUT})
