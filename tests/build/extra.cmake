add_dependencies(zelp_build_tests zelpui zelpgr zelpexc)
