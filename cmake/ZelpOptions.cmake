# Compiler settings shared by every target of the project.

# Warnings are errors on our own code.
function(zelp_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# The LLVM linker, where the machine has it, links the large test and fuzz
# programs in about two thirds of the default linker's time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ZELP_HAVE_LLD)
if(ZELP_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Every sanitizer report ends the run (tests and fuzz targets alike), so
# that no finding scrolls past.  The sanitizer tree is built at -O1 with
# line tables only: reports keep their file and line, and the suite runs
# several times faster than at -O0 with full debug information.  With clang
# the same tree carries libFuzzer's coverage, so that one build serves the
# sanitizer tests and the fuzz targets.
if(ZELP_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz targets need clang (use the 'asan' preset)")
endif()
if(ZELP_SANITIZE OR ZELP_FUZZ)
  set(zelp_sanitizers address,undefined)
  if(ZELP_FUZZ)
    set(zelp_sanitizers fuzzer-no-link,${zelp_sanitizers})
  endif()
  add_compile_options(-fsanitize=${zelp_sanitizers} -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # A library or plug-in reached through GetProcAddress declares its own
  # records: its entry points have the right binary interface but another
  # C++ type, which clang's function-type check would call a fault.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fno-sanitize=function)
  endif()
endif()

# The coverage tree (`make coverage`) counts every line and function each
# process runs; scripts/coverage.py sums what no test reached, per folder.
if(ZELP_COVERAGE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "The coverage tree needs gcc and gcov (use the 'coverage' preset)")
  endif()
  add_compile_options(--coverage)
  add_link_options(--coverage)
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
  if(NOT ((ZELP_SANITIZE OR ZELP_FUZZ) AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  zelp_warnings(${target})
endfunction()

# With ZELP_UNITY a target's sources compile a batch at a time (8 files, or
# the batch size given), which parses the shared headers once a batch
# instead of once a file.  Every file of a folder keeps its file-scope names
# distinct from its neighbours' for this: a helper two files need is declared
# once in a header of the folder (ctest unity_names checks every target).
function(zelp_compile_in_batches target)
  set(size 8)
  if(ARGC GREATER 1)
    set(size ${ARGV1})
  endif()
  if(ZELP_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
  endif()
endfunction()

# The settings layer is one static, position-independent library,
# zelpsettings, whose names stay hidden so that each driver library links a
# private copy.  Its folders (settings/, description/, config/, install/,
# modules/, uicommon/, context/) are units of it: each compiles its own sources (in
# batches of its own) as an object library whose objects go into
# zelpsettings, and links nothing but the platform.  settings/CMakeLists.txt makes the
# library before the other units add themselves.
function(zelp_settings_unit target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} OBJECT ${sources} ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  zelp_folder_includes(${target} ${folder})
  target_include_directories(${target} PRIVATE ${PROJECT_BINARY_DIR}/generated
                                               ${PROJECT_BINARY_DIR}/settings)
  target_link_libraries(${target} PRIVATE zelpplatform)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  zelp_warnings(${target})
  target_sources(zelpsettings PRIVATE $<TARGET_OBJECTS:${target}>)
endfunction()
