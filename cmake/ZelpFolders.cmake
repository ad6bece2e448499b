# Each folder's own headers stay out of the other folders' reach.
# scripts/folder_tiers.py lays out, from scripts/data/driver_folders.tsv,
# build/tiers/own/<folder> (the whole folder, for its own targets) and
# build/tiers/offers/<folder> (the headers it offers), and sets
# ZELP_REACH_<folder> to the include folders of a folder's targets: its own
# and the offers of the folders beneath it.  The spelling stays
# "settings/item_access.h"; the compiler refuses a header of a folder above
# or one its folder keeps to itself.  Tests, fuzz targets and benchmarks keep
# the whole tree on their include path.
set(ZELP_FOLDER_TIERS ${PROJECT_SOURCE_DIR}/scripts/folder_tiers.py ${PROJECT_SOURCE_DIR}
                      ${PROJECT_BINARY_DIR}/tiers)
execute_process(COMMAND ${Python3_EXECUTABLE} ${ZELP_FOLDER_TIERS}
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Laying out the folders' include tiers failed:\n${error}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/scripts/data/driver_folders.tsv
             ${PROJECT_SOURCE_DIR}/scripts/folder_tiers.py ${PROJECT_SOURCE_DIR}/scripts/check_folders.py)
include(${PROJECT_BINARY_DIR}/tiers/reach.cmake)
# Laid out again before each build, as an offered header may come to include
# another of its folder's headers without the table changing.
add_custom_target(zelp_folder_tiers COMMAND ${Python3_EXECUTABLE} ${ZELP_FOLDER_TIERS} VERBATIM)

# The include folders of a target made of the sources of FOLDER (a folder of
# the table, as "ui" or "companions/bdlib").
function(zelp_folder_includes target folder)
  string(REPLACE "/" "_" key ${folder})
  if(NOT DEFINED ZELP_REACH_${key})
    message(FATAL_ERROR "${folder} has no below row in scripts/data/driver_folders.tsv")
  endif()
  target_include_directories(${target} PRIVATE ${ZELP_REACH_${key}})
  add_dependencies(${target} zelp_folder_tiers)
endfunction()
