# Update mode refuses to rewrite an expected file whose script's expect lines fail, and rewrites it when they
# hold. Runs run_scenario.cmake on scripts of its own in WORK.
#   cmake -DSIM=torvane-sim -DRUNNER=run_scenario.cmake -DWORK=dir -P update_mode.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{TORVANE_UPDATE_SCENARIOS} 1)

foreach(case holds fails)
  if(case STREQUAL "holds")
    set(claim "expect store Coins_Key = 0")
  else()
    set(claim "expect store Coins_Key = 7")
  endif()
  file(WRITE "${WORK}/${case}.txt" "frames 1\nstore Coins_Key\n${claim}\n")
  file(WRITE "${WORK}/${case}.expected" "the old expected output\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSIM=${SIM} -DSCRIPT=${WORK}/${case}.txt -DEXPECTED=${WORK}/${case}.expected
            -DWORK_DIR=${WORK}/${case}-run -P ${RUNNER}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(READ "${WORK}/${case}.expected" written)
  if(case STREQUAL "holds")
    if(NOT rc EQUAL 0 OR NOT written MATCHES "store Coins_Key = 0\n$")
      message(FATAL_ERROR "update mode should rewrite ${case}.expected when its expects hold (exit ${rc}):\n"
                          "${written}\n${err}")
    endif()
  else()
    if(rc EQUAL 0 OR NOT written STREQUAL "the old expected output\n")
      message(FATAL_ERROR "update mode should refuse ${case}.expected when an expect fails (exit ${rc}):\n"
                          "${written}\n${err}")
    endif()
    if(NOT err MATCHES "script:3: expected store Coins_Key = 7, found 0")
      message(FATAL_ERROR "the refusal should quote the failing expect:\n${err}")
    endif()
  endif()
endforeach()
