# The window tests install the property-sheet host into their machines.
add_dependencies(zelp_window_tests compstui)
