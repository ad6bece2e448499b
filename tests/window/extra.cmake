# The window tests install the property-sheet host into their machines.
add_dependencies(zelp_window_tests compstui)
# and, on machines with visual styles, the stand-ins of uxtheme and comctl32.
add_dependencies(zelp_window_tests uxtheme comctl32)
