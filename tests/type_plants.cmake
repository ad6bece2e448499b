# Compiles planted code against the headers and judges the answers: each
# plant must fail to compile with a diagnostic that names the expected type,
# and the well-typed calls must compile (so that a broken include path or
# flag cannot pass for a refusal).  Included by the plant scripts, which set
# COMPILER, SOURCE_DIR, GENERATED_DIR and WORK_DIR and call run_type_plants.

foreach(var COMPILER SOURCE_DIR GENERATED_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: ${var} is not given")
  endif()
endforeach()
file(MAKE_DIRECTORY ${WORK_DIR})

# prelude: the includes and the opening of the function the bodies go in;
# a ; in a body is written as @; a plant is "name|body".
function(compile_plant prelude name body result_var output_var)
  string(MAKE_C_IDENTIFIER "${name}" file_name)
  set(file ${WORK_DIR}/${file_name}.cpp)
  set(text "${prelude}\n    ${body}\n}\n")
  string(REPLACE "@" ";" text "${text}")
  file(WRITE ${file} "${text}")
  execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${SOURCE_DIR} -I${GENERATED_DIR} ${file}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${out}" PARENT_SCOPE)
endfunction()

# diagnostic: a regular expression the compiler's refusal of each plant matches.
function(run_type_plants prelude diagnostic well_typed)
  set(failures "")
  compile_plant("${prelude}" "well typed" "${well_typed}" result out)
  if(NOT result EQUAL 0)
    string(APPEND failures "the well-typed calls do not compile:\n${out}\n")
  endif()
  foreach(plant IN LISTS ARGN)
    string(FIND "${plant}" "|" bar)
    string(SUBSTRING "${plant}" 0 ${bar} name)
    math(EXPR start "${bar} + 1")
    string(SUBSTRING "${plant}" ${start} -1 body)
    compile_plant("${prelude}" "${name}" "${body}" result out)
    if(result EQUAL 0)
      string(APPEND failures "plant '${name}' compiles\n")
    elseif(NOT out MATCHES "${diagnostic}")
      string(APPEND failures "plant '${name}' fails for another reason:\n${out}\n")
    else()
      message(STATUS "refused: ${name}")
    endif()
  endforeach()
  if(failures)
    message(FATAL_ERROR "${failures}")
  endif()
endfunction()
