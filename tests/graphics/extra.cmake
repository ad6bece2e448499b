# The graphics tests link the driver's own objects, and run the host program
# with the driver libraries installed.
target_sources(zelp_graphics_tests PRIVATE $<TARGET_OBJECTS:zelpgrobjects>)
add_dependencies(zelp_graphics_tests zelpui zelpgr zelpexc jobdone)
if(ZELP_PROCESS_TESTS)
  add_dependencies(zelp_graphics_tests zelphost)
endif()
# The job-identity tests install the job-control stand-in as "USACC64.DLL".
add_dependencies(zelp_graphics_tests usacc)
target_link_libraries(zelp_graphics_tests PRIVATE zelpjobdecode)
# The print road installs the output module stand-in with the sample printer,
# and a test filter plug-in (and one that refuses to open) in front of it.
add_dependencies(zelp_graphics_tests zloutput zloutput_minimal)
foreach(variant IN ITEMS passthrough refusing)
  add_library(zelp_graphics_filter_${variant} MODULE ${CMAKE_CURRENT_LIST_DIR}/modules/filter_passthrough.cpp)
  target_include_directories(zelp_graphics_filter_${variant} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(zelp_graphics_filter_${variant} PRIVATE zelpplatform)
  set_target_properties(zelp_graphics_filter_${variant} PROPERTIES CXX_VISIBILITY_PRESET hidden)
  zelp_warnings(zelp_graphics_filter_${variant})
  add_dependencies(zelp_graphics_tests zelp_graphics_filter_${variant})
endforeach()
target_compile_definitions(zelp_graphics_filter_refusing PRIVATE ZLFILTER_REFUSE_OPEN=1)
# The colour-transform tests make their ICC profiles with Little CMS.
pkg_check_modules(ZELP_TEST_LCMS2 REQUIRED IMPORTED_TARGET lcms2)
target_link_libraries(zelp_graphics_tests PRIVATE PkgConfig::ZELP_TEST_LCMS2)
# The printed test document is compared with the engine's own drawing of
# the same calls, made by the host's drawing of the document.
target_sources(zelp_graphics_tests PRIVATE ${PROJECT_SOURCE_DIR}/host/print_document.cpp
                                          ${PROJECT_SOURCE_DIR}/host/print_document_dense.cpp)
# The sample printer brings the terminal-server test library.
add_dependencies(zelp_graphics_tests kvtstest)
# These suites play zelphost processes: the default build runs them, the
# sanitizer build leaves them out with the host tests.
set(ZELP_TEST_HOST_SUITES PrintCommandTest GdiCommandTest JobCommandTest JobHeaderCommandTest
    PrintDocumentRenderTest PrintDocumentDenseTest PrintDocumentFontsTest)
