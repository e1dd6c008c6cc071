# Memory levels off over a long bot run: the peak after many matches stays within 2 MB of the peak after a
# warm-up. The warm-up is long enough for every pool and cache to have grown to its size, and for a sanitizer's
# own heap to settle (AddressSanitizer's grows for the first couple of hundred matches), so that what grows after
# it is a leak: 2 MB over 400 matches is 5 KB a match. A program run measured by GNU time, not a timed test.
#   cmake -DSIM=torvane-sim -DWORK=dir -P soak.cmake
set(few 200)
set(many 600)
file(MAKE_DIRECTORY "${WORK}")
# Under AddressSanitizer, freed memory waits in a quarantine that would grow the peak by itself.
set(asan "$ENV{ASAN_OPTIONS}:quarantine_size_mb=0")
foreach(matches ${few} ${many})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "ASAN_OPTIONS=${asan}"
                          /usr/bin/time -f "%M" -o "${WORK}/peak-${matches}.txt" "${SIM}" --bot basic --matches ${matches}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "summary: wins=")
    message(FATAL_ERROR "the run of ${matches} matches failed (exit ${rc}): ${err}")
  endif()
  file(READ "${WORK}/peak-${matches}.txt" peak)
  string(STRIP "${peak}" peak-${matches})
endforeach()
math(EXPR growth "${peak-${many}} - ${peak-${few}}")
message(STATUS "peak memory: ${peak-${few}} KB after ${few} matches, ${peak-${many}} KB after ${many}")
if(growth GREATER 2048)
  message(FATAL_ERROR "memory grew by ${growth} KB from ${few} to ${many} matches (${peak-${few}} -> ${peak-${many}} KB)")
endif()
