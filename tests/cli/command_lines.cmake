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

# Options that do not go together, or values outside their lists, are bad usage too: one line naming the
# problem, exit 2, nothing run. Each case: the program, its arguments, a piece of the message.
set(cases
  "torvane-sim|--campaign 2 --players 1 --profile novice --report r --shard 0/3|--shard: takes K/N with 1 <= K <= N"
  "torvane-sim|--campaign 2 --players 1 --profile novice --report r --shard 4/3|found '4/3'"
  "torvane-sim|--shard 1/2|--shard requires --campaign"
  "torvane-sim|--merge a b|--merge requires --report"
  "torvane-sim|--merge a --report r --seed 3|--seed excludes --merge"
  "torvane-sim|--report r|--report needs --campaign or --merge"
  "torvane-sim|--allow-different|--allow-different requires --compare"
  "torvane-pose|--weapon 9 --list|--weapon 9 is outside the 6 weapon records")
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 words)
  list(GET parts 2 message)
  separate_arguments(arguments UNIX_COMMAND "${words}")
  foreach(program ${PROGRAMS})
    get_filename_component(programName "${program}" NAME)
    if(programName STREQUAL name)
      execute_process(COMMAND "${program}" ${arguments} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
      string(FIND "${err}" "${message}" found)
      if(NOT rc EQUAL 2 OR found EQUAL -1 OR NOT err MATCHES "\nRun '${name} --help' for the options.\n$")
        message(FATAL_ERROR "${name} ${words}: exit ${rc}, expected 2 and '${message}'\n${out}${err}")
      endif()
    endif()
  endforeach()
endforeach()
