# Runs one scenario script through torvane-sim and compares what it prints with the expected file.
#   cmake -DSIM=torvane-sim -DSCRIPT=dir/NAME.txt -DEXPECTED=dir/NAME.expected [-DTIMEOUT=s] -P run_scenario.cmake
#
# Header lines, only at the very top of the script (the simulator reads them as comments):
#   #! args: WORDS   extra command-line words, shell-style quoting. @DIR@ stands for the script's folder,
#                    @WORK@ for an empty folder made fresh for this run (also the working directory).
#                    When WORDS hold --bot, the run is a bot run and --script is not passed.
#                    Those two paths print back as @DIR@ and @WORK@ in the compared output.
#   #! exit: N       the exit code the run must end with (default 0).
# Standard output is compared. When the run exits non-zero its standard error follows, each line prefixed
# "stderr: ", so error messages are checked too.
# With TORVANE_UPDATE_SCENARIOS=1 in the environment the output is written to the expected file instead;
# the exit code is still checked, so a crash never becomes the expected result, and a run whose script's
# expect lines fail leaves the expected file as it was: a changed outcome needs a changed claim first.

cmake_minimum_required(VERSION 3.25)

foreach(var SIM SCRIPT EXPECTED)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "run_scenario: -D${var}=... is required")
  endif()
endforeach()
foreach(var SIM SCRIPT)
  if(NOT EXISTS "${${var}}")
    message(FATAL_ERROR "run_scenario: ${var} '${${var}}' does not exist")
  endif()
endforeach()
if(NOT DEFINED TIMEOUT)
  set(TIMEOUT 300)
endif()

get_filename_component(name "${SCRIPT}" NAME_WE)
get_filename_component(scriptDir "${SCRIPT}" DIRECTORY)
get_filename_component(scriptDir "${scriptDir}" ABSOLUTE)

