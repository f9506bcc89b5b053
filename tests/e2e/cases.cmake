# lg_e2e_cases(NAME SCRIPT TIMEOUT ARGS...): one ctest test NAME.CASE for each case that
# `SCRIPT --list` names, running `SCRIPT --case CASE ARGS...` within TIMEOUT seconds (and writing
# no bytecode cache into the source tree). Should the list not come (a Python module missing when
# configuring), the whole script is one test NAME.
set(LG_E2E_DIR ${CMAKE_CURRENT_LIST_DIR})
find_program(SYSTEM_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)

function(lg_e2e_cases name script timeout)
  set(script ${LG_E2E_DIR}/${script})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script} ${LG_E2E_DIR}/e2e_common.py
               ${LG_E2E_DIR}/xwin.py)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1 ${SYSTEM_PYTHON3} ${script} --list
                  OUTPUT_VARIABLE cases ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(WARNING "${script} --list failed (${err}); its cases run as one test ${name}")
    add_test(NAME ${name} COMMAND ${SYSTEM_PYTHON3} ${script} ${ARGN})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 LABELS e2e
                          ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
    return()
  endif()
  string(STRIP "${cases}" cases)
  string(REPLACE "\n" ";" cases "${cases}")
  foreach(case IN LISTS cases)
    add_test(NAME ${name}.${case} COMMAND ${SYSTEM_PYTHON3} ${script} --case ${case} ${ARGN})
    set_tests_properties(${name}.${case} PROPERTIES TIMEOUT ${timeout} LABELS e2e
                          ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
  endforeach()
endfunction()
