# The notification tests install the print-notification library and a copy
# of it that lacks one export into their machines.
add_library(zelp_config_jobdone_partial MODULE ${CMAKE_CURRENT_LIST_DIR}/modules/jobdone_partial.cpp)
target_include_directories(zelp_config_jobdone_partial PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(zelp_config_jobdone_partial PROPERTIES CXX_VISIBILITY_PRESET hidden)
zelp_warnings(zelp_config_jobdone_partial)
add_dependencies(zelp_config_tests jobdone zelp_config_jobdone_partial)

# The job-control tests install the stand-in component (and its variant
# without one export) into their machine as "USACC64.DLL".
add_dependencies(zelp_config_tests usacc usacc_without_dispose)
# The terminal-server test installs the test library in the driver directory.
add_dependencies(zelp_config_tests kvtstest)
