# Seconds beyond what a run can step are script errors naming their line (exit 2), found before the game starts.
#   cmake -DSIM=torvane-sim -DWORK=dir -P bad_seconds.cmake
set(cases "wait 1e300" "wait 1000000001" "wait 1e309" "wait inf" "wait nan" "wait -1" "until GameOverWin 1e300"
          "until GameOverWin 9223372036854775807" "bot basic 1e300" "bot basic 1e19")
set(failures "")
file(MAKE_DIRECTORY "${WORK}")
foreach(command IN LISTS cases)
  file(WRITE "${WORK}/script.txt" "# a comment\nframes 1\n${command}\nstate\n")
  execute_process(COMMAND "${SIM}" --script "${WORK}/script.txt" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "^script:3: " OR out MATCHES "state level=")
    string(APPEND failures "\n${command}: exit ${rc}: ${err}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "script seconds that were not refused:${failures}")
endif()
