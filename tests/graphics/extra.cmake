# The graphics tests link the driver's own objects, and run the host program
# with the driver libraries installed.
target_sources(zelp_graphics_tests PRIVATE $<TARGET_OBJECTS:zelpgrobjects>)
add_dependencies(zelp_graphics_tests zelphost zelpui zelpgr zelpexc jobdone)
target_link_libraries(zelp_graphics_tests PRIVATE zelpjobdecode)
# The colour-transform tests make their ICC profiles with Little CMS.
pkg_check_modules(ZELP_TEST_LCMS2 REQUIRED IMPORTED_TARGET lcms2)
target_link_libraries(zelp_graphics_tests PRIVATE PkgConfig::ZELP_TEST_LCMS2)
