# The same seed, content and flags give the same run: two bot runs print the same lines, and another seed
# plays differently.
#   cmake -DSIM=torvane-sim -P deterministic.cmake
foreach(run a b)
  execute_process(COMMAND "${SIM}" --bot basic --matches 3 --seed 9 --trace sfx,fx,anim --timestamps
                  OUTPUT_VARIABLE out_${run} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "torvane-sim exited with ${rc}")
  endif()
endforeach()
if(NOT out_a STREQUAL out_b)
  message(FATAL_ERROR "two runs with seed 9 printed different output")
endif()
if(NOT out_a MATCHES "summary: wins=")
  message(FATAL_ERROR "no summary line:\n${out_a}")
endif()
execute_process(COMMAND "${SIM}" --bot basic --matches 3 --seed 10 --trace sfx,fx,anim --timestamps
                OUTPUT_VARIABLE out_c)
if(out_a STREQUAL out_c)
  message(FATAL_ERROR "seeds 9 and 10 played the same run")
endif()
