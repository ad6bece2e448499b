# The graphics tests link the driver's own objects, and run the host program
# with the driver libraries installed.
target_sources(zelp_graphics_tests PRIVATE $<TARGET_OBJECTS:zelpgrobjects>)
add_dependencies(zelp_graphics_tests zelphost zelpui zelpgr zelpexc jobdone)
# The job-identity tests install the job-control stand-in as "USACC64.DLL".
add_dependencies(zelp_graphics_tests usacc)
target_link_libraries(zelp_graphics_tests PRIVATE zelpjobdecode)
