# The simulator on node plays a bot campaign exactly as the native one does: every line, traces and frame
# numbers included, the same bytes.
#   cmake -DWEB_SIM=torvane-sim -DNATIVE_SIM=torvane-sim -P same_as_native.cmake
# Without a native build beside it, it says so and the test counts as skipped.
if(NOT EXISTS "${NATIVE_SIM}")
  message("no native simulator at ${NATIVE_SIM}: build the default preset to compare")
  return()
endif()
set(args --bot basic --matches 10 --seed 5 --trace sfx,fx,anim --timestamps)
foreach(host WEB NATIVE)
  execute_process(COMMAND "${${host}_SIM}" ${args} OUTPUT_VARIABLE out_${host} ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${${host}_SIM} exited with ${rc}: ${err}")
  endif()
endforeach()
if(NOT out_WEB STREQUAL out_NATIVE)
  get_filename_component(dir "${WEB_SIM}" DIRECTORY)
  file(WRITE "${dir}/same_as_native.web.txt" "${out_WEB}")
  file(WRITE "${dir}/same_as_native.native.txt" "${out_NATIVE}")
  message(FATAL_ERROR "the simulator on node printed other lines than the native one: compare "
                      "${dir}/same_as_native.web.txt with ${dir}/same_as_native.native.txt")
endif()
string(REGEX MATCHALL "\n" lines "${out_WEB}")
list(LENGTH lines count)
message("the same ${count} lines on both hosts")
