# The journeys drive the zelphost program over the installed driver libraries
# and load the application library as programs do.
add_dependencies(zelp_journeys_tests zelphost zelpui zelpgr zelpexc jobdone usacc compstui uxtheme
                 comctl32 zloutput kvtstest)
# The road's journeys read the jobs they print back.
target_link_libraries(zelp_journeys_tests PRIVATE zelpjobdecode)
# The journeys play whole roads through the zelphost program: the default
# build runs them; the sanitizer build leaves them out (CMakePresets.json),
# its tests are the units and the fuzz targets.
set(ZELP_TEST_LABELS road)
