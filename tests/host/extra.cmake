# The host tests run the zelphost program and install the driver libraries.
add_dependencies(zelp_host_tests zelphost zelpui zelpgr zelpexc jobdone usacc compstui uxtheme comctl32)
add_dependencies(zelp_host_tests zloutput)
add_dependencies(zelp_host_tests kvtstest)
