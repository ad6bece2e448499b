# Compiler settings shared by every target of the project.

# Warnings are errors on our own code.
function(zelp_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Every sanitizer report ends the run (tests and fuzz targets alike), so
# that no finding scrolls past.  The sanitizer tree is built at -O1 with
# line tables only: reports keep their file and line, and the suite runs
# several times faster than at -O0 with full debug information.
if(ZELP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ZELP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz build needs clang (use the 'fuzz' preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Driver libraries: everything hidden but the names marked ZELP_EXPORT;
# the static settings library copied into each stays private to it.
function(zelp_driver_library target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    PREFIX "lib")
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  # clang leaves the sanitizer runtime to the executable, so undefined
  # references are checked only in plain builds.
  if(NOT ZELP_FUZZ AND NOT (ZELP_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  zelp_warnings(${target})
endfunction()