# Each run gets a clean folder of its own, so a save file left by an earlier run cannot leak in.
if(NOT DEFINED WORK_DIR)
  set(WORK_DIR "${CMAKE_CURRENT_BINARY_DIR}/scenario-work/${name}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# --- header ---------------------------------------------------------------------------------------------
set(extraArgs "")
set(expectedExit 0)
file(STRINGS "${SCRIPT}" headerLines LIMIT_COUNT 16)
foreach(line IN LISTS headerLines)
  if(NOT line MATCHES "^#!")
    break()
  endif()
  if(line MATCHES "^#![ \t]*args:(.*)$")
    set(words "${CMAKE_MATCH_1}")
    string(REPLACE "@DIR@" "${scriptDir}" words "${words}")
    string(REPLACE "@WORK@" "${WORK_DIR}" words "${words}")
    separate_arguments(words UNIX_COMMAND "${words}")
    list(APPEND extraArgs ${words})
  elseif(line MATCHES "^#![ \t]*exit:[ \t]*([0-9]+)[ \t]*$")
    math(EXPR expectedExit "${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "run_scenario: ${SCRIPT}: unknown header line '${line}' "
                        "(expected '#! args: WORDS' or '#! exit: N')")
  endif()
endforeach()

set(command "${SIM}")
if(NOT "--bot" IN_LIST extraArgs)
  list(APPEND command --script "${SCRIPT}")
endif()
list(APPEND command ${extraArgs})

# --- run ------------------------------------------------------------------------------------------------
execute_process(
  COMMAND ${command}
  WORKING_DIRECTORY "${WORK_DIR}"
  INPUT_FILE /dev/null
  RESULT_VARIABLE exitCode
  OUTPUT_VARIABLE stdoutText
  ERROR_VARIABLE stderrText
  TIMEOUT ${TIMEOUT})

list(JOIN command " " commandLine)

# Trailing blank lines are not part of the comparison, on either side.
string(REGEX REPLACE "\n+$" "" actual "${stdoutText}")
string(REGEX REPLACE "\n+$" "" stderrTrimmed "${stderrText}")
if(NOT exitCode STREQUAL "0" AND NOT stderrTrimmed STREQUAL "")
  string(REPLACE "\n" "\nstderr: " stderrTrimmed "${stderrTrimmed}")
  if(actual STREQUAL "")
    set(actual "stderr: ${stderrTrimmed}")
  else()
    string(APPEND actual "\nstderr: ${stderrTrimmed}")
  endif()
endif()

# Paths print as their placeholders, so an expected file does not depend on where the checkout lives.
string(REPLACE "${WORK_DIR}" "@WORK@" actual "${actual}")
string(REPLACE "${scriptDir}" "@DIR@" actual "${actual}")

set(exitOk TRUE)
if(NOT exitCode STREQUAL "${expectedExit}")
  set(exitOk FALSE)
  # A signal or a time-out comes back as text rather than a number.
  message("scenario ${name}: the run ended with '${exitCode}', expected exit code ${expectedExit}\n"
          "  command: ${commandLine}\n"
          "--- stderr ---\n${stderrText}--------------")
endif()

# --- update mode ----------------------------------------------------------------------------------------
if("$ENV{TORVANE_UPDATE_SCENARIOS}" STREQUAL "1")
  # A failing expect prints "script:LINE: expected ..., found ..." and ends the run.
  string(REGEX MATCH "script:[0-9]+: expected [^\n]*" failedExpect "${stderrText}")
  if(NOT failedExpect STREQUAL "")
    message(FATAL_ERROR "scenario ${name}: ${EXPECTED} is left as it was, because an expect of the script fails:\n"
                        "  ${failedExpect}\n"
                        "Change the claim in ${SCRIPT} if the new outcome is intended.")
  endif()
  if(actual STREQUAL "")
    file(WRITE "${EXPECTED}" "")
  else()
    file(WRITE "${EXPECTED}" "${actual}\n")
  endif()
  message(STATUS "scenario ${name}: wrote ${EXPECTED}")
  if(NOT exitOk)
    message(FATAL_ERROR "scenario ${name}: wrong exit code (the output was written anyway)")
  endif()
  return()
endif()

# --- compare --------------------------------------------------------------------------------------------
if(NOT EXISTS "${EXPECTED}")
  message("--- actual output ---\n${actual}\n---------------------")
  message(FATAL_ERROR "scenario ${name}: ${EXPECTED} is missing; "
                      "run with TORVANE_UPDATE_SCENARIOS=1 to create it from the output above")
endif()
file(READ "${EXPECTED}" expected)
string(REPLACE "\r\n" "\n" expected "${expected}")
string(REGEX REPLACE "\n+$" "" expected "${expected}")

if(NOT actual STREQUAL expected)
  set(expectedFile "${WORK_DIR}/${name}.expected")
  set(actualFile "${WORK_DIR}/${name}.actual")
  file(WRITE "${expectedFile}" "${expected}\n")
  file(WRITE "${actualFile}" "${actual}\n")
  find_program(DIFF_PROGRAM diff)
  set(diffText "")
  if(DIFF_PROGRAM)
    execute_process(
      COMMAND "${DIFF_PROGRAM}" -u --label "${EXPECTED}" --label "actual (${commandLine})"
              "${expectedFile}" "${actualFile}"
      OUTPUT_VARIABLE diffText
      RESULT_VARIABLE diffResult)
  endif()
  if(diffText STREQUAL "")
    message("--- expected ---\n${expected}\n--- actual ---\n${actual}\n--------------")
  else()
    message("${diffText}")
  endif()
  message(FATAL_ERROR "scenario ${name}: output differs from ${EXPECTED}; "
                      "if the change is intended, rerun with TORVANE_UPDATE_SCENARIOS=1")
endif()

if(NOT exitOk)
  message(FATAL_ERROR "scenario ${name}: wrong exit code")
endif()
