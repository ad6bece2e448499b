# The host tests run the zelphost program and install the driver libraries.
add_dependencies(zelp_host_tests zelphost zelpui zelpgr zelpexc jobdone usacc compstui uxtheme comctl32)
add_dependencies(zelp_host_tests zloutput)
add_dependencies(zelp_host_tests kvtstest)

# The kill tests run zelphost with a crash point preloaded (tests/support).
# build_paths.h names it for the tests (lib/libzelpcrashpoint.so).
add_library(zelpcrashpoint SHARED ${PROJECT_SOURCE_DIR}/tests/support/crash_point.c)
target_compile_options(zelpcrashpoint PRIVATE -fno-sanitize=all)
target_link_options(zelpcrashpoint PRIVATE -fno-sanitize=all)
target_link_libraries(zelpcrashpoint PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(zelp_host_tests zelpcrashpoint)

# The host tests play zelphost's commands, each a process of its own: the
# default build runs them; the sanitizer build (ZELP_PROCESS_TESTS off)
# leaves them out, as it does the journeys.
set(ZELP_TEST_LABELS host)

# The full-disk table compares the registry's keys and values, read from
# its database.
target_link_libraries(zelp_host_tests PRIVATE PkgConfig::SQLITE3)

# The terminal-server test library that counts how often it is asked.
add_library(zelp_host_kvtstest_counting MODULE ${CMAKE_CURRENT_LIST_DIR}/modules/kvtstest_counting.cpp)
target_include_directories(zelp_host_kvtstest_counting PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(zelp_host_kvtstest_counting PROPERTIES CXX_VISIBILITY_PRESET hidden)
zelp_warnings(zelp_host_kvtstest_counting)
add_dependencies(zelp_host_tests zelp_host_kvtstest_counting)
