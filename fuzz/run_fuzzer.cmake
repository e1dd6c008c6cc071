# Runs one fuzz target for SECONDS on a seed corpus made from the repository, keeping what it finds in
# WORK/corpus for the next run; fails, with the crashing input's file, when the target crashes. The inputs kept
# in fuzz/seeds/KIND (one for each kind of fault a long run found and the code now refuses) join the seeds.
#   cmake -DFUZZER=... -DKIND=content|script|replay|glb|wav|ogg|png|ttf -DSOURCE=<repo> -DWORK=<dir>
#         -DSECONDS=30 -P run_fuzzer.cmake
set(seeds ${WORK}/seeds)
file(REMOVE_RECURSE ${seeds})
file(MAKE_DIRECTORY ${seeds} ${WORK}/corpus)
file(GLOB kept ${SOURCE}/fuzz/seeds/${KIND}/*)
if(kept)
  file(COPY ${kept} DESTINATION ${seeds})
endif()
if(KIND STREQUAL "content")
  # A content seed is the file's content path on the first line, then its text.
  file(GLOB_RECURSE files RELATIVE ${SOURCE}/content ${SOURCE}/content/*.json)
  foreach(file ${files})
    file(READ ${SOURCE}/content/${file} text)
    string(REPLACE "/" "_" name ${file})
    file(WRITE ${seeds}/${name} "${file}\n${text}")
  endforeach()
elseif(KIND STREQUAL "replay")
  file(GLOB files ${SOURCE}/fuzz/replay-seeds/*.txt)
  file(COPY ${files} DESTINATION ${seeds})
elseif(KIND STREQUAL "script")
  file(GLOB files ${SOURCE}/tests/scenarios/*.txt ${SOURCE}/tests/window/*.txt)
  file(COPY ${files} DESTINATION ${seeds})
else()
  # A media kind: the content's own files of that kind.
  file(GLOB_RECURSE files ${SOURCE}/content/*.${KIND})
  file(COPY ${files} DESTINATION ${seeds})
endif()

file(REMOVE_RECURSE ${WORK}/scratch)
file(MAKE_DIRECTORY ${WORK}/scratch)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TORVANE_FUZZ_SCRATCH=${WORK}/scratch ${FUZZER} -max_total_time=${SECONDS} -seed=1 -timeout=30 -rss_limit_mb=4096 -len_control=0 -print_final_stats=1
          -artifact_prefix=${WORK}/ ${WORK}/corpus ${seeds}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "stat::number_of_executed_units: *[0-9]+" runs "${err}")
if(NOT rc EQUAL 0)
  file(GLOB crashes ${WORK}/crash-* ${WORK}/leak-* ${WORK}/timeout-* ${WORK}/oom-*)
  string(LENGTH "${err}" length)
  math(EXPR from "${length} - 6000")
  if(from LESS 0)
    set(from 0)
  endif()
  string(SUBSTRING "${err}" ${from} -1 tail)
  message(FATAL_ERROR "${KIND} fuzzer failed (exit ${rc}); inputs: ${crashes}\n${tail}")
endif()
message(STATUS "${KIND} fuzzer: no crash in ${SECONDS} s (${runs})")
