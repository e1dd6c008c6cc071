# Every program reads its command line the same way: --help prints the generated usage and exits 0, and a bad
# flag or value gives "PROGRAM: MESSAGE" and the pointer to --help on standard error with exit code 2, before
# anything runs.
#   cmake -DPROGRAMS="path;path..." -P command_lines.cmake
foreach(program ${PROGRAMS})
  get_filename_component(name "${program}" NAME)
  execute_process(COMMAND "${program}" --help OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^usage: ${name} " OR NOT out MATCHES "\n  -h,--help  +this text\n"
     OR NOT out MATCHES "Exit codes: 0 ")
    message(FATAL_ERROR "${name} --help: exit ${rc}\n${out}${err}")
  endif()
  foreach(bad "--no-such-flag" "--seed;-1" "--content")
    execute_process(COMMAND "${program}" ${bad} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 2 OR NOT err MATCHES "^${name}: [^\n]+\nRun '${name} --help' for the options.\n$"
       OR NOT out STREQUAL "")
      message(FATAL_ERROR "${name} ${bad}: exit ${rc}, expected 2 and the usage error form\n${out}${err}")
    endif()
  endforeach()
endforeach()
