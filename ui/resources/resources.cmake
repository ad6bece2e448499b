# Resource modules of the interface, built from the text sources of
# ui/resources/<folder>/ into the build's library folder, from which
# "printer add" installs them beside the driver (data/sample/driver.conf).
# Each row: module file, language id, source folder.
set(ZELP_RESOURCE_MODULES
  "ZL186RUS.DLL 0x0409 us"
  "ZL186RJP.DLL 0x0411 jp"
  "ZL18CRXX.DLL 0x0000 common")
set(ZELP_RESOURCE_OUTPUTS)
# The texts of both languages, one table per kind of text (ui/gen/texts.py).
file(GLOB ZELP_TEXT_TABLES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/texts/*.tsv)
foreach(row ${ZELP_RESOURCE_MODULES})
  separate_arguments(fields UNIX_COMMAND "${row}")
  list(GET fields 0 module)
  list(GET fields 1 language)
  list(GET fields 2 folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/${folder}/*)
  set(output ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/${module})
  # The language modules also carry the page templates made from the page
  # and control tables (pages the folder gives itself are left to it).
  set(pages)
  if(NOT language STREQUAL "0x0000")
    set(pages ${CMAKE_CURRENT_BINARY_DIR}/page_templates_${folder}.txt)
    add_custom_command(
      OUTPUT ${pages}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/gen/page_templates.py
              ${PROJECT_SOURCE_DIR}/settings/data ${CMAKE_CURRENT_SOURCE_DIR}/resources/${folder} ${pages}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/page_templates.py ${PROJECT_SOURCE_DIR}/settings/gen/vocab.py ${PROJECT_SOURCE_DIR}/settings/gen/table_reader.py
              ${PROJECT_SOURCE_DIR}/settings/gen/items.py ${PROJECT_SOURCE_DIR}/settings/data/items.tsv
              ${PROJECT_SOURCE_DIR}/settings/data/pages.tsv ${PROJECT_SOURCE_DIR}/settings/data/controls.tsv
              ${PROJECT_SOURCE_DIR}/settings/data/symbols.tsv ${PROJECT_SOURCE_DIR}/settings/data/list_headings.tsv
              ${PROJECT_SOURCE_DIR}/settings/data/row_blocks.tsv
              ${PROJECT_SOURCE_DIR}/settings/data/control_image_sizes.tsv
              ${CMAKE_CURRENT_SOURCE_DIR}/gen/texts.py ${ZELP_TEXT_TABLES}
              ${PROJECT_SOURCE_DIR}/settings/data/control_extras.tsv ${PROJECT_SOURCE_DIR}/settings/data/item_value_maps.tsv
              ${sources}
      COMMENT "Generating the page templates of ${module}"
      VERBATIM)
  endif()
  # The pictures of the module, drawn from the shapes of resources/pictures/.
  set(kind common)
  if(NOT language STREQUAL "0x0000")
    set(kind language)
  endif()
  set(pictures ${CMAKE_CURRENT_BINARY_DIR}/pictures_${folder}.txt)
  add_custom_command(
    OUTPUT ${pictures}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/resources/gen/pictures.py
            ${CMAKE_CURRENT_SOURCE_DIR}/resources/pictures/pictures.txt ${kind} ${pictures}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/gen/pictures.py
            ${CMAKE_CURRENT_SOURCE_DIR}/resources/pictures/pictures.txt
    COMMENT "Drawing the pictures of ${module}"
    VERBATIM)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/resources/gen/resources.py
            --language ${language} --out ${output} ${CMAKE_CURRENT_SOURCE_DIR}/resources/${folder} ${pages}
            ${pictures}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/gen/resources.py ${sources} ${pages} ${pictures}
    COMMENT "Building the resource module ${module}"
    VERBATIM)
  list(APPEND ZELP_RESOURCE_OUTPUTS ${output})
endforeach()
add_custom_target(zelpresources ALL DEPENDS ${ZELP_RESOURCE_OUTPUTS})
