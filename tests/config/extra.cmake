# The job-control tests install the stand-in component (and its variant
# without one export) into their machine as "USACC64.DLL".
add_dependencies(zelp_config_tests usacc usacc_without_dispose)
